/*
 * Exercises the hourly engine's public calls on one fixed hybrid project: the guards, the content
 * and caching of a result, results without hourly series and their retrieval from the cache, the
 * coupling mode per system, the inputs that change the cache key, eviction at the 31st result, the
 * finance copy, the CSV export, the local-time shift and the checks. The cache is process-wide
 * state. Tests that count its entries or expect a cached answer empty it first with `vider()`, so
 * the order in which tests run does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "moteur/moteur.h"

namespace tessaro::moteur {
namespace {

// A 5 kWp hybrid house in Kinshasa on a 5 kW hybrid inverter with 10 kWh of LFP, monthly weather.
Json projetHybride() {
  // Monthly weather gives 12 values per series, from which the engine builds its own year. The
  // outage window "18-23" drives both `heuresAbsent` and the last CSV column checked below.
  return {{"nom", "Villa Limete"},
          {"systeme", "hybride"},
          {"site", {{"lat", -4.325}, {"lon", 15.322}}},
          {"meteo",
           {{"ghi", {4.6, 4.8, 4.9, 4.8, 4.6, 4.3, 4.0, 4.2, 4.4, 4.5, 4.5, 4.4}},
            {"t", {26, 26.5, 26.5, 26.5, 26, 24, 23, 24, 25.5, 26, 26, 26}}}},
          {"besoins", Json::array({{{"nom", "Réfrigérateur"}, {"w", 250}, {"qte", 1}, {"h", 12}, {"nuit", 0.5}},
                                   {{"nom", "Lampes"}, {"w", 9}, {"qte", 14}, {"h", 5}, {"nuit", 0.8}}})},
          {"coupures", "18-23"},
          {"groupe", {{"kva", 5}}},
          {"materiel",
           {{"panneau", "nv-f443"}, {"onduleur", "co-5k-lp1"}, {"nOnd", 1}, {"batterie", "co-seg51"}, {"nbS", 1},
            {"nbP", 2}}},
          {"champ", {{"pose", "surimpose"}, {"incl", 15}, {"n", 12}}}};
}

// The options most tests pass. `monteCarlo` is part of the cache key (see
// `CleSurToutCeQueLitLeMoteur`), so every call with these options can share cached results.
const Json SANS_MC{{"monteCarlo", false}};

// With zero panels the engine still returns an object, carrying only the error, and stores
// nothing. Without weather it returns null.
TEST(Moteur, SansPanneauxPasDeResultatGarde) {
  vider();
  Json p = projetHybride();
  p["champ"]["n"] = 0;
  const Json r = calculer(p, Json::object(), SANS_MC);
  EXPECT_EQ(r["erreurs"], Json::array({"pas de champ PV dimensionné"}));
  EXPECT_EQ(tailleCache(), 0u);
  EXPECT_EQ(calculer({{"systeme", "hybride"}}, Json::object(), SANS_MC), nullptr);  // no weather
}

TEST(Moteur, ResultatHybrideEnCouplageDC) {
  vider();
  const Json r = calculer(projetHybride(), Json::object(), SANS_MC);
  EXPECT_EQ(r["version"], "3.2.3");
  EXPECT_EQ(r["erreurs"], Json::array());
  EXPECT_EQ(r["couplage"]["mode"], "DC");
  // In DC coupling the inverter efficiency is the product of two efficiencies: 0.965 × 0.985 ≈
  // 0.9505. It is checked to within 1e-12.
  EXPECT_NEAR(r["couplage"]["etaInv"].get<double>(), 0.965 * 0.985, 1e-12);
  EXPECT_EQ(r["pvLocal"].size(), 8760u);
  EXPECT_GT(r["hyb"]["resultat"]["pvUtile"].get<double>(), 0);
  // The window "18-23" covers hours 18 to 22: 5 h × 365 days = 1825 hours without grid.
  EXPECT_EQ(r["hyb"]["reseau"]["heuresAbsent"], 1825);
  EXPECT_EQ(tailleCache(), 1u);
  // The result carries its own cache key, so a caller can later ask for its series or the full
  // object.
  EXPECT_TRUE(dansLeCache(r["cle"].get<std::string>()));
  // The same inputs give the cached result.
  EXPECT_EQ(calculer(projetHybride(), Json::object(), SANS_MC), r);
}

// Every array of 8,760 values under a result, by member path.
void seriesHoraires(const Json& v, const std::string& chemin, std::vector<std::string>& chemins) {
  // A series is recognised only by its length of 8,760. Recursion enters objects only, so arrays
  // are never searched inside. Paths join members with dots, with no leading dot at the root.
  if (v.is_array() && v.size() == 8760) chemins.push_back(chemin);
  if (!v.is_object()) return;
  for (const auto& [membre, valeur] : v.items()) seriesHoraires(valeur, chemin.empty() ? membre : chemin + "." + membre, chemins);
}

// Turns a dot path into a JSON pointer: "prod.horaire.pac" becomes "/prod/horaire/pac".
Json::json_pointer pointeur(std::string chemin) {
  std::replace(chemin.begin(), chemin.end(), '.', '/');
  return Json::json_pointer("/" + chemin);
}

// Without its hourly series, a result is the full one less those arrays (from the cache or fresh), and
// each series comes back from the cache by its path, as long as the result stays there.
TEST(Moteur, ResultatSansSeriesEtSeriesALaDemande) {
  vider();
  const Json complet = calculer(projetHybride(), Json::object(), SANS_MC);
  std::vector<std::string> chemins;
  seriesHoraires(complet, "", chemins);
  // The floor of 18 makes sure the removal and retrieval checks below cover a real set of series.
  ASSERT_GE(chemins.size(), 18u);  // production, local PV, load, grid, nine flows, state of charge
  const Json sansMc{{"monteCarlo", false}, {"series", false}};
  const Json forcer{{"monteCarlo", false}, {"series", false}, {"forcer", true}};
  // The plain call and the forced one (`forcer` bypasses the cache) must both equal the full
  // result less every hourly array.
  for (const Json& leger : {calculer(projetHybride(), Json::object(), sansMc), calculer(projetHybride(), Json::object(), forcer)}) {
    std::vector<std::string> restantes;
    seriesHoraires(leger, "", restantes);
    EXPECT_EQ(restantes, std::vector<std::string>());
    Json attendu = complet;
    // The expected light result: each series is erased from its parent object by its last path
    // member.
    for (const std::string& c : chemins) attendu[pointeur(c).parent_pointer()].erase(pointeur(c).back());
    EXPECT_EQ(leger, attendu);
  }
  const std::string k = complet["cle"].get<std::string>();
  // Every series found in the full result comes back identical by its path.
  for (const std::string& c : chemins) EXPECT_EQ(serie(k, c), complet.at(pointeur(c))) << c;
  const struct {
    std::string cle, chemin;
  } absents[] = {{k, "prod.eGrid"}, {k, "prod.horaire"}, {k, "hyb.flux.inconnu"}, {k, ""}, {"inconnue", "hyb.soc"}};
  for (const auto& a : absents) EXPECT_TRUE(serie(a.cle, a.chemin).is_null()) << a.chemin;
  // The whole result, series included, for the readers of every hour (dossier, hourly export).
  Json entier = complet;
  // Qualified with `moteur::` because the local `complet` hides the function of the same name.
  EXPECT_EQ(moteur::complet(k), entier);
  EXPECT_TRUE(moteur::complet("inconnue").is_null());
  // Once the cache is emptied, neither a series nor the full result can be recovered.
  vider();
  EXPECT_TRUE(serie(k, "hyb.soc").is_null());
  EXPECT_TRUE(moteur::complet(k).is_null());
}

TEST(Moteur, ModeDeCouplage) {
  struct Cas {
    const char* systeme;
    const char* onduleur;
    const char* couplage;
    const char* mode;
  };
  // The same hybrid inverter gives DC in a hybrid system. A grid inverter in a hybrid system gives
  // AC. A backup system with coupling "ac" gives AC, and so does a grid system.
  const Cas cas[] = {
      {"hybride", "co-5k-lp1", "", "DC"},
      {"hybride", "hu-12ktl-m2", "", "AC"},  // imposed grid inverter
      {"secours", "co-5k-lp1", "ac", "AC"},
      {"reseau", "co-5k-lp1", "", "AC"},
  };
  for (const Cas& c : cas) {
    Json p = projetHybride();
    p["systeme"] = c.systeme;
    p["materiel"]["onduleur"] = c.onduleur;
    p["materiel"]["couplage"] = c.couplage;
    const Json r = calculer(p, Json::object(), SANS_MC);
    EXPECT_EQ(r["couplage"]["mode"], c.mode) << c.systeme << " " << c.onduleur;
    // Only the grid system has no hybrid dispatch block.
    EXPECT_EQ(r["hyb"].is_null(), std::string(c.systeme) == "reseau");
  }
}

TEST(Moteur, CleSurToutCeQueLitLeMoteur) {
  const Json p = projetHybride();
  const std::string k = cle(p, Json::object(), SANS_MC);
  // Copies the project and the options, applies one change and hashes, so each line below compares
  // a single change with the base key `k`.
  auto change = [&](auto modifier) {
    Json q = p;
    Json o = SANS_MC;
    modifier(q, o);
    return cle(q, Json::object(), o);
  };
  // The name and the client are not read by the engine, so they leave the key unchanged.
  EXPECT_EQ(change([](Json& q, Json&) { q["nom"] = "Autre nom"; }), k);
  EXPECT_EQ(change([](Json& q, Json&) { q["client"] = "M. Kabila"; }), k);
  // This name changes the key because it selects a profile. Once the profile is given explicitly,
  // the name no longer matters (next check).
  EXPECT_NE(change([](Json& q, Json&) { q["nom"] = "Agence Limete"; }), k);  // picks the bank profile
  EXPECT_EQ(change([](Json& q, Json&) {
              q["nom"] = "Agence Limete";
              q["hybride"] = {{"profil", "banque"}};
            }),
            change([](Json& q, Json&) { q["hybride"] = {{"profil", "banque"}}; }));
  EXPECT_NE(change([](Json& q, Json&) { q["besoins"][0]["h"] = 13; }), k);
  EXPECT_NE(change([](Json& q, Json&) { q["obstacles"] = Json::array({{{"type", "mur"}}}); }), k);
  EXPECT_NE(change([](Json& q, Json&) { q["meteo"]["alt"] = 300; }), k);
  EXPECT_NE(change([](Json& q, Json&) { q["pompage"] = {{"hmt", 40}}; }), k);
  EXPECT_NE(change([](Json& q, Json&) { q["cablage"] = {{"longueurDC", 30}}; }), k);
  // The shading table is hashed by its content: two different tables give two keys.
  EXPECT_NE(change([](Json&, Json& o) { o["ombre"] = {{"a", 1}}; }), change([](Json&, Json& o) { o["ombre"] = {{"a", 2}}; }));
  EXPECT_NE(change([](Json&, Json& o) { o["monteCarlo"] = true; }), k);
  // Every value of an hourly series counts, not only a sample of it.
  Json serie = {{"ghi", std::vector<double>(8760, 100.0)}};
  const std::string k1 = change([&](Json& q, Json&) { q["meteo"]["horaire"] = serie; });
  // A single value changed at hour 8000 of 8760 must change the key, which proves the whole series
  // is hashed.
  serie["ghi"][8000] = 101;
  EXPECT_NE(change([&](Json& q, Json&) { q["meteo"]["horaire"] = serie; }), k1);
  // The sizing results are hashed too: a cable list in `resultats` changes the key.
  EXPECT_NE(cle(p, {{"cables", Json::array({{{"L", 5}}})}}, SANS_MC), k);
}

TEST(Moteur, LeTrenteEtUniemeResultatChasseLePremier) {
  vider();
  std::vector<std::string> cles;
  for (int i = 0; i < 31; ++i) {
    Json p = projetHybride();
    // Each project differs by its storage size (5 to 35 kWh), so all 31 keys are distinct.
    p["hybride"] = {{"kwh", 5 + i}};
    cles.push_back(calculer(p, Json::object(), SANS_MC)["cle"].get<std::string>());
  }
  // The cache holds 30 results. The first key is evicted, the second and the last remain.
  EXPECT_EQ(tailleCache(), 30u);
  EXPECT_FALSE(dansLeCache(cles[0]));
  EXPECT_TRUE(dansLeCache(cles[1]));
  EXPECT_TRUE(dansLeCache(cles[30]));
}

TEST(Moteur, FinanceDonneUneCopieSansToucherAuCache) {
  vider();
  const Json p = projetHybride();
  const Json r = calculer(p, Json::object(), SANS_MC);
  // `finance` returns an independent copy. Changing it must leave the cached result that the next
  // `calculer` returns untouched.
  Json copie = finance(p, Json::object(), r);
  copie["fin"] = "modifié";
  EXPECT_EQ(calculer(p, Json::object(), SANS_MC), r);
}

TEST(Moteur, ExportCsv) {
  vider();
  const Json r = calculer(projetHybride(), Json::object(), SANS_MC);
  const std::string t = csv(projetHybride(), r);
  // The first 3 bytes are the UTF-8 byte-order mark, so the header starts at offset 3.
  ASSERT_EQ(t.rfind("\xEF\xBB\xBF", 0), 0u);
  const std::string entete =
      "Date (heure locale);Heure;GHI (W/m²);Plan des modules (W/m²);Efficace (W/m²);T cellule (°C);P DC (kW);"
      "P AC (kW);Charge (kW);Batterie charge (kW);Batterie décharge (kW);SOC (%);Réseau achat (kW);"
      "Réseau vente (kW);Groupe (kW);Non fourni (kW);Réseau présent\r\n";
  EXPECT_EQ(t.substr(3, entete.size()), entete);
  std::vector<std::string> lignes;
  // Splits on CR LF from offset 3. A final piece without CR LF would not be counted, so 8761 lines
  // means a header plus 8760 complete hours.
  for (std::size_t d = 3, f; (f = t.find("\r\n", d)) != std::string::npos; d = f + 2) lignes.push_back(t.substr(d, f - d));
  ASSERT_EQ(lignes.size(), 8761u);
  EXPECT_EQ(lignes[1].rfind("01/01;0;", 0), 0u);
  EXPECT_EQ(lignes[8760].rfind("31/12;23;", 0), 0u);
  EXPECT_EQ(lignes[24 * 59 + 13 + 1].rfind("01/03;13;", 0), 0u);
  for (const std::string& l : lignes) {
    // 17 columns give 16 separators. No '.' anywhere means every decimal uses a comma.
    EXPECT_EQ(std::count(l.begin(), l.end(), ';'), 16) << l;
    EXPECT_EQ(l.find('.'), std::string::npos) << l;
  }
  EXPECT_EQ(lignes[1].substr(lignes[1].size() - 2), ";1");   // 0 h: grid present
  EXPECT_EQ(lignes[19].substr(lignes[19].size() - 2), ";0");  // 18 h: outage window 18–23
  // ':' and '/' become '_' while the space is kept, then "_Simulation_8760h.csv" is appended.
  EXPECT_EQ(nomCsv({{"nom", "Villa: A/B"}}), "Villa_ A_B_Simulation_8760h.csv");
}

TEST(Moteur, VersLHeureLocale) {
  std::vector<double> pac(8760, 0), local;
  pac[8759] = 2;
  pac[10] = -0.005;
  // With tz = 1, local[k] = pac[(k − 1) mod 8760]. So local[0] wraps to pac[8759] = 2, and
  // local[11] = max(0, −0.005) = 0.
  versLocal(pac, 1, local);
  EXPECT_EQ(local[0], 2);
  EXPECT_EQ(local[11], 0);
  versLocal(pac, -1, local);
  // With tz = −1, local[k] = pac[k + 1], so local[8758] = pac[8759] = 2.
  EXPECT_EQ(local[8758], 2);
}

// The engine's checks as the project's checks list them, in their order and with the fixed texts.
TEST(Moteur, ControlesDuMoteur) {
  // The energy not served is 1234.4 kWh of 10000, about 12 %, well above 0.1 %. It is shown
  // rounded with a narrow no-break space as thousands separator. The installed PCS power 3 prints
  // as "3,0".
  const Json m = Json::parse(R"({"erreurs": ["électrique : panne"],
    "hyb": {"preuve": {"ok": false, "heures": 12, "servies": 9},
            "pcs": {"ok": false, "installe": 3, "formule": "PCS ≥ pointe / cos φ × 1,1 = 4,9 kVA"},
            "resultat": {"ens": 1234.4, "charge": 10000}},
    "elec": {"alertes": [{"niveau": "rouge", "txt": "Général : chute"}]}})");
  const Json attendu = Json::parse(R"([
    {"niveau": "rouge", "txt": "Moteur de calcul : électrique : panne"},
    {"niveau": "rouge", "txt": "Autonomie demandée non tenue sur le jour le plus défavorable (9 h sur 12)."},
    {"niveau": "orange", "txt": "PCS : PCS ≥ pointe / cos φ × 1,1 = 4,9 kVA (installé 3,0 kW)."},
    {"niveau": "orange", "txt": "Énergie non fournie aux charges critiques : 1\u202f234 kWh/an."},
    {"niveau": "rouge", "txt": "Général : chute"}])");
  EXPECT_EQ(controles(m), attendu);
  // Without the electrical alerts, only the four engine lines remain.
  EXPECT_EQ(controles(m, false).size(), 4u);
  // 5 kWh of 10000 is 0.05 %, under the 0.1 % threshold, so no energy line appears. A held proof
  // gives the single green line, and an adequate PCS adds nothing.
  const Json bon = Json::parse(R"({"hyb": {"preuve": {"ok": true, "heures": 12, "servies": 12}, "pcs": {"ok": true},
    "resultat": {"ens": 5, "charge": 10000}}})");
  EXPECT_EQ(controles(bon), Json::parse(R"([{"niveau": "vert", "txt": "Autonomie demandée (12 h) prouvée heure par heure."}])"));
  EXPECT_EQ(controles(Json::object()), Json::array());
}

}  // namespace
}  // namespace tessaro::moteur
