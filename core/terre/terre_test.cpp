// Earthing and surge protection: the rod formula, the electrode choice, conductors, flash density and
// critical length, surge protectors, lightning rod, and the bill of materials it owns.

#include <gtest/gtest.h>

#include <string>

#include "appel/appel.h"
#include "terre/piquet.h"
#include "terre/terre.h"

namespace tessaro::terre {
namespace {

Json calculer(const char* projet, const char* resultats = "{}") {
  return calcul(analyserJson(projet), analyserJson(resultats));
}

const Json* etape(const Json& t, std::string_view id) {
  for (const Json& e : t["etapes"])
    if (e["id"] == id) return &e;
  return nullptr;
}

const Json* ligne(const Json& lignes, std::string_view debut) {
  for (const Json& l : lignes)
    if (texte(champ(l, "nom")).rfind(debut, 0) == 0) return &l;
  return nullptr;
}

// Dwight: 100 ÷ (2π × 2) × (ln(8 × 2 ÷ 0,016) − 1) = 47.01 Ω, the one figure of every screen; the
// entry of the call table gives the same.
TEST(Piquet, DwightEtCoefficients) {
  EXPECT_NEAR(resistancePiquet(100, 2, 0.016), 47.0124, 1e-4);
  EXPECT_EQ(resistancePiquet(100, 0, 0.016), 0);
  const double eta[] = {1, 0.9, 0.85, 0.8, 0.75, 0.75, 0.7, 0.7};
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(coefficientPiquets(n), eta[n - 1]) << n;
  EXPECT_NEAR(resistancePiquets(47.0124, 6), 47.0124 / 4.5, 1e-9);
  const Json a = appelJson("TSTerre.piquet", "[100, 2, 0.016, 7]");
  EXPECT_NEAR(nombre(champ(a, "R1"), 0), 47.0124, 1e-4);
  EXPECT_NEAR(nombre(champ(a, "Rn"), 0), 47.0124 / 4.9, 1e-4);
}

// TT with 30 mA: min(10, 1667) = 10 Ω; IT and TN-S: 10 Ω; a 10 A device in TT: 50 ÷ 10 = 5 Ω.
TEST(Terre, ResistanceMaximale) {
  struct Cas {
    const char* projet;
    double rmax;
  };
  const Cas cas[] = {
      {R"({"terre": {"regime": "TT", "idn": 30}})", 10},
      {R"({"terre": {"regime": "IT"}})", 10},
      {R"({"terre": {"regime": "TN-S"}})", 10},
      {R"({"terre": {"regime": "TT", "idn": 10000}})", 5},
  };
  for (const Cas& c : cas) EXPECT_DOUBLE_EQ(nombre(calculer(c.projet)["Rmax"], 0), c.rmax) << c.projet;
}

// Clay (100 Ω·m) and 2 m rods: 6 rods give 10.45 Ω, 7 rods 9.59 Ω: the automatic choice takes 7.
TEST(Terre, ChoixAutomatiqueDeLaPriseDeTerre) {
  const Json t = calculer(R"({"terre": {"sol": "argile"}})");
  EXPECT_EQ(t["sol"]["type"], "piquets");
  EXPECT_EQ(t["sol"]["n"], 7);
  EXPECT_NEAR(t["sol"]["R"].get<double>(), 9.594, 1e-3);
  EXPECT_EQ(t["sol"]["txt"], "7 piquets de 2 m en ligne, espacés d'au moins 4 m");
  EXPECT_TRUE(t["okR"]);
  EXPECT_FALSE(t["rhoMes"]);
  EXPECT_EQ(t["hyp"][0], "Résistivité du sol : hypothèse 100 Ω·m (Argile / terre végétale humide), à confirmer par mesure.");
  ASSERT_NE(etape(t, "t3"), nullptr);
  EXPECT_EQ((*etape(t, "t3"))["res"], "R1 = 47,0 Ω");
  EXPECT_EQ((*etape(t, "t4"))["verif"]["txt"], "R = 9,6 Ω ≤ Rmax = 10 Ω");
  std::string ids;
  for (const Json& e : t["etapes"]) ids += e["id"].get<std::string>() + " ";
  EXPECT_EQ(ids, "t1 t2 t3 t3b t4 t5 t6 t7 t8 t9 t10 ");

  // Rock cannot reach the target: the lowest resistance, and the hypothesis that says so.
  const Json roche = calculer(R"({"terre": {"sol": "roche"}})");
  EXPECT_EQ(roche["sol"]["n"], 8);
  EXPECT_FALSE(roche["okR"]);
  EXPECT_EQ(texte(roche["hyp"][1]).rfind("La résistance visée n'est pas atteinte avec 8 piquets", 0), 0u);

  // A chosen solution: one rod; "piquets" gives two; a measured soil; a foundation loop of 36 m.
  EXPECT_EQ(calculer(R"({"terre": {"solution": "piquet"}})")["sol"]["n"], 1);
  EXPECT_EQ(calculer(R"({"terre": {"solution": "piquets"}})")["sol"]["n"], 2);
  EXPECT_EQ(calculer(R"({"terre": {"rho": 50}})")["rho"], 50);
  const Json boucle = calculer(R"({"terre": {"solution": "boucle"}, "batiment": {"L": 10, "l": 8}})");
  EXPECT_EQ(boucle["sol"]["type"], "boucle");
  EXPECT_NEAR(boucle["sol"]["R"].get<double>(), 200.0 / 36, 1e-9);
  ASSERT_NE(etape(boucle, "t3c"), nullptr);
  const Json mixte = calculer(R"({"terre": {"fondFouille": true, "sol": "laterite"}, "batiment": {"L": 10, "l": 8}})");
  EXPECT_EQ(mixte["sol"]["type"], "boucle+piquets");
}

// PE from the largest AC phase section: 25 → 16, 70 → 35, 95 → 50, no cable → 6 mm².
TEST(Terre, SectionDuPE) {
  const std::pair<const char*, double> cas[] = {
      {R"({"cables": {"ac": {"S": 25}}})", 16},
      {R"({"cables": {"ac": {"S": 16, "ST": 70}}})", 35},
      {R"({"cables": {"ac": {"S": 10}, "ess": {"S": 95}}})", 50},
      {"{}", 6},
  };
  for (const auto& [r, spe] : cas) EXPECT_EQ(calculer("{}", r)["Spe"], spe) << r;
  EXPECT_EQ(calculer("{}")["Seq"], 6);
  EXPECT_EQ(calculer(R"({"terre": {"paratonnerre": true}})")["Seq"], 16);
}

// Burkina Faso (Ng 3) on a roof with a 20 m DC run: Lcrit = 200 ÷ 3 = 66.7 m, the DC protector is advised,
// the AC one mandatory (Ng > 2.5); an unlisted country at 20° of latitude takes Ng 3.
TEST(Terre, LongueurCritiqueEtParafoudres) {
  const Json bf = calculer(R"({"site": {"pays": "BF", "lat": 12.4}, "batiment": {"toit": "2pans"}})",
                           R"({"cables": {"dc": {"L": 20}}})");
  EXPECT_EQ(bf["Ng"], 3);
  EXPECT_EQ(bf["coef"], 200);
  EXPECT_NEAR(bf["Lcrit"].get<double>(), 66.67, 0.01);
  EXPECT_EQ((*etape(bf, "t8"))["an"], "Lcrit = 200 ÷ 3 = 66,7 m");
  EXPECT_FALSE(bf["oblDC"]);
  EXPECT_TRUE(bf["oblAC"]);
  EXPECT_EQ(calculer(R"({"site": {"pays": "XX", "lat": 20}})")["Ng"], 3);
  EXPECT_EQ(calculer(R"({"site": {"pays": "XX", "lat": 20}, "terre": {"Ng": 7}})")["Ng"], 7);
  // A ground field: 450 ÷ Ng; housing or an off-grid site: 115 ÷ Ng; the project's DC distance without cables.
  EXPECT_EQ(calculer(R"({"batiment": {"toit": "sol"}})")["coef"], 450);
  EXPECT_EQ(calculer(R"({"systeme": "autonome"})")["coef"], 115);
  EXPECT_EQ(calculer(R"({"dpv": 35})")["Ldc"], 35);
  EXPECT_TRUE(calculer(R"({"site": {"pays": "ML"}, "terre": {"paratonnerre": true}})")["oblDC"]);
}

// Ucpv ≥ max(1.2 × Voc, Voc at Tmin) rounded up to 50 V: 16 × 49.9 V = 798.4 V → 958.1 V → 1000 V.
// Uc of the AC protector from the country's voltage: 1.1 × 230 → 275 V, 1.1 × 127 → 150 V.
TEST(Terre, TensionsDesParafoudres) {
  const Json t = calculer("{}", R"({"chaines": {"voc": 798.4, "vocMax": 850, "nStr": 2, "mppt": {"n": 2}}})");
  EXPECT_EQ(t["Ucpv"], 1000);
  EXPECT_TRUE(t["manq"].empty());
  EXPECT_TRUE(calculer("{}")["Ucpv"].is_null());
  EXPECT_EQ(calculer("{}")["manq"].size(), 1u);
  EXPECT_EQ(ucNormalise(1.1 * 230), 275);
  EXPECT_EQ(ucNormalise(1.1 * 127), 150);
  EXPECT_EQ(ucNormalise(1.1 * 400), 440);
  EXPECT_EQ(ucNormalise(700), 700);
  const Json n = calculer(R"({"pays": {"mono": 127, "tri": 220}, "site": {"pays": "FR"}})")["nomenclature"];
  ASSERT_NE(ligne(n, "Parafoudre AC"), nullptr);
  EXPECT_EQ((*ligne(n, "Parafoudre AC"))["nom"], "Parafoudre AC type 2 Uc ≥ 150 V");
  EXPECT_EQ((*ligne(n, "Parafoudre AC"))["dim"], "conseillé");  // Ng 1.5 in France
  // Two trackers without built-in protection: one DC protector per tracker.
  const Json d = t["nomenclature"];
  ASSERT_NE(ligne(d, "Parafoudre DC"), nullptr);
  EXPECT_EQ((*ligne(d, "Parafoudre DC"))["nom"], "Parafoudre DC type 2 Ucpv ≥ 1000 V");
  EXPECT_EQ((*ligne(d, "Parafoudre DC"))["q"], 2);
}

// Class III, height 3 m: s = 0.04 × (3 + 1) = 0.16 m; Ng 10 and 10 × 8 × 3 m: Ae = 658.5 m²,
// Nd = 0.00329, one strike every 304 years.
TEST(Terre, Paratonnerre) {
  const Json t = calculer(
      R"({"terre": {"paratonnerre": true, "classeLPS": "III", "Ng": 10}, "batiment": {"L": 10, "l": 8, "h": 3}})");
  EXPECT_NEAR(t["sep"].get<double>(), 0.16, 1e-12);
  EXPECT_NEAR(t["Nd"].get<double>(), 0.0032923, 1e-7);
  ASSERT_NE(etape(t, "t12"), nullptr);
  EXPECT_NE(texte((*etape(t, "t12"))["res"]).find("soit 1 coup tous les 304 ans"), std::string::npos);
  EXPECT_EQ((*etape(t, "t11"))["res"], "s = 0,16 m entre le paratonnerre et les parties du champ PV");
  EXPECT_EQ(t["typeAC"], "type 1 + 2");
  EXPECT_EQ(etape(calculer("{}"), "t11"), nullptr);
}

// The earthing lines of the design: rods, earth conductor with its run, bonding, PE, terminals, protectors.
TEST(Terre, LignesDeNomenclature) {
  const Json t = calculer(R"({"terre": {"dMET": 5}, "dpv": 8})", R"({"calepinage": {"panneaux": [{}], "rangees": 3},
      "ond": {"spdDC": true}, "chaines": {"voc": 400, "nStr": 1}})");
  const Json& n = t["nomenclature"];
  for (const Json& l : n) EXPECT_EQ(l["cat"], "Terre");
  EXPECT_EQ((*ligne(n, "Piquet de terre"))["nom"], "Piquet de terre acier cuivré Ø16 mm, 2 m");
  EXPECT_EQ((*ligne(n, "Piquet de terre"))["q"], 7);
  EXPECT_EQ((*ligne(n, "Câble cuivre nu 25 mm²"))["q"], 5 + 6 * 4 + 2);
  EXPECT_EQ((*ligne(n, "Regard de visite"))["q"], 7);
  EXPECT_EQ((*ligne(n, "Conducteur vert-jaune 6 mm² (équipotentialité"))["q"], 22);
  EXPECT_EQ((*ligne(n, "Borne de mise à la terre"))["q"], 6);
  // Built-in DC protection, no lightning rod and a short run: no DC protector line; a run over 10 m
  // that makes it mandatory (Lcrit = 200 ÷ 10 = 20 m) adds the array-side one.
  EXPECT_EQ(ligne(n, "Parafoudre DC"), nullptr);
  const Json loin = calculer(R"({"dpv": 25})", R"({"ond": {"spdDC": true}, "chaines": {"voc": 400, "nStr": 1}})");
  EXPECT_EQ((*ligne(loin["nomenclature"], "Parafoudre DC"))["nom"],
            "Parafoudre DC type 2 Ucpv ≥ 500 V (côté champ, en complément des parafoudres intégrés)");
  EXPECT_EQ((*ligne(loin["nomenclature"], "Parafoudre DC"))["dim"], "obligatoire");
  ASSERT_NE(ligne(n, "Parafoudre AC"), nullptr);
}

// appliquer: the design's lines replace the earthing lines where they stood and the generic DC protector;
// an empty bill stays empty; on failure R.terre is null, the bill is left with its AC protector to check.
TEST(Terre, Appliquer) {
  const Json P = analyserJson("{}");
  Json R = analyserJson(R"({"notes": [], "chaines": {"voc": 400, "nStr": 1}, "nomenclature": [
      {"cat": "Panneaux", "nom": "P", "q": 1, "u": "pce", "dim": ""},
      {"cat": "Protections", "nom": "Parafoudre DC type 2", "q": 1, "u": "pce", "dim": ""},
      {"cat": "Terre", "nom": "Parafoudre AC type 2", "q": 1, "u": "pce", "dim": "2P 230 V – à vérifier"},
      {"cat": "Terre", "nom": "Piquet de terre", "q": 1, "u": "pce", "dim": ""},
      {"cat": "Pose", "nom": "Gaine", "q": 1, "u": "m", "dim": ""}]})");
  const Json avant = R["nomenclature"];
  appliquer(P, R);
  ASSERT_TRUE(R["terre"].is_object());
  const Json& n = R["nomenclature"];
  EXPECT_EQ(n.front()["nom"], "P");
  EXPECT_EQ(n.back()["nom"], "Gaine");
  EXPECT_EQ(n[1]["nom"], "Piquet de terre acier cuivré Ø16 mm, 2 m");
  EXPECT_EQ(ligne(n, "Parafoudre DC type 2")->at("cat"), "Terre");
  EXPECT_EQ(ligne(n, "Parafoudre AC")->at("nom"), "Parafoudre AC type 2 Uc ≥ 275 V");
  EXPECT_EQ(n.size(), 2 + R["terre"]["nomenclature"].size());

  Json vide = analyserJson(R"({"nomenclature": []})");
  appliquer(P, vide);
  EXPECT_TRUE(vide["terre"].is_object());
  EXPECT_TRUE(vide["nomenclature"].empty());

  Json echec = analyserJson(R"({"notes": []})");
  echec["nomenclature"] = avant;
  appliquer(analyserJson(R"({"terre": {"Lpiquet": 0}})"), echec);
  EXPECT_TRUE(echec["terre"].is_null());
  EXPECT_EQ(echec["nomenclature"], avant);
  EXPECT_EQ(ligne(echec["nomenclature"], "Parafoudre AC")->at("dim"), "2P 230 V – à vérifier");
  ASSERT_EQ(echec["notes"].size(), 1u);
  EXPECT_EQ(texte(echec["notes"][0]).rfind("Terre et parafoudres : calcul impossible", 0), 0u);
  EXPECT_TRUE(calcul(Json(), Json::object()).contains("erreur"));
}

TEST(Terre, Defauts) {
  const Json T = defauts(analyserJson(R"({"terre": {"regime": "IT", "Lpiquet": 1.5, "idn": "x", "Ng": 4}})"));
  EXPECT_EQ(T["regime"], "IT");
  EXPECT_EQ(T["Lpiquet"], 1.5);
  EXPECT_EQ(T["idn"], 300);
  EXPECT_EQ(T["Ng"], 4);
  EXPECT_EQ(T["sol"], "argile");
  EXPECT_EQ(sols().size(), 6u);
}

}  // namespace
}  // namespace tessaro::terre
