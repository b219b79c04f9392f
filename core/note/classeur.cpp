// The calculation note as a workbook whose cells hold live formulas: each quantity has its value cell in
// column C (B on the earthing sheet) that later formulas reference, so editing one input recomputes every
// result that depends on it. Each formula cell also carries the value computed here, which a reader shows
// before it recalculates. Formulas use English function names and <=, >= as the file format requires.

#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "cablage/materiel.h"
#include "commun/js.h"
#include "data/parametres.h"
#include "dim/besoins.h"
#include "dim/stockage.h"
#include "note/interne.h"
#include "note/note.h"
#include "terre/piquet.h"

namespace tessaro::note {

namespace {

using dim::num;
using dim::txt;

// A formula cell: "f" is the formula text without a leading "=", and "v" is the value computed
// here.
Json formule(std::string f, const Json& valeur) { return {{"f", std::move(f)}, {"v", valeur}}; }

// The sheet "Dimensionnement": rows [Grandeur, Symbole, Valeur, Unité, Formule / origine, Norme]; the value
// of a symbol is cell C of its row.
class Dimensionnement {
 public:
  // Row 1 is the header, so the first quantity lands on row 2 and its value in C2.
  Dimensionnement() {
    lignes_.push_back(Json::array({"Grandeur", "Symbole", "Valeur", "Unité", "Formule / origine", "Norme"}));
  }

  // An input is a plain value tagged "s": "saisie"; `origine` goes to column E as text.
  void donnee(const std::string& grandeur, const std::string& symbole, double valeur, const std::string& unite,
              const std::string& origine, const std::string& norme = "") {
    ajouter(grandeur, symbole, {{"v", valeur}, {"s", "saisie"}}, unite, origine, norme);
  }

  // `modele` names symbols between braces ("{E}/({Hmin}*{PR})"), replaced by their cells.
  void calcul(const std::string& grandeur, const std::string& symbole, const std::string& modele, const Json& valeur,
              const std::string& unite, const std::string& norme = "") {
    // Braces are resolved now, so every symbol named in `modele` must already have been added. A
    // symbol added later resolves to "0".
    const std::string f = remplacer(modele);
    // Column E shows the resolved formula, for example "=C5/(C6*C7)".
    ajouter(grandeur, symbole, formule(f, valeur), unite, "=" + f, norme);
  }

  // An unknown symbol gives the literal "0", so a formula naming a quantity that was never written
  // computes with zero instead of a broken reference.
  std::string cellule(const std::string& symbole) const {
    const auto it = rangs_.find(symbole);
    return it == rangs_.end() ? "0" : "C" + std::to_string(it->second);
  }

  // Rvalue-qualified because the rows are moved out, which leaves the object spent; hence the call
  // std::move(d).versJson(). "larg" holds one number per column.
  Json versJson() && {
    return {{"nom", "Dimensionnement"}, {"larg", Json::array({42, 10, 14, 10, 44, 22})}, {"lignes", std::move(lignes_)}};
  }

 private:
  void ajouter(const std::string& grandeur, const std::string& symbole, Json valeur, const std::string& unite,
               const std::string& origine, const std::string& norme) {
    lignes_.push_back(Json::array({grandeur, symbole, std::move(valeur), unite, origine, norme}));
    // After the push, lignes_.size() is the 1-based sheet row of this line (header 1, first
    // quantity 2). A repeated symbol is remapped to its newest row, so later formulas point at the
    // newer cell.
    rangs_[symbole] = lignes_.size();
  }

  std::string remplacer(const std::string& modele) const {
    std::string f;
    for (std::size_t i = 0; i < modele.size(); ++i) {
      // A '{' with no closing '}' is copied as a plain character, like every character outside
      // braces.
      const std::size_t fin = modele[i] == '{' ? modele.find('}', i) : std::string::npos;
      if (fin == std::string::npos) {
        f += modele[i];
        continue;
      }
      // Example: with E on row 5 and Hmin, PR on rows 6 and 7, "{E}/({Hmin}*{PR})" becomes
      // "C5/(C6*C7)".
      f += cellule(modele.substr(i + 1, fin - i - 1));
      // Jumps to the '}'; the loop's ++i resumes just after it.
      i = fin;
    }
    return f;
  }

  Json lignes_ = Json::array();
  // Symbol to the 1-based row whose column C holds its value.
  std::map<std::string, std::size_t> rangs_;
};

// The same two texts the IF formulas return, so the cached value matches what the reader
// recomputes.
const char* verdict(bool ok) { return ok ? "conforme" : "NON CONFORME"; }

// Each need line k gets inputs Pk, hk, nk and a formula Ek, and the total E is the formula
// "{E1}+{E2}+…". The same total is computed in C++ and returned for the later builders. Example:
// lines (100 W, 5 h, 2) and (60 W, 4 h, 1) give E1 = 1000, E2 = 240, E = 1240 Wh/j.
double energie(Dimensionnement& d, const Json& besoins) {
  std::string somme;
  double E = 0;
  int i = 0;
  for (const Json& l : besoins) {
    const std::string k = std::to_string(++i), nom = txt(l, "nom");
    // The quantity defaults to 1 when absent.
    const double p = num(l, "w"), h = num(l, "h"), n = num(l, "qte", 1);
    d.donnee("Puissance – " + nom, "P" + k, p, "W", "saisie");
    d.donnee("Durée d'utilisation – " + nom, "h" + k, h, "h/j", "saisie");
    d.donnee("Quantité – " + nom, "n" + k, n, "", "saisie");
    d.calcul("Énergie – " + nom, "E" + k, "{P" + k + "}*{h" + k + "}*{n" + k + "}", p * h * n, "Wh/j");
    somme += (somme.empty() ? "" : "+") + std::string("{E") + k + "}";
    E += p * h * n;
  }
  // i counts the lines, so an empty list gives the formula "0" rather than an empty one.
  d.calcul("Énergie journalière", "E", i ? somme : "0", E, "Wh/j", "UTE C 15-712-2");
  return E;
}

// Must run after energie, since both formulas reference {E}. Grid-tied uses 0,6 × E / (Hmoy ×
// 0,8), otherwise E / (Hmin × PR) with PR picked by storage; both irradiations default to 4.5.
// Example: E = 3000 Wh/j and Hmoy = 4.5 give 0.6 × 3000 / 3.6 = 500 Wc.
double puissanceCrete(Dimensionnement& d, const Json& R, double E, bool reseau, bool stockage) {
  const Json& H = champ(R, "H");
  if (reseau) {
    const double hmoy = num(H, "moy", 4.5);
    d.donnee("Irradiation moyenne", "Hmoy", hmoy, "kWh/m²/j", "météo du site");
    const double pc = 0.6 * E / (hmoy * 0.8);
    d.calcul("Puissance crête nécessaire (autoconsommation)", "Pc", "0.6*{E}/({Hmoy}*0.8)", pc, "Wc", "UTE C 15-712-2");
    return pc;
  }
  const double hmin = num(H, "min", 4.5), pr = stockage ? param::PR_STOCKAGE : param::PR_RESEAU;
  d.donnee("Irradiation du mois le plus faible", "Hmin", hmin, "kWh/m²/j", "météo du site");
  d.donnee("Ratio de performance", "PR", pr, "", stockage ? "système avec stockage" : "système sans stockage");
  const double pc = E / (hmin * pr);
  d.calcul("Puissance crête nécessaire", "Pc", "{E}/({Hmin}*{PR})", pc, "Wc", "UTE C 15-712-2");
  return pc;
}

// Needs {Pc} from puissanceCrete. Without a panel power it writes nothing, so no Ppan, nPan or
// Pinst cell exists.
void panneaux(Dimensionnement& d, const Json& R, const Json& P, const Json& pan, double pc) {
  const double p = num(pan, "p");
  if (p <= 0) return;
  const double cables = num(champ(R, "chaines"), "nPan");
  // The retained count prefers the string sizing's nPan and falls back to the project's field
  // count n.
  const double nRet = cables > 0 ? cables : num(champ(P, "champ"), "n");
  d.donnee("Puissance du panneau", "Ppan", p, "Wc", "fiche du panneau");
  // ROUNDUP(…,0) matches std::ceil: 500 / 410 = 1.22 gives 2 panels.
  d.calcul("Nombre de panneaux nécessaire", "nPan", "ROUNDUP({Pc}/{Ppan},0)", std::ceil(pc / p), "");
  d.donnee("Nombre de panneaux retenu (chaînes complètes)", "nRet", nRet, "", "dimensionnement des chaînes");
  d.calcul("Puissance installée", "Pinst", "{nRet}*{Ppan}", nRet * p, "Wc", "CEI 62548");
}

void chaines(Dimensionnement& d, const Json& R, const Json& pan) {
  const Json& ch = champ(R, "chaines");
  const Json& mppt = champ(ch, "mppt");
  // Writes nothing without panels in series or a panel Voc.
  if (num(ch, "ns") <= 0 || num(pan, "voc") <= 0) return;
  const double voc = num(pan, "voc"), gv = num(pan, "gv", -0.25), tmin = num(ch, "tmin"), ns = num(ch, "ns");
  // Example: ns 10, Voc 40 V, gV −0.3 %/°C, Tmin −5 °C give 10 × 40 × (1 + (−0.003) × (−30)) = 436
  // V. gV defaults to −0.25 when absent.
  const double vocT = ns * voc * (1 + gv / 100 * (tmin - 25)), vmax = num(mppt, "vmax");
  d.donnee("Tension à vide du panneau", "Voc", voc, "V", "fiche du panneau");
  d.donnee("Coefficient de température de Voc", "gV", gv, "%/°C", "fiche du panneau");
  d.donnee("Température minimale", "Tmin", tmin, "°C", "météo − 3 °C");
  d.donnee("Panneaux en série", "ns", ns, "", "dimensionnement des chaînes");
  d.calcul("Tension à vide de la chaîne à Tmin", "VocT", "{ns}*{Voc}*(1+{gV}/100*({Tmin}-25))", vocT, "V", "CEI 62548");
  d.donnee("Tension maximale de l'onduleur", "Vmax", vmax, "V", "fiche de l'onduleur");
  d.calcul("Contrôle de tension", "okV", "IF({VocT}<={Vmax},\"conforme\",\"NON CONFORME\")", verdict(vocT <= vmax), "");
  // np defaults to one string per MPPT. Imax comes from the "lim" record, whose "lib" becomes the
  // origin text.
  const double isc = num(pan, "isc"), np = num(ch, "parMppt", 1), imax = num(champ(ch, "lim"), "isc");
  d.donnee("Courant de court-circuit du panneau", "Isc", isc, "A", "fiche du panneau");
  d.donnee("Chaînes par MPPT", "np", np, "", "dimensionnement des chaînes");
  d.calcul("Courant par entrée MPPT", "Impp", "{Isc}*{np}", isc * np, "A");
  d.donnee("Courant admissible de l'entrée", "Imax", imax, "A", txt(champ(ch, "lim"), "lib"));
  d.calcul("Contrôle de courant", "okI", "IF({Impp}<={Imax},\"conforme\",\"NON CONFORME\")", verdict(isc * np <= imax), "",
           "CEI 62548");
}

void stockage(Dimensionnement& d, const Json& P, const cablage::Materiel& m) {
  // The bilan itself comes from dim::stockageBilan. Here its fields become input cells, and Cb and
  // Eu are rebuilt as formulas over them.
  const Json bilan = dim::stockageBilan(P, dim::besoins(P), m.bat, m.nbS, m.nbP);
  const double eb = num(bilan, "Edem"), dod = num(bilan, "dod"), eta = num(bilan, "eta"), cinst = num(bilan, "inst");
  d.donnee("Énergie à couvrir", "Eb", eb, "Wh", txt(bilan, "srcE"));
  d.donnee("Profondeur de décharge", "DoD", dod, "", "batterie ou hypothèse du projet");
  d.donnee("Rendement du stockage", "eta", eta, "", "0,93 (onduleur) × rendement batterie");
  d.calcul("Capacité nominale nécessaire", "Cb", "{Eb}/({DoD}*{eta})", eb / (dod * eta), "Wh", "UTE C 15-712-2");
  d.donnee("Capacité installée", "Cinst", cinst, "Wh", "batteries du projet");
  // The storage check compares Eu with Eb, not with the required capacity Cb.
  const double eu = cinst * dod * eta;
  d.calcul("Énergie utile", "Eu", "{Cinst}*{DoD}*{eta}", eu, "Wh");
  d.calcul("Contrôle du stockage", "okB", "IF({Eu}>={Eb},\"conforme\",\"NON CONFORME\")", verdict(eu >= eb), "");
}

// The sheet "Câbles": one row per calculated line; ΔU and its check are formulas on the row's cells.
Json feuilleCables(const Json& P, const Json& R) {
  Json lignes = Json::array({Json::array(
      {"Liaison", "L (m)", "I (A)", "S (mm²)", "U (V)", "k (2 ou √3)", "ρ (Ω·mm²/m)", "ΔU (%)", "Limite (%)", "Contrôle"})});
  for (const LigneChute& x : chutes(P, R)) {
    // Sheet row of the line about to be pushed: the header is row 1, so the first line is row 2.
    const std::string r = std::to_string(lignes.size() + 1);
    const double du = chute(x);
    // k stays the number 2 for DC and single-phase; three-phase becomes SQRT(3) with its cached
    // value.
    const Json k = x.k == 2 ? Json(2) : formule("SQRT(3)", x.k);
    // D holds S × n, so parallel conductors enter the section cell directly. ROUND(H,2) in the
    // check mirrors the hundredth rounding of chuteConforme.
    lignes.push_back(Json::array(
        {x.nom, x.L, x.I, x.S * x.n, x.U, k, param::RHO_CU,
         formule("F" + r + "*G" + r + "*B" + r + "*C" + r + "/(D" + r + "*E" + r + ")*100", du), x.limite,
         formule("IF(ROUND(H" + r + ",2)<=I" + r + ",\"conforme\",\"NON CONFORME\")", verdict(chuteConforme(du, x.limite)))}));
  }
  return {{"nom", "Câbles"}, {"larg", Json::array({30, 9, 9, 9, 9, 10, 12, 10, 10, 16})}, {"lignes", std::move(lignes)}};
}

// The sheet "Terre": n rods of length L in a soil of resistivity ρ (Dwight), against the target.
Json feuilleTerre(const Json& t) {
  // L defaults to 2 m when absent or not positive; n is truncated to an integer and kept at least
  // 1.
  const double rho = num(t, "rho"), L = num(champ(t, "sol"), "L") > 0 ? num(champ(t, "sol"), "L") : 2;
  const int n = std::max(1, static_cast<int>(num(champ(t, "sol"), "n", 1)));
  // Values computed by terre are cached in the formula cells, whose sheet formulas reproduce them.
  const double r1 = terre::resistancePiquet(rho, L), eta = terre::coefficientPiquets(n), rn = terre::resistancePiquets(r1, n);
  const double rmax = num(t, "Rmax", param::R_TERRE_MAX);
  const bool mesuree = booleen(champ(t, "rhoMes"), false);
  // The rows are fixed: B2 ρ, B3 L, B4 d, B5 R1, B6 n, B7 η, B8 R, B9 Rmax. The formulas below
  // reference those cells, so inserting a row shifts every reference.
  Json lignes = Json::array({Json::array({"Grandeur", "Valeur", "Unité", "Formule"}),
                             Json::array({"Résistivité du sol ρ", rho, "Ω·m", mesuree ? "mesurée" : "hypothèse"}),
                             Json::array({"Longueur d'un piquet L", L, "m", "paramètres de terre du projet"}),
                             Json::array({"Diamètre d'un piquet d", terre::D_PIQUET, "m", "piquet acier cuivré"}),
                             Json::array({"Résistance d'un piquet R1", formule("B2/(2*PI()*B3)*(LN(8*B3/B4)-1)", r1), "Ω",
                                          "R1 = ρ / (2π L) × (ln(8L / d) − 1) (Dwight)"}),
                             Json::array({"Nombre de piquets n", n, "", "solution retenue"}),
                             Json::array({"Coefficient d'utilisation η",
                                          formule("IF(B6<=1,1,IF(B6=2,0.9,IF(B6=3,0.85,IF(B6=4,0.8,IF(B6<=6,0.75,0.7)))))", eta),
                                          "", "1 ; 0,9 ; 0,85 ; 0,8 ; 0,75 (5 à 6) ; 0,7 au-delà"}),
                             Json::array({"Résistance de la prise de terre", formule("B5/(B6*B7)", rn), "Ω", "R = R1 / (n × η)"}),
                             Json::array({"Résistance visée", rmax, "Ω", "CEI 60364 / 62305"}),
                             Json::array({"Contrôle", formule("IF(B8<=B9,\"conforme\",\"NON CONFORME\")", verdict(rn <= rmax)),
                                          "", "R ≤ Rmax"})});
  return {{"nom", "Terre"}, {"larg", Json::array({30, 14, 8, 36})}, {"lignes", std::move(lignes)}};
}

}  // namespace

// The third argument is not read. Dimensionnement and Câbles sheets are always present (Câbles may
// hold only its header), and Terre only when R.terre is an object with rho > 0. The builders run
// in symbol-dependency order: E, Pc, panels, strings, storage.
Json classeur(const Json& projet, const Json& R, const Json&) {
  const bool reseau = txt(projet, "systeme") == "reseau";
  const cablage::Materiel m = cablage::lireMateriel(projet, R);
  // Storage applies only off-grid with a non-empty battery object. It picks PR and adds the
  // storage rows.
  const bool avecStockage = !reseau && m.bat.is_object() && !m.bat.empty();
  Dimensionnement d;
  const Json& lignes = champ(projet, "besoins");
  // A non-array "besoins" is treated as no lines, giving E = 0.
  const double E = energie(d, lignes.is_array() ? lignes : Json::array());
  const double pc = puissanceCrete(d, R, E, reseau, avecStockage);
  panneaux(d, R, projet, champ(R, "pan"), pc);
  chaines(d, R, champ(R, "pan"));
  if (avecStockage) stockage(d, projet, m);
  Json feuilles = Json::array({std::move(d).versJson(), feuilleCables(projet, R)});
  const Json& t = champ(R, "terre");
  if (t.is_object() && num(t, "rho") > 0) feuilles.push_back(feuilleTerre(t));
  return {{"titre", "Note de calcul – " + txt(projet, "nom")}, {"feuilles", std::move(feuilles)}};
}

}  // namespace tessaro::note
