/*
 * Builds the calculation note as a list of chapters, each holding steps that carry data, a
 * formula, its numeric application, a result, an optional check and a reference, converted to
 * JSON. chapitres fills one Contexte from the project and the results R (grid or not, storage,
 * daily energy, target peak power, parsed equipment). It then calls every chapter builder in a
 * fixed order and keeps those that do not return null. Most numbers are read already computed from
 * R, and the steps rebuild the text of each formula around them. The voltage-drop lines (chutes,
 * chute, chuteConforme) are also used by the workbook, so both show the same ΔU and verdict.
 */
#include "note/note.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "cablage/cables.h"
#include "cablage/materiel.h"
#include "cablage/protections.h"
#include "commun/etape.h"
#include "commun/js.h"
#include "data/parametres.h"
#include "dim/besoins.h"
#include "dim/stockage.h"
#include "note/interne.h"

namespace tessaro::note {

// Formats with js::nombreFr; interne.h gives the default of 0 decimals.
std::string fr(double x, int decimales) { return js::nombreFr(x, decimales); }

// When valeur meets cible the text is the short "≥ cible". Otherwise the threshold tolerance ×
// cible is spelled out and the sign is chosen against it. Example: 4 800 against 5 000 with
// tolerance 0,97 gives threshold 4 850, so the sign is "<".
std::string comparaison(double valeur, double cible, double tolerance, std::string_view unite, std::string_view nom) {
  const std::string u = " " + std::string(unite);
  const std::string tete = std::string(nom) + " " + fr(valeur) + u;
  if (valeur >= cible) return tete + " ≥ " + fr(cible) + u;
  const std::string seuil = fr(tolerance * 100) + " % de " + fr(cible) + u + " (" + fr(tolerance * cible) + u + ")";
  return tete + (valeur >= tolerance * cible ? " ≥ " : " < ") + seuil;
}

Json chapitre(std::string_view id, std::string_view titre, Json etapes) {
  return {{"id", std::string(id)}, {"titre", std::string(titre)}, {"etapes", std::move(etapes)}};
}

namespace {

using dim::num;
using dim::txt;

// Everything the chapters read.
struct Contexte {
  // These are references: a Contexte must not outlive the projet, R and tsdata given to chapitres.
  const Json& P;
  const Json& R;
  const Json& tsdata;
  bool reseau = false;     // grid-tied system (no storage)
  bool stockage = false;   // a system with batteries and a battery chosen
  double E = 0;            // daily energy [Wh/day]
  double cible = 0;        // peak power the needs call for [Wc]
  // Equipment parsed by cablage::lireMateriel; the storage and protection chapters read it.
  cablage::Materiel m;
};

const Json& membre(const Json& j, std::string_view cle) { return champ(j, cle); }
// Null, arrays and {} all count as absent.
bool present(const Json& j) { return j.is_object() && !j.empty(); }

// ---- 1. needs ------------------------------------------------------------------------------------------

constexpr std::size_t TERMES_MAX = 6;

// Counts need lines, not units: three lines of ten units each still give "3 appareils au plus".
std::string origineSimultaneite(std::size_t appareils) {
  if (appareils > 6) return "plus de 6 appareils";
  if (appareils >= 4) return "4 à 6 appareils";
  return "3 appareils au plus";
}

Etape energieJournaliere(const Contexte& c, const Json& lignes) {
  Etape e{"", "Énergie journalière consommée"};
  std::string an;
  std::size_t i = 0;
  for (const Json& l : lignes) {
    const double w = num(l, "w"), h = num(l, "h"), n = num(l, "qte", 1);
    e.donnee(txt(l, "nom"), fr(w) + " W × " + fr(h, 1) + " h × " + fr(n), fr(w * h * n) + " Wh/j");
    // Only the first TERMES_MAX lines enter the application; with 8 lines the text ends with "+ …"
    // after 6 terms.
    if (i < TERMES_MAX) an += (i ? " + " : "") + fr(w) + " × " + fr(h, 1) + " × " + fr(n);
    ++i;
  }
  if (i > TERMES_MAX) an += " + …";
  e.formule = "E = Σ (Pᵢ × hᵢ × nᵢ)";
  e.an = an;
  e.res = "E = " + fr(c.E) + " Wh/j (dont " + fr(num(membre(c.R, "B"), "Enuit")) + " Wh la nuit)";
  e.ref = "Bilan de puissance – guide UTE C 15-712-2";
  return e;
}

// Every value comes from R.B, with ks defaulting to 1. appareils only picks the origin label shown
// for ks.
Etape puissanceSimultanee(const Contexte& c, std::size_t appareils) {
  const Json& B = membre(c.R, "B");
  const double pmax = num(B, "Pmax"), ks = num(B, "simult", 1), ps = num(B, "Psimult"), pic = num(B, "pic");
  Etape e{"", "Puissance simultanée et pointe"};
  e.donnee("Puissance installée Pmax", fr(pmax) + " W", "somme des appareils");
  e.donnee("Coefficient de simultanéité ks", fr(ks, 2), origineSimultaneite(appareils));
  e.formule = "Ps = Pmax × ks ; pointe = Ps + surintensité de démarrage la plus forte";
  e.an = "Ps = " + fr(pmax) + " × " + fr(ks, 2) + " = " + fr(ps) + " W ; pointe = " + fr(pic) + " W";
  e.res = "Ps = " + fr(ps) + " W ; pointe = " + fr(pic) + " W";
  e.ref = "NF C 15-100 (coefficients de simultanéité)";
  return e;
}

Json chapitreBesoins(const Contexte& c) {
  const Json& lignes = membre(c.P, "besoins");
  // Null when the needs are missing or empty, so the chapter is dropped.
  if (!lignes.is_array() || lignes.empty()) return nullptr;
  Json etapes = Json::array();
  etapes.push_back(versJson(energieJournaliere(c, lignes)));
  etapes.push_back(versJson(puissanceSimultanee(c, lignes.size())));
  return chapitre("besoins", "Besoins et bilan énergétique", std::move(etapes));
}

// ---- 2. PV field ---------------------------------------------------------------------------------------

std::string origineIrradiation(const Json& P) {
  // The origin label is the weather record's name, "météo du site" when it has none, or "valeur
  // par défaut" without a weather object.
  const Json& meteo = membre(P, "meteo");
  if (!meteo.is_object()) return "valeur par défaut";
  const std::string nom = txt(meteo, "nom");
  return nom.empty() ? "météo du site" : nom;
}

// Shows the formula chapitres used for c.cible. The 4.5 defaults and PR choice here must stay
// equal to it, or the printed application will not give the printed result.
Etape puissanceCrete(const Contexte& c) {
  const Json& H = membre(c.R, "H");
  Etape e{"", "Puissance crête nécessaire"};
  e.donnee("Énergie journalière E", fr(c.E) + " Wh/j", "bilan des besoins");
  if (c.reseau) {
    const double hmoy = num(H, "moy", 4.5);
    e.donnee("Irradiation moyenne Hmoy", fr(hmoy, 2) + " kWh/m²/j", origineIrradiation(c.P));
    e.formule = "Pc = 0,6 × E / (Hmoy × 0,8) (autoconsommation)";
    e.an = "Pc = 0,6 × " + fr(c.E) + " / (" + fr(hmoy, 2) + " × 0,8) = " + fr(c.cible) + " Wc";
  } else {
    const double hmin = num(H, "min", 4.5), pr = c.stockage ? param::PR_STOCKAGE : param::PR_RESEAU;
    e.donnee("Irradiation du mois le plus faible Hmin", fr(hmin, 2) + " kWh/m²/j", origineIrradiation(c.P));
    e.donnee("Ratio de performance PR", fr(pr, 2), c.stockage ? "système avec stockage" : "système sans stockage");
    e.formule = "Pc = E / (Hmin × PR)";
    e.an = "Pc = " + fr(c.E) + " / (" + fr(hmin, 2) + " × " + fr(pr, 2) + ") = " + fr(c.cible) + " Wc";
  }
  e.res = "Pc ≥ " + fr(c.cible) + " Wc";
  e.ref = "Guide UTE C 15-712-2 ; méthode du mois le plus défavorable";
  return e;
}

// The installed power may fall 3 % below the target and still pass.
constexpr double TOLERANCE_CHAMP = 0.97;

// The same rule as the workbook's retained count nRet, truncated to int.
int panneauxInstalles(const Contexte& c) {
  const double cables = num(membre(c.R, "chaines"), "nPan");
  return static_cast<int>(cables > 0 ? cables : num(membre(c.P, "champ"), "n"));
}

Etape nombrePanneaux(const Contexte& c, const Json& pan, int n) {
  const double p = num(pan, "p"), inst = n * p;
  Etape e{"", "Nombre de panneaux"};
  e.donnee("Panneau", dim::nomComplet(pan), "matériel du projet");
  e.donnee("Puissance unitaire Ppanneau", fr(p) + " Wc", "fiche du panneau");
  e.formule = "n = Pc / Ppanneau, arrondi selon les chaînes";
  e.an = "n = " + fr(c.cible) + " / " + fr(p) + " = " + fr(c.cible / p, 1);
  e.res = fr(n) + " panneaux, soit " + fr(inst / 1000, 2) + " kWc";
  // Example: target 5 000 Wc and 12 × 410 Wc = 4 920 Wc pass, since the threshold is 4 850 Wc.
  e.verifier(comparaison(inst, c.cible, TOLERANCE_CHAMP, "Wc", "puissance installée"), inst >= TOLERANCE_CHAMP * c.cible);
  e.ref = "CEI 62548";
  return e;
}

Json chapitreChamp(const Contexte& c) {
  // No energy means no chapter, even when panels are known.
  if (c.E <= 0) return nullptr;
  Json etapes = Json::array({versJson(puissanceCrete(c))});
  const Json& pan = membre(c.R, "pan");
  const int n = panneauxInstalles(c);
  // The panel step needs both a panel power and a count; otherwise the chapter holds only Pc.
  if (num(pan, "p") > 0 && n > 0) etapes.push_back(versJson(nombrePanneaux(c, pan, n)));
  return chapitre("champ", "Champ photovoltaïque", std::move(etapes));
}

// ---- 3. strings ----------------------------------------------------------------------------------------

Etape tensionFroid(const Json& pan, const Json& ch) {
  const Json& mppt = membre(ch, "mppt");
  const double voc = num(pan, "voc"), gv = num(pan, "gv", -0.25), tmin = num(ch, "tmin"), ns = num(ch, "ns");
  // Voc(Tmin) is read from R.chaines.voc, not recomputed; the application prints the inputs beside
  // that result.
  const double u = num(ch, "voc"), vmax = num(mppt, "vmax");
  Etape e{"", "Tension à vide par temps froid"};
  e.donnee("Voc (STC)", fr(voc, 2) + " V", "fiche du panneau");
  e.donnee("γVoc", fr(gv, 3) + " %/°C", "fiche du panneau");
  e.donnee("Tmin", fr(tmin, 1) + " °C", "météo − 3 °C");
  e.donnee("ns", fr(ns), "dimensionnement des chaînes");
  e.formule = "Voc(Tmin) = ns × Voc × [1 + γVoc/100 × (Tmin − 25)]";
  e.an = "Voc(Tmin) = " + fr(ns) + " × " + fr(voc, 2) + " × [1 + " + fr(gv, 3) + "/100 × (" + fr(tmin, 1) +
         " − 25)] = " + fr(u, 1) + " V";
  e.res = "Voc(Tmin) = " + fr(u, 1) + " V";
  e.verifier(fr(u, 1) + " V " + (u <= vmax ? "≤ " : "> ") + fr(vmax) + " V (tension maximale de l'onduleur)", u <= vmax);
  e.ref = "CEI 62548 § 6 ; UTE C 15-712-1";
  return e;
}

Etape tensionChaud(const Json& pan, const Json& ch) {
  const Json& mppt = membre(ch, "mppt");
  const double vmp = num(pan, "vmp"), gv = num(pan, "gv", -0.25), tc = num(ch, "tcmax"), ns = num(ch, "ns");
  // Vmp(Tmax) is likewise read from vmpMin and checked against the bottom of the MPPT range.
  const double u = num(ch, "vmpMin"), vmin = num(mppt, "min");
  Etape e{"", "Tension de fonctionnement à chaud"};
  e.donnee("Vmp (STC)", fr(vmp, 2) + " V", "fiche du panneau");
  e.donnee("Tcellule max", fr(tc, 1) + " °C", "météo + 30 °C");
  e.formule = "Vmp(Tmax) = ns × Vmp × [1 + (γVoc − 0,05)/100 × (Tmax − 25)]";
  e.an = "Vmp(Tmax) = " + fr(ns) + " × " + fr(vmp, 2) + " × [1 + (" + fr(gv, 3) + " − 0,05)/100 × (" + fr(tc, 1) +
         " − 25)] = " + fr(u, 1) + " V";
  e.res = "Vmp(Tmax) = " + fr(u, 1) + " V";
  e.verifier(fr(u, 1) + " V " + (u >= vmin ? "≥ " : "< ") + fr(vmin) + " V (bas de la plage MPPT)", u >= vmin);
  e.ref = "CEI 62548 § 6 ; UTE C 15-712-1";
  return e;
}

Etape courantMppt(const Json& pan, const Json& ch) {
  const double isc = num(pan, "isc"), np = num(ch, "parMppt", 1), i = num(ch, "isc");
  const Json& lim = membre(ch, "lim");
  const double imax = num(lim, "isc");
  // The 1e-9 margin lets a current equal to the limit pass despite floating-point rounding.
  const bool ok = i <= imax + 1e-9;
  Etape e{"", "Courant par entrée MPPT"};
  e.donnee("Isc", fr(isc, 2) + " A", "fiche du panneau");
  e.donnee("Chaînes par MPPT", fr(np), "dimensionnement des chaînes");
  e.formule = "I = Isc × chaînes par MPPT";
  e.an = "I = " + fr(isc, 2) + " × " + fr(np) + " = " + fr(i, 2) + " A";
  e.res = "I = " + fr(i, 2) + " A";
  const std::string lib = txt(lim, "lib");
  e.verifier(fr(i, 2) + " A " + (ok ? "≤ " : "> ") + fr(imax, 2) + " A" + (lib.empty() ? "" : " (" + lib + ")"), ok);
  e.ref = "Fiche du fabricant ; CEI 62548";
  return e;
}

Json chapitreChaines(const Contexte& c) {
  const Json& ch = membre(c.R, "chaines");
  const Json& pan = membre(c.R, "pan");
  // All three string steps are built, or none.
  if (num(ch, "ns") <= 0 || num(pan, "voc") <= 0 || !present(membre(ch, "mppt"))) return nullptr;
  return chapitre("chaines", "Chaînes PV et onduleur",
                  Json::array({versJson(tensionFroid(pan, ch)), versJson(tensionChaud(pan, ch)),
                               versJson(courantMppt(pan, ch))}));
}

// ---- 4. inverter ---------------------------------------------------------------------------------------

constexpr double MARGE_ONDULEUR = 1.25, TOLERANCE_ONDULEUR = 0.98;

Json chapitreOnduleur(const Contexte& c) {
  const Json& ond = membre(c.R, "ond");
  const double pac = num(ond, "pac");
  if (pac <= 0) return nullptr;
  const Json& B = membre(c.R, "B");
  // besoin = 1,25 × Ps: Ps 4 000 W needs 5 000 W, and 4 900 W still passes with the 0,98
  // tolerance. The peak check applies only when the inverter record has a pic > 0.
  const double ps = num(B, "Psimult"), pic = num(B, "pic"), besoin = MARGE_ONDULEUR * ps, pond = num(ond, "pic");
  // A group record already carries the powers of its n units.
  const Json& unite = membre(ond, "unite");
  const int n = std::max(1, static_cast<int>(num(ond, "nUnites", 1)));
  // The record ond holds the totals used by the checks. unite, when present, supplies the per-unit
  // name and powers shown as "× n".
  const Json& un = present(unite) ? unite : ond;
  Etape e{"", "Onduleur"};
  e.donnee("Puissance simultanée Ps", fr(ps) + " W", "bilan des besoins");
  e.donnee("Pointe de démarrage", fr(pic) + " W", "bilan des besoins");
  e.donnee("Onduleur", fr(n) + " × " + dim::nomComplet(un), "matériel du projet");
  e.formule = "Pac ≥ 1,25 × Ps ; Ppointe onduleur ≥ pointe des charges";
  e.an = "1,25 × " + fr(ps) + " = " + fr(besoin) + " W";
  e.res = fr(num(un, "pac")) + " W" + (num(un, "pic") > 0 ? " (pointe " + fr(num(un, "pic")) + " W)" : "") + " × " + fr(n);
  std::string verif = comparaison(pac, besoin, TOLERANCE_ONDULEUR, "W", "Pac");
  if (pond > 0) verif += " ; pointe " + fr(pond) + " W " + (pond >= pic ? "≥ " : "< ") + fr(pic) + " W";
  e.verifier(verif, pac >= TOLERANCE_ONDULEUR * besoin && (pond <= 0 || pond >= pic));
  e.ref = "Fiche du fabricant ; NF C 15-100";
  return chapitre("onduleur", "Onduleur", Json::array({versJson(std::move(e))}));
}

// ---- 5. storage ----------------------------------------------------------------------------------------

std::string origineDod(const Json& P) {
  // Labelled a project hypothesis when msHyp.dod > 0 or the specification gives a DoD, otherwise
  // the battery sheet.
  return nombre(champ(champ(P, "msHyp"), "dod"), 0) > 0 || dim::cdcVal(P, {"dod", "profondeur de décharge"})
             ? "hypothèse du projet / CdC"
             : "fiche batterie";
}

std::string origineRendement(const Json& P, bool saisi) {
  if (dim::cdcVal(P, {"rendement"})) return "hypothèse du projet / CdC";
  return saisi ? "saisie" : "0,93 (onduleur) × rendement batterie";
}

Json chapitreBatteries(const Contexte& c) {
  if (!c.stockage) return nullptr;
  // Recomputes the same bilan as the workbook. The formula and application text come ready-made
  // from it.
  const Json bilan = dim::stockageBilan(c.P, dim::besoins(c.P), c.m.bat, c.m.nbS, c.m.nbP);
  const double edem = num(bilan, "Edem"), dod = num(bilan, "dod"), eta = num(bilan, "eta");
  const double inst = num(bilan, "inst"), utile = num(bilan, "Eutile"), cmin = num(bilan, "Cmin");
  Etape e{"", "Capacité des batteries"};
  e.donnee("E à couvrir", fr(edem) + " Wh", txt(bilan, "srcE"));
  e.donnee("Autonomie", fr(num(bilan, "auto"), 1) + " " + txt(bilan, "unite"), "hypothèse du projet");
  e.donnee("DoD", fr(dod * 100) + " %", origineDod(c.P));
  e.donnee("Rendement η", fr(eta, 3), origineRendement(c.P, booleen(champ(bilan, "etaSaisi"), false)));
  e.formule = txt(bilan, "formule");
  e.an = txt(membre(bilan, "an"), "txt");
  e.res = "C ≥ " + fr(cmin) + " Wh ; installé : " + fr(inst) + " Wh ; utile : " + fr(utile) + " Wh";
  // The verdict compares usable energy with the energy to cover, not with the minimum capacity.
  e.verifier("utile " + fr(utile) + " Wh " + (utile >= edem ? "≥ " : "< ") + fr(edem) + " Wh à couvrir", utile >= edem);
  e.ref = "Guide UTE C 15-712-2 (stockage)";
  return chapitre("batteries", "Stockage", Json::array({versJson(std::move(e))}));
}

// ---- 6. cables -----------------------------------------------------------------------------------------

std::string texteK(double k) { return k == 2 ? "2" : fr(k, 3); }

Etape etapeChute(const LigneChute& x) {
  const double du = chute(x);
  Etape e{"", x.titre};
  e.donnee("Longueur L", fr(x.L, 1) + " m", "câblage du projet");
  e.donnee("Courant I", fr(x.I, 2) + " A", x.origineI);
  // The "× n" factor appears only for more than one parallel conductor.
  e.donnee("Section S", fr(x.S, 1) + " mm²" + (x.n > 1 ? " × " + fr(x.n) : ""), "dimensionnement des câbles");
  e.donnee("Tension U", fr(x.U) + " V", x.origineU);
  e.formule = "ΔU % = " + texteK(x.k) + " × " + fr(param::RHO_CU, 3) + " (cuivre à 70 °C) × L × I / (S" +
              (x.n > 1 ? " × n" : "") + " × U) × 100";
  e.an = "ΔU = " + texteK(x.k) + " × " + fr(param::RHO_CU, 3) + " × " + fr(x.L, 1) + " × " + fr(x.I, 2) + " / (" +
         fr(x.S, 1) + (x.n > 1 ? " × " + fr(x.n) : "") + " × " + fr(x.U) + ") × 100 = " + fr(du, 2) + " %";
  e.res = "ΔU = " + fr(du, 2) + " %";
  const bool ok = chuteConforme(du, x.limite);
  e.verifier(fr(du, 2) + " % " + (ok ? "≤ " : "> ") + fr(x.limite, 1) + " %", ok);
  e.ref = "UTE C 15-712-1 (DC ≤ 1,5 %) ; NF C 15-100 § 525";
  return e;
}

Etape tableauLiaisons(const Json& lignes) {
  Etape e{"", "Tableau des liaisons"};
  for (const Json& l : lignes) {
    // Non-array rows and rows with fewer than 3 cells are skipped and not counted.
    if (!l.is_array() || l.size() < 3) continue;
    e.donnee(std::string(texte(l[0])), std::string(texte(l[1])),
             std::string(texte(l[2])) + (l.size() > 3 && !texte(l[3]).empty() ? " ; ΔU " + std::string(texte(l[3])) : ""));
  }
  e.formule = "Section choisie pour le courant admissible et la chute de tension de chaque liaison";
  e.an = "—";
  // The count is of accepted rows only.
  e.res = fr(static_cast<double>(e.donnees.size())) + " liaison(s) calculée(s)";
  e.ref = "CEI 60364-5-52 ; UTE C 15-712-1";
  return e;
}

}  // namespace

std::vector<LigneChute> chutes(const Json& P, const Json& R) {
  std::vector<LigneChute> sortie;
  const Json& cab = champ(R, "cables");
  const Json& dc = champ(cab, "dc");
  const Json& ch = champ(R, "chaines");
  if (num(dc, "S") > 0 && num(dc, "L") > 0 && num(ch, "vmp") > 0) {
    LigneChute x;
    x.dc = true;
    x.titre = "Câbles des chaînes PV (DC)";
    x.nom = "Chaînes PV → coffret DC";
    x.L = num(dc, "L");
    const double imp = num(champ(R, "pan"), "imp");
    x.I = num(dc, "I") > 0 ? num(dc, "I") : imp;
    x.origineI = num(dc, "I") > 0 ? "courant de la liaison" : "Imp du panneau";
    x.S = num(dc, "S");
    x.U = js::round(num(ch, "vmp"));  // the workbook's rounded value, so both give the same drop
    x.origineU = "Vmp de la chaîne";
    x.limite = param::DU_DC_MAX;
    if (x.I > 0) sortie.push_back(std::move(x));
  }
  const Json& ac = champ(cab, "ac");
  if (num(ac, "S") > 0 && num(ac, "L") > 0 && num(ac, "I") > 0) {
    const bool tri = booleen(champ(ac, "tri"), false);
    const cablage::Reseau res = cablage::reseau(P);
    LigneChute x;
    x.titre = "Câble de sortie onduleur (AC)";
    x.nom = "Onduleur → tableau";
    // k = √3 for three-phase, 2 otherwise.
    x.k = tri ? std::sqrt(3.0) : 2;
    x.L = num(ac, "L");
    x.I = num(ac, "I");
    x.origineI = "courant de sortie de l'onduleur";
    x.S = num(ac, "S");
    // At least one conductor, so the divisor in chute never loses its n factor.
    x.n = std::max(1.0, num(ac, "n", 1));
    x.U = tri ? res.tri : res.mono;
    x.origineU = tri ? "réseau triphasé du pays" : "réseau monophasé du pays";
    x.limite = param::DU_AC_MAX;
    sortie.push_back(std::move(x));
  }
  return sortie;
}

// Example: k 2, L 20 m, I 10 A, S 4 mm², n 1, U 400 V give 2 × ρ × 20 × 10 / (4 × 400) × 100 = 25ρ
// %.
double chute(const LigneChute& x) { return x.k * param::RHO_CU * x.L * x.I / (x.S * x.n * x.U) * 100; }

namespace {

// Null when there is no drop line and no connection table.
Json chapitreCables(const Contexte& c) {
  Json etapes = Json::array();
  for (const LigneChute& x : chutes(c.P, c.R)) etapes.push_back(versJson(etapeChute(x)));
  const Json& lignes = champ(membre(c.R, "cables"), "lignes");
  if (lignes.is_array() && !lignes.empty()) etapes.push_back(versJson(tableauLiaisons(lignes)));
  if (etapes.empty()) return nullptr;
  return chapitre("cables", "Câbles", std::move(etapes));
}

// ---- 7. protections ------------------------------------------------------------------------------------

Json chapitreProtections(const Contexte& c) {
  // Needs cable results and a panel.
  if (!present(membre(c.R, "cables")) || c.m.pan.is_null()) return nullptr;
  const Json liste = cablage::protections(c.P, membre(c.R, "chaines"), membre(c.R, "cables"), c.m);
  if (!liste.is_array() || liste.empty()) return nullptr;
  Etape e{"", "Appareils de protection"};
  for (const Json& r : liste) {
    if (!r.is_array() || r.size() < 3) continue;
    // A missing quantity shows as 0.
    e.donnee(std::string(texte(r[0])), fr(nombre(r[1], 0)) + " pce", std::string(texte(r[2])));
  }
  e.formule = "Chaque liaison protégée contre les surintensités et les surtensions selon sa nature (DC, batterie, AC)";
  e.an = "—";
  e.res = fr(static_cast<double>(e.donnees.size())) + " type(s) d'appareil";
  e.ref = "CEI 60364-4-43 ; CEI 60269-6 (gPV) ; UTE C 15-712-1";
  return chapitre("protections", "Protections", Json::array({versJson(std::move(e))}));
}

// ---- 8. sources ----------------------------------------------------------------------------------------

bool triphase(const Contexte& c) {
  // An explicit phase count in the project's materiel wins when > 0; otherwise the inverter's ph
  // decides, defaulting to 1.
  const double phases = num(membre(c.P, "materiel"), "phases", 0);
  return phases > 0 ? phases == 3 : num(membre(c.R, "ond"), "ph", 1) == 3;
}

Json chapitreSources(const Contexte& c) {
  const double kva = num(membre(c.P, "groupe"), "kva");
  if (kva <= 0) return nullptr;
  const bool tri = triphase(c);
  const cablage::Reseau res = cablage::reseau(c.P);
  const double u = tri ? res.tri : res.mono, s = kva * 1000;
  // Example: 10 kVA single-phase at 230 V gives 43,5 A and a 50 A 2P switch; three-phase at 400 V
  // gives 14,4 A and a 16 A 4P switch.
  const double i = tri ? s / (std::sqrt(3.0) * u) : s / u;
  const double cal = calibreInverseur(i);
  const std::string poles = tri ? "4P" : "2P";
  Etape e{"", "Courant du groupe et calibre de l'inverseur"};
  e.donnee("Puissance du groupe S", fr(kva, 1) + " kVA", "saisie");
  e.donnee("Tension du réseau U", fr(u) + " V", tri ? "réseau triphasé du pays" : "réseau monophasé du pays");
  e.formule = tri ? "I = S / (√3 × U)" : "I = S / U";
  e.an = tri ? "I = " + fr(s) + " / (1,732 × " + fr(u) + ") = " + fr(i, 1) + " A"
             : "I = " + fr(s) + " / " + fr(u) + " = " + fr(i, 1) + " A";
  e.res = "I = " + fr(i, 1) + " A → inverseur " + fr(cal) + " A " + poles;
  e.verifier(fr(cal) + " A ≥ " + fr(i, 1) + " A", cal >= i);
  e.ref = "CEI 60947-6-1 (inverseurs de source)";
  return chapitre("sources", "Sources et inverseur de sources", Json::array({versJson(std::move(e))}));
}

// ---- 9. earthing ---------------------------------------------------------------------------------------

Json chapitreTerre(const Contexte& c) {
  // The steps are taken as they are from R.terre.etapes.
  const Json& etapes = champ(membre(c.R, "terre"), "etapes");
  if (!etapes.is_array() || etapes.empty()) return nullptr;
  return chapitre("terre", "Mise à la terre et parafoudres", etapes);
}

}  // namespace

// Rounds to hundredths before comparing, as the workbook's ROUND(H,2) does: 1,504 % passes a 1,5 %
// limit.
bool chuteConforme(double du, double limite) { return js::round(du * 100) / 100 <= limite; }

double calibreInverseur(double i) {
  // Returns the first standard rating at or above i; above 800 A it rounds up to the next whole
  // ampere.
  static constexpr double CALIBRES[] = {16, 20, 25, 32, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800};
  for (double cal : CALIBRES)
    if (cal >= i) return cal;
  return std::ceil(i);
}

Json chapitres(const Json& projet, const Json& R, const Json& tsdata) {
  // The flags and numbers are set below. cible uses the same formula that the puissanceCrete step
  // prints.
  Contexte c{projet, R, tsdata, false, false, 0, 0, {}};
  const std::string systeme = txt(projet, "systeme");
  c.reseau = systeme == "reseau";
  c.m = cablage::lireMateriel(projet, R);
  // The same condition as the workbook's avecStockage: off-grid with a non-empty battery.
  c.stockage = !c.reseau && present(c.m.bat);
  c.E = num(membre(R, "B"), "Ejour");
  const Json& H = membre(R, "H");
  c.cible = c.reseau ? 0.6 * c.E / (num(H, "moy", 4.5) * 0.8)
                     : c.E / (num(H, "min", 4.5) * (c.stockage ? param::PR_STOCKAGE : param::PR_RESEAU));
  Json sortie = Json::array();
  // Chapters follow a fixed order with choix last, and null ones are omitted.
  for (Json ch : {chapitreBesoins(c), chapitreChamp(c), chapitreChaines(c), chapitreOnduleur(c), chapitreBatteries(c),
                  chapitreCables(c), chapitreProtections(c), chapitreSources(c), chapitreTerre(c), choix(projet, R, tsdata)})
    if (!ch.is_null()) sortie.push_back(std::move(ch));
  return sortie;
}

}  // namespace tessaro::note
