// Sources, transfer switches and main board: the one rating rule, the arrangements and the free
// arrangement's refusals, the generator hypothesis, the board content, fuel, and the inverter cable
// raised with its breaker.

#include <gtest/gtest.h>

#include <string>

#include "appel/appel.h"
#include "cablage/etape.h"
#include "cablage/sections.h"
#include "sources/archi.h"
#include "sources/cascade.h"
#include "sources/tgbt.h"

namespace tessaro::sources {
namespace {

Json J(const char* texte) { return analyserJson(texte); }

// A three-phase site with 40 kW simultaneous load, a 60 kVA grid and a 60 kVA generator.
constexpr const char* SITE_40KW = R"({"systeme": "hybride", "materiel": {"phases": 3},
  "sources": [{"type": "reseau", "nom": "Réseau SNEL", "kva": 60, "prio": "principale"},
              {"type": "groupe", "nom": "GE", "kva": 60, "prio": "secours"}]})";
constexpr const char* CHARGE_40KW = R"({"B": {"Psimult": 40000}})";

// 40 kW ÷ 0,8 = 50 kVA; 50 000 ÷ (√3 × 400) = 72,2 A → Q0 80 A; 60 kVA → 86,6 A, so ATS1 = the first
// switch rating ≥ max(86,6 ; 80) = 100 A. The board reads the same load and switch.
TEST(Cascade, ChargeTriphaseDe40kW) {
  const Json c = calc(J(SITE_40KW), J(CHARGE_40KW));
  EXPECT_EQ(c["kvaCh"], 50);
  EXPECT_NEAR(nombre(c["Ich"], 0), 72.17, 0.01);
  EXPECT_EQ(c["q0"], 80);
  EXPECT_NEAR(nombre(c["sources"][1]["I"], 0), 86.60, 0.01);
  ASSERT_EQ(c["ats"].size(), 1u);
  EXPECT_EQ(c["ats"][0]["cal"], 100);
  EXPECT_EQ(c["texte"],
            "ATS1 (100 A) = Réseau SNEL [Normal] / GE [Secours] → entrée AC IN de l'onduleur. "
            "Jeu de barres 100 A ≥ disjoncteur général Q0 80 A.");
  const Json t = calcul(J(SITE_40KW), J(CHARGE_40KW));
  EXPECT_EQ(t["calATS"], 100);
  EXPECT_EQ(t["I"], c["Ich"]);
}

// The phase count and cos φ come from the project once, for both modules: without `materiel.phases`
// the site is single-phase for the switches as for the board (they used to disagree), and cos φ 0,9
// gives 40 ÷ 0,9 kVA to both.
TEST(Cascade, MemeSiteQueLeTableau) {
  const struct {
    const char* projet;
    bool tri;
    double kva;
  } cas[] = {
      {R"({"systeme": "hybride"})", false, 50},
      {R"({"systeme": "hybride", "materiel": {"phases": 3}, "msHyp": {"cosphi": 0.9}})", true, 40 / 0.9},
  };
  for (const auto& k : cas) {
    const Json c = calc(J(k.projet), J(CHARGE_40KW));
    const Json t = calcul(J(k.projet), J(CHARGE_40KW));
    EXPECT_EQ(c["tri"], k.tri) << k.projet;
    EXPECT_EQ(t["tri"], k.tri) << k.projet;
    EXPECT_NEAR(nombre(c["kvaCh"], 0), k.kva, 1e-9) << k.projet;
    EXPECT_EQ(t["kva"], c["kvaCh"]) << k.projet;
    EXPECT_EQ(t["I"], c["Ich"]) << k.projet;
  }
}

// A generator without rating on a 50 kVA load: 1,25 × 50 = 62,5 → the next standard size, 80 kVA.
TEST(Cascade, GroupeSansPuissance) {
  const Json c = calc(J(R"({"systeme": "hybride", "materiel": {"phases": 3},
      "sources": [{"type": "reseau", "nom": "Réseau SNEL", "kva": 60, "prio": "principale"},
                  {"type": "groupe", "nom": "GE1", "kva": 0, "prio": "secours"}]})"),
                      J(CHARGE_40KW));
  EXPECT_EQ(c["sources"][1]["kva"], 80);
  EXPECT_EQ(c["sources"][1]["hyp"], true);
  EXPECT_EQ(c["notes"], Json::array({"Hypothèse : groupe « GE1 » de 80 kVA (puissance non renseignée : 1,25 × charge "
                                     "de 50 kVA, taille normalisée supérieure) – à confirmer."}));
  // A generator smaller than the load gets the advised size.
  const Json petit = calc(J(R"({"systeme": "hybride", "materiel": {"phases": 3}, "groupe": {"kva": 30}})"), J(CHARGE_40KW));
  EXPECT_EQ(petit["geConseil"], 80);
  EXPECT_EQ(petit["notes"].back(), "Groupe « Groupe électrogène » de 30 kVA insuffisant pour 50 kVA : taille conseillée 80 kVA.");
}

Json montageDe(const char* atsMontage, int n) {
  return appelJson("TSCascade.montage", (std::string("[{\"atsMontage\": ") + atsMontage + "}, " + std::to_string(n) + "]").c_str());
}

// Each refusal of a free arrangement, with its exact reason; a refused arrangement falls back to the cascade.
TEST(Cascade, MontageLibreRefuse) {
  const struct {
    const char* texte;
    int n;
    const char* raisons;
  } cas[] = {
      {"ATS1 = S1 + ATS2", 2, "ATS1 reçoit ATS2 qui n'est pas avant lui (boucle). S2 n'arrive sur aucun inverseur."},
      {"ATS1 = S1 + X2", 2, "Entrée « X2 » inconnue sur ATS1. S2 n'arrive sur aucun inverseur."},
      {"ATS1 = S1 + S2 ; ATS2 = ATS1 + S2", 2, "S2 est utilisé deux fois."},
      {"ATS1 = S1 + S4", 2, "S4 n'existe pas (2 sources). S2 n'arrive sur aucun inverseur."},
      {"ATS1 = S1 + S2 ; ATS2 = ATS1", 2, "ATS2 doit avoir au moins 2 entrées."},
      {"ATS1 = S1 + S2 ; ATS2 = S3 + S4", 4, "Il faut une seule sortie finale (ici : ATS1, ATS2)."},
      {"", 2, "S1 n'arrive sur aucun inverseur. S2 n'arrive sur aucun inverseur. Il faut une seule sortie finale (ici : aucune)."},
  };
  for (const auto& k : cas) {
    const Json m = montageDe((std::string(R"({"mode": "libre", "texte": ")") + k.texte + "\"}").c_str(), k.n);
    EXPECT_EQ(m["erreurs"], Json::array({std::string("Montage libre refusé : ") + k.raisons + " Montage en cascade utilisé."}))
        << k.texte;
    EXPECT_EQ(m["mode"], "cascade") << k.texte;
    EXPECT_EQ(m["ats"][0]["e"], Json::array({"S1", "S2"})) << k.texte;
  }
}

// The four arrangements: cascade, one switch with three inputs, "trois" (ATS3 joins ATS1 and ATS2, with a
// reserve input), and a sound free arrangement; one source gives no switch.
TEST(Cascade, Montages) {
  const struct {
    const char* atsMontage;
    int n;
    const char* ats;
    const char* final;
  } cas[] = {
      {R"({})", 4, R"([["S1","S2"],["ATS1","S3"],["ATS2","S4"]])", "ATS3"},
      {R"({"mode": "unique3"})", 3, R"([["S1","S2","S3"]])", "ATS1"},
      {R"({"mode": "trois"})", 3, R"([["S1","S2"],["S3","RESERVE"],["ATS1","ATS2"]])", "ATS3"},
      {R"({"mode": "libre", "texte": "ats1 = s2 + s3 ; ATS2 = S1 / ATS1"})", 3, R"([["S2","S3"],["S1","ATS1"]])", "ATS2"},
      {R"({"mode": "libre", "libre": [{"e": ["S2", "S1"]}]})", 2, R"([["S2","S1"]])", "ATS1"},
      {R"({"mode": "trois"})", 1, "[]", "S1"},
  };
  for (const auto& k : cas) {
    const Json m = montageDe(k.atsMontage, k.n);
    Json entrees = Json::array();
    for (const Json& a : m["ats"]) entrees.push_back(a["e"]);
    EXPECT_EQ(entrees, J(k.ats)) << k.atsMontage;
    EXPECT_EQ(m["final"], k.final) << k.atsMontage;
    EXPECT_TRUE(m["erreurs"].empty()) << k.atsMontage;
  }
}

// "trois" rated: ATS2 takes the third source and the reserve; ATS3 takes both outputs and is rated at
// least as the largest of them.
TEST(Cascade, TroisInverseursCalibres) {
  const Json c = calc(J(R"({"systeme": "hybride", "materiel": {"phases": 3}, "atsMontage": {"mode": "trois"},
      "sources": [{"type": "reseau", "nom": "R1", "kva": 60, "prio": "principale"},
                  {"type": "reseau", "nom": "R2", "kva": 60, "prio": "secondaire"},
                  {"type": "groupe", "nom": "GE", "kva": 200, "prio": "secours"}]})"),
                      J(CHARGE_40KW));
  ASSERT_EQ(c["ats"].size(), 3u);
  EXPECT_EQ(c["ats"][1]["e"][1], J(R"j({"ref": "RESERVE", "nom": "réserve (source future)", "role": "Secours"})j"));
  EXPECT_EQ(c["ats"][1]["cal"], 315);  // 200 kVA → 288,7 A
  EXPECT_EQ(c["ats"][2]["e"][1]["nom"], "sortie ATS2");
  EXPECT_EQ(c["ats"][2]["cal"], 315);
  EXPECT_EQ(c["final"], "ATS3");
}

// One grid and no generator: no switch, the Part's sentence, and no switch in the board.
TEST(SourcesTgbt, UneSeuleSource) {
  const char* projet = R"({"systeme": "reseau", "materiel": {"phases": 1}})";
  const Json c = calc(J(projet), J("{}"));
  EXPECT_EQ(c["texte"], "Une seule source (Réseau SNEL) : pas d'inverseur.");
  const Json t = calcul(J(projet), J("{}"));
  EXPECT_TRUE(t["calATS"].is_null());
  EXPECT_EQ(t["archiTxt"], "aucun");
  EXPECT_TRUE(t["logique"].empty());
  for (const Json& a : t["contenu"]) EXPECT_NE(a["sorte"], "ats") << a["des"];
}

// Breakers come from the one standard list (315 A, never 320 A); above a list, the next hundred.
TEST(Cascade, ListesDeCalibres) {
  EXPECT_EQ(sup(listeCAL(), 300), 315);
  EXPECT_EQ(calibreAuMoins(316, 16), 400);
  EXPECT_EQ(calibreAuMoins(5, 16), 16);
  EXPECT_EQ(sup(listeCAL_ATS(), 3201), 3300);
  EXPECT_EQ(geStd(62.5), 80);
  EXPECT_EQ(appelJson("TSCascade.CAL", "[]")[15], 315);
}

// Fuel of a generator per kWh: 0,25 + 0,1 × 20 ÷ (kVA + 20); 60 kVA: 0,275 L/kWh; no rating: 0,3.
// On the typical day, the generator's kWh × cs × 365 litres a year.
TEST(SourcesTgbt, Carburant) {
  EXPECT_DOUBLE_EQ(consommationSpecifique(60), 0.275);
  EXPECT_DOUBLE_EQ(consommationSpecifique(0), 0.3);
  const Json t = calcul(J(SITE_40KW), J(R"({"B": {"Psimult": 40000},
      "sim": {"totaux": {"conso": 100000, "reseau": 40000, "groupe": 20000, "nonServi": 5000},
              "heures": [{"groupe": 5000}, {"groupe": 0}, {"groupe": 15000}]}})"));
  ASSERT_TRUE(t["carburant"].is_object());
  EXPECT_DOUBLE_EQ(nombre(t["carburant"]["cs"], 0), 0.275);
  EXPECT_NEAR(nombre(t["carburant"]["litresAn"], 0), 20 * 0.275 * 365, 1e-9);
  EXPECT_EQ(t["carburant"]["heuresAn"], 2 * 365);
  const Json e = t["echanges"];
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0], J(R"({"nom": "Solaire", "kwhJ": 35.0, "mwhAn": 12.775, "pct": 35.0})"));
  EXPECT_EQ(e[3]["nom"], "Non couvert (délestage)");
}

// Transfer logic of a grid backed by a generator, in priority order.
TEST(SourcesTgbt, LogiqueDeBascule) {
  const Json t = calcul(J(SITE_40KW), J(CHARGE_40KW));
  ASSERT_GE(t["logique"].size(), 3u);
  EXPECT_EQ(t["logique"][0], "Ordre de priorité : Réseau SNEL → GE.");
  EXPECT_EQ(t["logique"][2], "Absence de Réseau SNEL : ordre de démarrage du groupe après 3 à 5 s, bascule quand sa "
                             "tension est stable (environ 10 s).");
}

// Enclosure: the first range covering a 100 A board is PrismaSeT G, its first size tall enough; the generic
// estimate follows its height steps.
TEST(SourcesTgbt, Armoire) {
  const Json t = calcul(J(SITE_40KW), J(CHARGE_40KW));
  EXPECT_EQ(t["armoire"]["nom"], "Schneider Electric PrismaSeT G");
  EXPECT_GE(nombre(t["armoire"]["h"], 0), nombre(t["armoire"]["hRequise"], 1));
  Json p = J(SITE_40KW);
  p["tgbt"] = {{"armoire", "gen"}};
  const Json g = calcul(p, J(CHARGE_40KW));
  const double requise = nombre(g["armoire"]["hRequise"], 0);
  EXPECT_EQ(g["armoire"]["h"], requise > 1800 ? 2000 : requise > 1300 ? 1800 : 1200);
  EXPECT_EQ(g["armoire"]["l"], 600);
  EXPECT_EQ(g["armoire"]["ip"], "IP43 conseillé (IP54 en local poussiéreux)");
}

// Architecture types from the chosen equipment.
TEST(Archi, Types) {
  const struct {
    const char* projet;
    const char* R;
    const char* type;
  } cas[] = {
      {R"({"systeme": "reseau"})", R"({"ond": {"kind": "reseau"}})", "reseau"},
      {R"({"systeme": "reseau"})", R"({"ond": {"kind": "reseau"}, "bat": {"u": 51}})", "ess_ac"},
      {R"({"systeme": "hybride"})", R"({"bat": {"armoire": true, "pcs": {"pac": 50000}}})", "ess_ac"},
      {R"({"systeme": "autonome"})", R"({"ond": {"kind": "chargeur"}})", "busdc"},
      {R"({"systeme": "autonome"})", R"({"ond": {"kind": "autonome"}})", "autonome"},
      {R"({"systeme": "hybride"})", R"({"ond": {"kind": "hybride", "ubat": "HV"}})", "hybride_ht"},
      {R"({"systeme": "hybride"})", R"({"ond": {"kind": "hybride", "ubat": 48}})", "hybride_bt"},
  };
  for (const auto& k : cas) EXPECT_EQ(typeArchi(J(k.projet), J(k.R)), k.type) << k.R;
  EXPECT_EQ(classe(J(R"({"nom": "Serveur de caisse", "prio": true})")), "critique");
  EXPECT_EQ(classe(J(R"({"nom": "Climatisation de confort", "prio": false})")), "non");
  EXPECT_EQ(delestables(J(R"j({"besoins": [{"nom": "Clim (bureau)", "prio": false}]})j")), "Clim");
}

// An 8 kW single-phase unit with a 16 kVA peak: the cascade's breaker is 16 000 ÷ 230 = 69,6 A → 80 A,
// above the 40 A the link was sized for; the cable follows so that the breaker still protects it.
TEST(Cascade, LeCableSuitLeDisjoncteurDeLOnduleur) {
  Json R = J(R"({"notes": [], "ond": {"id": "u8", "kind": "hybride", "ph": 1, "pac": 8000, "pic": 16000}})");
  cablage::etapeCablage(J(R"({"systeme": "hybride", "materiel": {"phases": 1, "nOnd": 1}})"), R);
  const Json& ac = R["cables"]["ac"];
  EXPECT_EQ(R["cables"]["cascade"]["calInv"], 80);
  EXPECT_EQ(ac["calibre"], 80);
  EXPECT_GE(cablage::capacite(nombre(ac["S"], 0)) * nombre(ac["n"], 1) * 0.8, 80);
  bool ligne = false;
  for (const Json& l : R["cables"]["lignes"])
    if (texte(l[0]).rfind("Onduleur → tableau", 0) == 0) ligne = texte(l[4]).rfind("disjoncteur 80 A 2P", 0) == 0;
  EXPECT_TRUE(ligne);
}

}  // namespace
}  // namespace tessaro::sources
