// Settings and assistant: the country → currency rule, a currency change of the project's prices, the
// weather-site library (distance, one site per source and place, import, nearby site), the weather
// download failure classifier, the obstacle positions around the building and the quick pre-sizing.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "appel/appel.h"
#include "commun/js.h"
#include "reglages/assistant.h"
#include "reglages/devise.h"
#include "reglages/erreur_meteo.h"
#include "reglages/pays.h"
#include "reglages/sites.h"

namespace tessaro::reglages {
namespace {

// Duplicate codes would collapse in the set, so a set size equal to the array size proves each
// code appears once. The spot checks then read grid values from the table.
TEST(Reglages, PaysEtDevisesCompletsEtCoherents) {
  std::set<std::string_view> codes;
  for (const Pays& p : PAYS) codes.insert(p.code);
  EXPECT_EQ(codes.size(), 53u);  // no code twice
  std::set<std::string_view> devises;
  for (const Devise& d : DEVISES) devises.insert(d.code);
  EXPECT_EQ(devises.size(), 27u);
  ASSERT_NE(trouverPays("CA"), nullptr);
  EXPECT_EQ(trouverPays("CA")->tension, 120);
  EXPECT_EQ(trouverPays("SA")->frequence, 60);
}

TEST(Reglages, DeviseSuitLePaysQuandElleEstProposee) {
  // Each case gives a country, the current currency and the currency expected after choosing that
  // country.
  struct Cas { const char* pays; const char* courante; const char* attendue; };
  const Cas cas[] = {
      {"GB", "USD", "GBP"},  // offered: taken
      {"GN", "EUR", "EUR"},  // GNF is not offered: unchanged
      {"FR", "USD", "EUR"},
      {"SN", "USD", "XOF"},
      {"ET", "CDF", "CDF"},  // ETB not offered
      {"XX", "USD", "USD"},  // unknown country
  };
  for (const Cas& c : cas) EXPECT_EQ(deviseDuPays(c.pays, c.courante), c.attendue) << c.pays;
  // The same rule through the call table, with the arguments passed as a JSON array string.
  EXPECT_EQ(appelJson("TSU12.deviseDuPays", R"(["GB","USD"])"), "GBP");
}

// Each "1 USD = taux" rate: from CDF at 2850 to EUR at 0.9, every price is × 0.9 / 2850.
TEST(Reglages, ChangementDeDeviseConvertitChaquePrixDuProjet) {
  const Json eco = analyserJson(R"({"devise":"CDF","tauxChange":2850,"snel":285,"carburant":2850,"pose":57000,
    "transport":2850,"groupeLh":2,"prix":{"Panneau F443":285000,"Câble":"à voir"},"fin":{"rachat":142.5,"taux":8,
    "prixBatKwh":997500}})");
  const ChangementDevise c = changerDevise(eco, "EUR", 0.9);
  ASSERT_TRUE(c.converti);
  // The factor is 0.9 / 2850 ≈ 0.000316; for instance, pose 57000 CDF becomes 18 EUR.
  const double k = 0.9 / 2850;
  EXPECT_DOUBLE_EQ(c.facteur, k);
  EXPECT_DOUBLE_EQ(nombre(c.eco["snel"], 0), 285 * k);
  EXPECT_DOUBLE_EQ(nombre(c.eco["carburant"], 0), 2850 * k);
  EXPECT_DOUBLE_EQ(nombre(c.eco["pose"], 0), 57000 * k);
  EXPECT_DOUBLE_EQ(nombre(c.eco["transport"], 0), 2850 * k);
  EXPECT_DOUBLE_EQ(nombre(c.eco["prix"]["Panneau F443"], 0), 285000 * k);
  EXPECT_DOUBLE_EQ(nombre(c.eco["fin"]["rachat"], 0), 142.5 * k);
  EXPECT_DOUBLE_EQ(nombre(c.eco["fin"]["prixBatKwh"], 0), 997500 * k);
  // Not prices: kept.
  EXPECT_EQ(c.eco["groupeLh"], 2);
  // fin.taux is not in the fin price list, so it stays 8.
  EXPECT_EQ(c.eco["fin"]["taux"], 8);
  EXPECT_EQ(c.eco["prix"]["Câble"], "à voir");
  EXPECT_EQ(c.eco["devise"], "EUR");
  // The new rate replaces the old tauxChange.
  EXPECT_EQ(c.eco["tauxChange"], 0.9);
  EXPECT_NE(c.message.find("convertis de CDF en EUR"), std::string::npos) << c.message;
}

TEST(Reglages, ChangementDeDeviseSansTauxGardeLesPrixEtLeDit) {
  struct Cas { const char* eco; const char* devise; double taux; bool converti; double snel; };
  // The conversion back uses the stored 600, so 72 × 1/600 = 0.12. The last case has no currency,
  // which is read as USD, so nothing changes.
  const Cas cas[] = {
      {R"({"devise":"USD","snel":0.12})", "XAF", 0, false, 0.12},            // new rate unknown
      {R"({"devise":"XAF","snel":80})", "USD", 0, false, 80},                // old rate unknown
      {R"({"devise":"USD","snel":0.12})", "XAF", 600, true, 72},             // USD → XAF
      {R"({"devise":"XAF","tauxChange":600,"snel":72})", "USD", 0, true, 0.12},
      {R"({"snel":0.12})", "USD", 0, false, 0.12},                           // no change at all
  };
  for (const Cas& c : cas) {
    const ChangementDevise r = changerDevise(analyserJson(c.eco), c.devise, c.taux);
    EXPECT_EQ(r.converti, c.converti) << c.eco;
    EXPECT_NEAR(nombre(r.eco["snel"], 0), c.snel, 1e-12) << c.eco;
    EXPECT_EQ(r.eco["devise"], c.devise);
    // Only the case with no change may leave the message empty; every other case must explain what
    // happened.
    const bool sansChangement = std::string(c.eco) == R"({"snel":0.12})";
    EXPECT_EQ(r.message.empty(), sansChangement) << c.eco;
    if (!c.converti && !sansChangement) EXPECT_NE(r.message.find("gardés tels quels"), std::string::npos);
  }
}

TEST(SitesMeteo, DistanceOrthodromique) {
  // One degree on the equator is 6371 km × π / 180 ≈ 111.19 km.
  EXPECT_NEAR(distanceKm(0, 0, 0, 1), 111.19, 0.005);
  EXPECT_NEAR(distanceKm(-4.325, 15.322, -4.325, 15.322), 0, 1e-12);
  EXPECT_NEAR(distanceKm(0, 0, 0, 180), 12742 * 3.14159265358979 / 2, 1e-6);  // half the circumference
  EXPECT_NEAR(nombre(appelJson("TSSitesMeteo.dist", "[0,0,0,1]"), 0), 111.19, 0.005);
}

// A weather record for a site: twelve monthly irradiation and temperature values plus an 8760-hour
// series, which the library must leave out.
Json meteo(const char* source) {
  Json m = {{"source", source}, {"date", "2026-12-01"}, {"ghi", Json::array()}, {"t", Json::array()},
            {"horaire", {{"cle", "x"}, {"ghi", Json::array()}}}};
  for (int i = 0; i < 12; ++i) {
    m["ghi"].push_back(4 + 0.1 * i);
    m["t"].push_back(25);
  }
  for (int h = 0; h < 8760; ++h) m["horaire"]["ghi"].push_back(h % 24 > 6 ? 500 : 0);
  return m;
}

Json site(const char* nom, double lat, double lon, const char* source = "nasa") {
  return {{"nom", nom}, {"lat", lat}, {"lon", lon}, {"meteo", meteo(source)}};
}

// Metres per degree of latitude on the same 12 742 km diameter: 6 371 000 × π / 180 ≈ 111 194.9.
constexpr double M_EN_DEGRES = 1 / 111194.9;  // one metre of latitude [°]

TEST(SitesMeteo, UnSiteParSourceEtParLieu) {
  Json sites = ajouterSite(Json::array(), site("Limete", -4.35, 15.32), "2026-12-01")["sites"];
  ASSERT_EQ(sites.size(), 1u);
  // A new site starts with one use.
  EXPECT_EQ(sites[0]["n"], 1);
  EXPECT_FALSE(sites[0]["meteo"].contains("horaire"));  // the hourly series stays out of the library
  EXPECT_LT(sites.dump().size(), 2000u);

  // This site is 150 m from the saved one with the same source, within 0.2 km. It replaces the
  // saved site, counts a second use and keeps the stored name.
  const Json a150 = ajouterSite(sites, site("Autre nom", -4.35 + 150 * M_EN_DEGRES, 15.32), "2026-12-02");
  EXPECT_TRUE(a150["remplace"]);
  ASSERT_EQ(a150["sites"].size(), 1u);
  EXPECT_EQ(a150["sites"][0]["n"], 2);
  EXPECT_EQ(a150["sites"][0]["nom"], "Limete");  // the saved name is kept
  EXPECT_EQ(a150["sites"][0]["vu"], "2026-12-02");

  // 300 m is beyond 0.2 km, so a second site is added.
  const Json a300 = ajouterSite(sites, site("Plus loin", -4.35 + 300 * M_EN_DEGRES, 15.32), "2026-12-02");
  EXPECT_FALSE(a300["remplace"]);
  EXPECT_EQ(a300["sites"].size(), 2u);

  // Same place but another source: kept as a separate site.
  const Json autreSource = ajouterSite(sites, site("PVGIS", -4.35, 15.32, "pvgis"), "2026-12-02");
  EXPECT_EQ(autreSource["sites"].size(), 2u);
}

// A demonstration source, or a record with only two months, is refused: ajoute is false and the
// list stays empty.
TEST(SitesMeteo, MeteoDeDemonstrationOuSansMoisJamaisAjoutee) {
  Json sansMois = site("x", 1, 1);
  sansMois["meteo"]["ghi"] = Json::array({4, 5});
  for (const Json& s : {site("Démo", 1, 1, "demo"), sansMois}) {
    const Json r = ajouterSite(Json::array(), s, "2026-12-01");
    EXPECT_FALSE(r["ajoute"]);
    EXPECT_TRUE(r["sites"].empty());
  }
}

TEST(SitesMeteo, ExportImportAllerRetour) {
  Json sites = ajouterSite(Json::array(), site("A", -4.35, 15.32), "2026-12-01")["sites"];
  sites = ajouterSite(sites, site("B", 5.35, -4.0, "pvgis"), "2026-12-01")["sites"];
  // The export file wraps the list as {app, sites}.
  const std::string fichier = Json{{"app", "Tessaro 3D Solar"}, {"sites", sites}}.dump();

  const Json dansVide = importerSites(Json::array(), fichier);
  EXPECT_EQ(dansVide["ajoutes"], 2);
  EXPECT_EQ(dansVide["sites"], sites);
  // Importing the same file again adds nothing, since each site already exists.
  const Json encore = importerSites(sites, fichier);
  EXPECT_EQ(encore["ajoutes"], 0);
  EXPECT_EQ(encore["sites"].size(), 2u);

  // Text that is not JSON, an object without sites, a bare array and an empty text all give the
  // error and leave the list as it was.
  for (const char* illisible : {"n'importe quoi", "{\"app\":\"x\"}", "[1,2]", ""}) {
    const Json r = importerSites(sites, illisible);
    EXPECT_EQ(r["erreur"], "Fichier de sites illisible.") << illisible;
    EXPECT_EQ(r["sites"], sites);
  }
}

TEST(SitesMeteo, SiteProcheDansLesCinqKilometres) {
  Json sites = ajouterSite(Json::array(), site("Loin", -4.0, 15.32), "2026-12-01")["sites"];
  sites = ajouterSite(sites, site("Près", -4.33, 15.32), "2026-12-01")["sites"];
  // Près lies 0.02° of latitude away, about 2.22 km and within 5 km; Loin is 0.35° away, and Près
  // is index 1 because it was added second.
  const Json p = siteProche(sites, -4.35, 15.32);
  ASSERT_TRUE(p.is_object());
  EXPECT_EQ(p["i"], 1);
  EXPECT_NEAR(nombre(p["d"], 0), 2.22, 0.01);
  // The nearest site is 0.17° away from -4.5, beyond the 5 km limit.
  EXPECT_TRUE(siteProche(sites, -4.5, 15.32).is_null());  // 18 km from the nearest
}

TEST(SitesMeteo, FavorisParUsagepuisDerniereUtilisation) {
  Json sites = Json::array();
  // Eight sites, each with i % 3 uses, where a later i has a later day.
  for (int i = 0; i < 8; ++i) sites.push_back({{"nom", std::to_string(i)}, {"n", i % 3}, {"vu", "2026-12-0" + std::to_string(i + 1)}});
  // Sorted by uses, then by most recent day. Sites 5 and 2 have two uses; 7, 4 and 1 have one; 6
  // is the latest unused site. Sites 3 and 0 fall beyond six.
  EXPECT_EQ(sitesFavoris(sites), Json::array({5, 2, 7, 4, 1, 6}));
}

TEST(Reglages, CausesDesEchecsMeteo) {
  struct Cas { const char* erreur; std::vector<std::string> causes; };
  // Two causes in one text come out in table order, delay before firewall. "429" after "statut"
  // counts as a status, while "503" inside "1503" does not.
  const Cas cas[] = {
      {"Get \"https://power.larc.nasa.gov\": Client.Timeout exceeded", {"delai"}},
      {"HTTP 503", {"sature"}},
      {"relais : statut 429", {"sature"}},
      {"x509: certificate signed by unknown authority", {"tls"}},
      {"TypeError: Failed to fetch", {"parefeu"}},
      {"dial tcp: connection refused; délai dépassé", {"delai", "parefeu"}},
      {"xyz", {"inconnue"}},
      {"fichier de 1503 octets", {"inconnue"}},  // digits inside a number are no status
  };
  for (const Cas& c : cas) {
    const Json r = erreurMeteo(c.erreur);
    std::vector<std::string> trouvees;
    for (const Json& x : r) trouvees.emplace_back(texte(x["cause"]));
    EXPECT_EQ(trouvees, c.causes) << c.erreur;
  }
  EXPECT_EQ(erreurMeteo("xyz")[0]["texte"], "Cause non reconnue.");
}

TEST(Assistant, PositionsAutourDuBatimentDuProjet) {
  struct Cas { const char* batiment; const char* code; double x, z; };
  const Cas cas[] = {
      {"{}", "nord", 0, -8.5},  // 12 × 9 when unset: dx 10, dz 8.5
      {"{}", "sud", 0, 8.5},
      {"{}", "est", 10, 0},
      {"{}", "ouest", -10, 0},
      {"{}", "centre", 0, 0},
      {"{}", "gauche", -10, 5},  // 0.6 × 8.5 = 5.1 → 5
      {"{}", "droite", 10, 5},
      {R"({"L":20,"l":10})", "gauche", -14, 5.5},  // the project's building: dz 9, 5.4 → 5.5
      {R"({"L":20,"l":10})", "nord", 0, -9},
      {R"({"L":7,"l":5})", "est", 7.5, 0},         // 7.5 exactly
  };
  // For the 20 × 10 building, dx = 20 / 2 + 4 = 14; with L 7, dx = 3.5 + 4 = 7.5.
  for (const Cas& c : cas) {
    const auto p = positionObstacle(analyserJson(c.batiment), c.code);
    ASSERT_TRUE(p) << c.code;
    EXPECT_DOUBLE_EQ(p->x, c.x) << c.batiment << " " << c.code;
    EXPECT_DOUBLE_EQ(p->z, c.z) << c.batiment << " " << c.code;
  }
  // An unknown code gives no position, and null through the call table.
  EXPECT_FALSE(positionObstacle(Json::object(), "abc"));
  EXPECT_TRUE(appelJson("TSAssistant.position", R"([{}, "abc"])").is_null());
}

TEST(Assistant, PreDimensionnementSurLesBesoins) {
  const Json sans = analyserJson(R"({"besoins":[]})");
  EXPECT_TRUE(preDimensionnement(sans).is_null());
  // 150 W × 24 h + 10 × 10 W × 6 h = 4.2 kWh a day; at night 3.6 × 0.5 + 0.6 × 0.8 = 2.28 kWh.
  const Json projet = analyserJson(R"({"systeme":"hybride","autonomie":1,"materiel":{"auto":true},"besoins":[
    {"nom":"Réfrigérateur","w":150,"qte":1,"h":24,"nuit":0.5,"pic":3,"prio":true},
    {"nom":"Éclairage","w":10,"qte":10,"h":6,"nuit":0.8,"pic":1,"prio":true}]})");
  // The project is serialised before and after the call to prove preDimensionnement leaves it
  // unchanged.
  const std::string avant = projet.dump();
  const Json r = preDimensionnement(projet);
  EXPECT_EQ(projet.dump(), avant);
  ASSERT_TRUE(r.is_object()) << r.dump();
  ASSERT_EQ(r["lignes"].size(), 5u);
  // The night energy of 2.28 kWh is printed with one decimal as "2,3".
  EXPECT_EQ(r["lignes"][0], Json::array({"Consommation", "4,2 kWh/jour (dont 2,3 kWh la nuit)"}));
  // The expected panel and storage texts are rebuilt from a direct TSDim.proposer call, so the
  // test does not depend on the sizing's own numbers.
  const Json prop = appelJson("TSDim.proposer", Json::array({projet}).dump());
  EXPECT_EQ(r["lignes"][2][1], js::nombreFr(nombre(prop["kwc"], 0), 1) + " kWc (" + std::to_string(entier(prop["nPan"], 0)) + " panneaux)");
  const std::string stockage(texte(r["lignes"][4][1]));
  EXPECT_NE(stockage.find(" kWh (" + std::to_string(entier(prop["nbS"], 0) * entier(prop["nbP"], 0)) + " × "), std::string::npos) << stockage;
}

}  // namespace
}  // namespace tessaro::reglages
