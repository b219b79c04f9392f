// Checks, corrections and distribution boards: the enclosure and departure rules, the departure current
// with the country's voltage, the DC box from the MPPT inputs in use, the voltage controller's
// thresholds, the mandatory protections and the gate of the dossier, on fixtures and on the example.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "appel/appel.h"
#include "coquille/recalcul.h"
#include "data/donnees.h"
#include "reglages/pays.h"
#include "verifs/coffret.h"
#include "verifs/corrections.h"
#include "verifs/protections.h"
#include "verifs/verifs.h"

namespace tessaro::verifs {
namespace {

Json lireFichier(const std::string& chemin) {
  std::ifstream f(chemin);
  return analyserJson(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
}

Json exemple() { return lireFichier(std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/exemple.tsolar"); }

// The row of a board whose name starts so, or null.
Json rangee(const Json& lignes, std::string_view debut) {
  for (const Json& l : lignes)
    if (texte(element(l, 0)).rfind(debut, 0) == 0) return l;
  return nullptr;
}

const Point* point(const std::vector<Point>& points, std::string_view debut) {
  for (const Point& p : points)
    if (p.t.rfind(debut, 0) == 0) return &p;
  return nullptr;
}

// A grid-tied site with one inverter behind a main switchboard (the cabling's choice), three-phase.
Json resultatsTgbt(int nStr, int parMppt, bool sectionneurIntegre) {
  return Json{{"ond", {{"id", "x"}, {"kind", "reseau"}, {"ph", 3}, {"pac", 50000}, {"sectDC", sectionneurIntegre}}},
              {"chaines", {{"nStr", nStr}, {"parMppt", parMppt}, {"ns", 16}, {"voc", 810}}},
              {"pan", {{"isc", 11.6}}},
              {"cables", {{"ac", {{"tgbt", true}, {"tri", true}, {"nOnd", 1}, {"calibre", 80}, {"calT", 125}, {"barre", 160}}}}}};
}

// A single-phase hybrid site (residential boards).
Json resultatsResidentiels() {
  return Json{{"ond", {{"id", "h"}, {"kind", "hybride"}, {"ph", 1}, {"pac", 5000}, {"pic", 10000}}},
              {"chaines", {{"nStr", 2}, {"parMppt", 1}, {"ns", 8}, {"voc", 400}}},
              {"pan", {{"isc", 13.9}}},
              {"cables", {{"ac", {{"tri", false}, {"nOnd", 1}, {"calibre", 25}, {"calT", 25}}}}}};
}

// Enclosures: ceil(1.2 n) fitted to the modular sizes, beyond 72 in rows of 18.
TEST(Coffret, EnveloppeAvecReserve) {
  const std::pair<int, int> cas[] = {{1, 8}, {6, 8}, {10, 12}, {11, 18}, {20, 24}, {60, 72}, {61, 90}, {80, 108}};
  for (auto [n, taille] : cas) EXPECT_EQ(tailleCoffret(n), taille) << n;
  EXPECT_EQ(avecReserve(80), 96);
  EXPECT_EQ(avecReserve(10), 12);
}

TEST(Coffret, DepartsPrioritaires) {
  const std::pair<int, int> cas[] = {{0, 2}, {2, 2}, {4, 2}, {5, 3}, {23, 12}, {30, 12}};
  for (auto [charges, departs] : cas) EXPECT_EQ(departsPrioritaires(charges), departs) << charges;
}

// I = P ÷ 0,8 ÷ U single-phase, P ÷ 0,8 ÷ (√3 U) three-phase; the rating never goes above Q0.
TEST(Coffret, CourantEtCalibreDesDeparts) {
  EXPECT_NEAR(courantDepart(3, 400, true), 3000 / 0.8 / (std::sqrt(3.0) * 400), 1e-9);
  EXPECT_NEAR(courantDepart(3, 400, true), 5.41, 0.005);
  EXPECT_NEAR(courantDepart(3, 230, false), 16.30, 0.005);
  EXPECT_NEAR(courantDepart(3, 120, false), 31.25, 1e-9);
  EXPECT_EQ(calibreDepart(5.41, 0), 16);
  EXPECT_EQ(calibreDepart(16.30, 0), 20);
  EXPECT_EQ(calibreDepart(31.25, 0), 32);
  EXPECT_EQ(calibreDepart(543, 400), 400);
  EXPECT_EQ(calibreDepart(700, 0), 700);
}

// 3 kW of priority loads on a three-phase 400 V switchboard: Ib 5,4 A (√3), a 16 A departure; the same
// loads on a 208 V grid of the project's country draw 10,4 A, on 380 V 5,7 A.
TEST(Coffret, DepartTriphaseSurLaTensionDuPays) {
  Json P = {{"besoins", {{{"nom", "Bureaux"}, {"w", 1500}, {"qte", 2}, {"prio", true}}}}};
  Json k = coffret(P, resultatsTgbt(4, 2, true));
  ASSERT_TRUE(k["tgbt"].get<bool>());
  EXPECT_EQ(rangee(k["ac"], "Disjoncteur départ charges prioritaires"),
            Json::array({"Disjoncteur départ charges prioritaires 4P", 1, 4, "16 A (3,0 kW, Ib 5,4 A)"}));
  P["pays"] = {{"mono", 120}, {"tri", 208}};
  k = coffret(P, resultatsTgbt(4, 2, true));
  EXPECT_EQ(texte(element(rangee(k["ac"], "Disjoncteur départ charges prioritaires"), 3)), "16 A (3,0 kW, Ib 10,4 A)");
  // Projects keep their country as a code on the site: the United States' 120/208 V grid, the Congo's 220/380 V.
  P.erase("pays");
  for (const auto& [pays, attendu] : {std::pair{"US", "16 A (3,0 kW, Ib 10,4 A)"}, std::pair{"CD", "16 A (3,0 kW, Ib 5,7 A)"}}) {
    P["site"] = {{"pays", pays}};
    k = coffret(P, resultatsTgbt(4, 2, true));
    EXPECT_EQ(texte(element(rangee(k["ac"], "Disjoncteur départ charges prioritaires"), 3)), attendu) << pays;
  }
}

// The residential DC box: cold Voc 452 V, Isc 13,9 A, 2 strings per MPPT → 500 V DC, Ucpv ≥ 600 V,
// breaker ≥ 35 A; fuse holders only from 3 strings per MPPT.
TEST(Coffret, CoffretDCResidentiel) {
  const std::vector<LigneCoffret> dc = coffretDC({452, 13.9, 2, 2, 4});
  const Json attendu = Json::array({Json::array({"Interrupteur-sectionneur DC 2P", 2, 2, "500 V DC"}),
                                    Json::array({"Parafoudre DC type 2 (PV)", 2, 2, "Ucpv ≥ 600 V"}),
                                    Json::array({"Disjoncteur DC 2P (sortie vers onduleur)", 2, 2, "courant ≥ 35 A"})});
  EXPECT_EQ(versJson(dc), attendu);
  const Json trois = versJson(coffretDC({452, 13.9, 3, 2, 6}));
  EXPECT_EQ(rangee(trois, "Porte-fusible"), Json::array({"Porte-fusible gPV 10 × 38", 12, 1, "1 par polarité et par chaîne"}));
  EXPECT_EQ(texte(element(rangee(versJson(coffretDC({0, 10, 1, 1, 1})), "Interrupteur"), 3)), "500 V DC");
}

// The DC box follows the MPPT inputs in use (strings ÷ strings per MPPT), in both variants, instead of a
// fixed 24-module box.
TEST(Coffret, CoffretDCSelonLesMppt) {
  struct Cas {
    int nStr, parMppt, modules, taille;
  };
  const Cas residentiel[] = {{1, 1, 6, 8}, {2, 1, 12, 18}, {6, 2, 18, 24}, {12, 1, 72, 90}};
  for (const Cas& c : residentiel) {
    Json R = resultatsResidentiels();
    R["chaines"]["nStr"] = c.nStr;
    R["chaines"]["parMppt"] = c.parMppt;
    const Json k = coffret(Json::object(), R);
    EXPECT_EQ(k["tdc"]["modules"], c.modules) << c.nStr;
    EXPECT_EQ(k["tdc"]["coffret"], c.taille) << c.nStr;
  }
  const Json tgbt = coffret(Json::object(), resultatsTgbt(4, 2, false));
  EXPECT_EQ(rangee(tgbt["dc"], "Interrupteur-sectionneur DC 2P"), Json::array({"Interrupteur-sectionneur DC 2P", 2, 4, "900 V DC"}));
  EXPECT_EQ(tgbt["tdc"], Json({{"modules", 8}, {"reserve", 2}, {"coffret", 12}}));
  EXPECT_EQ(coffret(Json::object(), resultatsTgbt(4, 2, true))["tdc"], nullptr);
  EXPECT_EQ(tgbt["tac"]["coffret"], "TGBT");
}

// No string: no DC box, and no DC surge protector to check.
TEST(Coffret, SansChaineNiCoffretDCNiParafoudreDC) {
  Json R = resultatsResidentiels();
  R["chaines"] = {{"nStr", 0}};
  R["coffret"] = coffret(Json::object(), R);
  EXPECT_EQ(R["coffret"]["dc"], Json::array());
  EXPECT_EQ(R["coffret"]["tdc"], nullptr);
  for (const Protection& p : protections(Json::object(), R)) EXPECT_NE(p.cle, "spdDC");
  EXPECT_EQ(point(verifs(Json::object(), R), "Parafoudre DC"), nullptr);
}

// The controller cuts at ±15 % of the country's phase-to-neutral voltage; it is left out when declared
// absent and on an off-grid system with no generator (nor is it checked there).
TEST(Coffret, ControleurDeTension) {
  struct Cas {
    double mono;
    const char* texte;
  };
  const Cas cas[] = {{230, "coupe si U < 196 V ou > 265 V, réarmement temporisé"},
                     {120, "coupe si U < 102 V ou > 138 V, réarmement temporisé"},
                     {110, "coupe si U < 94 V ou > 127 V, réarmement temporisé"}};
  for (const Cas& c : cas) {
    const Json P = {{"systeme", "hybride"}, {"pays", {{"mono", c.mono}, {"tri", c.mono * std::sqrt(3.0)}}}};
    EXPECT_EQ(texte(element(rangee(coffret(P, resultatsResidentiels())["ac"], "Contrôleur"), 3)), c.texte) << c.mono;
  }
  const Json absent = {{"systeme", "hybride"}, {"protect", {{"ctrlTension", false}}}};
  EXPECT_EQ(rangee(coffret(absent, resultatsResidentiels())["ac"], "Contrôleur"), nullptr);
  const Json autonome = {{"systeme", "autonome"}, {"groupe", {{"kva", 0}}}, {"archi", {{"ats", true}}}};
  Json R = resultatsResidentiels();
  R["coffret"] = coffret(autonome, R);
  EXPECT_EQ(rangee(R["coffret"]["ac"], "Contrôleur"), nullptr);
  EXPECT_EQ(rangee(R["coffret"]["ac"], "Inverseur"), nullptr);
  for (const Protection& p : protections(autonome, R)) EXPECT_NE(p.cle, "ctrlTension");
}

// Surge protectors, earthing and controller count as provided when ticked, or when the sizing put them
// in the bill or the board and the user did not declare them absent; never merely because unset.
TEST(Protections, FourniesSeulementSiCocheesOuPrevues) {
  Json R = resultatsResidentiels();
  R["nomenclature"] = Json::array();
  R["coffret"] = {{"dc", Json::array()}, {"ac", Json::array()}};
  auto fournies = [&](const Json& P) {
    std::string r;
    for (const Protection& p : protections(P, R))
      if (p.fournie) r += std::string(p.cle) + " ";
    return r;
  };
  EXPECT_EQ(fournies(Json::object()), "");
  EXPECT_EQ(fournies({{"protect", {{"spdAC", true}, {"mc4", true}}}}), "spdAC mc4 ");
  R["nomenclature"] = {{{"cat", "Terre"}, {"nom", "Parafoudre AC type 2 Uc ≥ 275 V"}, {"q", 1}},
                       {{"cat", "Terre"}, {"nom", "Piquet de terre acier cuivré Ø16 mm, 2 m"}, {"q", 3}}};
  R["coffret"] = coffret(Json{{"systeme", "hybride"}}, R);
  EXPECT_EQ(fournies(Json{{"systeme", "hybride"}}), "spdDC spdAC terre ctrlTension ");
  EXPECT_EQ(fournies(Json{{"systeme", "hybride"}, {"protect", {{"spdAC", false}, {"terre", false}}}}), "spdDC ctrlTension ");
}

// The checks of the Part's cases: demonstration weather, five 12,8 V LFP batteries in series.
TEST(Verifs, MeteoDeDemonstrationEtBatteries12VEnSerie) {
  Json R = resultatsResidentiels();
  R["bat"] = {{"mod", "LFP 12,8 V"}, {"chimie", "LFP"}, {"u", 12.8}, {"parallele", 4}};
  const Json P = {{"meteo", {{"source", "demo"}, {"nom", "démo"}}}, {"materiel", {{"nbS", 5}, {"nbP", 1}}}};
  const std::vector<Point> v = verifs(P, R);
  const Point* m = point(v, "Météo de démonstration");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->t, "Météo de démonstration : téléchargez NASA POWER ou PVGIS, ou reprenez un site enregistré.");
  EXPECT_EQ(m->e, "err");
  EXPECT_EQ(m->fix, "tab:site");
  const Point* s = point(v, "5 batteries");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->t, "5 batteries 12,8 V en série : 4 au plus (règle Victron).");
  EXPECT_EQ(s->e, "err");
  EXPECT_EQ(s->fix, "auto");
  EXPECT_EQ(point(verifs(Json{{"meteo", nullptr}, {"materiel", {{"nbS", 4}}}}, R), "4 batteries"), nullptr);
  const std::vector<Point> telechargee = verifs(Json{{"meteo", {{"source", "nasa"}, {"nom", "NASA POWER"}}}}, R);
  const Point* ok = point(telechargee, "Météo");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->t, "Météo : NASA POWER.");
}

// Equipment pairs: a Felicity battery with an inverter maker of the library's list or not; a pumping drive
// smaller than its pump.
TEST(Verifs, CouplesDeMateriel) {
  struct Cas {
    const char* fab;
    const char* etat;
  };
  for (const Cas& c : {Cas{"Deye", "ok"}, Cas{"Marque X", "att"}}) {
    const Json R = {{"bat", {{"fab", "Felicity Solar"}, {"mod", "LPBF24"}}}, {"ond", {{"fab", c.fab}, {"mod", "M"}}}};
    const std::vector<Point> v = verifs(Json::object(), R);
    const auto p = std::find_if(v.begin(), v.end(), [](const Point& x) { return x.t.find("Felicity") != std::string::npos; });
    ASSERT_NE(p, v.end()) << c.fab;
    EXPECT_EQ(p->e, c.etat) << c.fab;
    EXPECT_EQ(p->g, "Matériel");
  }
  const Json pompage = {{"ond", {{"mod", "Variateur 1,5 kW"}, {"pac", 1500}}},
                        {"pomp", {{"variateurPetit", true}, {"pompe", {{"kw", 2.2}}}}}};
  const std::vector<Point> v = verifs(Json{{"systeme", "pompage"}}, pompage);
  const Point* p = point(v, "Variateur 1,5 kW");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->t, "Variateur 1,5 kW (1,5 kW) plus petit que la pompe (2,2 kW) : ajoutez la fiche d'un variateur "
                  "d'au moins 2,2 kW (Mon catalogue) et choisissez-le.");
  EXPECT_EQ(p->e, "err");
}

// Each box is bought once: the bill holds one enclosure line for the DC box and one for the AC box (or the
// main switchboard), the boards' own when the boards describe the box, on every test project.
TEST(Coffret, UneSeuleEnveloppeParCoffretDansLaNomenclature) {
  std::vector<std::filesystem::path> fichiers{std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/exemple.tsolar"};
  for (const auto& f : std::filesystem::directory_iterator(std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/projets"))
    if (f.path().extension() == ".tsolar") fichiers.push_back(f.path());
  int avecDC = 0, avecAC = 0;
  for (const auto& f : fichiers) {
    const coquille::Recalcul r = coquille::recalculer(lireFichier(f.string()), {});
    std::vector<std::string> dc, ac;
    for (const Json& l : champ(r.R, "nomenclature")) {
      const std::string nom(texte(champ(l, "nom")));
      if (nom.rfind("Coffret de protection DC", 0) == 0 || nom.rfind("Coffret modulaire IP65", 0) == 0) dc.push_back(nom);
      if (nom.rfind("Coffret de protection AC", 0) == 0 || nom.rfind("Armoire TGBT", 0) == 0 ||
          (nom.rfind("Coffret modulaire", 0) == 0 && nom.find("(AC)") != std::string::npos))
        ac.push_back(nom);
    }
    const Json& k = champ(r.R, "coffret");
    EXPECT_LE(dc.size(), 1u) << f.filename() << " " << Json(dc).dump();
    EXPECT_LE(ac.size(), 1u) << f.filename() << " " << Json(ac).dump();
    if (champ(k, "tdc").is_object() && !dc.empty()) {
      ++avecDC;
      EXPECT_EQ(dc[0].rfind("Coffret modulaire IP65", 0), 0u) << f.filename();
    }
    if (champ(k, "tac").is_object() && !ac.empty()) {
      ++avecAC;
      EXPECT_EQ(ac[0].rfind(booleen(champ(k, "tgbt"), false) ? "Armoire TGBT" : "Coffret modulaire", 0), 0u) << f.filename();
    }
  }
  EXPECT_GT(avecDC, 0);
  EXPECT_GT(avecAC, 0);
}

// The inverter's output against the grid of the project's country: the country's single-phase voltage,
// the three-phase voltage derived from it (120 V → 208 V), the project's own grid over both, the
// inverter's own range and frequencies over the defaults (220–240 V, 380–415 V, 50/60 Hz).
TEST(Verifs, TensionDeSortieEtReseauDuPays) {
  const Json mono = {{"fab", "Marque"}, {"mod", "H5 (5 kW)"}, {"ph", 1}, {"pac", 5000}};
  const Json tri = {{"fab", "Marque"}, {"mod", "T50"}, {"ph", 3}, {"pac", 50000}};
  Json us120 = {{"fab", "Marque"}, {"mod", "U6"}, {"ph", 1}, {"uac", {110, 127}}, {"fac", {60}}};
  struct Cas {
    Json P;
    Json ond;
    std::vector<std::string> attendus;  // the "Onduleur" points of the grid check, in order
  };
  const std::string remede = ". Choisissez un modèle prévu pour ce réseau (Mon catalogue) ou un transformateur d'adaptation.";
  const Cas cas[] = {
      {{{"pays", "US"}}, mono, {"Onduleur Marque H5 prévu pour 220–240 V monophasé ; réseau du pays : 120 V 60 Hz" + remede}},
      {{{"pays", "FR"}}, tri, {"Tension de sortie adaptée au réseau du pays (400 V 3P+N 50 Hz)."}},
      {{{"pays", "CA"}}, tri, {"Onduleur Marque T50 prévu pour 380–415 V triphasé ; réseau du pays : 208 V 60 Hz" + remede}},
      {{{"pays", "CD"}}, mono, {"Tension de sortie adaptée au réseau du pays (220 V 1P+N 50 Hz)."}},
      {{{"pays", "KE"}}, mono, {"Tension de sortie adaptée au réseau du pays (240 V 1P+N 50 Hz)."}},
      {{{"site", {{"pays", "HT"}}}}, mono, {"Onduleur Marque H5 prévu pour 220–240 V monophasé ; réseau du pays : 110 V 60 Hz" + remede}},
      {{{"pays", "CD"}, {"reseauBT", {{"mono", 127}}}}, mono,
       {"Onduleur Marque H5 prévu pour 220–240 V monophasé ; réseau du pays : 127 V 50 Hz" + remede}},
      {{{"pays", "US"}}, us120, {"Tension de sortie adaptée au réseau du pays (120 V 1P+N 60 Hz)."}},
      {{{"pays", "CD"}}, us120,
       {"Onduleur Marque U6 prévu pour 110–127 V monophasé ; réseau du pays : 220 V 50 Hz" + remede,
        "Onduleur prévu pour 60 Hz ; réseau du pays : 50 Hz."}},
      {{{"pays", "SA"}}, Json{{"fab", "Marque"}, {"mod", "E"}, {"ph", 1}, {"fac", {50}}},
       {"Onduleur prévu pour 50 Hz ; réseau du pays : 60 Hz."}},
      {Json::object(), tri, {"Tension de sortie adaptée au réseau du pays (400 V 3P+N 50 Hz)."}},
      {{{"pays", {{"mono", 120}, {"tri", 208}}}}, Json{{"unite", tri}, {"n", 2}},
       {"Onduleur Marque T50 prévu pour 380–415 V triphasé ; réseau du pays : 208 V 50 Hz" + remede}},
  };
  for (const Cas& c : cas) {
    std::vector<std::string> obtenus;
    for (const Point& p : verifs(c.P, Json{{"ond", c.ond}})) {
      if (p.g != "Onduleur") continue;
      obtenus.push_back(p.t);
      EXPECT_EQ(p.e, p.t.rfind("Tension de sortie", 0) == 0 ? "ok" : "err") << p.t;
      EXPECT_EQ(p.fix, p.e == "ok" ? "" : "tab:materiel") << p.t;
    }
    EXPECT_EQ(obtenus, c.attendus) << c.P.dump() << c.ond.dump();
  }
  for (const char* systeme : {"pompage", "lampadaire"})
    for (const Point& p : verifs(Json{{"systeme", systeme}, {"pays", "US"}}, Json{{"ond", mono}})) EXPECT_NE(p.g, "Onduleur");
}

// The three-phase voltage of a country from its single-phase one.
TEST(Verifs, TensionTriphaseDuPays) {
  const std::pair<double, double> cas[] = {{120, 208}, {127, 220}, {100, 200}, {110, 190}, {220, 380}, {230, 400}, {240, 420}};
  for (auto [u, t] : cas) EXPECT_EQ(reglages::triDuMono(u), t) << u;
}

// A new project may not produce its dossier; "all corrections" ticks every protection, the bill then
// lists them under "Protections et sécurité", and the gate opens.
TEST(Verifs, NouveauProjetPuisToutCorriger) {
  const Json nouveau = lireFichier(std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/projets/vide.tsolar");
  const coquille::Recalcul r0 = coquille::recalculer(nouveau, {});
  EXPECT_FALSE(appelJson("TSU12.peutDossier", Json::array({nouveau, r0.R}).dump()).get<bool>());

  Json P = exemple();
  const coquille::Recalcul avant = coquille::recalculer(P, {});
  ASSERT_FALSE(peutDossier(verifs(P, avant.R)));
  const Json r = appelJson("TSU12.corrigerTout", Json::array({P, avant.R}).dump());
  P = r["P"];
  for (const char* cle : {"urgence", "fumee", "extincteur", "etiq", "mc4"}) EXPECT_EQ(P["protect"][cle], true) << cle;
  const coquille::Recalcul apres = coquille::recalculer(P, {});
  EXPECT_TRUE(appelJson("TSU12.peutDossier", Json::array({P, apres.R}).dump()).get<bool>());
  const Json& n = apres.R["nomenclature"];
  const bool fumee = std::any_of(n.begin(), n.end(), [](const Json& l) {
    return l["cat"] == "Protections et sécurité" && l["nom"] == "Détecteur de fumée autonome";
  });
  EXPECT_TRUE(fumee);
  EXPECT_EQ(apres.R["verifs"], versJson(verifs(coquille::vueDuProjet(P, apres.sections), apres.R)));
}

// Too many small batteries in parallel: a larger model of the same chemistry and voltage within its
// parallel limit, chosen by hand; with none, AC coupling.
TEST(Corrections, BatteriesPlusGrosses) {
  const Json& tsdata = donnees::integrees();
  const Json* petite = donnees::trouver(tsdata, "vi-lfp-12-50");
  ASSERT_NE(petite, nullptr);
  Json P = {{"materiel", {{"batterie", "vi-lfp-12-50"}, {"nbS", 1}, {"nbP", 8}, {"auto", true}}}};
  Json R = {{"bat", *petite}};
  EXPECT_EQ(corriger(P, R, tsdata, "batGros"), "");
  const Json* choisie = donnees::trouver(tsdata, texte(P["materiel"]["batterie"]));
  ASSERT_NE(choisie, nullptr);
  EXPECT_NE(texte(P["materiel"]["batterie"]), "vi-lfp-12-50");
  EXPECT_NEAR(nombre((*choisie)["u"], 0), 12.8, 1);
  EXPECT_GE(nombre((*choisie)["ah"], 0) * nombre(P["materiel"]["nbP"], 0), 8 * 50 - 1e-9);
  EXPECT_EQ(P["materiel"]["choix"]["bat"], "manuel");

  Json seule = {{"materiel", {{"nbS", 1}, {"nbP", 200}}}};
  Json unique = {{"bat", {{"chimie", "inconnue"}, {"u", 3}, {"ah", 1}}}};
  corriger(seule, unique, tsdata, "batGros");
  EXPECT_EQ(seule["materiel"]["couplage"], "ac");
  EXPECT_EQ(seule["materiel"]["choix"]["bat"], "auto");
  Json vide = Json::object();
  EXPECT_EQ(corriger(vide, Json::object(), tsdata, "batGros"), "Choisissez une batterie dans l'onglet Matériel.");
}

}  // namespace
}  // namespace tessaro::verifs
