/*
 * Tests the whole electrical calculation from two ends: small Installation values built by the
 * helpers `chaines` and `sortieAc` go straight into `calculer` with default or adjusted Reglages,
 * and JSON projects and results go through the engine entry point. Each test then finds a circuit
 * by id with `ligne` and checks the kept section, the correction factors, the alerts and their
 * level, the sources, the fault currents, selectivity, the earth electrode and the surge
 * protection. `bloquant` is expected true exactly in the cases that raise a red alert.
 */
#include "elec/calcul.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace tessaro::elec {
namespace {

// A site with PV strings only; each test adds what it needs.
Installation chaines(int nStr, double isc, double l, double s) {
  // Only string values are set, so the battery, cabinet, AC output and main-board circuits stay
  // absent (their currents or ratings are 0). `reseau` stays false, so there is no grid source
  // either.
  Installation i;
  i.systeme = "reseau";
  i.nStr = nStr;
  i.ns = 10;
  i.iscModule = isc;
  i.vocModule = 49.5;
  i.vmpChaine = 300;
  i.lDc = l;
  i.sDc = s;
  return i;
}

// Linear search by circuit id. Returns nullptr when no circuit has that id. The pointer points
// into `c.lignes`, so it is valid only while `c` lives.
const LigneCalculee* ligne(const Calcul& c, const std::string& id) {
  for (const LigneCalculee& l : c.lignes)
    if (l.circuit.id == id) return &l;
  return nullptr;
}

TEST(CalculElec, ChainesDcPorteesA25ParLeCourantAdmissible) {
  // 6 strings of Isc 10.25 A: Ib = 12.81 A, In = 13 A; at 50 °C (kt 0.82) with 6 circuits (kg 0.57)
  // 1.5 mm² carries 24 × 0.82 × 0.57 = 11.2 A < 13 A, 2.5 mm² carries 15.4 A.
  const Calcul c = calculer(chaines(6, 10.25, 10, 1.5), Reglages{});
  const LigneCalculee* dc = ligne(c, "dc");
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->ligne.s, 2.5);
  EXPECT_EQ(dc->circuit.in, 13);
  EXPECT_DOUBLE_EQ(dc->ligne.capacite.kt, 0.82);
  EXPECT_DOUBLE_EQ(dc->ligne.capacite.kg, 0.57);
  // The only alert is the orange one for raising the section, so this circuit gets no voltage-drop
  // alert.
  ASSERT_EQ(c.alertes.size(), 1u);
  EXPECT_EQ(c.alertes[0].niveau, "orange");
  EXPECT_EQ(c.alertes[0].txt,
            "Chaînes PV → onduleur (DC) : section portée de 1,5 à 2,5 mm² (courant admissible, mode de pose C, "
            "50 °C, 6 circuit(s) groupé(s)).");
  EXPECT_FALSE(c.bloquant);
}

TEST(CalculElec, ChainesDcToujoursA50DegresEtSixCircuitsAuPlus) {
  struct Cas {
    double tAmb;
    int nStr;
    double kt, kg;
  };
  // The DC temperature never goes below 50 °C: 35 °C and 20 °C both give the 50 °C factor 0.82,
  // while 60 °C keeps its own 0.71. Grouping stops at six circuits: 12 strings give the
  // six-circuit 0.57, 2 strings give 0.8 and 1 string gives 1.
  const Cas cas[] = {{35, 12, 0.82, 0.57}, {60, 2, 0.71, 0.8}, {20, 1, 0.82, 1}};
  for (const Cas& k : cas) {
    Reglages r;
    r.tAmb = k.tAmb;
    const LigneCalculee* dc = ligne(calculer(chaines(k.nStr, 5, 5, 4), r), "dc");
    ASSERT_NE(dc, nullptr);
    EXPECT_DOUBLE_EQ(dc->ligne.capacite.kt, k.kt) << k.tAmb;
    EXPECT_DOUBLE_EQ(dc->ligne.capacite.kg, k.kg) << k.nStr;
  }
}

TEST(CalculElec, ChuteDeDeuxPourCentSurLesChainesAlerteSansAgrandir) {
  // 2 × 0.0225 × 42 / 4 × 12.5 / 300 × 100 = 1.96875 %: above the advised 1 %, below the maximum 3 %.
  const Calcul c = calculer(chaines(1, 10, 42, 4), Reglages{});
  const LigneCalculee* dc = ligne(c, "dc");
  // The section is raised only when the drop exceeds the maximum (3 %). 1.97 % lies between the
  // advised and the maximum values, so the section stays at 4 mm² and the alert is orange.
  EXPECT_EQ(dc->ligne.s, 4);
  EXPECT_NEAR(dc->ligne.du, 1.96875, 1e-12);
  ASSERT_EQ(c.alertes.size(), 1u);
  EXPECT_EQ(c.alertes[0].niveau, "orange");
  EXPECT_EQ(c.alertes[0].txt, "Chaînes PV → onduleur (DC) : chute de tension 1,97 % (conseillé ≤ 1 %).");
}

// `reseau` is true, so a grid source is built. `pacOnduleur` of 5000 W sets the inverter's fault
// current, and `nOnd` keeps its default of 1.
Installation sortieAc(double iac, double cal, double l, double s) {
  Installation i;
  i.systeme = "reseau";
  i.reseau = true;
  i.iAc = iac;
  i.calAc = cal;
  i.lAc = l;
  i.sAc = s;
  i.pacOnduleur = 5000;
  i.nomOnduleur = "Onduleur 5 kW";
  return i;
}

TEST(CalculElec, SortieAcAvecReseauPublic) {
  // single-phase 230 V, 20 A on 4 mm²: advised and maximum drop 5 %
  const Reglages r;
  const double l4 = 4 / chuteTension(20, 1, 4, 230, 2, 0.9);  // the length giving 4 %
  // 4 % is within the 5 % limit, so the section stays at 4 mm² and no alert may mention the drop.
  Calcul c = calculer(sortieAc(20, 20, l4, 4), r);
  EXPECT_EQ(ligne(c, "ac")->ligne.s, 4);
  EXPECT_NEAR(ligne(c, "ac")->ligne.du, 4, 1e-9);
  for (const Alerte& a : c.alertes) EXPECT_EQ(a.txt.find("chute"), std::string::npos) << a.txt;
  // a longer run raises the section by the drop, without alert on the drop
  c = calculer(sortieAc(20, 20, 2 * l4, 4), r);
  EXPECT_EQ(ligne(c, "ac")->ligne.s, 10);
  EXPECT_NE(c.alertes.front().txt.find("(chute de tension, mode de pose C, 35 °C, 1 circuit(s) groupé(s))"),
            std::string::npos);
  EXPECT_FALSE(c.bloquant);
  // still above 5 % at 300 mm²: red, blocking
  c = calculer(sortieAc(20, 20, 4000, 4), r);
  // At 4000 m even 300 mm², the last section, gives about 7.1 %. The loop stops there and the drop
  // alert turns red.
  EXPECT_EQ(ligne(c, "ac")->ligne.s, 300);
  EXPECT_TRUE(c.bloquant);
  const auto chute = std::find_if(c.alertes.begin(), c.alertes.end(),
                                  [](const Alerte& a) { return a.txt.find(" : chute de tension ") != std::string::npos; });
  ASSERT_NE(chute, c.alertes.end());
  EXPECT_EQ(chute->niveau, "rouge");
}

// An off-grid site with no generator has neither a grid nor a generator source. The single-phase
// fault current is therefore 0, and only the inverter's backup current remains to trip the 25 A
// breaker (Im = 250 A).
TEST(CalculElec, SiteIsoleSansGroupeSeulesLesSourcesDeSecours) {
  Installation i = sortieAc(21.7, 25, 10, 6);
  i.systeme = "autonome";
  i.reseau = false;
  struct Cas {
    const char* regime;
    const char* niveau;
    const char* fin;
  };
  // Under TT the alert is orange because of the residual-current device. Any other regime gives
  // red, with the ratio floor(8.66 / 25 × 10) / 10 = 0.3.
  const Cas cas[] = {
      {"TT", "orange",
       "protection des personnes assurée par le différentiel 300 mA (régime TT) ; vérifier que chaque départ secouru "
       "en a un."},
      {"TN", "rouge", "régler le déclencheur électronique (Im ≤ 0,3 × In) ou ajouter un différentiel."},
  };
  for (const Cas& k : cas) {
    Reglages r;
    r.regime = k.regime;
    const Calcul c = calculer(i, r);
    ASSERT_EQ(c.sources.size(), 1u);
    EXPECT_EQ(c.sources[0].type, "onduleur");
    const Defaut& d = *ligne(c, "ac")->defaut;
    EXPECT_EQ(d.ik1, 0);
    // 5000 / (400 √3) × 1.2 = 8.66 A
    EXPECT_NEAR(d.ik1Secours, 5000 / (400 * std::sqrt(3.0)) * 1.2, 1e-9);
    EXPECT_FALSE(d.declencheSecours);
    ASSERT_EQ(c.alertes.size(), 1u);
    EXPECT_EQ(c.alertes[0].niveau, k.niveau);
    EXPECT_EQ(c.alertes[0].txt, "Onduleur → tableau AC : En secours sur batteries seules, Ik1 min = 9 A < Im = 250 A : "
                                "le magnétique ne déclenche pas – " + std::string(k.fin));
    EXPECT_EQ(c.bloquant, std::string(k.niveau) == "rouge");
  }
}

TEST(CalculElec, SourcesSelectiviteEtTableauGeneral) {
  // Three three-phase inverters, a 20 kVA generator and a 63 A main board over 15 m of 16 mm².
  // There are three sources: the grid, the generator, and the inverters at 5000 / (400 √3) × 3 ×
  // 1.2 ≈ 26 A.
  Installation i = sortieAc(14.4, 16, 10, 2.5);
  i.tri = true;
  i.nOnd = 3;
  i.geKva = 20;
  i.calT = 63;
  i.lT = 15;
  i.sT = 16;
  const Calcul c = calculer(i, Reglages{});
  ASSERT_EQ(c.sources.size(), 3u);
  EXPECT_EQ(c.sources[0].nom, "Réseau BT (Icc à l'origine 10 kA, valeur à confirmer auprès du distributeur)");
  EXPECT_EQ(c.sources[1].nom, "Groupe électrogène 20 kVA (X''d 13 %)");
  EXPECT_EQ(c.sources[2].ik, 5000 / (400 * std::sqrt(3.0)) * 3 * 1.2);
  const LigneCalculee* ac = ligne(c, "ac");
  EXPECT_EQ(ac->circuit.nom, "Onduleur → tableau AC (× 3)");
  EXPECT_EQ(ac->circuit.groupes, 3);
  const LigneCalculee* t = ligne(c, "tgbt");
  ASSERT_NE(t, nullptr);
  EXPECT_NEAR(t->circuit.ib, 63 / 1.1, 1e-12);
  // the grid configuration gives the larger Ik3 (10 kA at the origin)
  EXPECT_GT(t->defaut->ik3, 5000);
  // An Ik3 between 6 and 10 kA selects the 10 kA standard breaking capacity.
  EXPECT_EQ(t->defaut->icu, 10);
  ASSERT_EQ(c.selectivites.size(), 1u);
  EXPECT_EQ(c.selectivites[0].aval, "Général 63 A (départ vers les charges)");
  EXPECT_FALSE(c.selectivites[0].assuree);  // 16 A feeder under a 63 A main breaker
}

TEST(CalculElec, ProjetEtResultatsEnJson) {
  const Json projet = Json::parse(R"({
    "systeme": "hybride",
    "materiel": {"panneau": "nv-f443", "onduleur": "co-3-6k-lp1", "nOnd": 1, "nbS": 1, "nbP": 2},
    "groupe": {"kva": 10, "n": 1},
    "elec": {"rhoSol": 100, "Lpiquet": 2, "dPiquet": 0.016},
    "batiment": {"L": 12, "l": 9, "h": 3.2}})");
  const Json resultats = Json::parse(R"({
    "chaines": {"ns": 8, "nStr": 2, "vmp": 330.4, "tmin": 12},
    "cables": {"dc": {"S": 4, "L": 18}, "nOnd": 1,
               "bat": {"S": 35, "n": 1, "L": 1.5, "I": 112.5, "fusible": 125},
               "ac": {"S": 4, "n": 1, "L": 10, "I": 17.2, "calibre": 20, "tri": false, "nOnd": 1}}})");
  // A hybrid project with a battery link yields the lines dc, bat and ac in that fixed order. The
  // battery line's In is the fuse rating (125 A), and only AC lines carry fault currents such as
  // `ik3`.
  const Json e = calculer(projet, resultats);
  ASSERT_EQ(e["lignes"].size(), 3u);
  EXPECT_EQ(e["lignes"][0]["id"], "dc");
  EXPECT_EQ(e["lignes"][1]["id"], "bat");
  EXPECT_EQ(e["lignes"][1]["In"], 125);
  EXPECT_EQ(e["lignes"][2]["id"], "ac");
  EXPECT_TRUE(e["lignes"][2].contains("ik3"));
  EXPECT_FALSE(e["lignes"][0].contains("ik3"));
  EXPECT_EQ(e["sources"].size(), 3u);  // grid, generator, inverter
  // The inverter is a current source without impedance, so its `z` is written as null.
  EXPECT_TRUE(e["sources"][2]["z"].is_null());
  // Dwight: 100 / (2π × 2) × (ln(8 × 2 / 0.016) − 1) = 47.01 Ω
  EXPECT_NEAR(e["terre"]["r1"].get<double>(), 47.0124, 1e-4);
  // Rods are added one at a time until the combined resistance reaches the target; seven are
  // needed here.
  EXPECT_EQ(e["terre"]["n"], 7);
  // 8 × 49.5 V × (1 − 0.0027 × 13) = 381.9 V cold, Ucpv 458 V → 600 V
  EXPECT_EQ(e["parafoudres"]["ucpvStd"], 600);
  // Without a `regime` field the settings fall back to TT.
  EXPECT_EQ(e["param"]["regime"], "TT");
  EXPECT_TRUE(e["local"]["txt"].get<std::string>().rfind("Chaleur dégagée à pleine puissance", 0) == 0);
  EXPECT_TRUE(e["bloquant"].is_boolean());
}

// A grid inverter without storage stops with the grid: it adds to the fault current while the grid
// feeds, but is no backup source, so no battery-backup alert.
TEST(CalculElec, OnduleurReseauSansStockageNEstPasUnSecours) {
  const Json resultats = Json::parse(R"({"chaines": {"ns": 10, "nStr": 1},
    "cables": {"ac": {"S": 4, "n": 1, "L": 10, "I": 21.7, "calibre": 25, "tri": false, "nOnd": 1}}})");
  struct Cas {
    const char* projet;
    bool secours;
  };
  // Sites of type reseau and centrale without storage give no backup. The hybrid site with a
  // battery and the off-grid site do.
  const Cas cas[] = {
      {R"({"systeme": "reseau", "materiel": {"onduleur": "co-3-6k-lp1"}})", false},
      {R"({"systeme": "centrale", "materiel": {"onduleur": "co-3-6k-lp1"}})", false},
      {R"({"systeme": "hybride", "materiel": {"onduleur": "co-3-6k-lp1", "batterie": "vi-lfp-12-100"}})", true},
      {R"({"systeme": "autonome", "materiel": {"onduleur": "co-3-6k-lp1"}})", true},
  };
  for (const Cas& k : cas) {
    const Json e = calculer(Json::parse(k.projet), resultats);
    Json ac;
    for (const Json& l : e["lignes"])
      if (l["id"] == "ac") ac = l;
    ASSERT_TRUE(ac.is_object()) << k.projet;
    EXPECT_EQ(ac["alerteSecours"], k.secours) << k.projet;
    EXPECT_EQ(ac["ik1Secours"].get<double>() > 0, k.secours) << k.projet;
    bool alerte = false;
    for (const Json& a : e["alertes"]) alerte |= a["txt"].get<std::string>().find("En secours sur batteries seules") != std::string::npos;
    EXPECT_EQ(alerte, k.secours) << k.projet;
    double ikOnduleur = 0;
    for (const Json& src : e["sources"])
      if (src["type"] == "onduleur") ikOnduleur = src["ik"].get<double>();
    EXPECT_GT(ikOnduleur, 0) << k.projet;
    // Every current source is added to each grid or generator configuration. Without either of
    // them, Ik3 equals the backup current, so this holds in all four cases.
    EXPECT_GE(ac["ik3"].get<double>(), ikOnduleur) << "the inverter still adds to the fault current";
  }
}

}  // namespace
}  // namespace tessaro::elec
