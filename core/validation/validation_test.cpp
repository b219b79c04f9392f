#include "validation/validation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace tessaro::validation {
namespace {

const char* const MOIS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A report of `kwc` kWp whose months all hold GlobHor 150, DiffHor 60, T_Amb 25, GlobInc 160, GlobEff 150,
// EArray 15,000 kWh and E_Grid 14,500 kWh for 100 kWp (scaled to kwc), PR written as `pr`, energies in `unite`.
std::string rapport(double kwc, const std::string& unite, const std::string& pr = "0.906", int mois = 12) {
  const double f = kwc / 100 / (unite == "MWh" ? 1000 : 1);
  std::ostringstream s;
  s << "Simulation report\nSystem power  " << kwc << " kWp\n\nBalances and main results\n"
    << "      GlobHor DiffHor T_Amb GlobInc GlobEff EArray E_Grid PR\n"
    << "      kWh/m² kWh/m² °C kWh/m² kWh/m² " << unite << " " << unite << " ratio\n";
  for (int m = 0; m < mois; ++m) s << MOIS[m] << " 150.0 60.0 25.0 160.0 150.0 " << 15000 * f << " " << 14500 * f << " " << pr << "\n";
  return s.str();
}

// The engine's production of a 100 kWp run with the report's months.
Json prod100() {
  Json mois = Json::array();
  for (int m = 0; m < 12; ++m) {
    mois.push_back({{"ghi", 150}, {"dhi", 60}, {"ta", 25}, {"poa", 160}, {"geff", 150}, {"earray", 15000}, {"egrid", 14500}, {"pr", 0.906}});
  }
  return {{"kwc", 100}, {"pr", 0.906}, {"mois", mois}};
}

const Json& ligne(const Json& comparaison, std::string_view col) {
  for (const Json& l : comparaison["lignes"]) {
    if (l["col"] == col) return l;
  }
  static const Json vide;
  return vide;
}

Json comparer(const std::string& texte, const Json& prod) { return comparerPVsyst(lireRapport(lignesDuTexte(texte)), prod); }

// kWh and MWh reports, a 105 kWp report against a 100 kWp run: the same comparison, no deviation.
TEST(ValidationPVsyst, UnitesEtPuissanceCrete) {
  struct Cas {
    double kwc;
    const char* unite;
    double facteur;
  };
  for (const Cas& c : {Cas{100, "kWh", 1}, Cas{100, "MWh", 1}, Cas{105, "MWh", 1.05}, Cas{101, "kWh", 1}}) {
    const Json r = comparer(rapport(c.kwc, c.unite), prod100());
    ASSERT_FALSE(r.contains("erreur")) << r.dump();
    EXPECT_NEAR(r["facteur"].get<double>(), c.facteur, 1e-12) << c.kwc;
    // 101 kWp is within 2 %: not scaled, so the engine's energy stays 1 % under the report's.
    const double attendu = c.kwc == 101 ? (100.0 / 101 - 1) * 100 : 0;
    EXPECT_NEAR(ligne(r, "E_Grid")["ecart"].get<double>(), attendu, 1e-9) << c.kwc << c.unite;
    EXPECT_NEAR(ligne(r, "E_Grid")["pvsyst"].get<double>(), 12 * 14500 * c.kwc / 100, 1e-6);
    EXPECT_NEAR(ligne(r, "GlobHor")["ecart"].get<double>(), 0, 1e-12);
    EXPECT_TRUE(ligne(r, "T_Amb")["ecartMois"].is_null());
    const std::string conclusion = r["conclusion"];
    EXPECT_EQ(conclusion.find("multipliées par 1,050") != std::string::npos, c.facteur != 1) << conclusion;
  }
}

TEST(ValidationPVsyst, RapportsRefuses) {
  EXPECT_EQ(lireRapport(lignesDuTexte("Simulation report\nSystem power 100 kWp\nJan 1 2 3\n"))["erreur"],
            "tableau « Balances and main results » introuvable dans ce rapport");
  EXPECT_EQ(lireRapport(lignesDuTexte(rapport(100, "kWh", "0.906", 11)))["erreur"], "valeurs mensuelles incomplètes");
  EXPECT_EQ(comparerPVsyst(lireRapport(lignesDuTexte(rapport(100, "kWh"))), Json::object())["erreur"],
            "Lancez d'abord la simulation 8 760 h (projet dimensionné).");
}

// A PR above 1.5 is in per cent; the yearly value is the report's year row, else the sum (mean for T_Amb, PR).
TEST(ValidationPVsyst, PRAnnuelEtPourcentages) {
  const Json lu = lireRapport(lignesDuTexte(rapport(100, "kWh", "90,6")));
  EXPECT_NEAR(lu["mois"]["PR"][3].get<double>(), 0.906, 1e-12);
  const Json r = comparerPVsyst(lu, prod100());
  EXPECT_NEAR(ligne(r, "PR")["pvsyst"].get<double>(), 0.906, 1e-12);
  EXPECT_NEAR(ligne(r, "T_Amb")["pvsyst"].get<double>(), 25, 1e-12);
  EXPECT_NEAR(ligne(r, "GlobHor")["pvsyst"].get<double>(), 1800, 1e-9);
  const Json avecAnnee = lireRapport(lignesDuTexte(rapport(100, "kWh") + "Year 1790.0 720.0 25.0 1920.0 1800.0 180000 174000 0.906\n"));
  EXPECT_NEAR(avecAnnee["annee"]["GlobHor"].get<double>(), 1790, 1e-12);
  EXPECT_NEAR(ligne(comparerPVsyst(avecAnnee, prod100()), "GlobHor")["ecart"].get<double>(), (1800.0 - 1790) / 1790 * 100, 1e-9);
}

// Horizontal irradiation 1 % apart: the conclusion speaks of the weather, not of the production.
TEST(ValidationPVsyst, ConclusionSelonLaMeteo) {
  Json prod = prod100();
  for (Json& m : prod["mois"]) m["egrid"] = 14210;  // −2 % every month
  const std::string proche = comparer(rapport(100, "kWh"), prod)["conclusion"];
  EXPECT_NE(proche.find("Écart de production annuelle : −2,0 % (objectif ≤ 2 à 3 %) ; plus grand écart mensuel : −2,0 %"),
            std::string::npos) << proche;
  for (Json& m : prod["mois"]) m["ghi"] = 151.5;
  const std::string autreMeteo = comparer(rapport(100, "kWh"), prod)["conclusion"];
  EXPECT_NE(autreMeteo.find("L'irradiation horizontale diffère de +1,0 % : les deux calculs ne partent pas de la même météo"),
            std::string::npos) << autreMeteo;
}

// Text items of PDF pages, out of order and a point off their line, give the lines of the text.
TEST(ValidationPVsyst, ElementsDuPdfEnLignes) {
  const std::string texte = rapport(105, "MWh");
  std::vector<Item> items;
  const auto lignes = lignesDuTexte(texte);
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    const int page = i < 3 ? 1 : 2;  // the table is on the second page
    const double y = 800 - 12.0 * static_cast<double>(i % 40);
    for (std::size_t k = lignes[i].size(); k-- > 0;) items.push_back({lignes[i][k], 40.0 * k, y + (k % 2 ? 0.9 : -0.4), page});
  }
  std::swap(items.front(), items.back());
  EXPECT_EQ(lignesDesItems(items), lignes);
  EXPECT_EQ(lireRapport(lignesDesItems(items)), lireRapport(lignes));
}

TEST(ValidationPVsyst, MeteoDuRapport) {
  const Json r = comparer(rapport(100, "kWh"), prod100());
  const Json meteo = meteoDuRapport(r);
  EXPECT_EQ(meteo["nom"], "Moyennes mensuelles du rapport PVsyst");
  EXPECT_EQ(meteo["ghi"][0], 4.84);  // 150 / 31 = 4.8387…
  EXPECT_EQ(meteo["ghi"][1], 5.36);  // 150 / 28 = 5.357…
  EXPECT_EQ(meteo["ghi"][3], 5.0);   // 150 / 30
  EXPECT_EQ(meteo["tmin"][0], 20.0);
  EXPECT_EQ(meteo["tmax"][0], 30.0);
}

TEST(ValidationPVsyst, FichiersExemples) {
  std::ifstream f(std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/validation/pvsyst-100kwp-kwh.txt");
  std::stringstream s;
  s << f.rdbuf();
  const Json lu = lireRapport(lignesDuTexte(s.str()));
  ASSERT_FALSE(lu.contains("erreur")) << lu.dump();
  EXPECT_EQ(lu["kwc"], 100.0);
  EXPECT_EQ(lu["colonnes"], Json({"GlobHor", "DiffHor", "T_Amb", "GlobInc", "GlobEff", "EArray", "E_Grid", "PR"}));
  EXPECT_EQ(lu["mois"]["E_Grid"][0], 10090.0);
  EXPECT_NEAR(lu["annee"]["E_Grid"].get<double>(), 128945, 1e-9);
}

// An hourly CSV of `n` data lines: PV 2 kW, load served 1.5 kW, grid 0.25 kW, SOC 50 %, decimal comma.
std::string homer(int n, char sep = ';') {
  std::string s = std::string("Time") + sep + "\"Generic flat plate PV Power Output, kW\"" + sep + "Total Electrical Load Served (kW)" +
                  sep + "Grid Purchases (kW)" + sep + "Battery State of Charge (%)" + sep + "Ambient temperature\n";
  for (int i = 0; i < n; ++i) s += std::string("h") + sep + "\"2,0\"" + sep + "1,5" + sep + "0,25" + sep + "50" + sep + "20\n";
  return s;
}

Json moteurHybride() {
  return {{"prod", {{"eGrid", 8760 * 2 * 1.04}}},
          {"hyb", {{"resultat", {{"servie", 8760 * 1.5}, {"achat", 8760 * 0.25 * 0.9}}}, {"soc", Json::array({0.4, 0.6})}}}};
}

TEST(ValidationHOMER, LignesEtConclusion) {
  EXPECT_EQ(comparerHOMER(homer(7999), moteurHybride())["erreur"],
            "7\u202f999 lignes lues : exportez la série horaire complète de HOMER (Results → Time Series → Export)");
  EXPECT_EQ(comparerHOMER(homer(8760), Json::object())["erreur"], "Lancez d'abord la simulation 8 760 h.");
  const Json r = comparerHOMER(homer(8760), moteurHybride());
  ASSERT_EQ(r["lignes"].size(), 4u) << r.dump();
  const double attendus[4][3] = {{8760 * 2, 8760 * 2 * 1.04, 4}, {8760 * 1.5, 8760 * 1.5, 0}, {2190, 2190 * 0.9, -10}, {50, 50, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(r["lignes"][i]["homer"].get<double>(), attendus[i][0], 1e-6) << i;
    EXPECT_NEAR(r["lignes"][i]["tessaro"].get<double>(), attendus[i][1], 1e-6) << i;
    EXPECT_NEAR(r["lignes"][i]["ecart"].get<double>(), attendus[i][2], 1e-9) << i;
  }
  EXPECT_EQ(r["lignes"][3]["nom"], "SOC moyen (%)");
  const std::string conclusion = r["conclusion"];
  EXPECT_EQ(conclusion.rfind("La production solaire diffère de +4,0 %", 0), 0u) << conclusion;
  EXPECT_NE(conclusion.find("Colonnes HOMER reconnues : Generic flat plate PV Power Output, kW, Total Electrical Load Served (kW), "
                            "Grid Purchases (kW), Battery State of Charge (%)."), std::string::npos) << conclusion;
}

// A grid-tied run has no storage results: only the solar row; the sample file's sums by hand.
TEST(ValidationHOMER, FichierExempleSansStockage) {
  std::ifstream f(std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/validation/homer-8760.csv");
  std::stringstream s;
  s << f.rdbuf();
  const Json r = comparerHOMER(s.str(), {{"prod", {{"eGrid", 4380}}}});
  ASSERT_EQ(r["lignes"].size(), 1u) << r.dump();
  EXPECT_NEAR(r["lignes"][0]["homer"].get<double>(), 4380, 1e-6);  // 1 kW over 12 h × 365 days
  EXPECT_EQ(r["conclusion"].get<std::string>().rfind("Colonnes HOMER reconnues : Generic flat plate PV Power Output (kW), ", 0), 0u);
}

}  // namespace
}  // namespace tessaro::validation
