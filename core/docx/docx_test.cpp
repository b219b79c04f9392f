// The Word document writer: sections, pictures, tables, text cleaning, footer and header parts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/classeur.h"
#include "docx/docx.h"
#include "docx/html.h"

namespace tessaro::docx {
namespace {

// Returns the data of the first part with that name, or an empty string when the package has no
// such part, which is how the tests check that the header part is absent.
std::string partie(const Document& d, const std::string& nom) {
  for (const Partie& p : d.parties)
    if (p.nom == nom) return p.data;
  return "";
}

// Runs parties with an empty title, the given draft flag and a fixed date, and keeps only
// word/document.xml.
std::string corps(const std::string& html, bool brouillon = false) {
  return partie(parties(html, {"", brouillon, "2026-01-02T03:04:05Z"}), "word/document.xml");
}

// The orientation of every section in order: "P" portrait, "L" landscape (the last is the final one).
std::string sections(const std::string& doc) {
  std::string s;
  // Each <w:sectPr> yields one letter. "landscape" is searched for only up to that section's own
  // closing tag, so a later section's orientation cannot leak in.
  for (std::size_t i = doc.find("<w:sectPr>"); i != std::string::npos; i = doc.find("<w:sectPr>", i + 1)) {
    const std::size_t fin = doc.find("</w:sectPr>", i);
    s += doc.substr(i, fin - i).find("landscape") != std::string::npos ? 'L' : 'P';
  }
  return s;
}

std::size_t compter(const std::string& t, const std::string& motif) {
  std::size_t n = 0;
  // Restarting the search at i + 1 counts overlapping matches too.
  for (std::size_t i = t.find(motif); i != std::string::npos; i = t.find(motif, i + 1)) ++n;
  return n;
}

const std::string TEXTE = "<section><h2>Texte</h2><p>Paragraphe.</p></section>";
const std::string PLANCHE = "<section class=\"a3\"><h2>Plan</h2><p>Schéma</p></section>";
// A section break carried by a paragraph's properties, immediately followed by a paragraph that
// starts with a page break.
const std::string SAUT_APRES_SECTION = "</w:sectPr></w:pPr></w:p><w:p><w:r><w:br w:type=\"page\"/>";

TEST(DocumentWord, LesPlanchesOntLeursSectionsPaysageSansPageBlanche) {
  struct Cas {
    std::string html, attendu;
  };
  // Cases: alternating text and plates, a trailing plate, two adjacent plates merged into one
  // landscape section (PLP, not PLLP), a leading plate, and text only, which needs just the final
  // section.
  for (const Cas& c : {Cas{TEXTE + PLANCHE + TEXTE + PLANCHE + TEXTE, "PLPLP"}, Cas{TEXTE + PLANCHE, "PL"},
                       Cas{TEXTE + PLANCHE + PLANCHE + TEXTE, "PLP"}, Cas{PLANCHE + TEXTE, "LP"}, Cas{TEXTE + TEXTE, "P"}}) {
    const std::string doc = corps("<body>" + c.html + "</body>");
    EXPECT_EQ(sections(doc), c.attendu) << c.html;
    // A section break already starts a page: a page break right after it would leave a blank page.
    EXPECT_EQ(doc.find(SAUT_APRES_SECTION), std::string::npos) << c.html;
  }
  // Two plates in a row share one landscape section, each on its own page.
  EXPECT_EQ(compter(corps("<body>" + TEXTE + PLANCHE + PLANCHE + "</body>"), "<w:br w:type=\"page\"/>"), 1u);
}

// Builds a minimal PNG: the signature, the IHDR length and type, then width and height as
// big-endian 32-bit words and eight zero bytes.
std::string png(unsigned l, unsigned h) {
  std::string o = "\x89PNG\r\n\x1a\n";
  o += std::string("\0\0\0\rIHDR", 8);
  for (unsigned v : {l, h})
    for (int k = 3; k >= 0; --k) o += static_cast<char>((v >> (8 * k)) & 0xFF);
  return o + std::string(8, '\0');
}

// Builds a JPEG start with a segment that carries no size, optionally a start-of-frame segment,
// then zero padding. Without that segment tailleImage falls back to 800 × 500.
std::string jpeg(bool avecSof) {
  std::string o = "\xFF\xD8\xFF\xE0";
  o += std::string("\x00\x04\x00\x00", 4);
  if (avecSof) o += std::string("\xFF\xC0\x00\x11\x08\x01\x90\x02\x58", 9);  // 600 × 400
  return o + std::string(16, '\0');
}

TEST(DocumentWord, LesImagesPrennentLeurTailleNaturelleDansLaLargeurUtile) {
  struct Cas {
    std::string type, octets, attributs, etendue;
  };
  // Expected extents follow 37.8 px per cm and 360000 EMU per cm within a 17 cm usable width. 378
  // × 189 px gives 10 × 5 cm, so 3600000 × 1800000. The unknown 800 × 500 is about 21.2 cm wide,
  // so it is shrunk to 6120000 with the ratio kept. width="189" sets 5 cm, and the height follows
  // the 3:1 ratio.
  for (const Cas& c : {Cas{"jpeg", jpeg(false), "", "cx=\"6120000\" cy=\"3825000\""},
                       Cas{"jpeg", jpeg(true), "", "cx=\"5714286\" cy=\"3809524\""},
                       Cas{"png", png(378, 189), "", "cx=\"3600000\" cy=\"1800000\""},
                       Cas{"png", png(3000, 1000), " width=\"189\"", "cx=\"1800000\" cy=\"600000\""}}) {
    const std::string html = "<body><p><img src=\"data:image/" + c.type + ";base64," + classeur::encoderBase64(c.octets) +
                             "\"" + c.attributs + "></p></body>";
    const Document d = parties(html, {});
    EXPECT_NE(partie(d, "word/document.xml").find(c.etendue), std::string::npos) << c.type << c.attributs;
    EXPECT_NE(partie(d, "word/_rels/document.xml.rels").find("Target=\"media/image1." + std::string(c.type == "png" ? "png" : "jpg")),
              std::string::npos);
    EXPECT_TRUE(d.nonPlaces.empty());
  }
  // An SVG, GIF or WebP picture is not embedded: it is listed, and the document is still written.
  const Document d = parties("<body><p><img src=\"data:image/svg+xml;base64,PHN2Zy8+\"><img src=\"data:image/gif;base64,R0lG\"></p></body>", {});
  EXPECT_EQ(d.nonPlaces, (std::vector<std::string>{"image SVG (image 1)", "image GIF (image 2)"}));
  EXPECT_EQ(partie(d, "word/document.xml").find("<w:drawing>"), std::string::npos);
  // An inline drawing left unconverted gives no picture and none of its texts.
  const Document s = parties("<body><p>avant<svg viewBox=\"0 0 10 10\"><text>légende</text></svg></p></body>", {});
  EXPECT_EQ(s.nonPlaces, std::vector<std::string>{"dessin SVG (image 1)"});
  EXPECT_EQ(partie(s, "word/document.xml").find("légende"), std::string::npos);
}

TEST(DocumentWord, SeuleUnePremiereRangeeToutEnTeteSeRepete) {
  // Only a first row made entirely of th cells is marked as a repeated header; a single td in it
  // removes the mark.
  EXPECT_EQ(compter(corps("<body><table><tr><th>A</th><th>B</th></tr><tr><td>1</td><td>2</td></tr></table></body>"),
                    "<w:tblHeader/>"),
            1u);
  EXPECT_EQ(compter(corps("<body><table><tr><th>A</th><td>B</td></tr><tr><td>1</td><td>2</td></tr></table></body>"),
                    "<w:tblHeader/>"),
            0u);
  // Columns: the widest row counted in spans; a nested table's rows are its own.
  const std::string doc = corps(
      "<body><table><tr><td colspan=\"3\">x</td></tr><tr><td>a</td><td><table><tr><td>1</td><td>2</td><td>3</td><td>4</td>"
      "</tr></table></td></tr></table></body>");
  EXPECT_NE(doc.find("<w:gridSpan w:val=\"3\"/>"), std::string::npos);
  // The count is exactly three, so the nested row's four cells did not widen the outer grid to
  // four columns.
  EXPECT_EQ(compter(doc, "<w:gridCol w:w=\"3213\"/>"), 3u);  // ⌊17 × 567 / 3⌋
}

TEST(DocumentWord, LesCaracteresInterditsEnXmlSontRetiresEtLesAutresEchappes) {
  // The literal is split after each hex escape so that the following b or c is not read as part of
  // it. The two forbidden characters disappear, and the quotes become &quot;.
  const std::string doc = corps("<body><p>a\x0B" "b\xEF\xBF\xBF" "c &lt;d&gt; &amp; \"e\"</p></body>");
  EXPECT_NE(doc.find(">abc &lt;d&gt; &amp; &quot;e&quot;<"), std::string::npos) << doc;
}

TEST(DocumentWord, PiedDePageNumeroteEtModeBrouillon) {
  // The footer text is expected with single spaces, the title's references decoded and then
  // re-escaped, and the filig div's text nowhere in the body.
  const std::string html = "<html><head><title>Projet &lt;A&gt;</title></head><body><div class=\"pied\">Société  X\n SARL</div>"
                           "<div class=\"filig\">PROVISOIRE</div><p>Texte</p></body></html>";
  const Document brouillon = parties(html, {"", true, "2026-01-02T03:04:05Z"});
  const std::string pied = partie(brouillon, "word/footer1.xml");
  const std::size_t debut = pied.find("<w:t xml:space=\"preserve\">BROUILLON – document de travail non contractuel   ·   </w:t>");
  EXPECT_NE(debut, std::string::npos);
  // The draft notice must come before the company line.
  EXPECT_LT(debut, pied.find("Société X SARL   ·   "));
  EXPECT_NE(pied.find(" PAGE "), std::string::npos);
  EXPECT_NE(pied.find(" NUMPAGES "), std::string::npos);
  EXPECT_NE(partie(brouillon, "word/header1.xml").find(">BROUILLON<"), std::string::npos);
  EXPECT_NE(partie(brouillon, "docProps/core.xml").find("<dc:title>Projet &lt;A&gt;</dc:title>"), std::string::npos);
  EXPECT_EQ(partie(brouillon, "word/document.xml").find("PROVISOIRE"), std::string::npos);

  // Without draft mode there is no header part, no header content type and no draft text, and a
  // given title replaces the HTML title.
  const Document net = parties(html, {"Titre imposé", false, ""});
  EXPECT_EQ(partie(net, "word/header1.xml"), "");
  EXPECT_EQ(partie(net, "word/footer1.xml").find("BROUILLON"), std::string::npos);
  EXPECT_EQ(partie(net, "[Content_Types].xml").find("header"), std::string::npos);
  EXPECT_NE(partie(net, "docProps/core.xml").find("<dc:title>Titre imposé</dc:title>"), std::string::npos);
}

TEST(LecteurHtml, ReferencesEtBalisesMalFermees) {
  // The doctype and the comment produce no node, so the root holds only the div and the p, and
  // &bogus; stays as written.
  const Noeud r = analyserHtml("<!doctype html><div class='a b'>x&eacute;&#233;&#xE9;&nbsp;&bogus;<b>y</div><p>z</p><!-- c -->");
  ASSERT_EQ(r.enfants.size(), 2u);
  const Noeud& div = r.enfants[0];
  EXPECT_TRUE(div.aLaClasse("b"));
  EXPECT_EQ(div.enfants[0].texte, "xééé\u00A0&bogus;");
  EXPECT_EQ(div.enfants[1].balise, "B");  // closed by </div>
  EXPECT_EQ(r.enfants[1].balise, "P");
  EXPECT_EQ(r.enfants[1].texteComplet(), "z");
}

}  // namespace
}  // namespace tessaro::docx
