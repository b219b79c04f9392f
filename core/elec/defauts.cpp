/*
 * Builds the fault sources and the fault currents of one AC circuit at 400 V. The grid and the
 * generator become impedances, with their current at the terminals computed with c = 1.05.
 * Inverters and storage converters become fixed currents. `courantsDefaut` adds the circuit's
 * phase and PE impedances to each impedance source in turn and adds the current sources on top. It
 * keeps the largest three-phase and the smallest single-phase current, then derives the breaking
 * capacity, the magnetic threshold and the PE section. `alerteSecours` reads that result back to
 * warn when the backup current cannot trip.
 */
#include "elec/defauts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "commun/js.h"

namespace tessaro::elec {

namespace {

// Resistivity for the cold loop; the minimum-current impedances multiply it by 1.25.
constexpr double rho20 = 0.018;     // Ω·mm²/m at 20 °C
constexpr double lambda = 0.08e-3;  // Ω/m
// cMax gives the largest currents (Ik3 and the source terminals), and cMin the smallest
// single-phase current.
constexpr double cMax = 1.05, cMin = 0.95;
// Standard breaking capacities in kA, in ascending order, which `pouvoirCoupure` relies on when it
// scans for the first one large enough.
constexpr std::array<double, 9> pouvoirs = {6, 10, 15, 20, 25, 36, 50, 70, 100};

double tensionSimple() { return UN / std::sqrt(3.0); }

// A zero impedance gives 0 A instead of dividing by zero.
double courantImpedance(double c, Impedance z) {
  const double m = module(z);
  return m > 0 ? c * tensionSimple() / m : 0;
}

// With `secoursSeuls` only the sources flagged `secours` count; otherwise every source's `ik` is
// summed.
double sommeCourants(const std::vector<Source>& sources, bool secoursSeuls) {
  double somme = 0;
  for (const Source& s : sources)
    if (s.secours || !secoursSeuls) somme += s.ik;
  return somme;
}

std::string texte(double x) { return js::nombreFrCourt(x); }

}  // namespace

Source sourceReseau(const Reglages& r) {
  Source s;
  s.type = "reseau";
  const double un2 = UN * UN;
  // With a transformer the source impedance is the upstream network (1.1 Un² / Scc, X = 0.995 Z, R
  // = 0.1 X) plus the transformer, whose R comes from urr and whose X from ukr. X is clamped at 0
  // when urr exceeds ukr.
  if (r.transfoKva > 0) {
    const double zq = 1.1 * un2 / (r.scc * 1e6);
    const double xq = 0.995 * zq;
    const double zt = r.ukr / 100 * un2 / (r.transfoKva * 1000);
    const double rt = r.urr / 100 * un2 / (r.transfoKva * 1000);
    const double xt = std::sqrt(std::max(0.0, zt * zt - rt * rt));
    s.z = {0.1 * xq + rt, xq + xt};
    s.nom = "Réseau (Scc amont " + texte(r.scc) + " MVA) + transformateur " + texte(r.transfoKva) + " kVA, ukr " +
            texte(r.ukr) + " %";
  } else {
    // Without a transformer, zb is split into R = 0.3 X. Dividing by √1.09 (1.09 = 0.3² + 1) keeps
    // |Z| = zb, so cMax × 230.9 / zb gives back exactly the declared Icc, for example 10 kA.
    const double zb = 1.05 * UN / (std::sqrt(3.0) * r.iccBT * 1000);
    s.z = {0.3 * zb / std::sqrt(1.09), zb / std::sqrt(1.09)};
    s.nom = "Réseau BT (Icc à l'origine " + texte(r.iccBT) +
            " kA, valeur à confirmer auprès du distributeur)";
  }
  s.ik = courantImpedance(cMax, s.z);
  return s;
}

Source sourceGroupe(double kva, int unites, const Reglages& r) {
  Source s;
  s.type = "groupe";
  // Units in parallel divide X by their number, and a count below 1 counts as one. For 100 kVA at
  // 13 %: X = 0.13 × 160000 / 100000 = 0.208 Ω, giving 1.153 kA.
  const int n = std::max(1, unites);
  const double x = r.xd * UN * UN / (kva * 1000 * n);
  s.z = {0.15 * x, x};
  s.ik = courantImpedance(cMax, s.z);
  s.nom = "Groupe électrogène " + (n > 1 ? std::to_string(n) + " × " : std::string()) + texte(kva) + " kVA (X''d " +
          texte(js::round(r.xd * 1000) / 10) + " %)";
  return s;
}

Source sourceOnduleurs(std::string nom, double pacW, int unites, const Reglages& r) {
  Source s;
  s.nom = std::move(nom);
  s.type = "onduleur";
  s.courant = true;
  // A current source keeps z = 0. For example, two 50 kW units at kOnd 1.2 give 72.17 × 2 × 1.2 =
  // 173.2 A.
  s.ik = pacW / (UN * std::sqrt(3.0)) * std::max(1, unites) * r.kOnd;
  return s;
}

Source sourcePcs(std::string nom, double iac, double pacW, int armoires, const Reglages& r) {
  Source s;
  s.nom = std::move(nom);
  s.type = "pcs";
  s.courant = true;
  // A given iac per cabinet wins over the power: 100 A × 2 cabinets × 1.2 gives 240 A.
  const double parArmoire = iac > 0 ? iac : pacW / (UN * std::sqrt(3.0));
  s.ik = parArmoire * std::max(1, armoires) * r.kOnd;
  return s;
}

// ik is in A and the capacities are in kA: 6000 A gives 6, 6001 A gives 10, and anything above 100
// kA stays at 100.
double pouvoirCoupure(double ik) {
  const double ka = ik / 1000;
  for (double p : pouvoirs)
    if (p >= ka) return p;
  return pouvoirs.back();
}

Defaut courantsDefaut(const std::optional<Source>& reseau, const std::optional<Source>& groupe,
                      const std::vector<Source>& sources, double l, double s, int nc, double pe, double in,
                      bool pvc) {
  const int n = std::max(1, nc);
  // The phase impedance is divided by the nc conductors in parallel. The PE is a single return
  // path, so it is not divided, and a PE of 0 adds only its reactance.
  const Impedance zMax{rho20 * l / (s * n), lambda * l / n};
  const Impedance zMin{rho20 * 1.25 * l / (s * n), lambda * l / n};
  const Impedance zPe{pe > 0 ? rho20 * 1.25 * l / pe : 0, lambda * l};
  const double courants = sommeCourants(sources, false);

  Defaut d;
  d.ik1Secours = sommeCourants(sources, true);
  d.ik3 = d.ik1Secours;  // the backup sources alone
  // -1 marks that no grid or generator configuration has been met yet.
  d.ik1 = -1;
  // The grid and the generator are taken one at a time, each together with every current source
  // for Ik3. The single-phase loop with the PE uses the impedance source alone.
  for (const std::optional<Source>& src : {reseau, groupe}) {
    if (!src) continue;
    d.ik3 = std::max(d.ik3, courantImpedance(cMax, src->z + zMax) + courants);
    const double ik1 = courantImpedance(cMin, src->z + zMin + zPe);
    d.ik1 = d.ik1 < 0 ? ik1 : std::min(d.ik1, ik1);
  }
  if (d.ik1 < 0) d.ik1 = 0;
  d.icu = pouvoirCoupure(d.ik3);
  d.im = 10 * in;
  d.declenche = d.ik1 >= d.im;
  d.declencheSecours = d.ik1Secours >= d.im;
  d.peThermique = sectionPEThermique(d.ik3, pvc);
  d.peOk = pe >= d.peThermique;
  // A PE too small for Ik3 is raised to the first standard section at or above the thermal need:
  // 17.23 mm² gives 25 mm².
  d.pe = d.peOk ? pe : SECTIONS[indexSection(d.peThermique)];
  return d;
}

std::optional<Alerte> alerteSecours(const Defaut& d, double in, const Reglages& r) {
  // No alert when there is no backup current (0 or NaN) or when it reaches Im.
  if (!(d.ik1Secours > 0) || d.declencheSecours) return std::nullopt;
  std::string txt = "En secours sur batteries seules, Ik1 min = " + texte(js::round(d.ik1Secours)) +
                    " A < Im = " + texte(d.im) + " A : le magnétique ne déclenche pas – ";
  if (r.regime == "TT") {
    txt += "protection des personnes assurée par le différentiel " + texte(r.ddr) +
           " mA (régime TT) ; vérifier que chaque départ secouru en a un.";
    return Alerte{"orange", std::move(txt)};
  }
  // The ratio is rounded down to 0.1 so the suggested setting still trips: 173.2 / 63 = 2.749
  // becomes 2.7.
  const double rapport = std::floor(d.ik1Secours / in * 10) / 10;
  txt += "régler le déclencheur électronique (Im ≤ " + texte(rapport) + " × In) ou ajouter un différentiel.";
  return Alerte{"rouge", std::move(txt)};
}

}  // namespace tessaro::elec
