/*
 * Turns an HTML document into the parts of a Word .docx package and zips them. parties parses the
 * HTML and reads the title and footer texts before nettoyer strips those elements. An Ecrivain
 * then walks the body and turns it into a flat list of entries (paragraphs, tables, page breaks
 * and section ends). Along the way it collects the pictures it embeds and describes the ones it
 * cannot place. Trailing empty entries are trimmed, and a closing landscape section end becomes
 * the final section properties before paquet builds the parts. ecrire zips those parts, with a DOS
 * timestamp read from the date text.
 */
#include "docx/docx.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "data/classeur.h"
#include "docx/html.h"
#include "docx/parties.h"
#include "echanges/xml.h"
#include "echanges/zip.h"

namespace tessaro::docx {

namespace {

using echanges::xml;

constexpr double CM_EMU = 360000;      // EMU per cm
constexpr double CM_TWIPS = 567;       // twentieths of a point per cm
// Turns pixel widths into cm; a 756 px picture is 20 cm before it is clamped to the writable
// width.
constexpr double PX_PAR_CM = 37.8;     // 96 pixels per inch
// enLigne also compares the context width with the portrait width to decide whether an img width
// attribute is honoured.
constexpr double LARGEUR_PORTRAIT = 17, LARGEUR_PAYSAGE = 24, LARGEUR_GARDE = 6;  // [cm]

// Elements with these tags break the inline flow into a new entry; every other element becomes
// runs. Names are matched in upper case as written.
constexpr std::string_view BLOCS[] = {"DIV", "SECTION", "P",     "H1", "H2", "H3",    "H4", "UL",         "OL",
                                      "LI",  "TABLE",   "HR",    "TBODY", "THEAD", "TR", "BLOCKQUOTE", "PRE", "TFOOT"};

bool estBloc(const Noeud& n) {
  return !n.estTexte() && std::find(std::begin(BLOCS), std::end(BLOCS), n.balise) != std::end(BLOCS);
}

// ---- run format ----------------------------------------------------------------------------------------

struct Format {
  bool gras = false, italique = false;
  std::string couleur;  // six upper-case hex digits
  // A size of 16 half-points is 8 pt.
  int taille = 0;       // half-points, 0: the style's
};

std::string rPr(const Format& f) {
  // Returns nothing when no property differs from the paragraph style, so that plain runs carry no
  // empty rPr element.
  if (!f.gras && !f.italique && f.couleur.empty() && f.taille == 0) return "";
  std::string s = "<w:rPr>";
  if (f.gras) s += "<w:b/>";
  if (f.italique) s += "<w:i/>";
  if (!f.couleur.empty()) s += "<w:color w:val=\"" + f.couleur + "\"/>";
  if (f.taille) s += "<w:sz w:val=\"" + std::to_string(f.taille) + "\"/>";
  return s + "</w:rPr>";
}

std::string hex2(int v) {
  static const char* H = "0123456789ABCDEF";
  // Clamping turns an overlarge component such as 300 into FF.
  v = std::clamp(v, 0, 255);
  return {H[v >> 4], H[v & 15]};
}

std::string trim(std::string_view t) {
  std::size_t a = 0, b = t.size();
  while (a < b && std::isspace(static_cast<unsigned char>(t[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(t[b - 1]))) --b;
  return std::string(t.substr(a, b - a));
}

// A CSS colour (#rgb, #rrggbb, rgb(), rgba()) as six upper-case hex digits; "" when not one of these.
std::string couleurCss(std::string_view v) {
  const std::string c = trim(v);
  auto hex = [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; };
  // A short form such as #abc is doubled digit by digit into AABBCC.
  if (c.size() == 4 && c[0] == '#' && std::all_of(c.begin() + 1, c.end(), hex)) {
    std::string s;
    for (int i = 1; i < 4; ++i) s += std::string(2, static_cast<char>(std::toupper(c[i])));
    return s;
  }
  if (c.size() == 7 && c[0] == '#' && std::all_of(c.begin() + 1, c.end(), hex)) {
    std::string s = c.substr(1);
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
  }
  const std::size_t p = c.find('(');
  // Only the rgb and rgba prefixes are accepted. Just three components are read, so any alpha
  // value is ignored.
  if (p == std::string::npos || (c.compare(0, p, "rgb") != 0 && c.compare(0, p, "rgba") != 0)) return "";
  std::string s;
  std::size_t i = p + 1;
  for (int k = 0; k < 3; ++k) {
    while (i < c.size() && (c[i] == ' ' || c[i] == ',')) ++i;
    if (i >= c.size() || !std::isdigit(static_cast<unsigned char>(c[i]))) return "";
    int v = 0;
    while (i < c.size() && std::isdigit(static_cast<unsigned char>(c[i]))) v = std::min(v * 10 + (c[i++] - '0'), 999);
    s += hex2(v);
  }
  return s;
}

// The value of an inline style property ("" when absent).
std::string proprieteCss(std::string_view style, std::string_view nom) {
  std::size_t i = 0;
  while (i < style.size()) {
    // When there is no further ';', find yields npos and min turns it into the end, so a last
    // declaration without a semicolon is still read.
    const std::size_t fin = std::min(style.find(';', i), style.size());
    const std::string_view decl = style.substr(i, fin - i);
    const std::size_t dp = decl.find(':');
    if (dp != std::string_view::npos) {
      std::string p = trim(decl.substr(0, dp));
      for (char& ch : p) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      // Only the property name is lower-cased; the first matching declaration wins and its value
      // is returned as written, trimmed.
      if (p == nom) return trim(decl.substr(dp + 1));
    }
    i = fin + 1;
  }
  return "";
}

// The format is received by value and returned, so each element adds its tag, inline style and
// class effects on top of its parent's without touching it.
Format formatDe(const Noeud& n, Format f) {
  const std::string& b = n.balise;
  if (b == "B" || b == "STRONG" || b == "TH") f.gras = true;
  if (b == "I" || b == "EM") f.italique = true;
  if (b == "SMALL") f.taille = 16;
  const std::string_view style = n.attribut("style");
  if (!style.empty()) {
    const std::string c = couleurCss(proprieteCss(style, "color"));
    if (!c.empty()) f.couleur = c;
    const std::string poids = proprieteCss(style, "font-weight");
    // Numeric weights are compared as three-character strings, so 600 to 900 count as bold and 500
    // does not.
    if (poids == "bold" || poids == "bolder" || (poids.size() == 3 && poids >= "600" && poids <= "900")) f.gras = true;
  }
  // The class colours are applied after the inline style, so they override any color property.
  if (n.aLaClasse("err")) f.couleur = "C8102E";
  if (n.aLaClasse("src")) {
    f.couleur = "555555";
    f.taille = 18;
  }
  return f;
}

// ---- body entries --------------------------------------------------------------------------------------

enum class Type { Paragraphe, Tableau, Saut, FinPortrait, FinPaysage };

struct Entree {
  Type type;
  std::string xml;
  // Section ends and spacer paragraphs are also marked empty; contenu and the trimming in parties
  // rely on this flag.
  bool vide = false;  // a paragraph without content
};

struct Run {
  std::string xml;
  // Set for a run that is a single collapsed space, so a paragraph made only of these can be
  // dropped.
  bool espaceSeul = false;
};

// Passed by value down the recursion, so a change made for a plate or a cell affects only that
// subtree.
struct Contexte {
  double largeur = LARGEUR_PORTRAIT;  // writable width [cm]
  bool centre = false;
  bool cellule = false;  // paragraphs of a table cell
  Format base;
};

class Ecrivain {
 public:
  explicit Ecrivain(bool brouillon) : brouillon_(brouillon) {}

  std::vector<Entree> corps;
  std::vector<Image> images;
  std::vector<std::string> nonPlaces;

  void document(const Noeud& body) { blocs(body, Contexte{}, corps); }

  std::string sectPr(bool paysage) const { return proprietesSection(paysage, brouillon_); }

 private:
  bool brouillon_;

  // ---- inline content

  void enLigne(const Noeud& n, const Format& f, const Contexte& c, std::vector<Run>& runs) {
    if (n.estTexte()) {
      std::string t;
      bool blanc = false;
      for (char ch : n.texte) {
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f') {
          blanc = true;
          continue;
        }
        // A sequence of white space collapses to one space, and leading or trailing spaces are
        // kept: "  a\n b " becomes " a b ". xml:space="preserve" keeps those edge spaces in Word.
        if (blanc) t += ' ';
        blanc = false;
        t += ch;
      }
      if (blanc) t += ' ';
      if (t.empty()) return;
      runs.push_back({"<w:r>" + rPr(f) + "<w:t xml:space=\"preserve\">" + xml(t) + "</w:t></w:r>", t == " "});
      return;
    }
    if (n.balise == "BR") {
      runs.push_back({"<w:r><w:br/></w:r>", false});
      return;
    }
    if (n.balise == "SVG") {  // the page renders drawings to PNG first; one left here cannot be placed
      // The number counts placed and unplaced pictures together, so it follows the picture's order
      // in the page.
      nonPlaces.push_back("dessin SVG (image " + std::to_string(images.size() + nonPlaces.size() + 1) + ")");
      return;
    }
    if (n.balise == "IMG") {
      // An img width attribute is honoured only at the portrait width, not on plates or in the
      // cover.
      const std::string dessin = image(n, c.largeur, c.largeur == LARGEUR_PORTRAIT);
      if (!dessin.empty()) runs.push_back({dessin, false});
      return;
    }
    const Format g = formatDe(n, f);
    for (const Noeud& e : n.enfants) enLigne(e, g, c, runs);
  }

  // ---- pictures

  std::string image(const Noeud& img, double largeurMax, bool attributLargeur) {
    const std::string_view src = img.attribut("src");
    const std::size_t virgule = src.find(',');
    // The header is the text before the first comma. Without a comma it is empty, so the picture
    // is reported as not placed.
    const std::string_view entete = src.substr(0, virgule == std::string_view::npos ? 0 : virgule);
    const bool png = entete == "data:image/png;base64";
    const bool jpeg = entete == "data:image/jpeg;base64" || entete == "data:image/jpg;base64";
    const int numero = static_cast<int>(images.size() + nonPlaces.size()) + 1;
    if (!png && !jpeg) {
      nonPlaces.push_back(descriptionNonPlacee(src, numero));
      return "";
    }
    std::optional<std::string> octets = classeur::decoderBase64(src.substr(virgule + 1));
    if (!octets || octets->empty()) {
      nonPlaces.push_back("image illisible (image " + std::to_string(numero) + ")");
      return "";
    }
    const Taille t = tailleImage(*octets, png);
    // Example: a 1512 × 756 px picture in portrait is 40 cm wide, so it is clamped to 17 cm. Its
    // height keeps the ratio at 8.5 cm, or 3060000 EMU.
    double cm = std::min(largeurMax, t.l / PX_PAR_CM);
    const std::string_view attr = img.attribut("width");
    const double w = attr.empty() ? 0 : std::atof(std::string(attr).c_str());
    if (attributLargeur && w > 0) cm = std::min(largeurMax, w / PX_PAR_CM);
    const auto cx = static_cast<std::int64_t>(std::llround(cm * CM_EMU));
    const auto cy = static_cast<std::int64_t>(std::llround(cm * t.h / t.l * CM_EMU));
    // This number counts placed pictures only, from 1, and links the drawing to its entry in
    // images.
    const int n = static_cast<int>(images.size()) + 1;
    images.push_back({n, png ? "png" : "jpg", std::move(*octets)});
    return dessinEnLigne(n, cx, cy);
  }

  // For example, a data:image/svg+xml source is described as "image SVG (image 3)". A non-data
  // source is "image externe", and an empty source is plain "image".
  static std::string descriptionNonPlacee(std::string_view src, int numero) {
    std::string genre = "image";
    if (src.substr(0, 5) == "data:") {
      const std::size_t fin = src.find_first_of(";,");
      std::string type(src.substr(5, fin == std::string_view::npos ? 0 : fin - 5));
      if (type.rfind("image/", 0) == 0) type = type.substr(6);
      if (type == "svg+xml") type = "svg";
      for (char& ch : type) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (!type.empty()) genre = "image " + type;
    } else if (!src.empty()) {
      genre = "image externe";
    }
    return genre + " (image " + std::to_string(numero) + ")";
  }

  // ---- paragraphs

  static std::string pPr(std::string_view style, const Contexte& c, std::string_view extra = "") {
    std::string s;
    if (!style.empty()) s += "<w:pStyle w:val=\"" + std::string(style) + "\"/>";
    s += extra;
    // Cell paragraphs get tight 20-twip spacing before and after.
    if (c.cellule) s += "<w:spacing w:before=\"20\" w:after=\"20\"/>";
    if (c.centre) s += "<w:jc w:val=\"center\"/>";
    return s.empty() ? "" : "<w:pPr>" + s + "</w:pPr>";
  }

  static void paragraphe(std::vector<Entree>& sortie, std::vector<Run>& runs, std::string_view style, const Contexte& c,
                         bool garderVide = false) {
    // all_of is true for an empty list, so a paragraph with no runs counts as blank.
    const bool blanc = std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.espaceSeul; });
    // A blank paragraph is dropped unless garderVide is set, in which case it is kept and flagged
    // as empty. The runs are cleared on both paths so the caller can reuse them.
    if (blanc && !garderVide) {
      runs.clear();
      return;
    }
    std::string x = "<w:p>" + pPr(style, c);
    for (const Run& r : runs) x += r.xml;
    x += "</w:p>";
    sortie.push_back({Type::Paragraphe, std::move(x), blanc});
    runs.clear();
  }

  // ---- blocks

  static bool contientA3(const Noeud& n) {
    for (const Noeud& e : n.enfants)
      if (!e.estTexte() && (e.aLaClasse("a3") || contientA3(e))) return true;
    return false;
  }

  static bool contenu(const std::vector<Entree>& s) {
    // Asks whether anything other than empty paragraphs or section ends has been written.
    return std::any_of(s.begin(), s.end(), [](const Entree& e) { return !e.vide; });
  }

  // Ends the portrait section before a landscape plate. A plate right after another one stays in the same
  // landscape section on a new page, and a plate at the very start opens the document in landscape: neither
  // leaves an empty section (a blank page) behind.
  void debutPaysage(std::vector<Entree>& sortie) {
    while (!sortie.empty() && sortie.back().vide && sortie.back().type == Type::Paragraphe) sortie.pop_back();
    if (!sortie.empty() && sortie.back().type == Type::FinPaysage) {
      // The previous plate's landscape section end becomes a page break, so consecutive plates
      // share one landscape section.
      sortie.back() = {Type::Saut, "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>", false};
      return;
    }
    // With nothing of substance written before, no portrait section end is emitted.
    if (contenu(sortie)) sortie.push_back({Type::FinPortrait, "<w:p><w:pPr>" + sectPr(false) + "</w:pPr></w:p>", true});
  }

  void finPaysage(std::vector<Entree>& sortie) {
    // A paragraph holding the section properties closes the section; it is flagged as empty so it
    // never counts as content.
    sortie.push_back({Type::FinPaysage, "<w:p><w:pPr>" + sectPr(true) + "</w:pPr></w:p>", true});
  }

  // A page break before a chapter, unless a section break has just started a new page.
  static void sautDePage(std::vector<Entree>& sortie) {
    if (!contenu(sortie)) return;
    const Type t = sortie.back().type;
    if (t == Type::FinPaysage || t == Type::FinPortrait || t == Type::Saut) return;
    sortie.push_back({Type::Saut, "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>", false});
  }

  // Inline nodes build up runs that are flushed as a paragraph before each block and at the end.
  // Elements with the garde or a3 class are handled as blocks whatever their tag.
  void blocs(const Noeud& conteneur, const Contexte& c, std::vector<Entree>& sortie) {
    std::vector<Run> runs;
    for (const Noeud& n : conteneur.enfants) {
      if (!estBloc(n) && !n.aLaClasse("garde") && !n.aLaClasse("a3")) {
        enLigne(n, c.base, c, runs);
        continue;
      }
      paragraphe(sortie, runs, "", c);
      bloc(n, c, sortie);
    }
    paragraphe(sortie, runs, "", c);
  }

  void bloc(const Noeud& n, const Contexte& c, std::vector<Entree>& sortie) {
    const std::string& b = n.balise;
    if (n.aLaClasse("garde")) return garde(n, c, sortie);
    // A section that is or contains a plate becomes a whole landscape chapter, except inside a
    // table cell.
    if (b == "SECTION" && (n.aLaClasse("a3") || contientA3(n)) && !c.cellule) return planche(n, c, sortie, true);
    if (b == "SECTION") {
      sautDePage(sortie);
      return blocs(n, c, sortie);
    }
    if (n.aLaClasse("a3")) {
      // A plate already within landscape pages is only centred, without opening a nested section.
      if (c.largeur == LARGEUR_PAYSAGE) {
        Contexte d = c;
        d.centre = true;
        return blocs(n, d, sortie);
      }
      return planche(n, c, sortie, false);
    }
    if (b == "H1" || b == "H2" || b == "H3" || b == "H4") {
      std::vector<Run> runs;
      for (const Noeud& e : n.enfants) enLigne(e, c.base, c, runs);
      // H1 and H2 map to Heading1, and H3 and H4 map to Heading2. The heading's own format is not
      // applied, because its children receive the base format.
      return paragraphe(sortie, runs, b == "H1" || b == "H2" ? "Heading1" : "Heading2", c);
    }
    if (b == "TABLE") return tableau(n, c, sortie);
    if (b == "UL" || b == "OL") return liste(n, c, sortie, b == "OL");
    if (b == "HR") {
      sortie.push_back({Type::Paragraphe,
                        "<w:p><w:pPr><w:pBdr><w:bottom w:val=\"single\" w:sz=\"6\" w:space=\"1\" w:color=\"C8102E\"/>"
                        "</w:pBdr></w:pPr></w:p>",
                        false});
      return;
    }
    // Inline children form one paragraph first, and block children are emitted after it, whatever
    // their position among the inline ones.
    if (b == "P" || b == "PRE" || b == "BLOCKQUOTE") {
      const Format f = formatDe(n, c.base);
      std::vector<Run> runs;
      for (const Noeud& e : n.enfants)
        if (!estBloc(e)) enLigne(e, f, c, runs);
      paragraphe(sortie, runs, "", c);
      for (const Noeud& e : n.enfants)
        if (estBloc(e)) bloc(e, c, sortie);
      return;
    }
    // Any other block, such as a DIV or TBODY met outside a table, is read through its children.
    blocs(n, c, sortie);
  }

  // A diagram chapter (whole section) or a plate met elsewhere: its own landscape pages, centred, 24 cm wide.
  void planche(const Noeud& n, const Contexte& c, std::vector<Entree>& sortie, bool chapitre) {
    debutPaysage(sortie);
    Contexte d = c;
    d.largeur = LARGEUR_PAYSAGE;
    // A whole chapter keeps its text left-aligned, while a plate met elsewhere is centred.
    d.centre = !chapitre;
    blocs(n, d, sortie);
    finPaysage(sortie);
  }

  void garde(const Noeud& n, const Contexte& c, std::vector<Entree>& sortie) {
    // A tall space before pushes the cover content down the first page.
    sortie.push_back({Type::Paragraphe, "<w:p><w:pPr><w:spacing w:before=\"2400\"/></w:pPr></w:p>", true});
    for (const Noeud& e : n.enfants) {
      if (e.estTexte()) continue;
      Format f;
      int avant = 240;
      // The dossier's own classes (titre, projet, mention) stand for the title, subtitle and small print.
      if (e.aLaClasse("g-t") || e.aLaClasse("titre")) f = {true, false, "0B3D91", 52};
      else if (e.aLaClasse("g-s") || e.aLaClasse("projet")) f.taille = 40;
      else if (e.aLaClasse("g-p") || e.aLaClasse("mention")) {
        f.couleur = "666666";
        f.taille = 20;
        // Small print gets 1800 twips before it, to set it well below the title block.
        avant = 1800;
      } else {
        f.taille = 26;
      }
      std::vector<Run> runs;
      Contexte d = c;
      d.largeur = LARGEUR_GARDE;
      if (e.balise == "IMG") {
        const std::string dessin = image(e, LARGEUR_GARDE, true);
        if (!dessin.empty()) runs.push_back({dessin, false});
      } else {
        // The element's own inline style and classes are layered on the cover format for its
        // children.
        for (const Noeud& k : e.enfants) enLigne(k, formatDe(e, f), d, runs);
      }
      // An element with no visible text is skipped.
      if (std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.espaceSeul; })) continue;
      std::string x = "<w:p><w:pPr><w:spacing w:before=\"" + std::to_string(avant) +
                      "\" w:after=\"240\"/><w:jc w:val=\"center\"/></w:pPr>";
      for (const Run& r : runs) x += r.xml;
      sortie.push_back({Type::Paragraphe, x + "</w:p>", false});
    }
  }

  void liste(const Noeud& n, const Contexte& c, std::vector<Entree>& sortie, bool numerotee) {
    int k = 0;
    for (const Noeud& li : n.enfants) {
      if (li.balise != "LI") continue;
      ++k;
      std::vector<Run> runs;
      // The counter counts LI children only and starts at 1.
      const std::string tete = numerotee ? std::to_string(k) + ". " : "\u2022  ";
      runs.push_back({"<w:r>" + rPr(c.base) + "<w:t xml:space=\"preserve\">" + tete + "</w:t></w:r>", false});
      for (const Noeud& e : li.enfants)
        if (!estBloc(e)) enLigne(e, c.base, c, runs);
      paragraphe(sortie, runs, "Liste", c);
      for (const Noeud& e : li.enfants)
        if (estBloc(e)) bloc(e, c, sortie);
    }
  }

  // ---- tables

  static void rangees(const Noeud& n, std::vector<const Noeud*>& tr) {
    for (const Noeud& e : n.enfants) {
      if (e.balise == "TR") tr.push_back(&e);
      else if (e.balise == "THEAD" || e.balise == "TBODY" || e.balise == "TFOOT") rangees(e, tr);
    }
  }

  static int portee(const Noeud& cell) {
    const std::string_view v = cell.attribut("colspan");
    // A non-numeric colspan reads as 0 and is then raised to 1.
    const int n = v.empty() ? 1 : std::atoi(std::string(v).c_str());
    return std::clamp(n, 1, 1000);
  }

  void tableau(const Noeud& table, const Contexte& c, std::vector<Entree>& sortie) {
    std::vector<const Noeud*> tr;
    rangees(table, tr);
    int colonnes = 0;
    for (const Noeud* r : tr) {
      int somme = 0;
      for (const Noeud& cell : r->enfants)
        if (cell.balise == "TD" || cell.balise == "TH") somme += portee(cell);
      // The column count is the widest row, counting each cell's span.
      colonnes = std::max(colonnes, somme);
    }
    // A table with no cells produces nothing at all.
    if (colonnes == 0) return;
    // All columns are equal: 17 cm × 567 / 4 columns = 2409 twips each.
    const int largeurCol = static_cast<int>(std::floor(c.largeur * CM_TWIPS / colonnes));
    std::string x =
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableauTessaro\"/><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders>";
    for (const char* bord : {"top", "left", "bottom", "right", "insideH", "insideV"})
      x += std::string("<w:") + bord + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"B7BEC8\"/>";
    x += "</w:tblBorders><w:tblLayout w:type=\"autofit\"/><w:tblCellMar><w:left w:w=\"80\" w:type=\"dxa\"/>"
         "<w:right w:w=\"80\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid>";
    for (int i = 0; i < colonnes; ++i) x += "<w:gridCol w:w=\"" + std::to_string(largeurCol) + "\"/>";
    x += "</w:tblGrid>";
    for (std::size_t i = 0; i < tr.size(); ++i) x += rangee(*tr[i], i == 0, largeurCol, c);
    x += "</w:tbl>";
    sortie.push_back({Type::Tableau, std::move(x), false});
    // A spacer paragraph follows each table. It is flagged as empty so it counts as no content and
    // can be trimmed at the end.
    sortie.push_back({Type::Paragraphe, "<w:p><w:pPr><w:spacing w:after=\"60\"/></w:pPr></w:p>", true});
  }

  std::string rangee(const Noeud& tr, bool premiere, int largeurCol, const Contexte& c) {
    bool cellules = false, toutesTh = true;
    for (const Noeud& cell : tr.enfants) {
      if (cell.balise != "TD" && cell.balise != "TH") continue;
      cellules = true;
      toutesTh = toutesTh && cell.balise == "TH";
    }
    std::string x = "<w:tr><w:trPr><w:cantSplit/>";
    // The repeating header mark is set only when the first row consists of TH cells alone.
    if (premiere && cellules && toutesTh) x += "<w:tblHeader/>";
    x += "</w:trPr>";
    for (const Noeud& cell : tr.enfants) {
      if (cell.balise != "TD" && cell.balise != "TH") continue;
      const int span = portee(cell);
      const bool th = cell.balise == "TH";
      // Header cells get a fixed pale fill. Data cells take background-color, or failing that
      // background, and anything that is not a plain colour gives no fill.
      std::string fond = th ? "E6EDF7" : "";
      if (!th) {
        const std::string_view style = cell.attribut("style");
        std::string v = proprieteCss(style, "background-color");
        if (v.empty()) v = proprieteCss(style, "background");
        fond = couleurCss(v);
      }
      // A cell's width is the column width times its span.
      x += "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(largeurCol * span) + "\" w:type=\"dxa\"/>";
      if (span > 1) x += "<w:gridSpan w:val=\"" + std::to_string(span) + "\"/>";
      if (!fond.empty()) x += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + fond + "\"/>";
      x += "</w:tcPr>";
      Contexte d = c;
      d.cellule = true;
      d.centre = false;
      // Header cells are written bold and navy and keep the inherited italic and size.
      if (th) d.base = Format{true, c.base.italique, "0B3D91", c.base.taille};
      std::vector<Entree> contenuCellule;
      blocs(cell, d, contenuCellule);
      // A cell ends with a paragraph; an empty one holds an empty paragraph.
      if (contenuCellule.empty() || contenuCellule.back().type != Type::Paragraphe)
        contenuCellule.push_back({Type::Paragraphe, "<w:p>" + pPr("", d) + "</w:p>", true});
      for (const Entree& e : contenuCellule) x += e.xml;
      x += "</w:tc>";
    }
    return x + "</w:tr>";
  }
};

// ---- preparation ---------------------------------------------------------------------------------------

const Noeud* trouver(const Noeud& n, bool (*critere)(const Noeud&)) {
  if (critere(n)) return &n;
  for (const Noeud& e : n.enfants) {
    if (e.estTexte()) continue;
    if (const Noeud* t = trouver(e, critere)) return t;
  }
  return nullptr;
}

std::string replie(std::string_view t) {
  std::string s;
  bool blanc = false;
  for (char ch : t) {
    if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f') {
      // A space is only added between words, so leading and trailing space is dropped: "  a  b "
      // becomes "a b".
      blanc = !s.empty();
      continue;
    }
    if (blanc) s += ' ';
    blanc = false;
    s += ch;
  }
  return s;
}

// Removes the footer, watermark, script, style and title elements (their texts were taken before).
void nettoyer(Noeud& n) {
  auto& e = n.enfants;
  e.erase(std::remove_if(e.begin(), e.end(),
                         [](const Noeud& k) {
                           return !k.estTexte() && (k.balise == "SCRIPT" || k.balise == "STYLE" || k.balise == "TITLE" ||
                                                    k.aLaClasse("pied") || k.aLaClasse("filig"));
                         }),
          e.end());
  // Matching children are removed at each level before the search recurses into the ones that
  // remain.
  for (Noeud& k : e) nettoyer(k);
}

}  // namespace

// For PNG, width and height are read big-endian from offsets 16 to 23. For JPEG, the markers are
// scanned from offset 2 up to the first start-of-frame (C0 to CF, except C4, C8 and CC), where the
// height sits at i+5 and the width at i+7. An empty size is returned when neither is found.
Taille tailleImage(std::string_view o, bool png) {
  auto octet = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(o[i])); };
  if (png) {
    if (o.size() < 24) return {};
    const double l = (octet(16) << 24) | (octet(17) << 16) | (octet(18) << 8) | octet(19);
    const double h = (octet(20) << 24) | (octet(21) << 16) | (octet(22) << 8) | octet(23);
    return l > 0 && h > 0 ? Taille{l, h} : Taille{};
  }
  std::size_t i = 2;
  // Leaving nine bytes of room ensures the reads at i+8 stay in range.
  while (i + 9 < o.size()) {
    if (octet(i) != 0xFF) {
      ++i;
      continue;
    }
    const unsigned m = octet(i + 1);
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      const double h = (octet(i + 5) << 8) | octet(i + 6), l = (octet(i + 7) << 8) | octet(i + 8);
      return l > 0 && h > 0 ? Taille{l, h} : Taille{};
    }
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7) || m == 0xFF) {
      ++i;
      continue;
    }
    // A segment's length includes its own two bytes, so this jumps to the next marker.
    i += 2 + ((octet(i + 2) << 8) | octet(i + 3));
  }
  return {};
}

Document parties(std::string_view html, const Options& options) {
  Noeud racine = analyserHtml(html);
  const Noeud* titre = trouver(racine, [](const Noeud& n) { return n.balise == "TITLE"; });
  const Noeud* pied = trouver(racine, [](const Noeud& n) { return n.aLaClasse("pied"); });
  // The title given in the options wins, then the collapsed TITLE text, then "Document".
  const std::string texteTitre =
      !options.titre.empty() ? options.titre : titre && !replie(titre->texteComplet()).empty() ? replie(titre->texteComplet()) : "Document";
  const std::string textePied = pied ? replie(pied->texteComplet()) : "";
  // This runs after the title and footer texts are read, because it deletes those nodes.
  nettoyer(racine);
  const Noeud* body = trouver(racine, [](const Noeud& n) { return n.balise == "BODY"; });

  Ecrivain w(options.brouillon);
  w.document(body ? *body : racine);
  std::vector<Entree>& corps = w.corps;
  // Trailing empty paragraphs and page breaks are removed, but the trimming stops at a section
  // end.
  while (!corps.empty() && (corps.back().vide || corps.back().type == Type::Saut) && corps.back().type != Type::FinPaysage &&
         corps.back().type != Type::FinPortrait)
    corps.pop_back();
  bool paysage = false;
  // A closing landscape section end is removed, and its orientation is moved into the body's final
  // section properties instead.
  if (!corps.empty() && corps.back().type == Type::FinPaysage) {
    corps.pop_back();
    paysage = true;
  }
  std::string document = debutDocument();
  for (const Entree& e : corps) document += e.xml;
  document += w.sectPr(paysage) + finDocument();

  Document d;
  d.parties = paquet(texteTitre, textePied, options, std::move(document), w.images);
  d.nonPlaces = std::move(w.nonPlaces);
  return d;
}

std::string ecrire(const Document& d, const std::string& date) {
  std::vector<echanges::EntreeZip> entrees;
  for (const Partie& p : d.parties) {
    // Media parts are stored uncompressed; all other parts are deflated.
    const bool media = p.nom.rfind("word/media/", 0) == 0;
    entrees.push_back({p.nom, p.data, media ? echanges::Compression::Stockee : echanges::Compression::Deflate});
  }
  // Reads fixed positions of the AAAA-MM-JJThh:mm:ss text; a field beyond the end of a shorter
  // string reads as 0.
  auto champ = [&](std::size_t debut, std::size_t n) {
    return date.size() >= debut + n ? std::atoi(date.substr(debut, n).c_str()) : 0;
  };
  return echanges::ecrireZip(entrees, echanges::dateDos(champ(0, 4), champ(5, 2), champ(8, 2), champ(11, 2), champ(14, 2),
                                                        champ(17, 2)));
}

}  // namespace tessaro::docx
