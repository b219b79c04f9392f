// The technical room: terminals per inverter kind, the workshop rules and score, cable routes and
// radii, battery supports, and the model on every test project.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "appel/appel.h"
#include "cab3d/cab3d.h"
#include "coquille/recalcul.h"

namespace tessaro::cab3d {
namespace {

// Builds a sizing result R with a hybrid inverter that has two MPPT inputs, an LFP rack battery
// sized in mm, nbS 1 × nbP batteries, and the cable sections that lireSections reads (DC 6,
// battery 35, AC 10 mm²). `chaines` becomes nStr, which modele caps at 4 shown strings.
Json hybride(int chaines = 2, int nbP = 2) {
  return {{"ond", {{"id", "o"}, {"kind", "hybride"}, {"nmppt", 2}, {"L", 330}, {"l", 470}, {"e", 140}}},
          {"bat", {{"id", "b"}, {"chimie", "LFP"}, {"L", 442}, {"l", 420}, {"e", 133}, {"kg", 44}, {"montage", "rack"}}},
          {"prop", {{"nbS", 1}, {"nbP", nbP}}},
          {"chaines", {{"nStr", chaines}}},
          {"cables", {{"dc", {{"S", 6}}}, {"bat", {{"S", 35}}}, {"ac", {{"S", 10}}}}}};
}

// Collects the display names of one device's terminals, in the order the model created them in
// m.ports.
std::vector<std::string> nomsDesBornes(const Json& m, std::string_view app) {
  std::vector<std::string> r;
  for (const Json& p : m["ports"])
    if (p["app"] == app) r.push_back(p["nom"]);
  return r;
}

bool contient(const std::vector<std::string>& v, std::string_view t) { return std::find(v.begin(), v.end(), t) != v.end(); }

// Six strings: modele shows min(4, 6) = 4, so the roof entry gets 4 "+/−" pairs, which makes 8
// terminals. nMppt = min(2, 4) = 2, and each MPPT gets one "+" and one "−" link from the DC box,
// which makes 4 links toward "ond:PV…".
TEST(Cab3dModele, SixChainesEnMontrentQuatreAvecLaNote) {
  const Json m = modele({{"systeme", "hybride"}}, hybride(6));
  ASSERT_TRUE(m["local"].get<bool>());
  EXPECT_EQ(m["notes"][0], "6 chaînes : la 3D en montre 4, le coffret DC réel en reçoit 6.");
  EXPECT_EQ(nomsDesBornes(m, "trav").size(), 8u);
  // Two MPPT inputs, each fed by its own output of the DC box.
  int versMppt = 0;
  for (const Json& l : m["liens"])
    if (std::string(l["b"]).rfind("ond:PV", 0) == 0) ++versMppt;
  EXPECT_EQ(versMppt, 4);
}

// A grid-tie inverter has no battery terminals. Its output terminals are named RÉSEAU, and it has
// no AC input, since only hybride, chargeur and autonome-with-ATS inverters get one.
TEST(Cab3dModele, BornesParGenreOnduleur) {
  Json R = hybride();
  R["ond"]["kind"] = "reseau";
  R.erase("bat");
  const auto reseau = nomsDesBornes(modele({{"systeme", "reseau"}}, R), "ond");
  EXPECT_FALSE(contient(reseau, "BAT +"));
  EXPECT_TRUE(contient(reseau, "RÉSEAU L"));
  EXPECT_TRUE(contient(reseau, "RÉSEAU N"));
  EXPECT_FALSE(contient(reseau, "AC IN L"));

  const auto hyb = nomsDesBornes(modele({{"systeme", "hybride"}}, hybride()), "ond");
  // The streamed name says which of the expected hybrid terminals is missing.
  for (const char* b : {"PV1 +", "PV2 -", "BAT +", "BAT -", "AC IN L", "AC OUT N", "Terre châssis"}) EXPECT_TRUE(contient(hyb, b)) << b;

  // An off-grid inverter takes an AC input only behind a transfer switch; a charger has no MPPT.
  R = hybride();
  // Off-grid without archi.ats: no AC IN. With archi.ats true the AC input appears.
  R["ond"]["kind"] = "autonome";
  EXPECT_FALSE(contient(nomsDesBornes(modele({{"systeme", "autonome"}}, R), "ond"), "AC IN L"));
  EXPECT_TRUE(contient(nomsDesBornes(modele({{"systeme", "autonome"}, {"archi", {{"ats", true}}}}, R), "ond"), "AC IN L"));
  // A charger has mppt false, so nMppt is 0 and no PV pair is created.
  R["ond"]["kind"] = "chargeur";
  EXPECT_FALSE(contient(nomsDesBornes(modele({{"systeme", "autonome"}}, R), "ond"), "PV1 +"));
}

// The grid operator is the country's, not a fixed name.
TEST(Cab3dModele, OperateurDuReseauDuPays) {
  // The entry device's name takes the operator from sources::nomDuReseau. With the ATS flag it is
  // the transfer switch, otherwise the plain entry. The project without a country is expected to
  // give the second name.
  const Json m = modele({{"systeme", "hybride"}, {"pays", {{"reseauNom", "CIE"}}}, {"archi", {{"ats", true}}}}, hybride());
  const Json d = modele({{"systeme", "hybride"}}, hybride());
  for (const auto& [mod, nom] : {std::pair{&m, "Inverseur de source CIE / groupe (ATS)"}, {&d, "Arrivée SNEL (ou groupe)"}}) {
    bool trouve = false;
    for (const Json& e : (*mod)["E"]) trouve = trouve || e["nom"] == nom;
    EXPECT_TRUE(trouve) << nom;
  }
}

// Moves the inverter 0.5 m along X from its x = 0 place, and every battery 1 m into the room
// through the "bats" key.
TEST(Cab3dModele, BarretteDeTerreEtDeplacements) {
  const Json m = modele({{"systeme", "hybride"}, {"cab3d", {{"dep", {{"ond", {0.5, 0, 0}}, {"bats", {0, 0, 1}}}}}}}, hybride());
  double S = 0;
  // The inverter chassis earth is the one earth link at 16 mm². The other earth-bar links are 6
  // mm².
  for (const Json& l : m["liens"])
    if (l["a"] == "ond:TERRE") S = l["S"];
  EXPECT_EQ(S, 16);
  // ond:ACOUTPE is left out of the earth bar, so no link may start from it.
  for (const Json& l : m["liens"])
    EXPECT_NE(l["a"], "ond:ACOUTPE") << "la terre de sortie AC suit sa phase et son neutre";
  for (const Json& e : m["E"]) {
    if (e["id"] == "ond") EXPECT_DOUBLE_EQ(e["pos"][0].get<double>(), 0.5);
    if (e["type"] == "batterie") EXPECT_GT(e["pos"][2].get<double>(), 1.0);
  }
}

// Every test project: no crash, no NaN; systems without an inverter, pumping and street lights have no room.
TEST(Cab3dModele, ProjetsDEssai) {
  const std::string depot = TESSARO_DEPOT_DIR;
  std::vector<std::filesystem::path> fichiers{depot + "/tests/donnees/exemple.tsolar"};
  for (const auto& f : std::filesystem::directory_iterator(depot + "/tests/donnees/projets"))
    if (f.path().extension() == ".tsolar") fichiers.push_back(f.path());
  for (const auto& f : fichiers) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream txt;
    txt << in.rdbuf();
    Json P = analyserJson(txt.str());
    // Quick mode keeps the recalculation short. The room only reads the sizing results.
    P["simu"]["mode"] = "rapide";  // the room reads the sizing, not the hourly engine
    const coquille::Recalcul r = coquille::recalculer(P, coquille::OptionsRecalcul{});
    const Json m = modele(P, r.R);
    for (const Json& p : m["ports"])
      for (const Json& x : p["pos"]) EXPECT_TRUE(x.is_number() && std::isfinite(x.get<double>())) << f << " " << p["id"];
    const std::string systeme(texte(champ(P, "systeme")));
    // Mirrors the model's own rule for a project without a room: no inverter record, pumping or
    // street lights.
    const bool sansLocal = systeme == "pompage" || systeme == "lampadaire" || !r.R["ond"].is_object();
    EXPECT_EQ(m["local"].get<bool>(), !sansLocal) << f;
    if (sansLocal) EXPECT_TRUE(m["E"].empty()) << f;
    const Json c = chemins(m, nullptr);
    // Without made connections chemins returns one route per proposed link.
    EXPECT_EQ(c.size(), m["liens"].size()) << f;
    // An empty `faits` array makes listeCables list the proposed links, and each must have a
    // positive length.
    for (const Json& l : listeCables(m, Json::array())) EXPECT_GT(l["L"].get<double>(), 0) << f;
  }
}

// The workshop model: hybrid inverter, 2 strings, and 2 batteries in parallel, so bat1.1 and
// bat2.1 both exist.
Json modeleAtelier() { return modele({{"systeme", "hybride"}}, hybride(2, 2)); }

TEST(Cab3dAtelier, Regles) {
  const Json m = modeleAtelier();
  // One connection already made: the inverter chassis earth on bar terminal T1.
  const Json deja = Json::array({Json::array({"ond:TERRE", "barrette:T1"})});
  struct Cas {
    const char* a;
    const char* b;
    Json faits;
    bool ok;
    const char* msg;
  };
  // Each case checks one rule of controler: unknown terminal, same device, terminal already used,
  // earth onto a non-earth terminal, AC onto DC, panels onto batteries, phase/neutral swap, same
  // sign between batteries, batteries of different strings, reversed polarity, and two accepted
  // connections with their exact messages.
  const Cas cas[] = {
      {"ond:XX", "cbat:OND+", Json::array(), false, "Borne inconnue."},
      {"ond:BAT+", "ond:BAT-", Json::array(), false, "Deux bornes du même appareil : ce serait un court-circuit."},
      {"ond:TERRE", "barrette:T2", deja, false, "Onduleur Terre châssis est déjà raccordée."},
      {"cdc:TERRE", "barrette:T1", deja, true, "Raccordé : Coffret DC Terre → Barrette de terre vers Coffret DC Terre."},
      {"ond:TERRE", "cbat:OND+", Json::array(), false,
       "Un conducteur de terre (vert-jaune) ne se branche que sur une borne de terre."},
      {"ond:ACOUTL", "cbat:OND+", Json::array(), false,
       "Courant alternatif (230 V) et courant continu ne se mélangent jamais : borne refusée."},
      {"cdc:S1+", "cbat:OND+", Json::array(), false,
       "Les panneaux ne se branchent jamais directement sur les batteries : passez par le régulateur ou l'onduleur (MPPT)."},
      {"ond:ACOUTL", "cac:EN", Json::array(), false, "Phase et neutre inversés (Onduleur AC OUT L → Coffret AC Entrée N) : refusé."},
      {"bat1.1:+", "bat2.1:+", Json::array(), false,
       "Deux bornes de même signe entre batteries : la mise en parallèle se fait au coffret batterie, avec un fusible par chaîne "
       "(règle Victron)."},
      {"bat1.1:+", "bat2.1:-", Json::array(), false,
       "Ces deux batteries appartiennent à des chaînes différentes : ne reliez pas des chaînes entre elles."},
      {"cbat:OND+", "ond:BAT-", Json::array(), false,
       "Polarité inversée (plus (+) sur moins (−)) : court-circuit ou destruction de l'appareil. Refusé."},
      {"cbat:OND+", "ond:BAT+", Json::array(), true, "Raccordé : Coffret batterie Vers onduleur + → Onduleur BAT +."},
  };
  // The pair is passed in the order written, so each message can name the terminals in that
  // direction.
  for (const Cas& c : cas) {
    const Json r = controler(m, c.a, c.b, c.faits);
    EXPECT_EQ(r["ok"], c.ok) << c.a << " → " << c.b;
    EXPECT_EQ(r["msg"], c.msg) << c.a << " → " << c.b;
  }
}

// Nine proposed links, x:i–y:i. Seven are made in reversed order, which counts because the pair
// key is unordered. One extra x:0–x:1 goes to `trop`.
TEST(Cab3dAtelier, BilanSeptSurNeuf) {
  Json m = {{"ports", Json::array()}, {"liens", Json::array()}};
  for (int i = 0; i < 9; ++i) m["liens"].push_back({{"a", "x:" + std::to_string(i)}, {"b", "y:" + std::to_string(i)}});
  Json faits = Json::array();
  for (int i = 0; i < 7; ++i) faits.push_back({"y:" + std::to_string(i), "x:" + std::to_string(i)});  // either order
  faits.push_back({"x:0", "x:1"});
  const Json b = bilan(m, faits);
  EXPECT_EQ(b["ok"], 7);
  EXPECT_EQ(b["total"], 9);
  EXPECT_EQ(b["manque"].size(), 2u);
  EXPECT_EQ(b["trop"].size(), 1u);
  // 7 ÷ 9 × 20 = 15.555…, expected as 15.6, which is one decimal.
  EXPECT_EQ(b["note"], 15.6);
  // Nothing proposed: no score rather than a division by zero.
  EXPECT_EQ(bilan({{"liens", Json::array()}}, faits)["note"], "—");
  // No connection made scores zero matches, not an error.
  EXPECT_EQ(bilan(modeleAtelier(), Json::array())["ok"], 0);
}

// Expected radii: 2.5 mm² → 3.5 mm, 35 mm² → 5 mm, 240 mm² → 11 mm.
TEST(Cab3dCables, RayonsEtListe) {
  for (const auto& [S, mm] : {std::pair{2.5, 3.5}, {35.0, 5.0}, {240.0, 11.0}})
    EXPECT_NEAR(rayonCable(S) * 1000, mm, 0.01) << S;
  const Json m = modeleAtelier();
  // Two made connections give two rows in that order: the 35 mm² battery cable in red, then the 16
  // mm² earth conductor in green-yellow.
  const Json l = listeCables(m, Json::array({Json::array({"cbat:OND+", "ond:BAT+"}), Json::array({"ond:TERRE", "barrette:T1"})}));
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0]["cable"], "Câble souple H07RN-F / batterie 35 mm²");
  EXPECT_EQ(l[0]["coul"], "rouge");
  EXPECT_EQ(l[0]["rem"], "cosses serties + gaine thermo");
  EXPECT_EQ(l[1]["cable"], "Conducteur de terre H07V-K 16 mm²");
  EXPECT_EQ(l[1]["coul"], "vert-jaune");
  // The route: 6 cm out of each terminal, through the trunking; the cable is 10 % longer, to the decimetre.
  const Json t = trace(m, "cbat:OND+", "ond:BAT+", 0);
  EXPECT_NEAR(t["pts"][1][1].get<double>(), 1.0 - 0.06, 1e-12);
  EXPECT_NEAR(t["pts"][2][1].get<double>(), 0.92 - 2 * 0.008, 1e-12);
  EXPECT_NEAR(t["pts"][3][2].get<double>(), 0.045, 1e-12);
  // Length rule: a 2.0 m route gives ceil(22 − 1e-9) ÷ 10 = 2.2 m. The 1e-9 stops an exact product
  // from rounding up one more decimetre.
  EXPECT_DOUBLE_EQ(l[0]["L"].get<double>(), std::ceil(t["L"].get<double>() * 11 - 1e-9) / 10);
  const Json c = chemins(m, nullptr);
  // Only the earth route carries the yellow stripe colour.
  for (const Json& x : c)
    if (x["a"] == "ond:TERRE") EXPECT_EQ(x["rayure"], "#f5d300");
}

// A project whose only content is the support choice under cab3d.
Json projetSupport(const char* choix = "auto") { return {{"cab3d", {{"support", choix}}}}; }
// n batteries, all in parallel (nbS 1), so the bank counts exactly n.
Json resultatsBatteries(Json bat, int n) { return {{"bat", std::move(bat)}, {"prop", {{"nbS", 1}, {"nbP", n}}}}; }

// Eight 45 kg batteries of a library record without size: the typical LFP module (0.44 × 0.40 × 0.22 m).
TEST(Cab3dSupports, RackDeHuitBatteries) {
  // The record has a mass but no L/l/e size, so the typical LFP size is taken. With 3 per level, 8
  // batteries need 3 levels and a level carries 3 × 45 = 135 kg.
  const Json bat = {{"fab", "Felicity Solar"}, {"mod", "LFP 51,2 V 100 Ah"}, {"chimie", "LFP"}, {"kg", 45}, {"montage", "rack"}};
  const Json s = supports(projetSupport(), resultatsBatteries(bat, 8));
  EXPECT_EQ(s["type"], "rack");
  EXPECT_EQ(s["parNiveau"], 3);
  EXPECT_EQ(s["niveaux"], 3);
  EXPECT_EQ(s["baies"], 1);
  EXPECT_EQ(s["L"], 1.58);
  EXPECT_EQ(s["H"], 1.33);
  EXPECT_EQ(s["chargeNiveau"], 135);
  EXPECT_EQ(s["corniere"]["nom"], "L 50 × 50 × 5");
  EXPECT_EQ(s["dimensions"], "1,58 m de long × 0,48 m de profondeur × 1,33 m de haut");
  // The missing size is said in the sheet.
  EXPECT_NE(fiche(s, true).find("Dimensions typiques d'une batterie LFP"), std::string::npos);
  EXPECT_EQ(fiche(s, false).find("Prix unitaire"), std::string::npos);
  EXPECT_NE(fiche(s, true).find("Prix unitaire"), std::string::npos);
}

// Twelve 50 kg batteries 0.2 m wide: the 1.6 m level holds floor(1.6 ÷ 0.26) = 6 of them, fewer than the
// 600 ÷ 50 = 12 its load would allow, so 6 per level, 300 kg, the L 50 angle and two levels.
TEST(Cab3dSupports, RackLimiteParLaLongueurDuNiveau) {
  const Json bat = {{"chimie", "LFP"}, {"L", 200}, {"l", 300}, {"e", 250}, {"kg", 50}};
  const Json s = supports(projetSupport("rack"), resultatsBatteries(bat, 12));
  EXPECT_EQ(s["parNiveau"], 6);
  EXPECT_EQ(s["chargeNiveau"], 300);
  EXPECT_EQ(s["corniere"]["nom"], "L 50 × 50 × 5");
  EXPECT_EQ(s["niveaux"], 2);
  EXPECT_EQ(s["baies"], 1);
  // Heavier batteries: the load limits the level, and the last angle takes what none carries.
  const Json lourd = supports(projetSupport("rack"), resultatsBatteries({{"L", 200}, {"l", 300}, {"e", 250}, {"kg", 700}}, 2));
  EXPECT_EQ(lourd["parNiveau"], 1);
  EXPECT_EQ(lourd["corniere"]["nom"], "L 70 × 70 × 7");
}

TEST(Cab3dSupports, ChoixDuType) {
  // Cases: auto picks rack for 5 floor batteries and socle for 4. A wall-mounted record gives mur.
  // A forced socle holds even for 12. A project without cab3d behaves like auto. A built-in
  // ("aio") battery gets no support, and supports then returns null.
  const Json sol = {{"montage", "sol"}}, mural = {{"montage", "mur"}}, integree = {{"integree", "aio"}};
  struct Cas {
    Json projet, bat;
    int n;
    const char* type;
  };
  const Cas cas[] = {{projetSupport(), sol, 5, "rack"},       {projetSupport(), sol, 4, "socle"},
                     {projetSupport(), mural, 12, "mur"},     {projetSupport("socle"), sol, 12, "socle"},
                     {Json::object(), sol, 5, "rack"},        {projetSupport(), integree, 8, ""}};
  for (const Cas& c : cas) EXPECT_EQ(typeSupport(c.projet, c.bat, c.n), c.type) << c.bat << " " << c.n;
  EXPECT_TRUE(supports(projetSupport(), resultatsBatteries(integree, 2)).is_null());
}

TEST(Cab3dSupports, SocleEtMur) {
  const Json bat = {{"chimie", "GEL"}, {"L", 520}, {"l", 240}, {"e", 220}, {"kg", 60}};
  const Json s = supports(projetSupport(), resultatsBatteries(bat, 4));
  EXPECT_EQ(s["type"], "socle");
  // 4 × 0.58 + 0.3 = 2.62 m by 0.59 + 0.2 = 0.79 m, 0.207 m³ of concrete: 2 bags of 50 kg.
  EXPECT_EQ(s["L"], 2.62);
  EXPECT_EQ(s["D"], 0.79);
  EXPECT_EQ(s["beton"]["sacs"], 2);
  bool plomb = false;
  // A GEL battery counts as lead (plomb() is true for any chemistry but LFP), and the advice must
  // mention acid resistance.
  for (const Json& c : s["conseils"]) plomb = plomb || std::string(c).find("anti-acide") != std::string::npos;
  EXPECT_TRUE(plomb);
  // A wall support for 3 of the same batteries: the second bill line is expected to have quantity
  // 12.
  const Json m = supports(projetSupport("mur"), resultatsBatteries(bat, 3));
  EXPECT_EQ(m["lignes"][1]["q"], 12);
}

TEST(Cab3dAppel, EntreesDeLaTable) {
  // The "TSCab3D.cle" entry sorts the pair: "b:1", "a:2" gives "a:2|b:1".
  EXPECT_EQ(appel("TSCab3D.cle", R"(["b:1", "a:2"])"), R"("a:2|b:1")");
  EXPECT_EQ(appelJson("TSCab3D.rayon", "[35]").get<double>(), rayonCable(35));
  // An empty model gives no route, and an empty project and result give a model without a room.
  const Json c = appelJson("TSCab3D.chemins", "[{}]");
  EXPECT_TRUE(c.is_array() && c.empty());
  EXPECT_EQ(appelJson("TSCab3D.modele", "[{}, {}]")["local"], false);
}

}  // namespace
}  // namespace tessaro::cab3d
