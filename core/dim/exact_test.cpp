// Exact string sizing: string length, strings per tracker, string fuses (IEC 62548), the choice of grid
// inverters and the distribution of the strings, with the worked numbers of the sizing method.

#include "dim/exact.h"

#include <gtest/gtest.h>

#include "appel/appel.h"

namespace tessaro::dim {
namespace {

// A 30 kW three-phase grid inverter and a 500 W module (Voc 49.9 V, Vmp 41 V).
const Json ONDULEUR = {{"id", "o30"}, {"fab", "Essai"}, {"mod", "30K (3P)"}, {"kind", "reseau"}, {"pac", 30000},
                       {"vmax", 1100}, {"mppt", {200, 1000}}, {"unom", 600}, {"nmppt", 2}, {"imppt", 30},
                       {"iscMppt", 40}, {"chainesParMppt", 2}, {"ppv", 45000}, {"verifie", true}};
const Json MODULE = {{"id", "m500"}, {"fab", "Essai"}, {"mod", "M500"}, {"p", 500}, {"voc", 49.9}, {"vmp", 41},
                     {"isc", 14}, {"imp", 13}, {"gv", -0.25}, {"gp", -0.29}, {"fusible", 25}};

// The record with some fields changed.
Json avec(Json base, const Json& changes) {
  for (const auto& [cle, valeur] : changes.items()) base[cle] = valeur;
  return base;
}

TEST(Exact, LongueurDeChaine) {
  const Serie s = serie(ficheOnduleur(ONDULEUR), ficheModule(MODULE), {15, 70, ""});
  EXPECT_NEAR(s.vocTmin, 51.1475, 1e-9);  // 49.9 × (1 + 0.0025 × 10)
  EXPECT_EQ(s.nmax, 21);                   // floor(0.98 × 1,100 ÷ 51.15)
  EXPECT_FALSE(s.b3);
  EXPECT_NEAR(s.vmpTc, 41 * (1 - 0.0029 * 45), 1e-9);
  EXPECT_EQ(s.nmin, 6);  // ceil(210 ÷ 35.65)
  EXPECT_NEAR(s.cible, 600 / (41 * 0.942), 1e-9);
  EXPECT_EQ(s.n, 16);
  EXPECT_TRUE(s.ok);
  // The same through appel, with the sheets as the library records.
  const Json r = appelJson("TSDimB.serie", Json::array({ONDULEUR, MODULE, {{"tmin", 15}, {"tcmax", 70}}}).dump());
  EXPECT_EQ(r["nmax"], 21);
  EXPECT_EQ(r["n"], 16);
}

TEST(Exact, CasLimitesDeLaLongueur) {
  FicheOnduleur o = ficheOnduleur(ONDULEUR);
  FicheModule m = ficheModule(MODULE);
  // Two lengths equally close to the target: the longer wins (target 15.5 between 15 and 16).
  o.vnom = 15.5 * m.vmp * (1 + 20 * m.bVmp);
  EXPECT_EQ(serie(o, m, {15, 70, ""}).n, 16);
  // B3: a low MPPT maximum shortens the longest string.
  o = ficheOnduleur(ONDULEUR);
  o.mpptMax = 500;
  const Serie b3 = serie(o, m, {15, 70, ""});
  EXPECT_TRUE(b3.b3);
  EXPECT_EQ(b3.nmax, 11);  // 11 × 42.19 = 464 V ≤ 500 V
  // No length possible.
  o = ficheOnduleur(ONDULEUR);
  o.vdc = 300;
  o.mpptMax = 280;
  const Serie ko = serie(o, m, {15, 70, ""});
  EXPECT_FALSE(ko.ok);
  ASSERT_EQ(ko.alertes.size(), 1u);
  EXPECT_EQ(ko.alertes[0], "Aucune longueur de chaîne possible : Nmin 6 > Nmax 5.");
}

TEST(Exact, ChainesParMppt) {
  const struct {
    Json onduleur;
    bool y;
    int np;
    const char* limite;
  } cas[] = {
      {ONDULEUR, false, 2, "entrées par MPPT"},
      {ONDULEUR, true, 2, "courant de fonctionnement 30 A par MPPT"},  // 30 ÷ 13 = 2.3
      {avec(ONDULEUR, {{"iscMppt", 20}}), false, 1, "Isc maxi 20 A par MPPT (1,25 × Isc)"},
      {avec(ONDULEUR, {{"imppt", 12}, {"iscMppt", 0}}), false, 0, "courant de fonctionnement 12 A par MPPT"},
  };
  for (const auto& c : cas) {
    const ParMppt p = parMppt(ficheOnduleur(c.onduleur), ficheModule(MODULE), c.y);
    EXPECT_EQ(p.np, c.np) << c.limite;
    EXPECT_EQ(p.limite, c.limite);
  }
}

TEST(Exact, FusiblesDeChaine) {
  const struct {
    int chaines;
    double fusMax;
    double in;
    const char* texte;
  } cas[] = {
      {3, 25, 25, "Fusibles gPV 25 A sur chaque chaîne (1,5 × Isc = 21,0 A ≤ In ≤ 25,0 A, fusible série maxi du module 25 A)."},
      {3, 20, 0, "Aucun calibre normalisé entre 21,0 et 20,0 A : vérifiez le fusible série maxi du module."},
      {2, 25, 0, "Pas de fusible de chaîne (moins de 3 chaînes en parallèle)."},
      {4, 0, 25, "Fusibles gPV 25 A sur chaque chaîne (1,5 × Isc = 21,0 A ≤ In ≤ 33,6 A, fusible série maxi du module à confirmer)."},
  };
  for (const auto& c : cas) {
    const Json r = appelJson("TSDimB.fusibles",
                             Json::array({c.chaines, avec(MODULE, {{"fusible", c.fusMax}})}).dump());
    EXPECT_EQ(r["In"], c.in);
    EXPECT_EQ(r["texte"], c.texte);
    EXPECT_EQ(r["requis"], c.chaines >= 3);
  }
}

TEST(Exact, RepartitionEgale) {
  const Plan p = repartition(7, 2, 2, 16);
  ASSERT_EQ(p.lignes.size(), 4u);
  const int attendu[][3] = {{1, 1, 2}, {1, 2, 2}, {2, 1, 2}, {2, 2, 1}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(p.lignes[i].ond, attendu[i][0]);
    EXPECT_EQ(p.lignes[i].mppt, attendu[i][1]);
    EXPECT_EQ(p.lignes[i].chaines, attendu[i][2]);
    EXPECT_EQ(p.lignes[i].modules, attendu[i][2] * 16);
  }
  EXPECT_TRUE(p.egal);
  const Json j = appelJson("TSDimB.repartition", "[7, 2, 2, 16]");
  EXPECT_EQ(j["lignes"][3], (Json{{"ond", "OND2"}, {"mppt", "MPPT2"}, {"chaines", 1}, {"modules", 16}}));
  // A tracker left without a string is not listed.
  EXPECT_EQ(repartition(3, 1, 4, 10).lignes.size(), 3u);
}

TEST(Exact, ChoixDesOnduleursReseau) {
  // 240 kWp, target 192 kW AC, 100 kW and 30 kW models both within the limits: 2 × 100 kW (4 % off, step 0) ranks
  // before 7 × 30 kW (9.4 % off, step 1). Without weather the clipping estimate is the ratio rule.
  const Json o100 = avec(ONDULEUR, {{"id", "o100"}, {"mod", "100K"}, {"pac", 100000}, {"nmppt", 10}, {"ppv", 150000}});
  const Json o30 = avec(ONDULEUR, {{"nmppt", 3}});
  const Json liste = Json::array({o30, o100, {{"id", "vide"}, {"mod", "Sans fiche"}, {"pac", 5000}}});
  OptionsChoix opt;
  opt.kwc = 240;
  opt.cible = 192;
  opt.liste = &liste;
  opt.pan = &MODULE;
  const ResultatChoix r = choisir(opt);
  ASSERT_TRUE(r.meilleure.has_value());
  EXPECT_EQ(r.meilleure->mod, "Essai 100K");
  EXPECT_EQ(r.meilleure->n, 2);
  EXPECT_NEAR(r.meilleure->ecart, 8.0 / 192, 1e-12);
  EXPECT_TRUE(r.meilleure->okRatio);
  bool trente = false;
  for (const Solution& s : r.solutions)
    if (s.n == 7 && s.mod == "Essai 30K") trente = s.okRatio && s.okEcr && s.ecart > 0.05;
  EXPECT_TRUE(trente);
  ASSERT_FALSE(r.rejets.empty());
  EXPECT_NE(std::find(r.rejets.begin(), r.rejets.end(), "Sans fiche : fiche incomplète ou chaîne impossible"),
            r.rejets.end());
  EXPECT_DOUBLE_EQ(ecretage(Json::object(), 130, 100), (1.3 - 1.15) * 3.5);
  EXPECT_EQ(ecretage(Json::object(), 110, 100), 0);
}

}  // namespace
}  // namespace tessaro::dim
