// Validation of the whole built-in catalogue (the data file as embedded, before the trusted-library
// filter): counts per kind, the fields each kind needs, and datasheet values that hold together.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "data/donnees.h"

namespace tessaro::donnees {
namespace {

const Json& catalogue() {
  static const Json c = analyserJson(embarque::catalogue());
  return c;
}
const Json& bibliotheques() {
  static const Json b = analyserJson(embarque::bibliotheques());
  return b;
}

std::string nomDe(const Json& r) { return std::string(texte(champ(r, "id"), "(sans id)")); }
double n(const Json& r, const char* cle) { return nombre(champ(r, cle), std::nan("")); }
bool positif(const Json& r, const char* cle) { return n(r, cle) > 0; }

// Identification and honesty fields every equipment record carries.
void verifierIdentite(const Json& r) {
  for (const char* cle : {"id", "fab", "mod", "src"}) {
    EXPECT_FALSE(texte(champ(r, cle)).empty()) << nomDe(r) << " : " << cle;
  }
  const Json& v = champ(r, "verifie");
  EXPECT_TRUE(v == true || v == false || v == "partiel") << nomDe(r) << " : verifie " << v.dump();
}

TEST(Catalogue, FichiersLisibles) {
  ASSERT_TRUE(catalogue().is_object());
  ASSERT_TRUE(bibliotheques().is_object());
  EXPECT_TRUE(analyserJson(embarque::dispo()).is_object());
  EXPECT_TRUE(analyserJson(embarque::mes_donnees()).is_object());
}

TEST(Catalogue, NombresParGenre) {
  EXPECT_EQ(champ(catalogue(), "PANNEAUX").size(), 94u);
  EXPECT_EQ(champ(catalogue(), "REGULATEURS").size(), 20u);
  std::map<std::string, int> genres, chimies;
  for (const Json& o : champ(catalogue(), "ONDULEURS")) ++genres[std::string(texte(champ(o, "kind")))];
  for (const Json& b : champ(catalogue(), "BATTERIES")) ++chimies[std::string(texte(champ(b, "chimie")))];
  // Grid inverters: 11 three-phase and 7 small single-phase ones (1.5 to 5 kW).
  EXPECT_EQ(genres, (std::map<std::string, int>{
                        {"hybride", 48}, {"autonome", 20}, {"chargeur", 17}, {"reseau", 18}, {"pompe", 1}}));
  int monophasesReseau = 0;
  for (const Json& o : champ(catalogue(), "ONDULEURS"))
    if (texte(champ(o, "kind")) == "reseau" && nombre(champ(o, "ph"), 0) == 1 && nombre(champ(o, "pac"), 0) <= 5000) ++monophasesReseau;
  EXPECT_EQ(monophasesReseau, 7);
  EXPECT_EQ(chimies, (std::map<std::string, int>{{"LFP", 89}, {"GEL", 13}, {"AGM", 1}, {"OPzS", 1}}));
}

TEST(Catalogue, IdentifiantsUniques) {
  std::set<std::string> vus;
  for (const char* liste : {"PANNEAUX", "ONDULEURS", "REGULATEURS", "BATTERIES"}) {
    for (const Json& r : champ(catalogue(), liste)) EXPECT_TRUE(vus.insert(nomDe(r)).second) << "doublon " << nomDe(r);
  }
}

TEST(Catalogue, Panneaux) {
  for (const Json& r : champ(catalogue(), "PANNEAUX")) {
    verifierIdentite(r);
    for (const char* cle : {"p", "voc", "isc", "vmp", "imp", "L", "l", "e", "kg", "cel"}) {
      EXPECT_TRUE(positif(r, cle)) << nomDe(r) << " : " << cle;
    }
    EXPECT_LT(n(r, "vmp"), n(r, "voc")) << nomDe(r);
    EXPECT_LT(n(r, "imp"), n(r, "isc")) << nomDe(r);
    EXPECT_NEAR(n(r, "vmp") * n(r, "imp"), n(r, "p"), 0.03 * n(r, "p")) << nomDe(r) << " : Vmp × Imp ≠ P";
    const double rendement = n(r, "p") / (n(r, "L") * n(r, "l") * 1e-6) / 1000;
    EXPECT_TRUE(rendement > 0.12 && rendement < 0.245) << nomDe(r) << " : rendement " << rendement;
    EXPECT_GT(n(r, "L"), n(r, "l")) << nomDe(r);
    EXPECT_TRUE(n(r, "gp") < -0.2 && n(r, "gp") > -0.6) << nomDe(r);
    EXPECT_TRUE(n(r, "gv") < -0.15 && n(r, "gv") > -0.45) << nomDe(r);
    EXPECT_TRUE(n(r, "gi") > 0 && n(r, "gi") < 0.1) << nomDe(r);
    EXPECT_TRUE(n(r, "bif") >= 0 && n(r, "bif") <= 1) << nomDe(r);
    // Voc per cell in series (whole, half or third cells) near 0.6–0.8 V.
    const double cellules = n(r, "cel");
    bool plausible = false;
    for (const double parties : {1.0, 2.0, 3.0, 4.0}) {
      const double parCellule = n(r, "voc") / (cellules / parties);
      plausible = plausible || (parCellule >= 0.6 && parCellule <= 0.8);
    }
    EXPECT_TRUE(plausible) << nomDe(r) << " : Voc par cellule";
  }
}

TEST(Catalogue, Onduleurs) {
  for (const Json& r : champ(catalogue(), "ONDULEURS")) {
    verifierIdentite(r);
    const std::string_view genre = texte(champ(r, "kind"));
    EXPECT_TRUE(positif(r, "pac")) << nomDe(r);
    EXPECT_TRUE(n(r, "ph") == 1 || n(r, "ph") == 3) << nomDe(r);
    EXPECT_GE(nombre(champ(r, "pic"), n(r, "pac")), n(r, "pac")) << nomDe(r);
    EXPECT_GE(nombre(champ(r, "pacMax"), n(r, "pac")), n(r, "pac")) << nomDe(r);
    EXPECT_TRUE(n(r, "rend") > 80 && n(r, "rend") <= 100) << nomDe(r);
    if (genre != "chargeur") {
      // A PV input: its voltage window inside the maximum voltage, trackers and current.
      const Json& mppt = champ(r, "mppt");
      ASSERT_EQ(mppt.size(), 2u) << nomDe(r);
      EXPECT_LT(nombre(mppt[0], 0), nombre(mppt[1], 0)) << nomDe(r);
      EXPECT_LE(nombre(mppt[1], 0), n(r, "vmax")) << nomDe(r);
      for (const char* cle : {"nmppt", "imppt", "ppv"}) EXPECT_TRUE(positif(r, cle)) << nomDe(r) << " : " << cle;
    }
    if (genre == "hybride" || genre == "autonome" || genre == "chargeur") {
      const Json& ubat = champ(r, "ubat");
      EXPECT_TRUE(ubat == 12 || ubat == 24 || ubat == 48 || ubat == "HV") << nomDe(r);
      const Json& plage = champ(r, "ubatPlage");
      if (ubat.is_number()) {
        ASSERT_EQ(plage.size(), 2u) << nomDe(r);
        EXPECT_TRUE(nombre(plage[0], 0) < nombre(ubat, 0) && nombre(ubat, 0) < nombre(plage[1], 0)) << nomDe(r);
      }
    }
    if (!texte(champ(r, "toutEnUn")).empty()) {
      const Json* b = trouver(catalogue(), texte(champ(r, "toutEnUn")));
      ASSERT_NE(b, nullptr) << nomDe(r);
      EXPECT_EQ(champ(*b, "integree"), champ(r, "id"));
    }
  }
}

TEST(Catalogue, Regulateurs) {
  for (const Json& r : champ(catalogue(), "REGULATEURS")) {
    verifierIdentite(r);
    EXPECT_TRUE(positif(r, "vmax") && positif(r, "ich")) << nomDe(r);
    EXPECT_TRUE(champ(r, "ubat").is_array() && !champ(r, "ubat").empty()) << nomDe(r);
    EXPECT_TRUE(champ(r, "pwm").is_boolean()) << nomDe(r);
  }
}

TEST(Catalogue, Batteries) {
  for (const Json& r : champ(catalogue(), "BATTERIES")) {
    verifierIdentite(r);
    for (const char* cle : {"u", "ah", "kwh", "dod", "cycles", "ich", "idech"}) {
      EXPECT_TRUE(positif(r, cle)) << nomDe(r) << " : " << cle;
    }
    EXPECT_NEAR(n(r, "u") * n(r, "ah") / 1000, n(r, "kwh"), 0.02 * n(r, "kwh")) << nomDe(r) << " : u × ah ≠ kwh";
    EXPECT_LE(n(r, "dod"), 100) << nomDe(r);
    const std::string_view montage = texte(champ(r, "montage"));
    EXPECT_TRUE(montage == "sol" || montage == "mur" || montage == "rack") << nomDe(r);
    if (booleen(champ(r, "armoire"), false)) {
      const Json& pcs = champ(r, "pcs");
      EXPECT_TRUE(positif(pcs, "pac") && positif(pcs, "iac") && !texte(champ(pcs, "tension")).empty()) << nomDe(r);
    }
  }
}

TEST(Catalogue, KitsNommentDesEquipementsExistants) {
  const Json& kits = champ(catalogue(), "KITS");
  EXPECT_EQ(kits.size(), 17u);
  for (const Json& k : kits) {
    for (const char* cle : {"panneau", "onduleur"}) {
      const Json& id = champ(k, cle);
      EXPECT_TRUE(id.is_null() || trouver(catalogue(), texte(id))) << nomDe(k) << " : " << cle;
    }
  }
}

// The ids that projects and the sizing name, and the telling rows of the datasheets.
TEST(Catalogue, IdentifiantsRequisEtFichesTypes) {
  const Json& bib = integrees();
  const Json& panneaux = champ(bib, "PANNEAUX");
  ASSERT_GE(panneaux.size(), 2u);
  EXPECT_EQ(champ(panneaux[1], "id"), "nv-f443") << "le panneau par défaut est le deuxième de la bibliothèque";
  const Json* pompe = trouver(bib, "gen-vfd2k2");
  ASSERT_NE(pompe, nullptr);
  EXPECT_EQ(champ(*pompe, "kind"), "pompe");

  const Json* hybride = trouver(bib, "co-8k-lp1");
  ASSERT_NE(hybride, nullptr);
  EXPECT_EQ(champ(*hybride, "mpptPleine"), Json({230, 425}));
  EXPECT_EQ(champ(*hybride, "parallele"), true);
  const Json* reseau = trouver(bib, "hu-100ktl-m2");
  ASSERT_NE(reseau, nullptr);
  EXPECT_EQ(n(*reseau, "iacMax"), 160.4);
  const Json* armoire = trouver(bib, "cw-bess-241");
  ASSERT_NE(armoire, nullptr);
  EXPECT_EQ(champ(*armoire, "pcs"), Json({{"pac", 108000}, {"iac", 155.9}, {"tension", "400 V 3P4W"}}));
  const Json* topcon = trouver(bib, "gen-topcon-650");
  ASSERT_NE(topcon, nullptr);
  EXPECT_EQ(n(*topcon, "bif"), 0.85);
}

TEST(Catalogue, AutresBibliotheques) {
  const Json& b = bibliotheques();
  const std::pair<const char*, std::size_t> tailles[] = {
      {"SYSTEMES", 10}, {"APPAREILS", 44},   {"OBSTACLES", 17}, {"SITES", 7},       {"POSES", 7},
      {"POMPES", 6},    {"ACCESSOIRES", 41}, {"TOITS", 5},      {"COUVERTURES", 5}, {"COMPAT_FELICITY", 19}};
  for (const auto& [cle, taille] : tailles) EXPECT_EQ(champ(b, cle).size(), taille) << cle;
  EXPECT_EQ(champ(champ(b, "SYSTEMES")[1], "id"), "hybride");
  EXPECT_EQ(champ(b, "VILLES")[0], Json({"Kinshasa", -4.325, 15.322}));
  std::map<std::string, int> categories;
  for (const Json& a : champ(b, "APPAREILS")) ++categories[std::string(texte(element(a, 0)))];
  EXPECT_EQ(categories, (std::map<std::string, int>{{"Éclairage", 4},
                                                    {"Froid", 3},
                                                    {"Climatisation", 4},
                                                    {"Multimédia", 4},
                                                    {"Bureau", 4},
                                                    {"Cuisine", 5},
                                                    {"Entretien", 3},
                                                    {"Sécurité", 4},
                                                    {"Eau", 3},
                                                    {"Santé", 2},
                                                    {"Télécom", 4},
                                                    {"Atelier", 4}}));
  EXPECT_EQ(champ(b, "APPAREILS")[4], Json({"Froid", "Réfrigérateur (classe A)", 150, 5, 10, 0.5, false}));
  EXPECT_EQ(champ(champ(b, "ACCESSOIRES"), "mc4"), "Paire de connecteurs MC4 (mâle + femelle)");
}

}  // namespace
}  // namespace tessaro::donnees
