// The results contract: the schema's language, and the real results of the test projects against it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "coquille/contrat.h"
#include "coquille/recalcul.h"

namespace tessaro::coquille {
namespace {

Json lire(const std::string& chemin) {
  std::ifstream fichier(chemin, std::ios::binary);
  std::ostringstream contenu;
  contenu << fichier.rdbuf();
  return analyserJson(contenu.str());
}

const std::string DEPOT = TESSARO_DEPOT_DIR;

const Json& contrat() {
  static const Json s = lire(DEPOT + "/core/coquille/schema-R.json");
  return s;
}

// The example and the varied projects of the test data, by name.
std::vector<std::pair<std::string, std::string>> projetsEssai() {
  std::vector<std::pair<std::string, std::string>> projets{{"exemple", DEPOT + "/tests/donnees/exemple.tsolar"}};
  std::vector<std::filesystem::path> fichiers;
  for (const auto& f : std::filesystem::directory_iterator(DEPOT + "/tests/donnees/projets"))
    if (f.path().extension() == ".tsolar") fichiers.push_back(f.path());
  std::sort(fichiers.begin(), fichiers.end());
  for (const auto& f : fichiers) projets.emplace_back(f.stem().string(), f.string());
  return projets;
}

Json resultats(const std::string& fichier) {
  OptionsRecalcul options;
  options.avecEtude = true;
  return recalculer(lire(fichier), options).R;
}

std::string joindre(const std::vector<std::string>& textes) {
  std::string tout;
  for (const std::string& t : textes) tout += "\n  " + t;
  return tout;
}

TEST(ContratDesResultats, LangageDuSchema) {
  const Json s = analyserJson(R"({"types": {"piece": {"id": "texte", "kg?": "nombre"}}, "R": {
    "n": "nombre kWc", "t?": "texte", "b?": "booleen", "libre?": "tout",
    "liste": [{"q": "nombre"}], "carte?": {"*": "nombre"}, "p?": "@piece", "_note": "commentaire"}})");
  struct Cas {
    const char* valeur;
    std::vector<std::string> ecarts;
  };
  const std::vector<Cas> cas{
      {R"({"n": 1, "liste": []})", {}},
      {R"({"n": 1, "t": null, "libre": {"x": [1]}, "liste": [{"q": 2}], "carte": {"a": 1, "b": 2}})", {}},
      {R"({"liste": []})", {"R.n : absent"}},
      {R"({"n": "1", "liste": []})", {"R.n : nombre attendu, texte trouvé"}},
      {R"({"n": 1, "liste": [{"q": 1}, {"q": true}]})", {"R.liste[1].q : nombre attendu, booleen trouvé"}},
      {R"({"n": 1, "liste": [], "carte": {"a": "x"}})", {"R.carte.a : nombre attendu, texte trouvé"}},
      {R"({"n": 1, "liste": [], "devine": 3})", {"R.devine : membre absent du contrat"}},
      {R"({"n": 1, "liste": {}})", {"R.liste : tableau attendu, objet trouvé"}},
      {R"({"n": 1, "liste": [], "p": {"id": "a", "kg": 2}})", {}},
      {R"({"n": 1, "liste": [], "p": {"kg": 2}})", {"R.p.id : absent"}},
  };
  for (const Cas& c : cas) EXPECT_EQ(ecartsAuContrat(s, analyserJson(c.valeur)), c.ecarts) << c.valeur;
  EXPECT_EQ(membresOptionnels(s), (std::vector<std::string>{"R.t", "R.b", "R.carte", "R.p"}));
  std::vector<std::string> remplis;
  membresRemplis(s, analyserJson(R"({"n": 1, "t": null, "b": true, "liste": [], "p": {"id": "a", "kg": 1}})"), remplis);
  EXPECT_EQ(remplis, (std::vector<std::string>{"R.b", "R.p", "@piece.kg"}));
}

// Every test project's real results keep the contract, and every optional member of the contract is
// produced by at least one of them (a member no project fills is a guess, not a result).
TEST(ContratDesResultats, ResultatsDesProjetsEssai) {
  ASSERT_TRUE(champ(contrat(), "R").is_object()) << "core/coquille/schema-R.json illisible";
  const auto projets = projetsEssai();
  ASSERT_GE(projets.size(), 11u);
  std::vector<std::string> remplis;
  for (const auto& [nom, fichier] : projets) {
    const Json R = resultats(fichier);
    EXPECT_EQ(joindre(ecartsAuContrat(contrat(), R)), "") << nom;
    membresRemplis(contrat(), R, remplis);
  }
  const std::set<std::string> produits(remplis.begin(), remplis.end());
  std::vector<std::string> jamais;
  for (const std::string& c : membresOptionnels(contrat()))
    if (!produits.count(c)) jamais.push_back(c);
  EXPECT_EQ(joindre(jamais), "") << "membres du contrat qu'aucun projet d'essai ne produit";
}

// One project, one set of figures: for every test project the panels laid out, wired in strings, listed in
// the bill of materials and simulated by the engine are the same count, and a low-voltage bank sits inside
// its inverter's battery window.
TEST(ContratDesResultats, LesProjetsEssaiSontCoherents) {
  for (const auto& [nom, fichier] : projetsEssai()) {
    SCOPED_TRACE(nom);
    const Json R = resultats(fichier);
    const int poses = static_cast<int>(champ(champ(R, "calepinage"), "panneaux").size());
    const int cables = static_cast<int>(nombre(champ(champ(R, "chaines"), "nPan"), 0));
    int nomenclature = 0;
    for (const Json& l : champ(R, "nomenclature"))
      if (texte(champ(l, "cat")) == "Panneaux") nomenclature += static_cast<int>(nombre(champ(l, "q"), 0));
    if (texte(champ(lire(fichier), "systeme")) != "lampadaire") {
      EXPECT_EQ(poses, cables);
      EXPECT_EQ(nomenclature, cables);
    }
    const Json& prod = champ(champ(R, "moteur"), "prod");
    const double p = nombre(champ(champ(R, "pan"), "p"), 0);
    if (prod.is_object() && cables > 0 && p > 0) EXPECT_NEAR(nombre(champ(prod, "kwc"), 0) * 1000 / p, cables, 0.01);
    const Json& ond = champ(R, "ond");
    const Json& plage = champ(champ(ond, "unite").is_object() ? champ(ond, "unite") : ond, "ubatPlage");
    const Json& bat = champ(R, "bat");
    if (plage.is_array() && plage.size() == 2 && bat.is_object() && !champ(bat, "armoire").is_boolean()) {
      const double u = nombre(champ(bat, "u"), 0) * nombre(champ(champ(R, "prop"), "nbS"), 1);
      EXPECT_GE(u, nombre(plage[0], 0));
      EXPECT_LE(u, nombre(plage[1], 0));
    }
  }
}

}  // namespace
}  // namespace tessaro::coquille
