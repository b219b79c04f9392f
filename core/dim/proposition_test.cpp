// The proposal and its correction loop on a small fixture catalogue, the strings entry point and its
// coded errors, and the recalculation of a complete hybrid project.

#include "dim/proposition.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "appel/appel.h"
#include "coquille/recalcul.h"
#include "data/donnees.h"
#include "dim/chaines.h"
#include "dim/equipement.h"
#include "dim/exact.h"

namespace tessaro::dim {
namespace {

// A 5 kW 48 V hybrid inverter with one tracker taking one string, and a 500 W module.
Json onduleurFixe(Json parallele) {
  Json o = {{"type", "onduleur"}, {"id", "fx-ond"}, {"fab", "Essai"}, {"mod", "FX5"}, {"kind", "hybride"},
            {"ph", 1}, {"pac", 5000}, {"pic", 10000}, {"ubat", 48}, {"vmax", 500}, {"mppt", {120, 450}},
            {"unom", 200}, {"nmppt", 1}, {"imppt", 15}, {"chainesParMppt", 1}, {"ppv", 20000}, {"verifie", true},
            {"src", "fiche d'essai"}};
  if (!parallele.is_null()) o["parallele"] = parallele;
  return o;
}
const Json PANNEAU = {{"type", "panneau"}, {"id", "fx-pan"}, {"fab", "Essai"}, {"mod", "P500"}, {"p", 500},
                      {"voc", 49.9}, {"vmp", 41}, {"isc", 14}, {"imp", 13}, {"gv", -0.25}, {"gp", -0.29},
                      {"verifie", true}, {"src", "fiche d'essai"}};

Json projetFixe(double kwc, Json besoins = Json::array()) {
  return {{"systeme", "hybride"},
          {"kwcImpose", kwc},
          {"besoins", std::move(besoins)},
          {"materiel", {{"panneau", "fx-pan"}, {"onduleur", "fx-ond"}, {"choix", {{"pan", "modele"}, {"ond", "modele"}, {"bat", "auto"}}}}}};
}

Json proposer(const Json& projet, const Json& onduleur) {
  return appelJson("TSDim.proposer", Json::array({projet, Json::array({onduleur, PANNEAU})}).dump());
}

bool contient(const Json& notes, const std::string& texte) {
  return std::find(notes.begin(), notes.end(), texte) != notes.end();
}

TEST(Proposition, LaBoucleAjouteDesOnduleursPourToutesLesChaines) {
  // 10 kWp of 500 W panels = 20 panels; the PV capacity of one unit (8 × 500 W) asks for 3 units; the exact
  // length (5 modules, nearest the 200 V nominal voltage) makes 4 strings for 3 inputs: the loop adds a unit.
  const Json p = proposer(projetFixe(10), onduleurFixe(4));
  ASSERT_FALSE(estErreur(p)) << p.dump();
  EXPECT_EQ(p["nPan"], 20);
  EXPECT_EQ(p["onduleur"], "fx-ond");
  EXPECT_EQ(p["nOnd"], 4);
  EXPECT_EQ(p["tours"], 2);
  EXPECT_TRUE(contient(p["notes"], "3 onduleurs Essai FX5 au lieu de 1 pour brancher les 10 kWc de panneaux (20 kWc PV maxi par onduleur)."));
  EXPECT_TRUE(contient(p["notes"], "Onduleurs portés de 3 à 4 pour brancher toutes les chaînes du champ (4 chaînes, 3 entrées disponibles)."));
  EXPECT_EQ(p["ubat"], 48);
  EXPECT_FALSE(p["batterie"].is_null());  // a hybrid system gets its bank
  EXPECT_GE(nombre(p["nbP"], 0), 1);
}

TEST(Proposition, AuMaximumEnParalleleLesChainesSAllongent) {
  const Json perso = Json::array({onduleurFixe(3), PANNEAU});
  Json projet = projetFixe(10);
  const Json p = appelJson("TSDim.proposer", Json::array({projet, perso}).dump());
  EXPECT_EQ(p["nOnd"], 3);
  EXPECT_EQ(p["tours"], 1);
  projet["materiel"]["nOnd"] = 3;
  const Json c = appelJson("TSDim.chaines", Json::array({projet, 20, perso}).dump());
  EXPECT_EQ(c["ns"], 7);
  EXPECT_EQ(c["nStr"], 3);
  EXPECT_EQ(c["erreurs"], Json::array());
  EXPECT_TRUE(contient(c["notes"], "Chaînes de 7 modules (au lieu de 5, plus proche de la tension nominale) pour brancher tout le champ sur les entrées disponibles."));
  EXPECT_TRUE(contient(c["notes"], "Nombre de panneaux arrondi à 21 (3 chaînes de 7)."));
}

TEST(Proposition, NotesDeMiseEnParallele) {
  // 12 kW of loads: 15 kW of inverters after the 30 °C derating → 4 units of the imposed 5 kW model.
  const Json charges = Json::array({{{"qte", 1}, {"w", 12000}, {"h", 1}}});
  const struct {
    Json parallele;
    const char* fin;
  } cas[] = {
      {true, " (mise en parallèle possible, 6 appareils au plus retenus faute de maximum indiqué)."},
      {6, "."},
      {3, " : AU-DELÀ des 3 appareils en parallèle permis par le fabricant, choisissez un modèle plus puissant."},
      {nullptr, " : vérifiez que ce modèle accepte la mise en parallèle (non indiqué sur la fiche)."},
  };
  for (const auto& c : cas) {
    const Json p = proposer(projetFixe(1, charges), onduleurFixe(c.parallele));
    EXPECT_TRUE(contient(p["notes"], std::string("4 × Essai FX5 en parallèle pour 15,6 kW à fournir") + c.fin))
        << p["notes"].dump();
  }
}

TEST(Proposition, ErreursDesChainesCodees) {
  const Json perso = Json::array({onduleurFixe(4), PANNEAU});
  const Json& tsdata = donnees::avecPerso(perso);
  Json projet = projetFixe(10);
  const ResultatChaines trop = chaines(projet, equipementDu(projet, tsdata), 20);
  ASSERT_EQ(trop.erreurs.size(), 1u);
  EXPECT_EQ(trop.erreurs[0].code, CodeChaines::TropDeChaines);
  EXPECT_EQ(trop.erreurs[0].texte,
            "Trop de chaînes (4) pour 1 × Essai FX5 : 1 chaînes au plus (1 par MPPT, limite : entrées par MPPT). Ajoutez un onduleur.");
  EXPECT_EQ(trop.chainesDemandees, 4);
  EXPECT_EQ(trop.chainesMax, 1);
  EXPECT_EQ(trop.json["nStr"], 1);  // cut to the capacity

  projet["materiel"]["onduleur"] = nullptr;
  const ResultatChaines sans = chaines(projet, equipementDu(projet, tsdata), 20);
  ASSERT_EQ(sans.erreurs.size(), 1u);
  EXPECT_EQ(sans.erreurs[0].code, CodeChaines::SansEntree);
  EXPECT_EQ(sans.json["erreurs"][0], "Choisissez un onduleur avec MPPT ou un régulateur solaire pour brancher les panneaux.");
  EXPECT_TRUE(chaines(projet, equipementDu(projet, tsdata), 0).json.is_null());
}

Json projetHybride() {
  return {{"systeme", "hybride"},
          {"meteo", {{"ghi", {4.6, 4.8, 4.9, 4.8, 4.6, 4.3, 4, 4.2, 4.4, 4.5, 4.5, 4.4}},
                     {"t", {26, 26.5, 26.5, 26.5, 26, 24, 23, 24, 25.5, 26, 26, 26}}}},
          {"besoins", Json::array({{{"nom", "Lampes"}, {"w", 9}, {"h", 5}, {"qte", 14}, {"nuit", 0.8}},
                                   {{"nom", "Réfrigérateur"}, {"w", 250}, {"pic", 5}, {"h", 12}},
                                   {{"nom", "Téléviseur"}, {"w", 80}, {"h", 6}, {"qte", 2}},
                                   {{"nom", "Climatiseur"}, {"w", 1200}, {"pic", 3}, {"h", 6}}})},
          {"autonomie", 1},
          {"batiment", {{"toit", "2pans"}}},
          {"champ", {{"pose", "surimpose"}, {"incl", 15}, {"n", 5}}},
          {"materiel", {{"panneau", nullptr}, {"onduleur", nullptr}, {"batterie", nullptr}, {"auto", true}, {"phases", 1}}}};
}

TEST(Proposition, RecalculDUnProjetHybrideComplet) {
  const Json projet = projetHybride();
  const coquille::Recalcul r = coquille::recalculer(projet, {});
  for (const char* cle : {"notes", "B", "H", "prop", "ond", "bat", "reg", "pan", "chaines"})
    EXPECT_TRUE(r.R.contains(cle)) << cle;
  const Json& prop = r.R["prop"];
  EXPECT_FALSE(prop["panneau"].is_null());
  EXPECT_FALSE(prop["onduleur"].is_null());
  EXPECT_FALSE(prop["batterie"].is_null());
  EXPECT_EQ(r.R["chaines"]["erreurs"], Json::array()) << r.R["chaines"].dump();
  EXPECT_GT(nombre(r.R["chaines"]["nPan"], 0), 0);
  // The proposal is written into the project: equipment, and the panel count left to the proposal.
  const Json& m = r.sections["materiel"];
  EXPECT_EQ(m["onduleur"], prop["onduleur"]);
  EXPECT_EQ(m["batterie"], prop["batterie"]);
  EXPECT_EQ(m["nbP"], prop["nbP"]);
  EXPECT_EQ(m["auto"], true);
  EXPECT_EQ(r.sections["champ"]["n"], 0);
  // Recalculating the settled project gives the same results.
  Json suite = projet;
  for (const auto& [cle, valeur] : r.sections.items()) suite[cle] = valeur;
  EXPECT_EQ(coquille::recalculer(suite, {}).R, r.R);
}

TEST(Proposition, MaterielArchiveRemplace) {
  const Json& tsdata = donnees::integrees();
  const Json& archive = tsdata["ARCHIVE"];
  const Json* panneau = nullptr;
  for (const Json& x : archive)
    if (x.contains("voc") && x.contains("p")) panneau = &x;
  ASSERT_NE(panneau, nullptr);
  Json projet = projetHybride();
  projet["materiel"]["panneau"] = (*panneau)["id"];
  projet["materiel"]["choix"] = {{"pan", "manuel"}};
  const coquille::Recalcul r = coquille::recalculer(projet, {});
  ASSERT_FALSE(r.R["notes"].empty());
  const std::string note(texte(r.R["notes"][0]));
  EXPECT_EQ(note.rfind("Matériel remplacé par des équipements vérifiés : ", 0), 0u) << note;
  EXPECT_NE(r.sections["materiel"]["panneau"], (*panneau)["id"]);
}

// Whether the inverter's battery window holds the bank's nominal voltage (a cabinet brings its own converter).
bool bancDansLaFenetre(const Json& R) {
  const Json& bat = R["bat"];
  if (!bat.is_object() || booleen(bat["armoire"], false)) return true;
  const Json& o = R["ond"].contains("unite") ? R["ond"]["unite"] : R["ond"];
  const double u = nombre(bat["u"], 0) * nombre(R["prop"]["nbS"], 0);
  const Json& plage = o["ubatPlage"];
  if (!plage.is_array() || plage.size() < 2) return !booleen(o["hv"], false);
  return u >= nombre(plage[0], 0) && u <= nombre(plage[1], 0);
}

// Large loads: every proposal pairs a bank the inverter's battery input accepts (a low-voltage bank on a
// 40–60 V input, high-voltage cabinets on a high-voltage one, or storage cabinets with their converter).
TEST(Proposition, LeBancEstToujoursDansLaFenetreBatterieDeLOnduleur) {
  for (const char* systeme : {"hybride", "autonome"}) {
    for (int phases : {1, 3}) {
      for (double w : {8000.0, 20000.0, 30000.0, 60000.0}) {
        Json projet = projetHybride();
        projet["systeme"] = systeme;
        projet["materiel"]["phases"] = phases;
        projet["besoins"] = Json::array({{{"nom", "Atelier"}, {"w", w}, {"h", 6}, {"nuit", 0.3}}});
        const coquille::Recalcul r = coquille::recalculer(projet, {});
        SCOPED_TRACE(std::string(systeme) + " " + std::to_string(phases) + " ph " + std::to_string(w) + " W");
        ASSERT_TRUE(r.R["ond"].is_object());
        EXPECT_TRUE(bancDansLaFenetre(r.R)) << r.R["prop"].dump() << r.R["bat"].dump() << r.R["ond"]["ubatPlage"];
      }
    }
  }
}

// A small off-grid house (3.2 kWh a day) whose small batteries exceed their paralleling limit keeps a
// low-voltage bank: the smallest storage cabinet (100 kWh) is far beyond the need.
TEST(Proposition, UnPetitSiteIsoleNeRecoitPasUneArmoireDeStockage) {
  std::ifstream f(std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/projets/autonome.tsolar");
  const Json projet = analyserJson(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
  ASSERT_TRUE(projet.is_object());
  const coquille::Recalcul r = coquille::recalculer(projet, {});
  EXPECT_NE(texte(r.R["prop"]["couplage"]), "ac") << r.R["prop"]["notes"].dump();
  ASSERT_TRUE(r.R["bat"].is_object());
  EXPECT_LT(nombre(r.R["bat"]["u"], 0), 60);
  EXPECT_LT(nombre(r.R["prop"]["Ebat"], 0), 20000);
}

// An imposed high-voltage hybrid inverter gets its maker's high-voltage cabinets, not a 48 V bank.
TEST(Proposition, UnOnduleurHauteTensionImposeRecoitDesArmoiresHauteTension) {
  Json projet = projetHybride();
  projet["materiel"]["onduleur"] = "co-20k-hp3";
  projet["materiel"]["phases"] = 3;
  projet["materiel"]["choix"] = {{"pan", "auto"}, {"ond", "modele"}, {"bat", "auto"}};
  const Json p = appelJson("TSDim.proposer", Json::array({projet}).dump());
  ASSERT_FALSE(estErreur(p)) << p.dump();
  EXPECT_EQ(p["onduleur"], "co-20k-hp3");
  EXPECT_EQ(p["ubat"], "HV");
  EXPECT_EQ(p["hv"], true);
  const Json* bat = trouver(donnees::integrees(), texte(p["batterie"]));
  ASSERT_NE(bat, nullptr) << p.dump();
  EXPECT_TRUE(booleen(champ(*bat, "hv"), false));
}

// A small single-phase grid-tied array gets a single-phase grid inverter of its size, and the strings
// wire the panels proposed: the array never grows to fit an inverter.
TEST(Proposition, UnPetitChampReseauMonophaseGardeSaTaille) {
  for (double kwc : {2.07, 3.5, 4.6}) {
    Json projet = projetHybride();
    projet["systeme"] = "reseau";
    projet["kwcImpose"] = kwc;
    projet["batiment"] = {{"toit", "sol"}};
    projet["champ"] = {{"pose", "sol"}, {"incl", 15}};
    const coquille::Recalcul r = coquille::recalculer(projet, {});
    SCOPED_TRACE(kwc);
    const Json& ond = r.R["ond"];
    EXPECT_EQ(ond["kind"], "reseau");
    EXPECT_EQ(ond["ph"], 1);
    EXPECT_LE(nombre(ond["pac"], 0), kwc * 1000 * 1.5);
    EXPECT_EQ(r.R["chaines"]["erreurs"], Json::array()) << r.R["chaines"].dump();
    const int proposes = static_cast<int>(nombre(r.R["prop"]["nPan"], 0));
    EXPECT_EQ(nombre(r.R["chaines"]["nPan"], 0), proposes) << r.R["chaines"]["notes"].dump();
    EXPECT_LE(proposes * nombre(r.R["pan"]["p"], 0), kwc * 1000 + nombre(r.R["pan"]["p"], 0));
  }
}

// The inverter choice sets aside a model whose shortest string is longer than the whole array.
TEST(Proposition, LeChoixEcarteUnOnduleurDontLaChaineMinimaleDepasseLeChamp) {
  const Json& tsdata = donnees::integrees();
  const Json liste = Json::array({*trouver(tsdata, "hu-12ktl-m2")});
  OptionsChoix o;
  o.kwc = 2.25;
  o.liste = &liste;
  o.pan = trouver(tsdata, "nv-f443");
  ASSERT_NE(o.pan, nullptr);
  const ResultatChoix r = choisir(o);
  EXPECT_FALSE(r.meilleure.has_value());
  ASSERT_EQ(r.rejets.size(), 1u);
  EXPECT_EQ(r.rejets[0].rfind("Huawei SUN2000-12KTL-M2 écarté : 5 modules, moins qu'une chaîne de ", 0), 0u) << r.rejets[0];
}

}  // namespace
}  // namespace tessaro::dim
