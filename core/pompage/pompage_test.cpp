#include "pompage/pompage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tessaro::pompage {
namespace {

Entree entree() {
  Entree e;  // 20 m³/day at 40 m, ηmax 48 %, reservoir 20 m³, pump 2.2 kW
  e.pompe.nom = "Pompe immergée 2,2 kW";
  return e;
}

std::vector<double> constante(double kw) { return std::vector<double>(8760, kw); }

// η = ηmax (1 − exp(−(x − 0.12) / 0.15)) and Q = P η / (ρ g H), computed by hand.
TEST(Pompage, RendementEtDebit) {
  struct Cas {
    double x, eta;
  };
  const Cas cas[] = {{0.12, 0}, {0.05, 0}, {0.27, 0.48 * (1 - std::exp(-1.0))}, {1, 0.48 * (1 - std::exp(-0.88 / 0.15))}};
  for (const Cas& c : cas) EXPECT_NEAR(rendementGroupe(0.48, c.x), c.eta, 1e-12) << c.x;
  // 1 kW hydraulic over 40 m: 1000 / (1000 × 9.81 × 40) m³/s = 9.1743 m³/h
  EXPECT_NEAR(debit(1, 40), 3600.0 / 392.4, 1e-12);
  EXPECT_EQ(debit(1, 0), 0);
}

TEST(Pompage, SousLeSeuilDeDemarragePasDeDebit) {
  // 0.27 kW DC × 0.96 = 0.259 kW < 12 % of 2.2 kW (0.264 kW)
  const std::vector<double> pdc = constante(0.27);
  const Resultat r = simuler(entree(), pdc.data(), pdc.size());
  EXPECT_EQ(r.t.pompe, 0);
  EXPECT_EQ(r.heures, 0);
  EXPECT_NEAR(r.eDC, 0.27 * 8760, 1e-6);
}

TEST(Pompage, ReservoirAMoitiePleinSansSoleil) {
  struct Cas {
    bool jour24;
    int joursDeficit;
  };
  for (const Cas c : {Cas{false, 365}, Cas{true, 365}}) {
    Entree e = entree();
    e.jour24 = c.jour24;
    const Resultat r = simuler(e, nullptr, 0);
    EXPECT_NEAR(r.t.besoin, 20 * 365, 1e-6);
    EXPECT_NEAR(r.t.fourni, 10, 1e-9);  // the starting half of the reservoir
    EXPECT_NEAR(r.t.deficit, 20 * 365 - 10, 1e-6);
    EXPECT_EQ(r.joursDeficit, c.joursDeficit);
    EXPECT_NEAR(r.couverture, 10 / 7300.0, 1e-12);
    EXPECT_EQ(r.t.tropPlein, 0);
  }
}

TEST(Pompage, BilanDuReservoirEtMois) {
  const Entree e = entree();
  const std::vector<double> pdc = constante(3);  // the pump at full power all year
  const Resultat r = simuler(e, pdc.data(), pdc.size());
  const double q = debit(2.2 * rendementGroupe(0.48, 1), 40);
  EXPECT_NEAR(r.t.pompe, q * 8760, 1e-6);
  EXPECT_EQ(r.heures, 8760);
  EXPECT_EQ(r.joursDeficit, 0);
  EXPECT_NEAR(r.couverture, 1, 1e-12);
  // pumped + starting level = delivered + overflow + final level (full)
  EXPECT_NEAR(r.t.pompe + 10, r.t.fourni + r.t.tropPlein + 20, 1e-6);
  EXPECT_NEAR(r.mois[0].besoin, 31 * 20, 1e-9);
  EXPECT_NEAR(r.mois[1].besoin, 28 * 20, 1e-9);
  EXPECT_NEAR(r.mois[11].besoin, 31 * 20, 1e-9);
  double pompe = 0;
  for (const Cumuls& m : r.mois) pompe += m.pompe;
  EXPECT_NEAR(pompe, r.t.pompe, 1e-6);
  // diesel avoided: hydraulic kWh / 0.55 × 0.35 L, 2.68 kg CO₂ per litre
  EXPECT_NEAR(r.litresEvites, 2.2 * rendementGroupe(0.48, 1) * 8760 / 0.55 * 0.35, 1e-6);
  EXPECT_NEAR(r.co2Evite, r.litresEvites * 2.68, 1e-9);
}

TEST(Pompage, LectureDuProjetEtHypothese) {
  const Json projet = Json::parse(R"({"pompage": {"q": 30, "hmt": "", "jour24": true}})");
  const Json resultats = Json::parse(R"({"pompe": {"nom": "Pompe immergée 1,5 kW", "kw": 1.5, "q": 6, "hmt": 50}})");
  const Entree e = lireEntree(projet, resultats);
  EXPECT_EQ(e.besoin, 30);
  EXPECT_EQ(e.reservoir, 30);  // the daily need by default
  EXPECT_EQ(e.hmt, 40);
  const Json r = simuler(projet, resultats, {});
  EXPECT_EQ(r["hyp"], "Rendement motopompe maxi 48 %, seuil de démarrage 12 % de 1,5 kW, variateur 96 %, réservoir "
                      "30 m³, besoin 30 m³/j puisé sur 24 h");
  EXPECT_EQ(r["pompe"]["nom"], "Pompe immergée 1,5 kW");
  EXPECT_EQ(r["mois"].size(), 12u);
  EXPECT_EQ(lireEntree(Json::object(), Json::object()).pompe.kw, 2.2);
}

}  // namespace
}  // namespace tessaro::pompage
