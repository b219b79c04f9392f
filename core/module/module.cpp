#include "module/module.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "commun/js.h"
#include "commun/maths.h"

namespace tessaro::module {

namespace {

constexpr double tensionThermiqueReference = boltzmann * tReference;  // k·T/q at 25 °C [V]

double celsiusEnKelvin(double t) { return t + 273.15; }

// ---------------------------------------------------------------------------------------------------
// Current at many voltages of one condition.

// The single-diode equation ready for many voltages at one condition: the terms of the explicit
// current that do not depend on V are computed once.
class Diode {
 public:
  // The current and its first two derivatives at one voltage [A, A/V, A/V²].
  struct Courbe {
    double i = 0;
    double di = 0;
    double d2i = 0;
  };

  explicit Diode(const ParametresDiode& p)
      : p_(p),
        somme_(p.Rs + p.Rsh),
        lnFacteur_(maths::log(p.Rs * p.I0 * p.Rsh / (p.a * somme_))),
        courantShunt_(p.Rsh * (p.IL + p.I0)),
        k_(p.Rsh / (p.a * somme_)) {}

  double courant(double V) const {
    if (sansRs()) return p_.IL - p_.I0 * maths::expm1(V / p_.a) - V / p_.Rsh;
    return (courantShunt_ - V) / somme_ - p_.a / p_.Rs * wExp(argument(V));
  }

  // With w = W(e^L) and dL/dV = k: dw/dV = k·w/(1 + w), d²w/dV² = k²·w/(1 + w)³. Near the previous
  // voltage (|ΔL| < 0.1), the solution there moved along its slope starts the iteration: one step then
  // usually suffices. Farther, the linear estimate can be far off: the usual start.
  Courbe courbe(double V) {
    if (sansRs()) {
      const double diode = p_.I0 / p_.a * maths::exp(V / p_.a);
      return {courant(V), -diode - 1 / p_.Rsh, -diode / p_.a};
    }
    const double L = argument(V);
    const double dL = L - dernierL_;
    const bool proche = dernierW_ > 0 && std::abs(dL) < 0.1;
    const double w = wExp(L, proche ? dernierW_ + dernierW_ / (1 + dernierW_) * dL : 0);
    dernierL_ = L;
    dernierW_ = w;
    const double r = w / (1 + w);
    const double aSurRs = p_.a / p_.Rs;
    return {(courantShunt_ - V) / somme_ - aSurRs * w, -1 / somme_ - aSurRs * k_ * r,
            -aSurRs * k_ * k_ * r / ((1 + w) * (1 + w))};
  }

 private:
  bool sansRs() const { return p_.Rs < 1e-9; }
  double argument(double V) const { return lnFacteur_ + k_ * (p_.Rs * (p_.IL + p_.I0) + V); }

  ParametresDiode p_;
  double dernierL_ = 0, dernierW_ = 0;  // the last solution of courbe
  double somme_;
  double lnFacteur_;
  double courantShunt_;
  double k_;  // dL/dV [1/V]
};

// ---------------------------------------------------------------------------------------------------
// Fit for one modified ideality factor a (three datasheet points).

// The unknowns that follow from a trial Rs and Rsh.
struct Essai {
  double Rs = 0;
  double Rsh = 0;
  double IL = 0;
  double I0 = 0;
};

Essai essai(const FicheModule& f, double a, double Rs, double Rsh) {
  Essai e{Rs, Rsh, 0, 0};
  e.IL = f.isc * (Rs + Rsh) / Rsh;
  e.I0 = (e.IL - f.voc / Rsh) / maths::expm1(f.voc / a);
  return e;
}

// Current balance at the datasheet MPP (zero when the model passes through it); increases with Rsh.
double residuMpp(const FicheModule& f, double a, const Essai& e) {
  const double vd = f.vmp + f.imp * e.Rs;
  return e.IL - e.I0 * maths::expm1(vd / a) - vd / e.Rsh - f.imp;
}

// dP/dV at the datasheet MPP, zero at the true maximum.
double penteMpp(const FicheModule& f, double a, const Essai& e) {
  const double g = e.I0 / a * maths::exp((f.vmp + f.imp * e.Rs) / a) + 1 / e.Rsh;
  return f.imp + f.vmp * (-g / (1 + e.Rs * g));
}

// The trial that passes through the MPP for this Rs: 80 bisection steps on ln Rsh in [ln 5, ln 1e6].
std::optional<Essai> essaiPourRs(const FicheModule& f, double a, double Rs) {
  constexpr double rshMin = 5, rshMax = 1e6;
  if (residuMpp(f, a, essai(f, a, Rs, rshMax)) < 0) return std::nullopt;
  if (residuMpp(f, a, essai(f, a, Rs, rshMin)) > 0) return essai(f, a, Rs, rshMin);
  double bas = maths::log(rshMin), haut = maths::log(rshMax);
  for (int pas = 0; pas < 80; ++pas) {
    const double milieu = (bas + haut) / 2;
    (residuMpp(f, a, essai(f, a, Rs, maths::exp(milieu))) > 0 ? haut : bas) = milieu;
  }
  return essai(f, a, Rs, maths::exp((bas + haut) / 2));
}

// The largest Rs in [0, haut] for which a shunt resistance reaches the MPP (50 bisection steps).
double rsMaximalAvecSolution(const FicheModule& f, double a, double haut) {
  double bas = 0;
  for (int pas = 0; pas < 50; ++pas) {
    const double milieu = (bas + haut) / 2;
    (essaiPourRs(f, a, milieu) ? bas : haut) = milieu;
  }
  return bas;
}

ParametresDiode versDiode(const Essai& e, double a) { return {e.IL, e.I0, e.Rs, e.Rsh, a}; }

bool memeSigne(double x, double y) { return (x < 0) == (y < 0); }

// ---------------------------------------------------------------------------------------------------
// Reference parameters.

ParametresReference reference(const ParametresDiode& stc, double aIsc) {
  ParametresReference r;
  r.stc = stc;
  r.aIsc = aIsc;
  return r;
}

// The model's Voc slope between 15 and 35 °C at 1000 W/m², minus the datasheet's [V/K].
double ecartPenteVoc(const ParametresDiode& stc, double aIsc, double betaVoc) {
  const ParametresReference r = reference(stc, aIsc);
  return (voc(conditions(r, 1000, 35)) - voc(conditions(r, 1000, 15))) / 20 - betaVoc;
}

struct Ajustement {
  double n = 0;
  ParametresDiode stc;
  double ecart = 0;
};

std::optional<Ajustement> ajustementPourN(const FicheModule& f, int Ns, double n, double aIsc, double betaVoc) {
  const std::optional<ParametresDiode> stc = ajuste(f, n * Ns * tensionThermiqueReference);
  if (!stc) return std::nullopt;
  return Ajustement{n, *stc, ecartPenteVoc(*stc, aIsc, betaVoc)};
}

// Bisection on n between two fits whose slope errors have opposite signs; the last fit wins.
Ajustement affiner(const FicheModule& f, int Ns, Ajustement bas, const Ajustement& haut, double aIsc,
                   double betaVoc) {
  Ajustement dernier = bas;
  double nHaut = haut.n;
  for (int pas = 0; pas < 30; ++pas) {
    const double milieu = (bas.n + nHaut) / 2;
    const std::optional<Ajustement> m = ajustementPourN(f, Ns, milieu, aIsc, betaVoc);
    if (!m) break;
    dernier = *m;
    if (memeSigne(m->ecart, bas.ecart)) {
      bas = *m;
    } else {
      nHaut = milieu;
    }
  }
  return dernier;
}

std::optional<Ajustement> meilleurAjustement(const FicheModule& f, int Ns, double aIsc, double betaVoc) {
  std::optional<Ajustement> meilleur;
  for (int k = 0; k < 20; ++k) {
    const std::optional<Ajustement> a = ajustementPourN(f, Ns, 0.85 + 0.05 * k, aIsc, betaVoc);
    if (a && (!meilleur || std::abs(a->ecart) < std::abs(meilleur->ecart))) meilleur = a;
  }
  if (!meilleur) return std::nullopt;
  const std::optional<Ajustement> bas = ajustementPourN(f, Ns, std::max(0.8, meilleur->n - 0.05), aIsc, betaVoc);
  const std::optional<Ajustement> haut = ajustementPourN(f, Ns, meilleur->n + 0.05, aIsc, betaVoc);
  if (bas && haut && !memeSigne(bas->ecart, haut->ecart)) return affiner(f, Ns, *bas, *haut, aIsc, betaVoc);
  return meilleur;
}

// When no ideality factor lets the model reach the datasheet MPP.
ParametresDiode parametresDeRepli(const FicheModule& f, int Ns) {
  const double a = 1.2 * Ns * tensionThermiqueReference;
  return {f.isc, f.isc / maths::expm1(f.voc / a), 0.2, 400, a};
}

Controle controler(const ParametresReference& r) {
  auto puissance = [&r](double S, double Tc) { return mpp(conditions(r, S, Tc)).p; };
  Controle c;
  c.pStc = puissance(1000, 25);
  if (c.pStc > 0) {
    c.gamma = (puissance(1000, 45) - c.pStc) / 20 / c.pStc * 100;
    c.rend200 = puissance(200, 25) / (0.2 * c.pStc);
  }
  return c;
}

// ---------------------------------------------------------------------------------------------------
// Memo of the fits, keyed by every value the fit reads.

using CleFiche = std::array<double, 7>;

CleFiche cle(const FicheModule& f) { return {f.voc, f.isc, f.vmp, f.imp, f.gv, f.gi, f.cel}; }

std::vector<std::pair<CleFiche, ParametresReference>>& memo() {
  static std::vector<std::pair<CleFiche, ParametresReference>> entrees;
  return entrees;
}

double champPositif(const Json& panneau, const char* cle, std::string& manquants) {
  const double v = nombre(champ(panneau, cle), 0);
  if (v > 0 && std::isfinite(v)) return v;
  manquants += std::string(manquants.empty() ? "" : ", ") + "« " + cle + " »";
  return 0;
}

}  // namespace

ParametresDiode conditions(const ParametresReference& ref, double S, double Tc) {
  const double s = std::max(S, 0.0) / 1000;
  const double T = celsiusEnKelvin(Tc);
  const double Eg = bandeInterdite * (1 + penteBandeInterdite * (Tc - 25));
  ParametresDiode p;
  p.IL = s * (ref.stc.IL + ref.aIsc * (Tc - 25));
  const double rapport = T / tReference;
  p.I0 = ref.stc.I0 * (rapport * rapport * rapport) *
         maths::exp(bandeInterdite / (boltzmann * tReference) - Eg / (boltzmann * T));
  p.Rs = ref.stc.Rs;
  p.Rsh = s > 0 ? ref.stc.Rsh / s : 1e12;
  p.a = ref.stc.a * T / tReference;
  return p;
}

double wExp(double L, double depart) {
  if (L < -20) {
    const double x = maths::exp(L);
    return x * (1 - x);
  }
  double w;
  if (depart > 0) {
    w = depart;
  } else if (L > 1.5) {
    w = L - maths::log(L);
  } else {
    const double x = maths::exp(L);
    w = x / (1 + 0.8 * x);
  }
  // Fritsch, Shafer and Crowley (1973), Communications of the ACM 16(2), 123–124: fourth-order steps on
  // w + ln w = L. A step below 1e-6·w leaves an error of the order of its fourth power: done.
  for (int pas = 0; pas < 30; ++pas) {
    const double z = L - w - maths::log(w);
    const double q = 2 * (1 + w) * (1 + w + 2 * z / 3);
    const double etape = w * z / (1 + w) * (q - z) / (q - 2 * z);
    w = std::max(w + etape, 1e-300);
    if (std::abs(etape) <= 1e-6 * w) break;
  }
  return w;
}

double courant(double V, const ParametresDiode& p) { return Diode(p).courant(V); }

double voc(const ParametresDiode& p) {
  if (!(p.IL > 0)) return 0;
  const double L = maths::log(p.Rsh * p.I0 / p.a) + p.Rsh * (p.IL + p.I0) / p.a;
  return std::max(0.0, p.Rsh * (p.IL + p.I0) - p.a * wExp(L));
}

PointFonctionnement mpp(const ParametresDiode& p, double depart) {
  if (!(p.IL > 0)) return {};
  Diode diode(p);
  PointFonctionnement r;
  r.voc = voc(p);
  double bas = 0, haut = r.voc;
  double v = (depart > 0 && depart < 1 ? depart : 0.8) * r.voc;
  for (int pas = 0; pas < 60; ++pas) {
    const Diode::Courbe c = diode.courbe(v);
    const double pente = c.i + v * c.di;         // dP/dV, decreasing in V
    const double courbure = 2 * c.di + v * c.d2i;  // d²P/dV² < 0
    (pente > 0 ? bas : haut) = v;
    double suivant = courbure < 0 ? v - pente / courbure : (bas + haut) / 2;
    if (!(suivant > bas && suivant < haut)) suivant = (bas + haut) / 2;
    const double ecart = std::abs(suivant - v);
    v = suivant;
    if (ecart < 1e-6) break;  // quadratic convergence: the point is now within about 1e-12 V
  }
  r.v = v;
  r.i = diode.courbe(v).i;
  r.p = v * r.i;
  return r;
}

std::optional<FicheModule> lireFiche(const Json& panneau, std::string& erreur) {
  FicheModule f;
  f.nom = std::string(texte(champ(panneau, "id"), texte(champ(panneau, "mod"), "sans nom")));
  std::string manquants;
  f.voc = champPositif(panneau, "voc", manquants);
  f.isc = champPositif(panneau, "isc", manquants);
  f.vmp = champPositif(panneau, "vmp", manquants);
  f.imp = champPositif(panneau, "imp", manquants);
  if (!manquants.empty()) {
    erreur = "panneau « " + f.nom + " » : il manque " + manquants +
             " ; le modèle électrique du module ne peut pas être ajusté";
    return std::nullopt;
  }
  f.gv = nombre(champ(panneau, "gv"), f.gv);
  f.gi = nombre(champ(panneau, "gi"), f.gi);
  f.cel = nombre(champ(panneau, "cel"), 0);
  return f;
}

int cellulesEnSerie(const FicheModule& f) {
  int Ns = static_cast<int>(js::round(f.voc / 0.72));
  if (f.cel > 0) {
    for (int diviseur = 1; diviseur <= 4; ++diviseur) {
      const double candidat = f.cel / diviseur;
      if (candidat != std::floor(candidat)) continue;
      const double parCellule = f.voc / candidat;
      if (parCellule < 0.6 || parCellule > 0.8) continue;
      if (std::abs(parCellule - 0.7) <= std::abs(f.voc / Ns - 0.7)) Ns = static_cast<int>(candidat);
    }
  }
  return std::max(1, Ns);
}

std::optional<ParametresDiode> ajuste(const FicheModule& f, double a) {
  double rsBas = 0;
  double rsHaut = (f.voc - f.vmp) / f.imp;
  if (!(rsHaut > 0)) return std::nullopt;
  std::optional<Essai> bas = essaiPourRs(f, a, rsBas);
  if (!bas) return std::nullopt;
  std::optional<Essai> haut = essaiPourRs(f, a, rsHaut);
  if (!haut) {
    rsHaut = rsMaximalAvecSolution(f, a, rsHaut);
    haut = essaiPourRs(f, a, rsHaut);
    if (!haut) return versDiode(*bas, a);
  }
  const double dBas = penteMpp(f, a, *bas);
  const double dHaut = penteMpp(f, a, *haut);
  if (memeSigne(dBas, dHaut)) return versDiode(std::abs(dBas) <= std::abs(dHaut) ? *bas : *haut, a);

  Essai dernier = *bas;
  for (int pas = 0; pas < 60; ++pas) {
    const double milieu = (rsBas + rsHaut) / 2;
    const std::optional<Essai> e = essaiPourRs(f, a, milieu);
    if (!e) {
      rsHaut = milieu;
      continue;
    }
    dernier = *e;
    (memeSigne(penteMpp(f, a, *e), dBas) ? rsBas : rsHaut) = milieu;
  }
  return versDiode(dernier, a);
}

ParametresReference ajusterParametres(const FicheModule& f) {
  const int Ns = cellulesEnSerie(f);
  const double betaVoc = f.gv / 100 * f.voc;
  const double aIsc = f.gi / 100 * f.isc;
  ParametresReference r;
  if (const std::optional<Ajustement> a = meilleurAjustement(f, Ns, aIsc, betaVoc)) {
    r = reference(a->stc, aIsc);
    r.n = a->n;
  } else {
    r = reference(parametresDeRepli(f, Ns), aIsc);
    r.n = 1.2;
  }
  r.Ns = Ns;
  r.pmp = f.vmp * f.imp;
  r.controle = controler(r);
  return r;
}

ParametresReference parametres(const FicheModule& f) {
  constexpr std::size_t capacite = 256;
  auto& entrees = memo();
  const CleFiche k = cle(f);
  for (const auto& [c, p] : entrees) {
    if (c == k) return p;
  }
  if (entrees.size() >= capacite) entrees.erase(entrees.begin());
  entrees.emplace_back(k, ajusterParametres(f));
  return entrees.back().second;
}

PointFonctionnement point(const FicheModule& f, double S, double Tc) {
  if (!(S > 0)) return {};
  return mpp(conditions(parametres(f), S, Tc));
}

double puissanceA(const FicheModule& f, double S, double Tc, double V) {
  if (!(S > 0)) return 0;
  const double i = courant(V, conditions(parametres(f), S, Tc));
  return i > 0 ? V * i : 0;
}

Json ecrireDiode(const ParametresDiode& p) {
  return {{"IL", p.IL}, {"I0", p.I0}, {"Rs", p.Rs}, {"Rsh", p.Rsh}, {"a", p.a}};
}

Json ecrireParametres(const ParametresReference& p) {
  Json r = ecrireDiode(p.stc);
  r["aIsc"] = p.aIsc;
  r["n"] = p.n;
  r["Ns"] = p.Ns;
  r["pmp"] = p.pmp;
  r["controle"] = {{"pStc", p.controle.pStc}, {"gamma", p.controle.gamma}, {"rend200", p.controle.rend200}};
  return r;
}

Json ecrirePoint(const PointFonctionnement& p) { return {{"p", p.p}, {"v", p.v}, {"i", p.i}, {"voc", p.voc}}; }

ParametresDiode lireDiode(const Json& p) {
  return {nombre(champ(p, "IL"), 0), nombre(champ(p, "I0"), 0), nombre(champ(p, "Rs"), 0),
          nombre(champ(p, "Rsh"), 0), nombre(champ(p, "a"), 0)};
}

ParametresReference lireReference(const Json& p) { return reference(lireDiode(p), nombre(champ(p, "aIsc"), 0)); }

}  // namespace tessaro::module
