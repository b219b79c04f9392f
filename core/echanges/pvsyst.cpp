/*
 * Reads and writes the key=value component texts, and writes a needs profile as CSV. lireCles
 * splits a text into lines and maps each key to its value. nombreDe, present and texteDe then pull
 * typed values from that map. The three readers check their required keys, fill a record from read
 * values or fixed defaults, and, for panels and inverters, pass it through marque for id and
 * provenance. The writers build CRLF text through Objet around a shared commercial block and
 * convert units in the opposite direction, which the round-trip tests check.
 */
#include "echanges/pvsyst.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "commun/js.h"
#include "data/donnees.h"
#include "data/texte.h"

namespace tessaro::echanges {

namespace {

// The module file's own keyword for the maker's stated Voc temperature coefficient [mV/°C]. Module files
// made by other programs carry it under this exact name, so it is read and written unchanged.
constexpr std::string_view CLE_COEF_VOC = "muVocSpec";

using Cles = std::map<std::string, std::string, std::less<>>;

// Splits on CR and LF. The second character of a CRLF pair gives an empty line, which is skipped
// like any other line without '='.
Cles lireCles(std::string_view texte) {
  Cles cles;
  std::size_t debut = 0;
  while (debut < texte.size()) {
    std::size_t fin = texte.find_first_of("\r\n", debut);
    if (fin == std::string_view::npos) fin = texte.size();
    const std::string_view ligne = donnees::sansBlancs(texte.substr(debut, fin - debut));
    debut = fin + 1;
    const std::size_t egal = ligne.find('=');
    if (egal == std::string_view::npos || ligne.empty()) continue;
    const char c = ligne.front();
    // The first character is checked after donnees::sansBlancs, so indented keys are still read,
    // but a line such as "=x" adds no key.
    if (!std::isalpha(static_cast<unsigned char>(c)) && c != '_') continue;
    // The key is the text before the first '=' and the value is everything after it, so a value
    // may itself contain '='.
    const std::string cle(donnees::sansBlancs(ligne.substr(0, egal)));
    cles.emplace(cle, std::string(donnees::sansBlancs(ligne.substr(egal + 1))));  // the first one stays
  }
  return cles;
}

// strtod reads the leading number and ignores what follows, so "12 V" gives 12. An absent key, an
// empty value, text without a leading number or a non-finite result all give defaut.
double nombreDe(const Cles& cles, std::string_view cle, double defaut) {
  const auto it = cles.find(cle);
  if (it == cles.end() || it->second.empty()) return defaut;
  char* fin = nullptr;
  const double x = std::strtod(it->second.c_str(), &fin);
  return fin != it->second.c_str() && std::isfinite(x) ? x : defaut;
}

// True only for a key whose value parses to a finite number; the NaN default makes absent and
// unreadable keys fail alike.
bool present(const Cles& cles, std::string_view cle) { return std::isfinite(nombreDe(cles, cle, NAN)); }

std::string texteDe(const Cles& cles, std::string_view cle) {
  const auto it = cles.find(cle);
  return it == cles.end() ? std::string() : it->second;
}

// Rounds to a number of decimals through js::round: −0.279959… × 10⁴ = −2799.59 rounds to −2800,
// giving −0.28.
double arrondi(double x, int decimales) {
  const double f = std::pow(10.0, decimales);
  return js::round(x * f) / f;
}

// Pairs of file technology code and record label, looked up both ways. Reading replaces a known
// code by its label and leaves an unknown code as it is. Writing turns a known label back into its
// code and otherwise writes mtSiMono.
constexpr std::pair<std::string_view, std::string_view> TECHNOLOGIES[] = {
    {"mtSiMono", "Monocristallin"},
    {"mtSiPoly", "Polycristallin"},
    {"mtCdTe", "Couche mince CdTe"},
    {"mtHIT", "Hétérojonction (HJT)"},
};

// Takes the record by value, adds id, make, model, provenance and the partial and custom flags,
// and returns it. The id is identifiantPvsyst of Manufacturer and Model, each an empty string when
// absent.
Json marque(Json record, const Cles& cles, std::string_view nomFichier) {
  const std::string fab = texteDe(cles, "Manufacturer");
  const std::string mod = texteDe(cles, "Model");
  record["id"] = identifiantPvsyst(fab, mod);
  record["fab"] = fab;
  record["mod"] = mod;
  record["verifie"] = "partiel";
  record["perso"] = true;
  record["src"] = "Fichier PVsyst importé : " + std::string(nomFichier);
  return record;
}

// ---- writing

class Objet {
 public:
  // Appends one "key=value" line, indented by retrait spaces and ended by CRLF, and returns *this
  // so that calls chain.
  Objet& cle(std::string_view nom, std::string_view valeur, int retrait = 2) {
    t_.append(static_cast<std::size_t>(retrait), ' ');
    t_ += nom;
    t_ += '=';
    t_ += valeur;
    t_ += "\r\n";
    return *this;
  }
  Objet& nombre(std::string_view nom, double x, int decimales, int retrait = 2) {
    // A non-finite value is written as 0, fixed to the given number of decimals.
    return cle(nom, js::toFixed(std::isfinite(x) ? x : 0, decimales), retrait);
  }
  Objet& ligne(std::string_view texte) {
    t_ += texte;
    t_ += "\r\n";
    return *this;
  }
  // Callable only on an rvalue and moves the text out, hence std::move(o).str() at the end of each
  // writer.
  std::string str() && { return std::move(t_); }

 private:
  std::string t_;
};

// Fits the record's src into one value. CR and LF would end the line early, so they become spaces,
// and so does '='.
std::string sourcePvsyst(const Json& record) {
  std::string s(texte(champ(record, "src")));
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '=') c = ' ';
  if (s.size() > 120) {
    // Cutting at 120 bytes can split a UTF-8 character. The loop drops trailing continuation bytes
    // (10xxxxxx), then the lead byte (11xxxxxx) before them.
    s.resize(120);
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();  // whole characters
    if (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0xC0) s.pop_back();
  }
  return s;
}

// Writes the pvCommercial sub-block shared by panel and inverter texts. Record sizes in mm become
// metres, so l = 1134 gives Width=1.134, which the readers multiply back by 1000.
void blocCommercial(Objet& o, const Json& r) {
  o.cle("PVObject_Commercial", "pvCommercial");
  o.cle("Comment", "Exporte par Tessaro 3D Solar (VELDORA GROUP)", 4);
  o.cle("Flags", "$0041", 4);
  o.cle("Manufacturer", texte(champ(r, "fab")), 4);
  o.cle("Model", texte(champ(r, "mod")), 4);
  o.cle("DataSource", sourcePvsyst(r), 4);
  o.nombre("Width", nombre(champ(r, "l"), 0) / 1000, 3, 4);
  o.nombre("Height", nombre(champ(r, "L"), 0) / 1000, 3, 4);
  o.nombre("Depth", nombre(champ(r, "e"), 0) / 1000, 3, 4);
  o.nombre("Weight", nombre(champ(r, "kg"), 0), 2, 4);
  o.ligne("  End of PVObject pvCommercial");
}

}  // namespace

// Joins make and model with a space and runs donnees::normaliser over the result. Spaces then
// become '-', the text is cut to 40 characters, and any '-' left at the end by the cut is
// stripped.
std::string identifiantPvsyst(std::string_view fabricant, std::string_view modele) {
  std::string id = donnees::normaliser(std::string(fabricant) + " " + std::string(modele));
  for (char& c : id)
    if (c == ' ') c = '-';
  if (id.size() > 40) id.resize(40);
  while (!id.empty() && id.back() == '-') id.pop_back();
  return "pvs-" + id;
}

Json panDepuisPvsyst(std::string_view texte, std::string_view nomFichier) {
  const Cles c = lireCles(texte);
  // Both Voc and Isc must parse as finite numbers; otherwise only the error object is returned.
  if (!present(c, "Voc") || !present(c, "Isc")) return Json::object({{"erreur", "Fichier .PAN sans Voc / Isc"}});
  const double voc = nombreDe(c, "Voc", 0);
  const double isc = nombreDe(c, "Isc", 0);
  const double vmp = nombreDe(c, "Vmp", 0);
  const double imp = nombreDe(c, "Imp", 0);
  // Cells in series times parallel strings, with NCelP defaulting to 1: 72 × 2 = 144.
  const double cellules = nombreDe(c, "NCelS", 0) * nombreDe(c, "NCelP", 1);
  std::string tech = texteDe(c, "Technol");
  for (const auto& [code, nom] : TECHNOLOGIES)
    if (tech == code) tech = nom;
  // Without PNom the power is round(Vmp × Imp), so 33.3 × 8.41 = 280.05 gives 280. The temperature
  // coefficients fall back to −0.27 and 0.045 %/°C when missing, or when Voc or Isc is not
  // positive. Sizes in metres become rounded mm. A cell count outside 31–299 becomes 144, so 200 ×
  // 2 = 400 and 30 both give 144.
  Json p = Json::object({
      {"type", "panneau"},
      {"p", present(c, "PNom") ? nombreDe(c, "PNom", 0) : js::round(vmp * imp)},
      {"voc", voc},
      {"isc", isc},
      {"vmp", vmp},
      {"imp", imp},
      // mV/°C over Voc [V] and mA/°C over Isc [A], as a percentage: x / (10 × Voc).
      {"gv", present(c, CLE_COEF_VOC) && voc > 0 ? arrondi(nombreDe(c, CLE_COEF_VOC, 0) / (10 * voc), 4) : -0.27},
      {"gi", present(c, "muISC") && isc > 0 ? arrondi(nombreDe(c, "muISC", 0) / (10 * isc), 4) : 0.045},
      {"gp", nombreDe(c, "muPmpReq", -0.3)},
      {"L", js::round(nombreDe(c, "Height", 2.0) * 1000)},
      {"l", js::round(nombreDe(c, "Width", 1.1) * 1000)},
      {"e", js::round(nombreDe(c, "Depth", 0.03) * 1000)},
      {"kg", nombreDe(c, "Weight", 25)},
      {"cel", cellules >= 31 && cellules <= 299 ? cellules : 144},
      {"tech", tech.empty() ? "Monocristallin" : tech},
      {"bif", nombreDe(c, "BifacialityFactor", 0)},
      {"noct", 45},
      {"deg1", 1},
      {"deg", 0.4},
      {"gar", "12 / 30"},
  });
  return donnees::panneau(marque(std::move(p), c, nomFichier));
}

Json ondDepuisPvsyst(std::string_view texte, std::string_view nomFichier) {
  const Cles c = lireCles(texte);
  // PNomConv, else PNomDC, in kW; NaN when neither parses, which is the error case.
  const double kw = nombreDe(c, "PNomConv", nombreDe(c, "PNomDC", NAN));
  if (!std::isfinite(kw)) return Json::object({{"erreur", "Fichier .OND sans puissance nominale (PNomConv)"}});
  const double pac = kw * 1000;
  // At least one MPPT, which also keeps the imppt division away from zero.
  const double nmppt = std::max(1.0, nombreDe(c, "NbMPPT", 1));
  const std::string monoTri = donnees::minuscules(texteDe(c, "MonoTri"));
  // Three-phase when MonoTri contains "tri" in any case, or when the output voltage exceeds 300 V;
  // VOutConv=230 alone gives single phase.
  const bool tri = monoTri.find("tri") != std::string::npos || nombreDe(c, "VOutConv", 0) > 300;
  // pic defaults to the nominal power and ppv is fixed at 1.5 × pac. imppt shares the total DC
  // current per MPPT, so 132 A over 6 gives 22. The efficiency prefers EfficMax, then EfficEuro,
  // then 97.
  Json o = Json::object({
      {"type", "onduleur"},
      {"kind", "reseau"},
      {"pac", pac},
      {"pic", nombreDe(c, "PMaxOUT", kw) * 1000},
      {"ppv", 1.5 * pac},
      {"vmax", nombreDe(c, "VAbsMax", 1000)},
      {"mppt", Json::array({nombreDe(c, "VMppMin", 150), nombreDe(c, "VMPPMax", 800)})},
      {"nmppt", nmppt},
      {"imppt", nombreDe(c, "IMaxDC", 20) / nmppt},
      {"rend", nombreDe(c, "EfficMax", nombreDe(c, "EfficEuro", 97))},
      {"ph", tri ? 3 : 1},
  });
  return donnees::onduleur(marque(std::move(o), c, nomFichier));
}

Json siteDepuisPvsyst(std::string_view texte) {
  const Cles c = lireCles(texte);
  if (!present(c, "Latitude") || !present(c, "Longitude"))
    return Json::object({{"erreur", "Latitude / longitude introuvables dans ce fichier PVsyst"}});
  // The name falls back to Site, then to Country, and may stay empty.
  std::string nom = texteDe(c, "Name");
  if (nom.empty()) nom = texteDe(c, "Site");
  if (nom.empty()) nom = texteDe(c, "Country");
  return Json::object({{"lat", nombreDe(c, "Latitude", 0)},
                       {"lon", nombreDe(c, "Longitude", 0)},
                       {"alt", nombreDe(c, "Altitude", 0)},
                       {"nom", nom}});
}

std::string panVersPvsyst(const Json& p) {
  // A count over 100 is written as two strings of floor(cel / 2) cells: 144 gives NCelS=72 and
  // NCelP=2, which the reader multiplies back to 144.
  const double cel = nombre(champ(p, "cel"), 60);
  const bool deuxChaines = cel > 100;
  const double voc = nombre(champ(p, "voc"), 0);
  const double isc = nombre(champ(p, "isc"), 0);
  std::string technologie = "mtSiMono";
  for (const auto& [code, nom] : TECHNOLOGIES)
    if (texte(champ(p, "tech")) == nom) technologie = std::string(code);
  Objet o;
  // Header line, fixed Version and Flags, a blank line, then the commercial block.
  o.ligne("PVObject_=pvModule").cle("Version", "6.8").cle("Flags", "$00900243").ligne("");
  blocCommercial(o, p);
  o.ligne("");
  o.cle("Technol", technologie);
  o.nombre("NCelS", deuxChaines ? std::floor(cel / 2) : cel, 0).nombre("NCelP", deuxChaines ? 2 : 1, 0);
  o.cle("NDiode", "3").cle("GRef", "1000").cle("TRef", "25.0");
  o.nombre("PNom", nombre(champ(p, "p"), 0), 1);
  o.nombre("Isc", isc, 3).nombre("Voc", voc, 3);
  o.nombre("Imp", nombre(champ(p, "imp"), 0), 3).nombre("Vmp", nombre(champ(p, "vmp"), 0), 3);
  // %/°C back to mA/°C and mV/°C: x × 10 × Isc, x × 10 × Voc.
  o.nombre("muISC", nombre(champ(p, "gi"), 0.045) * 10 * isc, 3);
  // Example: −0.28 %/°C × 10 × 49.9 V writes −139.720.
  o.nombre(CLE_COEF_VOC, nombre(champ(p, "gv"), -0.27) * 10 * voc, 3);
  o.nombre("muPmpReq", nombre(champ(p, "gp"), -0.3), 3);
  // Model parameters the record does not hold are written as constant texts.
  o.cle("RShunt", "500").cle("Rp_0", "2000").cle("Rp_Exp", "5.50").cle("RSerie", "0.180");
  o.cle("Gamma", "1.000").cle("muGamma", "-0.0004").cle("VMaxIEC", "1500").cle("VMaxUL", "1500");
  o.cle("Absorb", "0.90").cle("ARev", "3.200").cle("BRev", "16.716").cle("RDiode", "0.010");
  o.nombre("BifacialityFactor", nombre(champ(p, "bif"), 0), 3);
  o.ligne("End of PVObject pvModule");
  return std::move(o).str();
}

std::string ondVersPvsyst(const Json& ond) {
  const double pac = nombre(champ(ond, "pac"), 0);
  // Only ph == 3 counts as three-phase. The output voltage written, 400 or 230, then agrees with
  // the reader's VOutConv > 300 test.
  const bool tri = nombre(champ(ond, "ph"), 1) == 3;
  const double vOut = tri ? 400.0 : 230.0;
  // Three-phase AC current is P / (400 × 1.732): 50 000 W gives 72.17 A, written INomAC=72.2, and
  // IMaxAC adds 10 %.
  const double iAc = tri ? pac / (400 * 1.732) : pac / 230;
  const double rend = nombre(champ(ond, "rend"), 97);
  const double nmppt = std::max(1.0, nombre(champ(ond, "nmppt"), 1));
  const double vMin = nombre(element(champ(ond, "mppt"), 0), 150);
  const double vMax = nombre(element(champ(ond, "mppt"), 1), 800);
  Objet o;
  o.ligne("PVObject_=pvGInverter").cle("Version", "6.8").cle("Flags", "$00381562").ligne("");
  blocCommercial(o, ond);
  o.ligne("");
  o.cle("Transfo", "Without");
  o.cle("Converter", "TConverter");
  o.nombre("PNomConv", pac / 1000, 3, 4);
  o.nombre("PMaxOUT", nombre(champ(ond, "pic"), pac) / 1000, 3, 4);
  o.nombre("VOutConv", vOut, 1, 4);
  o.nombre("VMppMin", vMin, 0, 4).nombre("VMPPMax", vMax, 0, 4);
  o.nombre("VAbsMax", nombre(champ(ond, "vmax"), 1000), 0, 4);
  // EfficMax carries rend and EfficEuro carries rend − 0.6. The reader prefers EfficMax, so rend
  // survives a round trip.
  o.nombre("EfficMax", rend, 2, 4).nombre("EfficEuro", rend - 0.6, 2, 4);
  // Nominal DC current from power over the mid MPPT voltage: 50 000 W at (200 + 1000) / 2 = 600 V
  // gives 83.3 A.
  o.nombre("INomDC", pac / ((vMin + vMax) / 2), 1, 4);
  // The per-MPPT current times the MPPT count, 22 × 6 = 132, undoes the reader's division; without
  // imppt the result is 20.
  o.nombre("IMaxDC", nombre(champ(ond, "imppt"), 20 / nmppt) * nmppt, 1, 4);
  o.nombre("INomAC", iAc, 1, 4).nombre("IMaxAC", iAc * 1.1, 1, 4);
  o.cle("MonoTri", tri ? "Tri" : "Mono", 4);
  o.nombre("NbMPPT", nmppt, 0, 4);
  o.ligne("  End of TConverter");
  o.ligne("End of PVObject pvGInverter");
  return std::move(o).str();
}

// Each hour's value is repeated in all twelve months.
std::string besoinsPvsyst(const Json& profil) {
  static constexpr std::string_view MOIS[] = {"Jan", "Fev", "Mar", "Avr", "Mai", "Juin",
                                              "Juil", "Aout", "Sep", "Oct", "Nov", "Dec"};
  std::string t = "Heure";
  for (std::string_view m : MOIS) (t += ';') += m;
  t += "\r\n";
  for (int h = 0; h < 24; ++h) {
    // W to kW with three decimals, then '.' becomes ',': 1234 W gives "1,234", and a missing hour
    // gives "0,000".
    std::string kw = js::toFixed(nombre(element(profil, static_cast<std::size_t>(h)), 0) / 1000, 3);
    for (char& c : kw)
      if (c == '.') c = ',';
    t += std::to_string(h);
    for (int m = 0; m < 12; ++m) (t += ';') += kw;
    t += "\r\n";
  }
  return t;
}

}  // namespace tessaro::echanges
