/*
 * Sizes each link of the installation and its protection, and returns one JSON object with a
 * five-column row per link and a list of alerts. `cables` builds a Contexte that holds the
 * project, the strings result and the equipment by reference, along with the grid voltages, the
 * estimated geometry and the lengths finally used. The link functions then append rows to it and
 * write their figures under their own key of R. They run in a fixed order: strings, then the
 * battery link, then storage cabinets, then the AC side, which needs the cabinets' current.
 * `releverCalibreOnduleur` runs later on the finished object.
 */
#include "cablage/cables.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cablage/longueurs.h"
#include "cablage/sections.h"
#include "dim/besoins.h"
#include "reglages/pays.h"

namespace tessaro::cablage {

namespace {

using dim::nf0;
using dim::nfx;

std::string metres(double l) { return nf0(l) + " m"; }
std::string pourcent(double du) { return nfx(du, 2) + " %"; }
// Appends " (× n)" only for two or more units, so a single unit's link keeps its bare name.
std::string fois(int n) { return n > 1 ? " (× " + std::to_string(n) + ")" : std::string(); }

// Every row has the same column order: link, cable, length, voltage drop, protection. An empty
// string leaves a column blank.
Json ligne(std::string lien, std::string cable, std::string longueur, std::string chute, std::string protection) {
  return Json::array({std::move(lien), std::move(cable), std::move(longueur), std::move(chute), std::move(protection)});
}

// The TGBT length is always the typed `longueurTGBT` (15 m by default), even when the other
// lengths are estimated. `longueurAuto` defaults to true, so the geometry is used unless it is
// explicitly false. A missing typed value falls back to 20, 2 or 10 m.
LongueursLiens liens(const Json& projet, const Longueurs& geo) {
  const Json& c = champ(projet, "cablage");
  LongueursLiens l;
  l.tgbt = nombre(champ(c, "longueurTGBT"), 15);
  if (booleen(champ(c, "longueurAuto"), true)) {
    l.dc = geo.dc;
    l.bat = geo.bat;
    l.ac = geo.ac;
  } else {
    l.dc = nombre(champ(c, "longueurDC"), 20);
    l.bat = nombre(champ(c, "longueurBat"), 2);
    l.ac = nombre(champ(c, "longueurAC"), 10);
  }
  return l;
}

// The first three members are references, so a Contexte must not outlive the arguments of
// `cables`. `l` is filled after construction because it depends on `geo`.
struct Contexte {
  const Json& projet;
  const Json& chaines;
  const Materiel& m;
  Reseau u;
  Longueurs geo;
  LongueursLiens l;
  Json R = Json::object();
  Json lignes = Json::array();
  Json alertes = Json::array();
};

// Strings → DC box: the first section from 4 mm² whose drop at the string's Vmp stays within 1.5 %
// and whose capacity carries 1.25 × Isc.
void chainesVersCoffret(Contexte& x) {
  // Without strings, neither the row nor `R.dc` is written, so readers of `dc` must expect it to
  // be absent.
  const int nStr = static_cast<int>(entier(champ(x.chaines, "nStr"), 0));
  if (nStr <= 0) return;
  const double iscModule = nombre(champ(x.m.pan, "isc"), 0);
  // The drop is computed at Isc, while the capacity check uses 1.25 × Isc. Without a panel Isc,
  // these fall back to 12 A and 15 A.
  const double isc = iscModule > 0 ? iscModule : 12;
  const double i = iscModule > 0 ? 1.25 * iscModule : 15;
  const double vmp = nombre(champ(x.chaines, "vmp"), 0);
  const double L = x.l.dc;
  double S = 0, du = 0;
  // Index 2 is the 4 mm² entry, and the loop stops at the first section meeting both the 1.5 %
  // drop and the capacity. Example: 14 A over 40 m at 700 V gives 0.92 % in 4 mm², which also
  // carries 17.5 A, so 4 mm² is kept.
  for (std::size_t j = 2; j < SECTIONS.size() && S == 0; ++j) {  // from 4 mm²
    const double d = chute(isc, L, SECTIONS[j], 1, vmp, K_MONO);
    if (d <= 1.5 && CAPACITES[j] >= i) S = SECTIONS[j], du = d;
  }
  // When no section qualifies, 4 mm² is still reported with its actual drop. The row is then
  // marked "trop long" and an orange alert names the link.
  if (S == 0) {
    S = 4;
    du = chute(isc, L, S, 1, vmp, K_MONO);
    x.alertes.push_back({{"niveau", "orange"},
                         {"txt", "Chaînes PV → coffret DC : aucune section de câble ne limite la chute de tension à "
                                 "1,5 % sur " + metres(L) + " (" + pourcent(du) + " en 4 mm²). Rapprochez le coffret "
                                 "DC du champ ou allongez les chaînes."}});
  }
  double lmin = L, lmax = L, ltot = L * nStr;
  // Per-string lengths are used only with estimated lengths. Typed lengths give every string the
  // same L, so the total is L × nStr.
  if (booleen(champ(champ(x.projet, "cablage"), "longueurAuto"), true) && !x.geo.chaines.empty()) {
    lmin = *std::min_element(x.geo.chaines.begin(), x.geo.chaines.end());
    lmax = *std::max_element(x.geo.chaines.begin(), x.geo.chaines.end());
    ltot = x.geo.dcTot;
  }
  // The single-length text uses L, which with estimated lengths is the longest string, the one the
  // section was chosen for.
  const std::string longueur = lmin != lmax ? "de " + nf0(lmin) + " à " + nf0(lmax) + " m (aller, selon la chaîne)"
                                            : metres(L) + (nStr > 1 ? " (aller, chaque chaîne)" : "");
  x.lignes.push_back(ligne("Chaînes PV → coffret DC",
                           std::to_string(nStr) + " × 2 câbles " + nf0(S) + " mm² (rouge +, noir −)", longueur,
                           pourcent(du), du <= 1.5 ? "ok" : "trop long"));
  x.R["dc"] = {{"S", S}, {"L", L}, {"I", i}, {"du", du}, {"Ltot", ltot}};
}

// Low-voltage bank → DC busbar → each inverter, with a fuse per inverter and per battery string.
void batterieBasseTension(Contexte& x) {
  // Current per inverter is the largest of discharge, charge, and AC power over 90 % of the
  // battery voltage, times 1.25. Example: max(120, 100, 5000 ÷ 43.2 = 115.7) × 1.25 = 150 A, which
  // gives a 160 A fuse.
  const double ubat = ubatNumerique(x.m.ond);
  const Json& o = x.m.ond;
  const Json& b = x.m.bat;
  const double ib = std::max({nombre(champ(o, "idech"), 0), nombre(champ(o, "ich"), 0),
                              nombre(champ(o, "pac"), 0) / (0.9 * ubat)}) * 1.25;
  const Conducteur c = sectionPour(ib, 1, x.l.bat, ubat, K_MONO);
  const double fusible = calibre(ib);
  const double itot = ib * x.m.nOnd;
  // A battery string with no stated current is taken as 50 A.
  const double ibat = std::max({nombre(champ(b, "idech"), 0), nombre(champ(b, "ich"), 0), 50.0});
  const double fusBat = calibre(1.25 * ibat);
  // Busbar section in mm² is the total current halved and rounded up to a multiple of 50: 150 A →
  // ceil(1.5) × 50 = 100 mm².
  const double barre = std::ceil(itot / 2 / 50) * 50;
  x.lignes.push_back(ligne("Jeu de barres DC → chaque onduleur" + fois(x.m.nOnd),
                           texteCable(c) + " pour le + et autant pour le −, câble souple + cosses", metres(x.l.bat),
                           pourcent(c.du), "fusible " + nf0(fusible) + " A par onduleur"));
  // The busbar row appears only with several battery strings or several inverters.
  if (x.m.nbP > 1 || x.m.nOnd > 1) {
    x.lignes.push_back(ligne("Batteries → jeu de barres DC",
                             std::to_string(x.m.nbP) + " départ(s) de " + nf0(ibat) + " A, un fusible " + nf0(fusBat) +
                                 " A par batterie ou chaîne",
                             "", "", "jeu de barres cuivre ≥ " + nf0(barre) + " mm² pour " + nf0(itot) + " A"));
  }
  x.R["bat"] = {{"S", c.S},          {"n", c.n},          {"L", x.l.bat},   {"I", ib},
                {"du", c.du},        {"fusible", fusible}, {"nOnd", x.m.nOnd}, {"Itot", itot},
                {"barre", barre},    {"fusBat", fusBat},   {"nFusBat", x.m.nbP}, {"ibat", ibat},
                {"hv", false}};
}

// High-voltage battery cabinets → battery inputs of the inverters, one fuse-switch per cabinet.
void batterieHauteTension(Contexte& x) {
  // A missing or non-positive cabinet voltage falls back to 400 V.
  const double u = nombre(champ(x.m.bat, "u"), 400) > 0 ? nombre(champ(x.m.bat, "u"), 400) : 400;
  const double idech = nombre(champ(x.m.ond, "idech"), 0);
  // Without the inverter's discharge current, 50 A is assumed. Example: 25 A gives 31.25 A and a
  // 32 A fuse.
  const double ih = (idech > 0 ? idech : 50) * 1.25;
  const Conducteur c = sectionPour(ih, 1, x.l.bat, u, K_MONO);
  const double fusible = calibre(ih);
  const int armoires = x.m.nbP;
  // The fuse-switch voltage is 15 % above the cabinet voltage, rounded up to the next 100 V: 400 V
  // → 460 → 500 V.
  const double tensionFusible = std::ceil(1.15 * u / 100) * 100;
  x.lignes.push_back(ligne("Armoire batterie HT → entrée batterie onduleur" + fois(armoires),
                           texteCable(c) + " (+ et −), câble DC 1 500 V", metres(x.l.bat), pourcent(c.du),
                           "sectionneur-fusible DC " + nf0(fusible) + " A " + nf0(tensionFusible) + " V par armoire"));
  x.R["bat"] = {{"S", c.S},         {"n", c.n},           {"L", x.l.bat},  {"I", ih},
                {"du", c.du},       {"fusible", fusible}, {"nOnd", x.m.nOnd}, {"Itot", ih * armoires},
                {"nArmoires", armoires}, {"tension", u}, {"tensionFusible", tensionFusible}, {"hv", true}};
}

// Storage cabinets with their own converter, connected to the main board on the AC side.
double armoiresPcs(Contexte& x) {
  const Json& pcs = champ(x.m.bat, "pcs");
  const double iac = nombre(champ(pcs, "iac"), 0);
  // Current per cabinet is the converter's AC current, or its power over the three-phase voltage ×
  // K_TRI, plus 10 %. Example: 155.9 A → 171.5 A → 200 A breaker.
  const double ie = (iac > 0 ? iac : nombre(champ(pcs, "pac"), 0) / (x.u.tri * K_TRI)) * 1.1;
  const double cal = calibre(ie);
  // The cable is sized for the breaker rating rather than the current, so the breaker protects it,
  // with a 2 % drop.
  const Conducteur c = sectionPour(cal, 2, x.l.ac, x.u.tri, K_TRI);
  const int n = x.m.nbP;
  // Unlike `fois`, this label shows the count even for a single cabinet.
  x.lignes.push_back(ligne("Armoire ESS (PCS) → TGBT" + std::string(" (× ") + std::to_string(n) + ")",
                           texteCable(c, "5G"), metres(x.l.ac), pourcent(c.du),
                           "disjoncteur " + nf0(cal) + " A 4P par armoire"));
  x.R["ess"] = {{"n", n}, {"S", c.S}, {"nc", c.n}, {"I", ie}, {"calibre", cal}, {"L", x.l.ac}, {"du", c.du}};
  // The total current of all cabinets is added to the inverters' current when rating the main
  // board.
  return ie * n;
}

// `releverCalibreOnduleur` also uses this, so a rewritten row keeps the same wording.
std::string protectionOnduleur(double cal, bool tri, bool rcmu) {
  return "disjoncteur " + nf0(cal) + " A " + (tri ? "4P" : "2P") +
         (rcmu ? " (RCMU intégré à l'onduleur)" : " + différentiel 30 mA");
}

// `releverCalibreOnduleur` matches this name as a prefix, which also catches the "(× n)" suffix.
const char* const LIEN_ONDULEUR = "Onduleur → tableau";

// Inverters → board, and with several sources the main board → distribution.
void coteAlternatif(Contexte& x, double iArmoires, bool armoires) {
  const Json& o = x.m.ond;
  // Any phase count other than 3 is treated as single-phase.
  const bool tri = nombre(champ(o, "ph"), 1) == 3;
  const double u = tri ? x.u.tri : x.u.mono;
  const double k = tri ? K_TRI : K_MONO;
  const std::string poles = tri ? "4P" : "2P";
  const double pacMax = nombre(champ(o, "pacMax"), 0);
  // pacMax takes priority over pac. Example: 110 kW ÷ 692.8 V = 158.8 A, × 1.1 = 174.6 → 200 A.
  const double iac = (pacMax > 0 ? pacMax : nombre(champ(o, "pac"), 0)) / (tri ? u * K_TRI : u);
  // The 10 A floor keeps the breaker at 10 A or more, however small the inverter.
  const double cal = calibre(std::max(10.0, 1.1 * iac));
  const Conducteur c = sectionPour(cal, 2, x.l.ac, u, k);
  const double itot = iac * x.m.nOnd + iArmoires;
  // The main breaker carries the larger of the sources' output (what the plant exports passes through it)
  // and the site's load; the busbar takes at least the main breaker.
  const double iSite = dim::besoins(x.projet).Psimult * 1.25 / (tri ? u * K_TRI : u);
  // With a 16 A floor, two such inverters give 317.5 A, × 1.1 = 349 → 400 A. A 300 kW site load
  // gives 541 A, and therefore 630 A, instead.
  const double calT = calibre(std::max(16.0, 1.1 * std::max(itot, iSite)));
  // The busbar rating follows the sources alone but never falls below the main breaker.
  const double barre = std::max(calT, calibre(std::max(16.0, 1.1 * itot)));
  const Conducteur cT = sectionPour(calT, 2, x.l.tgbt, u, k);
  // A residual-current device built into the inverter is assumed for grid inverters and for any
  // breaker above 63 A. Otherwise a 30 mA RCD is listed.
  const bool rcmu = estOnduleurReseau(o) || cal > 63;
  x.lignes.push_back(ligne(LIEN_ONDULEUR + fois(x.m.nOnd), texteCable(c, tri ? "5G" : "3G"), metres(x.l.ac),
                           pourcent(c.du), protectionOnduleur(cal, tri, rcmu)));
  // The main-board row appears only when several inverters or storage cabinets feed one board.
  const bool tgbt = x.m.nOnd > 1 || armoires;
  if (tgbt) {
    x.lignes.push_back(ligne("Tableau général (TGBT) → distribution",
                             std::string(tri ? "4" : "2") + " conducteurs de " + texteCable(cT) + " + PE",
                             metres(x.l.tgbt), pourcent(cT.du),
                             "disjoncteur général " + nf0(calT) + " A " + poles + " (" + nf0(std::max(itot, iSite)) + " A)" +
                                 (armoires ? " ; jeu de barres " + nf0(barre) + " A pour les sources" : "")));
  }
  x.R["ac"] = {{"S", c.S},       {"n", c.n},         {"L", x.l.ac},   {"I", iac},   {"du", c.du},
               {"calibre", cal}, {"tri", tri},       {"nOnd", x.m.nOnd}, {"Itot", itot}, {"calT", calT},
               {"barre", barre}, {"ST", cT.S},       {"nT", cT.n},    {"LT", x.l.tgbt}, {"duT", cT.du},
               {"tgbt", tgbt},   {"rcmu", rcmu}};
}

}  // namespace

// Nothing changes when there is no AC link or the new rating is not higher. The section is chosen
// again at 2 % drop with the stored length (10 m if absent), while I, Itot, calT and the
// main-board row stay as they were.
void releverCalibreOnduleur(Json& cables, const Json& projet, double cal) {
  Json& ac = cables["ac"];
  if (!ac.is_object() || cal <= nombre(champ(ac, "calibre"), 0)) return;
  const bool tri = booleen(champ(ac, "tri"), false);
  const Reseau u = reseau(projet);
  const Conducteur c = sectionPour(cal, 2, nombre(champ(ac, "L"), 10), tri ? u.tri : u.mono, tri ? K_TRI : K_MONO);
  ac["calibre"] = cal;
  ac["S"] = c.S;
  ac["n"] = c.n;
  ac["du"] = c.du;
  for (Json& l : cables["lignes"]) {
    if (texte(element(l, 0)).rfind(LIEN_ONDULEUR, 0) != 0) continue;
    // The residual-current choice made at sizing is kept. Only the cable, drop and breaker columns
    // are rewritten.
    const bool rcmu = booleen(champ(ac, "rcmu"), false);
    l[1] = texteCable(c, tri ? "5G" : "3G");
    l[3] = pourcent(c.du);
    l[4] = protectionOnduleur(cal, tri, rcmu);
  }
}

Reseau reseau(const Json& projet) {
  const reglages::ReseauBT bt = reglages::reseauDuProjet(projet);
  Reseau r;
  r.mono = bt.mono;
  r.tri = bt.tri;
  return r;
}

Json cables(const Json& projet, const Json& chaines, const Json& calepinage, const Materiel& m) {
  // Lengths are estimated before the link lengths are chosen, because `liens` picks between the
  // two.
  Contexte x{projet, chaines, m, reseau(projet), longueurs(projet, chaines, calepinage, m.nOnd, m.nbP), {}};
  x.l = liens(projet, x.geo);
  x.R["lignes"] = nullptr;  // keeps the members in their documented order
  x.R["geo"] = versJson(x.geo);

  chainesVersCoffret(x);
  x.R["nOnd"] = m.nOnd;
  const bool aOnduleur = m.ond.is_object();
  const bool aBatterie = m.bat.is_object();
  // AC coupling is either chosen in the project's equipment or implied by a grid inverter.
  const bool couplageAC = texte(champ(champ(projet, "materiel"), "couplage")) == "ac" || estOnduleurReseau(m.ond);
  double iArmoires = 0;
  // Storage cabinets with their own converter on an AC-coupled site replace the DC battery link.
  // The high-voltage link also needs an inverter, while the low-voltage one needs a numeric
  // battery voltage from the inverter data.
  const bool armoires = aBatterie && estArmoirePcs(m.bat) && couplageAC;
  if (aBatterie && aOnduleur && estHauteTension(m.ond) && !armoires) {
    batterieHauteTension(x);
  } else if (aBatterie && ubatNumerique(m.ond) > 0 && !armoires) {
    batterieBasseTension(x);
  }
  if (armoires) iArmoires = armoiresPcs(x);
  if (aOnduleur) coteAlternatif(x, iArmoires, armoires);
  // This placeholder keeps the key order. The cabling stage fills `cascade` after this function
  // returns.
  x.R["cascade"] = nullptr;
  // The earthing conductor in mm², matching the 16 mm² in the earth row's text.
  x.R["terre"] = 16;
  x.lignes.push_back(ligne("Masses (cadres, rails, coffrets) → terre",
                           "Câble vert-jaune 6 mm² par rangée, 16 mm² vers la barrette", "", "", "liaison équipotentielle"));
  x.R["lignes"] = std::move(x.lignes);
  x.R["alertes"] = std::move(x.alertes);
  return std::move(x.R);
}

}  // namespace tessaro::cablage
