#include "module/module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "appel/appel.h"
#include "essais/reference.h"
#include "module/essai_module.h"
#include "module/temperature.h"

namespace tessaro::module {
namespace {

double lire(const Json& c, const char* cle) { return nombre(champ(c, cle), std::nan("")); }

// The reference's parameter names mapped onto ours.
ParametresReference referenceDuCas(const Json& ref) {
  ParametresReference r;
  r.stc = {lire(ref, "I_L_ref"), lire(ref, "I_o_ref"), lire(ref, "R_s"), lire(ref, "R_sh_ref"), lire(ref, "a_ref")};
  r.aIsc = lire(ref, "alpha_sc");
  return r;
}

const Json& casModule() {
  static const Json modeles = essais::chargerReference("modeles.json");
  return champ(modeles, "module");
}

// De Soto conditions, Lambert-W currents and the maximum power point against the independent
// implementation of modeles.json, within its README's tolerances.
TEST(Module, ConditionsDeReference) {
  ASSERT_GE(casModule().size(), 10u);
  for (const Json& c : casModule()) {
    const ParametresDiode p = conditions(referenceDuCas(champ(c, "ref")), lire(c, "S"), lire(c, "tc"));
    const std::string quoi = c.dump().substr(0, 160);
    EXPECT_NEAR(p.IL, lire(c, "IL"), 1e-9 * lire(c, "IL")) << quoi;
    EXPECT_NEAR(p.I0, lire(c, "I0"), 1e-5 * lire(c, "I0")) << quoi;  // Boltzmann constants differ in the 7th digit
    EXPECT_NEAR(p.Rs, lire(c, "Rs"), 1e-9 * lire(c, "Rs")) << quoi;
    EXPECT_NEAR(p.Rsh, lire(c, "Rsh"), 1e-9 * lire(c, "Rsh")) << quoi;
    EXPECT_NEAR(p.a, lire(c, "nNsVth"), 1e-9 * lire(c, "nNsVth")) << quoi;
  }
}

TEST(Module, CourantsEtPointDePuissanceMaximale) {
  for (const Json& c : casModule()) {
    const ParametresDiode p = conditions(referenceDuCas(champ(c, "ref")), lire(c, "S"), lire(c, "tc"));
    const std::string quoi = c.dump().substr(0, 160);
    const Json& v = champ(c, "v");
    const Json& i = champ(c, "i");
    ASSERT_EQ(v.size(), i.size());
    for (std::size_t k = 0; k < v.size(); ++k) {
      EXPECT_NEAR(courant(nombre(v[k], 0), p), nombre(i[k], 0), 1e-6) << "V = " << nombre(v[k], 0) << " " << quoi;
    }
    EXPECT_NEAR(courant(0, p), lire(c, "isc"), 1e-6) << quoi;
    const PointFonctionnement m = mpp(p);
    EXPECT_NEAR(m.p, lire(c, "pmp"), 1e-4 * lire(c, "pmp")) << quoi;
    EXPECT_NEAR(m.v, lire(c, "vmp"), 1e-3) << quoi;
    EXPECT_NEAR(m.i, lire(c, "imp"), 1e-4 * lire(c, "imp")) << quoi;
    EXPECT_NEAR(m.voc, lire(c, "voc"), 1e-3) << quoi;
    EXPECT_NEAR(voc(p), lire(c, "voc"), 1e-3) << quoi;
  }
}

// The explicit Lambert-W current against a bisection on the implicit single-diode equation
// I = IL − I0·(exp((V + I·Rs)/a) − 1) − (V + I·Rs)/Rsh, and the explicit Voc against a bisection of
// I(V) = 0: two independent solvers each time.
TEST(Module, CourantContreEquationImplicite) {
  const ParametresDiode p{10.2, 3e-10, 0.31, 380, 2.05};
  for (const double V : {0.0, 12.0, 30.0, 38.5, 42.0, 44.0, 46.0}) {
    double bas = -20, haut = 20;
    for (int k = 0; k < 200; ++k) {
      const double i = (bas + haut) / 2;
      const double vd = V + i * p.Rs;
      const double ecart = p.IL - p.I0 * std::expm1(vd / p.a) - vd / p.Rsh - i;
      (ecart > 0 ? bas : haut) = i;
    }
    EXPECT_NEAR(courant(V, p), (bas + haut) / 2, 1e-9) << "V = " << V;
  }
  // Voc from its explicit form against 60 bisection steps of I(V) = 0.
  double bas = 0, haut = p.a * std::log(p.IL / p.I0 + 1) * 1.05 + 1;
  for (int k = 0; k < 60; ++k) ((courant((bas + haut) / 2, p) > 0) ? bas : haut) = (bas + haut) / 2;
  EXPECT_NEAR(voc(p), (bas + haut) / 2, 1e-9);
  EXPECT_NEAR(courant(voc(p), p), 0, 1e-9);

  const ParametresDiode sansRs{10.2, 3e-10, 0, 380, 2.05};
  EXPECT_NEAR(courant(30, sansRs), 10.2 - 3e-10 * std::expm1(30 / 2.05) - 30 / 380.0, 1e-12);
}

// The MPP by Newton on dP/dV against a golden-section search of V·I(V) to 1e-9 V, with and without series
// resistance, at low and high irradiance.
TEST(Module, MppContreSectionDoree) {
  const ParametresDiode cas[] = {{10.2, 3e-10, 0.31, 380, 2.05}, {0.4, 1e-11, 0.2, 9000, 1.8}, {13.9, 5e-11, 0, 420, 1.9}};
  for (const ParametresDiode& p : cas) {
    const double r = 0.6180339887498949;
    double a = 0, b = voc(p);
    for (int k = 0; k < 200 && b - a > 1e-9; ++k) {
      const double x1 = b - r * (b - a), x2 = a + r * (b - a);
      if (x1 * courant(x1, p) < x2 * courant(x2, p)) {
        a = x1;
      } else {
        b = x2;
      }
    }
    const double v = (a + b) / 2;
    // From the default start and from starts anywhere in (0, Voc), as the previous hour's point gives.
    for (const double depart : {0.0, 0.05, 0.5, 0.8, 0.97}) {
      const PointFonctionnement m = mpp(p, depart);
      EXPECT_NEAR(m.v, v, 1e-6) << "IL " << p.IL << " Rs " << p.Rs << " départ " << depart;
      EXPECT_NEAR(m.p, v * courant(v, p), 1e-12 * m.p) << "IL " << p.IL << " Rs " << p.Rs << " départ " << depart;
      EXPECT_NEAR(m.i, courant(m.v, p), 1e-12) << "départ " << depart;
    }
  }
}

// w + ln w = L over the whole range, and the known values W(1) = Ω and W(e) = 1. Near L = −3 the
// two-term series e^L·(1 − e^L) would be 1.7e-4 short: Newton is used down to L = −20.
TEST(Module, WExp) {
  for (const double L : {-700.0, -40.0, -20.0001, -19.9999, -8.0, -3.0, -1.0, 0.0, 1.0, 1.5, 1.5001, 7.0, 300.0, 1e5}) {
    const double w = wExp(L);
    EXPECT_GT(w, 0) << L;
    EXPECT_NEAR(w + std::log(w), L, 1e-12 * std::max(1.0, std::abs(L))) << L;
  }
  EXPECT_NEAR(wExp(0), 0.5671432904097838, 1e-15);
  EXPECT_NEAR(wExp(1), 1, 1e-15);
  EXPECT_NEAR(wExp(-3), 0.04747849102486546, 1e-15);
}

TEST(Module, Obscurite) {
  const ParametresDiode noir = conditions(referenceDuCas(champ(casModule()[0], "ref")), 0, 25);
  EXPECT_EQ(noir.IL, 0);
  EXPECT_EQ(noir.Rsh, 1e12);
  const PointFonctionnement m = mpp(noir);
  EXPECT_EQ(m.p, 0);
  EXPECT_EQ(m.voc, 0);
  EXPECT_EQ(voc(noir), 0);
}

// ---------------------------------------------------------------------------------------------------
// The fit on a datasheet.

TEST(Parametres, CellulesEnSerie) {
  FicheModule f;
  f.voc = 49.9;
  f.cel = 144;
  EXPECT_EQ(cellulesEnSerie(f), 72);  // half cells: 0.693 V per cell, not 144
  f.cel = 0;
  f.voc = 37.6;
  EXPECT_EQ(cellulesEnSerie(f), 52);
  f.cel = 60;
  EXPECT_EQ(cellulesEnSerie(f), 52);  // 0.627 V per cell is further from 0.7 V than 0.723 V
  f.voc = 41.5;
  EXPECT_EQ(cellulesEnSerie(f), 60);  // 0.692 V
}

// The fitted model passes through the datasheet's three points and matches its Voc coefficient.
TEST(Parametres, AjustementSurLaFiche) {
  const FicheModule f = fiche550();
  const ParametresReference r = ajusterParametres(f);
  EXPECT_EQ(r.Ns, 72);
  EXPECT_GE(r.n, 0.8);
  EXPECT_LE(r.n, 1.85);
  EXPECT_NEAR(courant(0, r.stc), f.isc, 1e-3);
  EXPECT_NEAR(courant(f.voc, r.stc), 0, 1e-3);
  EXPECT_NEAR(courant(f.vmp, r.stc), f.imp, 1e-3);
  EXPECT_NEAR(r.controle.pStc, f.vmp * f.imp, 1e-3 * f.vmp * f.imp);
  EXPECT_EQ(r.pmp, f.vmp * f.imp);
  const double pente = (voc(conditions(r, 1000, 35)) - voc(conditions(r, 1000, 15))) / 20;
  EXPECT_NEAR(pente, f.gv / 100 * f.voc, 1e-4);
  EXPECT_NEAR(r.aIsc, 0.048 / 100 * 13.93, 1e-15);
  EXPECT_LT(r.controle.gamma, -0.25);  // crystalline silicon: about −0.3 to −0.4 %/K
  EXPECT_GT(r.controle.gamma, -0.45);
  EXPECT_GT(r.controle.rend200, 0.9);
  EXPECT_LT(r.controle.rend200, 1.02);
}

// A datasheet whose MPP no shunt resistance can reach (fill factor 0.98) falls back to fixed
// parameters, and the model still gives power.
TEST(Parametres, RepliSansAjustement) {
  FicheModule f = fiche550();
  f.vmp = 0.99 * f.voc;
  f.imp = 0.99 * f.isc;
  const ParametresReference r = ajusterParametres(f);
  EXPECT_EQ(r.n, 1.2);
  EXPECT_EQ(r.stc.Rs, 0.2);
  EXPECT_EQ(r.stc.Rsh, 400);
  EXPECT_EQ(r.stc.IL, f.isc);
  EXPECT_NEAR(r.stc.a, 1.2 * 72 * boltzmann * tReference, 1e-15);
  const PointFonctionnement p = point(f, 800, 40);
  EXPECT_GT(p.p, 100);
  EXPECT_TRUE(std::isfinite(p.p));
}

// The memo is keyed by every value the fit reads: the same model name with another cell count is
// another fit.
TEST(Parametres, CleDuMemoComplete) {
  FicheModule f = fiche550();
  f.voc = 49.9;
  EXPECT_EQ(parametres(f).Ns, 72);
  f.cel = 0;
  EXPECT_EQ(parametres(f).Ns, 69);
  f.cel = 144;
  EXPECT_EQ(parametres(f).Ns, 72);
  f.gi = 0.06;
  EXPECT_NEAR(parametres(f).aIsc, 0.06 / 100 * f.isc, 1e-15);
}

TEST(Point, ObscuriteEtTensionImposee) {
  const FicheModule f = fiche550();
  EXPECT_EQ(point(f, 0, 25).p, 0);
  EXPECT_EQ(point(f, -5, 25).v, 0);
  const PointFonctionnement p = point(f, 800, 45);
  EXPECT_NEAR(puissanceA(f, 800, 45, p.v), p.p, 1e-9 * p.p);
  EXPECT_LT(puissanceA(f, 800, 45, 0.7 * p.v), p.p);
  EXPECT_EQ(puissanceA(f, 800, 45, p.voc + 1), 0);  // negative current beyond Voc
  EXPECT_EQ(puissanceA(f, 0, 45, 30), 0);
}

// A record without imp (or another of the four datasheet points) is refused with a clear message.
TEST(Fiche, ChampsIndispensables) {
  std::string faute;
  const Json sansImp = analyserJson(R"({"id": "nv-x1", "p": 450, "voc": 49.5, "isc": 11.6, "vmp": 41.2})");
  EXPECT_FALSE(lireFiche(sansImp, faute));
  EXPECT_EQ(faute, "panneau « nv-x1 » : il manque « imp » ; le modèle électrique du module ne peut pas être ajusté");
  const Json vide = analyserJson(R"({"mod": "Sans fiche", "imp": 0})");
  EXPECT_FALSE(lireFiche(vide, faute));
  EXPECT_EQ(faute,
            "panneau « Sans fiche » : il manque « voc », « isc », « vmp », « imp » ; le modèle électrique du module "
            "ne peut pas être ajusté");
  const Json complet = analyserJson(R"({"id": "a", "voc": 49.5, "isc": 11.6, "vmp": 41.2, "imp": 10.9, "cel": 108})");
  const std::optional<FicheModule> f = lireFiche(complet, faute);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->gv, -0.27);
  EXPECT_EQ(f->gi, 0.045);
  EXPECT_EQ(f->cel, 108);

  const Json reponse = appelJson("TSModule.point", R"([{"id": "nv-x1", "voc": 49.5, "isc": 11.6, "vmp": 41.2}, 800, 40])");
  EXPECT_EQ(texte(champ(reponse, "erreur")),
            "panneau « nv-x1 » : il manque « imp » ; le modèle électrique du module ne peut pas être ajusté");
}

// PVsyst and Faiman cell temperatures against modeles.json (1e-9).
TEST(TemperatureCellule, ValeursDeReference) {
  static const Json modeles = essais::chargerReference("modeles.json");
  const Json& cas = champ(modeles, "tCellule");
  ASSERT_GE(cas.size(), 10u);
  for (const Json& c : cas) {
    const Ambiance air{lire(c, "ta"), lire(c, "poa"), lire(c, "vent")};
    EXPECT_NEAR(tCellulePvsyst(air, lire(c, "etaStc"), {lire(c, "uc"), lire(c, "uv")}), lire(c, "pvsyst"), 1e-9);
    EXPECT_NEAR(tCelluleFaiman(air), lire(c, "faiman"), 1e-9);
  }
}

}  // namespace
}  // namespace tessaro::module
