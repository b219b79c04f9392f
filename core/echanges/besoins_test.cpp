/*
 * Checks the spreadsheet import path and the .telec import. It covers CSV rows read through the
 * registered call, header detection with its defaults and the 15-row limit, parsing of typed
 * numbers, and counting of receptors.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "appel/appel.h"
#include "echanges/besoins.h"

namespace tessaro::echanges {
namespace {

// Goes through appel with a JSON array of arguments and parses the reply, so registration and
// argument passing are tested as well.
Json lignesCsv(std::string_view texte) {
  return analyserJson(appel("TSEchanges.lireCsv", Json::array({std::string(texte)}).dump()));
}

TEST(CsvEchanges, SeparateurEtLignesVides) {
  // With semicolons as separators the comma stays inside a cell, so "2,5" remains text.
  EXPECT_EQ(lignesCsv("a;b,c\n1;2,5"), analyserJson(R"J([["a","b,c"],["1","2,5"]])J"));
  // The " , " row and the empty line are dropped as blank, and a lone CR also ends a row.
  EXPECT_EQ(lignesCsv("a,b\r\n , \r\n\r\n1,2\r3,4"), analyserJson(R"J([["a","b"],["1","2"],["3","4"]])J"));
}

TEST(BesoinsDepuisLignes, ColonnesValeursEtDefauts) {
  const Json lignes = analyserJson(R"J([
      ["Liste des appareils du client"],
      [],
      ["Désignation", "Qté", "Puissance unitaire (W)", "Heures/jour", "Nuit (h)", "Démarrage"],
      ["Frigo", 1, "150", 24, 12, null],
      ["Lampe", 2.6, "1 200,5", null, 0.8, 2],
      ["Total", null, null],
      ["Ventilo", "", 0, 5],
      ["TV", 0, 80, 5, 9, null]])J");
  const Json r = besoinsDepuisLignes(lignes);
  // Frigo: a night of 12 of 24 h gives 0.5, and the empty starting cell gives pic 1 despite the
  // name. Lampe: 2.6 rounds to 3 and the hours default to 4. Total and Ventilo have no usable
  // power and are left out. TV: quantity 0 becomes 1, and a night of 9 of 5 h is capped at 1.
  const Json attendu = analyserJson(R"J({"besoins": [
      {"nom": "Frigo", "w": 150, "qte": 1, "h": 24, "nuit": 0.5, "pic": 1},
      {"nom": "Lampe", "w": 1200.5, "qte": 3, "h": 4, "nuit": 0.8, "pic": 2},
      {"nom": "TV", "w": 80, "qte": 1, "h": 5, "nuit": 1, "pic": 1}]})J");
  EXPECT_EQ(r, attendu);
}

// Without a starting column the name decides: heavy starters get 3.
TEST(BesoinsDepuisLignes, FacteurDeDemarrageParLeNom) {
  const Json r = besoinsDepuisLignes(analyserJson(
      R"J([["Appareil", "P (W)"], ["Frigo top", 100], ["Pompe de forage", 750], ["Congélateur", 200], ["Lampe", 10]])J"));
  std::vector<double> pics;
  for (const Json& b : champ(r, "besoins")) pics.push_back(nombre(champ(b, "pic"), 0));
  EXPECT_EQ(pics, (std::vector<double>{3, 3, 3, 1}));
  EXPECT_EQ(nombre(champ(champ(r, "besoins")[0], "nuit"), 0), 0.5);
  EXPECT_EQ(nombre(champ(champ(r, "besoins")[0], "h"), 0), 4);
}

TEST(BesoinsDepuisLignes, EnTeteAuDelaDeLaQuinziemeLigne) {
  const std::string message =
      "Colonnes introuvables : il faut au moins une colonne « Appareil » et une colonne « Puissance (W) ».";
  Json lignes = Json::array();
  // Fifteen filler rows push the header to index 15, past the search. Removing one brings it to
  // index 14, where it is found.
  for (int i = 0; i < 15; ++i) lignes.push_back(Json::array({"note"}));
  lignes.push_back(Json::array({"Appareil", "Puissance (W)"}));
  lignes.push_back(Json::array({"Lampe", 10}));
  EXPECT_EQ(texte(champ(besoinsDepuisLignes(lignes), "erreur")), message);
  lignes.erase(lignes.begin());
  EXPECT_EQ(champ(besoinsDepuisLignes(lignes), "besoins").size(), 1u);
  EXPECT_EQ(texte(champ(besoinsDepuisLignes(analyserJson(R"J([["Appareil", "Heures"]])J")), "erreur")), message);
}

TEST(NombreSaisi, Formes) {
  const std::pair<Json, double> cas[] = {{"1 200,5", 1200.5}, {"1\u00a0200", 1200}, {"3.5", 3.5}, {12, 12}, {" 7 ", 7}};
  for (const auto& [cellule, attendu] : cas) EXPECT_DOUBLE_EQ(nombreSaisi(cellule), attendu) << cellule.dump();
  // "12 W" stays NaN because removing the space leaves the unit in the text.
  for (const Json& c : {Json("abc"), Json(""), Json(nullptr), Json("12 W")}) EXPECT_TRUE(std::isnan(nombreSaisi(c))) << c.dump();
}

TEST(DepuisTelec, RecepteursComptesDansLesNiveaux) {
  Json prises = Json::array();
  for (int i = 0; i < 9; ++i) prises.push_back(Json::object({{"type", "prise"}}));
  const Json projet = {
      {"nom", "fichier"},
      {"projet", {{"client", "M. Kabila"}, {"adresse", "Gombe"}}},
      {"niveaux", Json::array({{{"pieces", Json::array({{{"objets", prises}},
                                                          {{"objets", Json::array({{{"type", "frigo"}}, {{"type", "dcl"}}, {{"type", "dcl"}}})}}})}},
                               {{"objets", Json::array({{{"type", "split_int"}}, {{"type", "porte"}}})}}})}};
  // Nine sockets give quantity 2, and the door type is ignored. The name comes from the file's own
  // nom because the project record has none, and the order follows RECEPTEURS.
  const Json r = depuisTelec(projet);
  EXPECT_EQ(texte(champ(r, "nom")), "fichier");
  EXPECT_EQ(texte(champ(r, "client")), "M. Kabila");
  const Json attendu = analyserJson(R"J([
      {"nom": "Prises de courant (d'après Tessaro 3D Elec)", "w": 200, "qte": 2, "h": 6, "nuit": 0.4, "pic": 1},
      {"nom": "Points lumineux (DCL) (d'après Tessaro 3D Elec)", "w": 15, "qte": 2, "h": 5, "nuit": 0.9, "pic": 1},
      {"nom": "Climatiseurs (split) (d'après Tessaro 3D Elec)", "w": 1100, "qte": 1, "h": 8, "nuit": 0.6, "pic": 3},
      {"nom": "Réfrigérateurs (d'après Tessaro 3D Elec)", "w": 150, "qte": 1, "h": 24, "nuit": 0.5, "pic": 3}])J");
  EXPECT_EQ(champ(r, "besoins"), attendu);
  EXPECT_EQ(texte(champ(depuisTelec(Json::object()), "nom")), "Projet Tessaro 3D Elec");
}

}  // namespace
}  // namespace tessaro::echanges
