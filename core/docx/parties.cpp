/*
 * Produces the fixed XML parts of a WordprocessingML package as strings and assembles them, with
 * the caller's body and pictures, in paquet's order. The parts are tied by relationship ids that
 * must agree: relationsDocument declares rIdPied, rIdEnt and rIdImg<n>, proprietesSection refers
 * to the footer and header by those ids, and dessinEnLigne embeds picture n as rIdImg<n>. The
 * draft flag must be the same everywhere it is passed, because it alone adds the header part, its
 * content type, its relationship and each section's reference to it.
 */
#include "docx/parties.h"

#include "echanges/xml.h"

namespace tessaro::docx {

namespace {

using echanges::xml;

constexpr const char* XML_DECL = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* NS_W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* NS_R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// REL ends with '/', so each relationship type is built by appending its kind, e.g. REL +
// "footer".
constexpr const char* REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Pictures need no Override because the png and jpg Defaults cover every media part by extension.
// The header Override is written only in draft mode, matching the parts paquet adds.
std::string typesDeContenu(bool brouillon) {
  std::string s = std::string(XML_DECL) +
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                  "<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>"
                  "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
                  "wordprocessingml.document.main+xml\"/>"
                  "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
                  "wordprocessingml.styles+xml\"/>"
                  "<Override PartName=\"/word/settings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
                  "wordprocessingml.settings+xml\"/>"
                  "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
                  "wordprocessingml.footer+xml\"/>";
  if (brouillon)
    s += "<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
         "wordprocessingml.header+xml\"/>";
  return s + "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
             "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
             "</Types>";
}

// Package-level relationships point at the main document and the two property parts. rId1 to rId3
// only need to be unique within this part.
std::string relationsPaquet() {
  return std::string(XML_DECL) +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + REL + "officeDocument\" Target=\"word/document.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
         "Target=\"docProps/core.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"" + REL + "extended-properties\" Target=\"docProps/app.xml\"/>"
         "</Relationships>";
}

// The title and the date are XML-escaped, and the same date goes into both created and modified.
std::string proprietesBase(const std::string& titre, const std::string& date) {
  return std::string(XML_DECL) +
         "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
         "<dc:title>" + xml(titre) + "</dc:title><dc:creator>Tessaro 3D Solar</dc:creator><dc:language>fr-FR</dc:language>"
         "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + xml(date) + "</dcterms:created>"
         "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + xml(date) + "</dcterms:modified></cp:coreProperties>";
}

std::string proprietesApplication() {
  return std::string(XML_DECL) +
         "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
         "<Application>Tessaro 3D Solar</Application></Properties>";
}

std::string styles() {
  return std::string(XML_DECL) + "<w:styles xmlns:w=\"" + NS_W + "\">" +
         "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:cs=\"Calibri\"/>"
         "<w:sz w:val=\"20\"/><w:lang w:val=\"fr-FR\"/></w:rPr></w:rPrDefault>"
         "<w:pPrDefault><w:pPr><w:spacing w:after=\"80\" w:line=\"264\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>"
         "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/></w:style>"
         "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
         "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:pBdr><w:bottom w:val=\"single\" w:sz=\"12\" "
         "w:space=\"2\" w:color=\"C8102E\"/></w:pBdr><w:spacing w:before=\"120\" w:after=\"160\"/><w:outlineLvl w:val=\"0\"/>"
         "</w:pPr><w:rPr><w:b/><w:color w:val=\"0B3D91\"/><w:sz w:val=\"32\"/></w:rPr></w:style>"
         "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/><w:basedOn w:val=\"Normal\"/>"
         "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before=\"200\" w:after=\"80\"/>"
         "<w:outlineLvl w:val=\"1\"/></w:pPr><w:rPr><w:b/><w:color w:val=\"0B3D91\"/><w:sz w:val=\"24\"/></w:rPr></w:style>"
         "<w:style w:type=\"paragraph\" w:styleId=\"Liste\"><w:name w:val=\"Liste à puces Tessaro\"/><w:basedOn w:val=\"Normal\"/>"
         "<w:pPr><w:spacing w:after=\"40\"/><w:ind w:left=\"360\" w:hanging=\"240\"/></w:pPr></w:style>"
         "<w:style w:type=\"paragraph\" w:styleId=\"Pied\"><w:name w:val=\"footer\"/><w:basedOn w:val=\"Normal\"/>"
         "<w:pPr><w:pBdr><w:top w:val=\"single\" w:sz=\"4\" w:space=\"2\" w:color=\"C8102E\"/></w:pBdr><w:jc w:val=\"center\"/>"
         "</w:pPr><w:rPr><w:color w:val=\"444444\"/><w:sz w:val=\"15\"/></w:rPr></w:style>"
         "<w:style w:type=\"table\" w:styleId=\"TableauTessaro\"><w:name w:val=\"Tableau Tessaro\"/><w:rPr><w:sz w:val=\"18\"/>"
         "</w:rPr><w:tblPr><w:tblCellMar><w:left w:w=\"80\" w:type=\"dxa\"/><w:right w:w=\"80\" w:type=\"dxa\"/></w:tblCellMar>"
         "</w:tblPr></w:style></w:styles>";
}

// updateFields marks the document's fields for updating when it is opened.
std::string reglages() {
  return std::string(XML_DECL) + "<w:settings xmlns:w=\"" + NS_W + "\"><w:updateFields w:val=\"true\"/>" +
         "<w:defaultTabStop w:val=\"708\"/><w:compat><w:compatSetting w:name=\"compatibilityMode\" "
         "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat></w:settings>";
}

// Builds a complex field in five runs: begin, the instruction padded with spaces, separate, a
// cached result "1" shown until the field is computed, and end.
std::string champ(const char* instruction) {
  return std::string("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> ") +
         instruction + " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r>"
                       "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// xml:space="preserve" keeps leading, trailing and repeated spaces, which the "   ·   " separators
// rely on.
std::string texte(const std::string& t) { return "<w:r><w:t xml:space=\"preserve\">" + xml(t) + "</w:t></w:r>"; }

// The footer holds, in order, the draft notice, the company line when it is not empty, then "Page
// n / total" from two fields. Each piece before the page numbers ends with the same separator.
std::string piedDePage(const std::string& pied, bool brouillon) {
  std::string p = "<w:p><w:pPr><w:pStyle w:val=\"Pied\"/></w:pPr>";
  if (brouillon)
    p += "<w:r><w:rPr><w:b/><w:color w:val=\"B3261E\"/></w:rPr><w:t xml:space=\"preserve\">"
         "BROUILLON – document de travail non contractuel   ·   </w:t></w:r>";
  if (!pied.empty()) p += texte(pied + "   ·   ");
  p += texte("Page ") + champ("PAGE") + texte(" / ") + champ("NUMPAGES") + "</w:p>";
  return std::string(XML_DECL) + "<w:ftr xmlns:w=\"" + NS_W + "\" xmlns:r=\"" + NS_R + "\">" + p + "</w:ftr>";
}

// Referenced from the sections only in draft mode.
std::string enTete() {
  return std::string(XML_DECL) + "<w:hdr xmlns:w=\"" + NS_W + "\" xmlns:r=\"" + NS_R + "\">" +
         "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/><w:color w:val=\"E3B4B0\"/><w:spacing w:val=\"40\"/>"
         "<w:sz w:val=\"44\"/></w:rPr><w:t>BROUILLON</w:t></w:r></w:p></w:hdr>";
}

std::string relationsDocument(bool brouillon, const std::vector<Image>& images) {
  std::string s = std::string(XML_DECL) +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rIdStyles\" Type=\"" + REL + "styles\" Target=\"styles.xml\"/>"
                  "<Relationship Id=\"rIdSettings\" Type=\"" + REL + "settings\" Target=\"settings.xml\"/>"
                  "<Relationship Id=\"rIdPied\" Type=\"" + REL + "footer\" Target=\"footer1.xml\"/>";
  // The header relationship exists only in draft mode, because proprietesSection refers to rIdEnt
  // only then.
  if (brouillon) s += "<Relationship Id=\"rIdEnt\" Type=\"" + std::string(REL) + "header\" Target=\"header1.xml\"/>";
  // Each picture's id rIdImg<n> and target media/image<n>.<ext>, relative to word/, match the
  // r:embed written by dessinEnLigne and the part name paquet gives it.
  for (const Image& i : images)
    s += "<Relationship Id=\"rIdImg" + std::to_string(i.n) + "\" Type=\"" + REL + "image\" Target=\"media/image" +
         std::to_string(i.n) + "." + i.ext + "\"/>";
  return s + "</Relationships>";
}

}  // namespace

// Page size and margins are in twentieths of a point. 11906 × 16838 is A4 portrait; landscape
// swaps the two values and narrows the margins from 1000 to 700. A portrait page therefore leaves
// 11906 − 2000 = 9906 twips between its margins.
std::string proprietesSection(bool paysage, bool brouillon) {
  std::string s = "<w:sectPr>";
  // The header reference may appear only when the package has rIdEnt, so it must be built with the
  // same draft flag.
  if (brouillon) s += "<w:headerReference w:type=\"default\" r:id=\"rIdEnt\"/>";
  s += "<w:footerReference w:type=\"default\" r:id=\"rIdPied\"/>";
  if (paysage)
    s += "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/><w:pgMar w:top=\"700\" w:right=\"700\" "
         "w:bottom=\"900\" w:left=\"700\" w:header=\"400\" w:footer=\"400\" w:gutter=\"0\"/>";
  else
    s += "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1000\" w:right=\"1000\" w:bottom=\"1100\" "
         "w:left=\"1000\" w:header=\"500\" w:footer=\"500\" w:gutter=\"0\"/>";
  return s + "</w:sectPr>";
}

// cx and cy are in EMU and are written twice, in the inline extent and in the picture transform. n
// serves as the docPr id, the cNvPr id and the relationship suffix, so each picture in a document
// needs its own n.
std::string dessinEnLigne(int n, std::int64_t cx, std::int64_t cy) {
  const std::string N = std::to_string(n), X = std::to_string(cx), Y = std::to_string(cy);
  return "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" + X + "\" cy=\"" + Y +
         "\"/><wp:docPr id=\"" + N + "\" name=\"Image " + N + "\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks "
         "noChangeAspect=\"1\"/></wp:cNvGraphicFramePr><a:graphic><a:graphicData "
         "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + N +
         "\" name=\"image" + N + "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImg" + N +
         "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + X +
         "\" cy=\"" + Y + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
         "</a:graphic></wp:inline></w:drawing></w:r>";
}

// Declares w, r, wp, a and pic on the root, so the drawings and the sections' r:id references
// inside the body resolve.
std::string debutDocument() {
  return std::string(XML_DECL) + "<w:document xmlns:w=\"" + NS_W + "\" xmlns:r=\"" + NS_R +
         "\" xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>";
}

std::string finDocument() { return "</w:body></w:document>"; }

// Parts are returned in the order pushed, which becomes the package's order. document is moved in,
// and the header part is added only in draft mode.
std::vector<Partie> paquet(const std::string& titre, const std::string& pied, const Options& o, std::string document,
                           const std::vector<Image>& images) {
  std::vector<Partie> p;
  p.push_back({"[Content_Types].xml", typesDeContenu(o.brouillon)});
  p.push_back({"_rels/.rels", relationsPaquet()});
  p.push_back({"docProps/core.xml", proprietesBase(titre, o.date)});
  p.push_back({"docProps/app.xml", proprietesApplication()});
  p.push_back({"word/document.xml", std::move(document)});
  p.push_back({"word/styles.xml", styles()});
  p.push_back({"word/settings.xml", reglages()});
  p.push_back({"word/footer1.xml", piedDePage(pied, o.brouillon)});
  if (o.brouillon) p.push_back({"word/header1.xml", enTete()});
  p.push_back({"word/_rels/document.xml.rels", relationsDocument(o.brouillon, images)});
  for (const Image& i : images) p.push_back({"word/media/image" + std::to_string(i.n) + "." + i.ext, i.octets});
  return p;
}

}  // namespace tessaro::docx
