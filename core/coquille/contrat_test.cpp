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

}  // namespace
}  // namespace tessaro::coquille
