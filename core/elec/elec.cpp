/*
 * Sizes cables. Standard sections and base capacities per installation method are corrected by
 * temperature and grouping factors. The voltage drop and the PE section follow from the kept
 * section. `verifierCircuit` raises a circuit's drawn section, first until its capacity covers In
 * and then until its drop stays within the maximum, and pushes its alerts. The same code reads the
 * electrical settings from the project JSON with defaults, writes them back, sizes the earth
 * electrode by adding rods, and writes lines and earth as JSON.
 */
#include "elec/elec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commun/js.h"
#include "commun/maths.h"
#include "data/parametres.h"
#include "terre/piquet.h"
#include "soleil/angles.h"

namespace tessaro::elec {

// Ascending order is required: `indexSection` scans for the first section at or above a value.
const std::array<double, NB_SECTIONS> SECTIONS = {1.5, 2.5, 4,   6,   10,  16,  25,  35,
                                                  50,  70,  95,  120, 150, 185, 240, 300};

// `ligneMethode` picks the row from the method's position in METHODES, falling back to row 1 (C)
// for an unknown method.
const std::array<std::array<double, NB_SECTIONS>, 5> CAPACITES = {{
    {23, 31, 42, 54, 75, 100, 133, 164, 198, 253, 306, 354, 393, 449, 528, 603},  // B
    {24, 33, 45, 58, 80, 107, 138, 171, 209, 269, 328, 382, 441, 506, 599, 693},  // C
    {22, 29, 37, 46, 61, 79, 101, 122, 144, 178, 211, 240, 271, 304, 351, 396},   // D
    {23, 32, 42, 54, 75, 100, 127, 158, 192, 246, 298, 346, 399, 456, 538, 621},  // E
    {23, 32, 42, 54, 75, 100, 141, 176, 216, 279, 342, 400, 464, 533, 634, 736},  // F
}};

namespace {

// PVC insulation scales every tabulated capacity by 0.84.
constexpr double kPvc = 0.84;
constexpr double rhoChute = 0.0225;   // Ω·mm²/m, conductor hot
constexpr double lambda = 0.08e-3;    // Ω/m

struct Point {
  double t, k;
};
// Correction factor by ambient °C, interpolated linearly between points and clamped at both ends.
// The air tables reach 1 at 30 °C and the soil table at 20 °C.
constexpr Point airPr[] = {{10, 1.15}, {15, 1.12}, {20, 1.08}, {25, 1.04}, {30, 1},    {35, 0.96}, {40, 0.91},
                           {45, 0.87}, {50, 0.82}, {55, 0.76}, {60, 0.71}, {65, 0.65}, {70, 0.58}};
constexpr Point airPvc[] = {{10, 1.22}, {15, 1.17}, {20, 1.12}, {25, 1.06}, {30, 1},   {35, 0.94},
                            {40, 0.87}, {45, 0.79}, {50, 0.71}, {55, 0.61}, {60, 0.5}};
constexpr Point sol[] = {{10, 1.07}, {15, 1.04}, {20, 1}, {25, 0.96}, {30, 0.93}, {35, 0.89}, {40, 0.85}};

// Indexed by number of circuits minus one. Counts beyond the table use its last value: 0.45 for 12
// or more circuits, and 0.73 for 9 or more on methods E and F.
constexpr double groupement[] = {1, 0.8, 0.7, 0.65, 0.6, 0.57, 0.54, 0.52, 0.5, 0.5, 0.5, 0.45};
constexpr double groupementEF[] = {1, 0.88, 0.82, 0.79, 0.78, 0.76, 0.75, 0.74, 0.73};

template <std::size_t N>
double interpoler(const Point (&table)[N], double t) {
  // Example on airPr at 37 °C: between 35 °C (0.96) and 40 °C (0.91) the result is 0.96 − 0.05 × 2
  // / 5 = 0.94.
  if (!(t > table[0].t)) return table[0].k;  // NaN clamps to the first point too
  if (t >= table[N - 1].t) return table[N - 1].k;
  std::size_t i = 1;
  while (table[i].t < t) ++i;
  const Point& a = table[i - 1];
  const Point& b = table[i];
  return a.k + (b.k - a.k) * (t - a.t) / (b.t - a.t);
}

template <std::size_t N>
double selonNombre(const double (&table)[N], int n) {
  // A count of 0 or less is treated as one circuit.
  const int i = std::clamp(n, 1, static_cast<int>(N)) - 1;
  return table[i];
}

std::size_t ligneMethode(char pose) {
  // strchr also finds the terminating '\0', hence the `*p` test.
  const char* p = std::strchr(METHODES, pose);
  return p && *p ? static_cast<std::size_t>(p - METHODES) : 1;  // C
}

// Only a one-character text listed in METHODES is accepted; anything else keeps `defaut`.
char lirePose(const Json& v, char defaut) {
  const std::string_view t = texte(v);
  return t.size() == 1 && std::strchr(METHODES, t[0]) ? t[0] : defaut;
}

std::string texteNombre(double x) { return js::nombreFrCourt(x); }

}  // namespace

double facteurTemperature(bool pvc, char pose, double t) {
  if (pose == 'D') return interpoler(sol, t);
  return pvc ? interpoler(airPvc, t) : interpoler(airPr, t);
}

double facteurGroupement(char pose, int groupes) {
  return pose == 'E' || pose == 'F' ? selonNombre(groupementEF, groupes) : selonNombre(groupement, groupes);
}

// Returns the first standard section at or above s, and the last one (300) beyond it: 2 gives 2.5,
// and 17.23 gives 25.
std::size_t indexSection(double s) {
  std::size_t i = 0;
  while (i + 1 < NB_SECTIONS && SECTIONS[i] < s) ++i;
  return i;
}

Capacite capacite(double s, const Reglages& r, char pose, int groupes, double tAir) {
  Capacite c;
  // Method D reads the soil temperature; every other method reads the air temperature passed in.
  c.iz0 = CAPACITES[ligneMethode(pose)][indexSection(s)] * (r.pvc ? kPvc : 1.0);
  c.kt = facteurTemperature(r.pvc, pose, pose == 'D' ? r.tSol : tAir);
  c.kg = facteurGroupement(pose, std::max(1, groupes));
  c.iz = c.iz0 * c.kt * c.kg;
  return c;
}

double chuteTension(double i, double l, double s, double u, double b, double cosPhi) {
  // Returns the drop in % of u, and 0 when the section or the voltage is not positive (NaN
  // included). b is the loop factor, 2 or √3, and the reactive term uses sin φ derived from cos φ.
  if (!(s > 0) || !(u > 0)) return 0;
  const double sinPhi = std::sqrt(std::max(0.0, 1 - cosPhi * cosPhi));
  return b * (rhoChute * l * cosPhi / s + lambda * l * sinPhi) * i / u * 100;
}

// The PE equals the phase section up to 16 mm² and is 16 mm² up to 35 mm². Beyond that it is the
// first standard section at or above half: 95 mm² gives 47.5, which becomes 50.
double sectionPE(double s) {
  if (s <= 16) return s;
  if (s <= 35) return 16;
  return SECTIONS[indexSection(s / 2)];
}

double sectionPEThermique(double ik3, bool pvc) {
  const double k = pvc ? 115 : 143;
  // S = √(I² × 0.1 s) / k: 7789.84 A gives 17.23 mm² with k = 143.
  return std::sqrt(ik3 * ik3 * 0.1) / k;
}

Reglages lireElec(const Json& e, bool centrale, double ngPays) {
  Reglages r;
  r.pose = lirePose(champ(e, "pose"), r.pose);
  r.pvc = texte(champ(e, "isolant"), "PR") == "PVC";
  r.tAmb = nombre(champ(e, "tAmb"), r.tAmb);
  r.tSol = nombre(champ(e, "tSol"), r.tSol);
  // Grouping is clamped to 1…1000.
  r.groupement = static_cast<int>(std::clamp<std::int64_t>(entier(champ(e, "groupement"), 1), 1, 1000));
  r.regime = std::string(texte(champ(e, "regime"), "TT"));
  r.ddr = nombre(champ(e, "ddr"), r.ddr);
  r.postePrive = booleen(champ(e, "postePrive"), centrale);
  r.scc = nombre(champ(e, "scc"), r.scc);
  r.transfoKva = nombre(champ(e, "transfoKva"), 0);
  // ukr defaults to 6 % above 630 kVA and 4 % otherwise, so `transfoKva` must be read first.
  r.ukr = nombre(champ(e, "ukr"), r.transfoKva > 630 ? 6 : 4);
  r.urr = nombre(champ(e, "urr"), r.urr);
  r.iccBT = nombre(champ(e, "iccBT"), r.iccBT);
  r.xd = nombre(champ(e, "xd"), r.xd);
  r.kOnd = nombre(champ(e, "kOnd"), r.kOnd);
  r.rhoSol = nombre(champ(e, "rhoSol"), r.rhoSol);
  r.lPiquet = nombre(champ(e, "Lpiquet"), r.lPiquet);
  r.dPiquet = nombre(champ(e, "dPiquet"), r.dPiquet);
  r.rCible = nombre(champ(e, "rCible"), r.rCible);
  r.paratonnerre = booleen(champ(e, "paratonnerre"), false);
  // Without `ng` the value from the project's country is used.
  r.ng = nombre(champ(e, "ng"), ngPays);
  r.uw = nombre(champ(e, "uw"), r.uw);
  return r;
}

Reglages lireReglages(const Json& projet) {
  const bool centrale = texte(champ(projet, "systeme")) == "centrale";
  return lireElec(champ(projet, "elec"), centrale, param::ngDuProjet(projet));
}

Json ecrireReglages(const Reglages& r) {
  Json j = Json::object();
  j["pose"] = std::string(1, r.pose);
  j["isolant"] = r.pvc ? "PVC" : "PR";
  j["tAmb"] = r.tAmb;
  j["tSol"] = r.tSol;
  j["groupement"] = r.groupement;
  j["regime"] = r.regime;
  j["ddr"] = r.ddr;
  j["postePrive"] = r.postePrive;
  j["scc"] = r.scc;
  // No transformer (0) is written as null.
  j["transfoKva"] = r.transfoKva > 0 ? Json(r.transfoKva) : Json();
  j["ukr"] = r.ukr;
  j["urr"] = r.urr;
  j["iccBT"] = r.iccBT;
  j["xd"] = r.xd;
  j["kOnd"] = r.kOnd;
  j["rhoSol"] = r.rhoSol;
  j["Lpiquet"] = r.lPiquet;
  j["dPiquet"] = r.dPiquet;
  j["rCible"] = r.rCible;
  j["paratonnerre"] = r.paratonnerre;
  j["ng"] = r.ng;
  j["uw"] = r.uw;
  return j;
}

namespace {

double chuteCircuit(const Circuit& c, double s) {
  const double b = c.triphase ? std::sqrt(3.0) : 2.0;
  // The current is shared among the nc parallel conductors. A DC circuit has cos φ = 1 and an AC
  // circuit 0.9. b is √3 for three-phase and 2 otherwise.
  return chuteTension(c.ib / std::max(1, c.nc), c.l, s, c.u, b, c.dc ? 1.0 : 0.9);
}

std::string alerteSection(const Circuit& c, const Ligne& l, const Reglages& r) {
  const double t = c.pose == 'D' ? r.tSol : c.tAir;
  return c.nom + " : section portée de " + texteNombre(c.s0) + " à " + texteNombre(l.s) + " mm² (" +
         (l.parCapacite ? "courant admissible" : "chute de tension") + ", mode de pose " + c.pose + ", " +
         texteNombre(t) + " °C, " + std::to_string(std::max(1, c.groupes)) + " circuit(s) groupé(s)).";
}

}  // namespace

Ligne verifierCircuit(const Circuit& c, const Reglages& r, std::vector<Alerte>& alertes) {
  const int nc = std::max(1, c.nc);
  // The search starts from the drawn section and never goes below it.
  std::size_t i = indexSection(c.s0);
  auto iz = [&](std::size_t k) { return capacite(SECTIONS[k], r, c.pose, c.groupes, c.tAir).iz * nc; };
  Ligne l;
  // First the capacity: the section rises until nc × Iz reaches In, and `parCapacite` records that
  // capacity caused the raise.
  while (iz(i) < c.in && i + 1 < NB_SECTIONS) {
    ++i;
    l.parCapacite = true;
  }
  while (chuteCircuit(c, SECTIONS[i]) > c.limiteMax && i + 1 < NB_SECTIONS) ++i;
  l.s = SECTIONS[i];
  l.capacite = capacite(l.s, r, c.pose, c.groupes, c.tAir);
  l.iz = l.capacite.iz * nc;
  l.du = chuteCircuit(c, l.s);
  l.pe = sectionPE(l.s);
  l.augmente = l.s > c.s0;
  if (l.augmente) alertes.push_back({"orange", alerteSection(c, l, r)});
  if (l.iz < c.in)
    alertes.push_back({"rouge", c.nom + " : courant admissible " + js::nombreFr(l.iz, 1) + " A < " +
                                    texteNombre(c.in) + " A même à 300 mm²."});
  if (l.du > c.limite)
    alertes.push_back({l.du > c.limiteMax ? "rouge" : "orange",
                       c.nom + " : chute de tension " + js::nombreFr(l.du, 2) + " % (conseillé ≤ " +
                           texteNombre(c.limite) + " %)."});
  return l;
}

double resistancePiquet(double rho, double l, double d) { return terre::resistancePiquet(rho, l, d); }

Terre terre(const Reglages& r) {
  Terre t;
  t.rhoSol = r.rhoSol;
  t.l = r.lPiquet;
  t.d = r.dPiquet;
  t.r1 = resistancePiquet(r.rhoSol, r.lPiquet, r.dPiquet);
  t.cible = r.rCible;
  t.rN = t.r1;
  // Rods are added until the combined resistance reaches the target, with at most 20 rods; `ok`
  // tells whether the target was met.
  while (t.rN > t.cible && t.n < 20) {
    ++t.n;
    t.rN = terre::resistancePiquets(t.r1, t.n);
  }
  // 300 mA gives 50 / 0.3 = 166.7 Ω. The value is 0 outside TT or when no residual-current rating
  // is set.
  t.ddrMax = r.regime == "TT" && r.ddr > 0 ? 50 / (r.ddr / 1000) : 0;
  t.ok = t.rN <= t.cible;
  return t;
}

Json ecrireLigne(const Circuit& c, const Ligne& l) {
  Json j = Json::object();
  j["id"] = c.id;
  j["nom"] = c.nom;
  j["ib"] = c.ib;
  j["In"] = c.in;
  j["pose"] = std::string(1, c.pose);
  j["S"] = l.s;
  j["nc"] = std::max(1, c.nc);
  j["iz0"] = l.capacite.iz0;
  j["kt"] = l.capacite.kt;
  j["kg"] = l.capacite.kg;
  j["iz"] = l.iz;
  j["du"] = l.du;
  j["limite"] = c.limite;
  j["limiteMax"] = c.limiteMax;
  j["pe"] = l.pe;
  j["augmente"] = l.augmente;
  // `sSchema` is the drawn section and `S` the verified one.
  j["sSchema"] = c.s0;
  j["dc"] = c.dc;
  return j;
}

Json ecrireTerre(const Terre& t) {
  return Json{{"rhoSol", t.rhoSol}, {"L", t.l},         {"d", t.d},           {"r1", t.r1}, {"n", t.n},
              {"rN", t.rN},         {"cible", t.cible}, {"ddrMax", t.ddrMax}, {"ok", t.ok}};
}

}  // namespace tessaro::elec
