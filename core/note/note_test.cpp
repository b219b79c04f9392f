// The traced calculation note and its workbook, on results the recalculation produces from test projects.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "coquille/recalcul.h"
#include "data/donnees.h"
#include "note/interne.h"
#include "note/note.h"

namespace tessaro::note {
namespace {

const std::string DEPOT = TESSARO_DEPOT_DIR;

Json lireProjet(const std::string& nom) {
  std::ifstream f(DEPOT + (nom == "exemple" ? "/tests/donnees/exemple.tsolar" : "/tests/donnees/projets/" + nom + ".tsolar"));
  std::ostringstream s;
  s << f.rdbuf();
  return analyserJson(s.str());
}

struct Etude {
  Json P, R;
};

// The project as the recalculation settles it, and its results.
Etude recalculer(const Json& projet) {
  const coquille::Recalcul r = coquille::recalculer(projet, {});
  return {coquille::vueDuProjet(projet, r.sections), r.R};
}

const Json* chapitre(const Json& chapitres, const std::string& id) {
  for (const Json& c : chapitres)
    if (c["id"] == id) return &c;
  return nullptr;
}

const Json* etape(const Json& chapitres, const std::string& id, const std::string& titre) {
  const Json* c = chapitre(chapitres, id);
  if (!c) return nullptr;
  for (const Json& e : (*c)["etapes"])
    if (e["titre"] == titre) return &e;
  return nullptr;
}

Json appareils(int n) {
  Json l = Json::array();
  for (int i = 0; i < n; ++i) l.push_back({{"nom", "Appareil " + std::to_string(i + 1)}, {"w", 100 + i}, {"h", 2.5}, {"qte", 1}});
  return l;
}

std::size_t compter(const std::string& texte, const std::string& motif) {
  std::size_t n = 0;
  for (std::size_t i = texte.find(motif); i != std::string::npos; i = texte.find(motif, i + motif.size())) ++n;
  return n;
}

TEST(NoteDeCalcul, LaSommeDesAppareilsMontreSixTermesPuisPointsDeSuspension) {
  struct Cas {
    int appareils;
    std::size_t termes;
    bool suite;
    const char* origine;
  };
  for (const Cas& c : {Cas{8, 6, true, "plus de 6 appareils"}, Cas{6, 6, false, "4 à 6 appareils"},
                       Cas{4, 4, false, "4 à 6 appareils"}, Cas{3, 3, false, "3 appareils au plus"}}) {
    Json P = lireProjet("autonome");
    P["besoins"] = appareils(c.appareils);
    const Etude e = recalculer(P);
    const Json ch = chapitres(e.P, e.R, donnees::integrees());
    const Json* energie = etape(ch, "besoins", "Énergie journalière consommée");
    const Json* simultane = etape(ch, "besoins", "Puissance simultanée et pointe");
    ASSERT_TRUE(energie && simultane) << c.appareils;
    const std::string an = (*energie)["an"];
    EXPECT_EQ(compter(an, " × 2,5 × "), c.termes) << an;
    EXPECT_EQ(an.size() >= 6 && an.compare(an.size() - 6, 6, " + …") == 0, c.suite) << an;
    EXPECT_EQ((*energie)["donnees"].size(), static_cast<std::size_t>(c.appareils));
    EXPECT_EQ((*simultane)["donnees"][1][2], c.origine);
  }
}

TEST(NoteDeCalcul, UnProjetRaccordeAuReseauSuitLaRegleDAutoconsommationSansStockage) {
  const Etude e = recalculer(lireProjet("reseau-residentiel"));
  const Json ch = chapitres(e.P, e.R, donnees::integrees());
  const Json* pc = etape(ch, "champ", "Puissance crête nécessaire");
  ASSERT_TRUE(pc);
  EXPECT_EQ((*pc)["formule"], "Pc = 0,6 × E / (Hmoy × 0,8) (autoconsommation)");
  EXPECT_EQ(chapitre(ch, "batteries"), nullptr);

  const Etude autonome = recalculer(lireProjet("autonome"));
  const Json chA = chapitres(autonome.P, autonome.R, donnees::integrees());
  const Json* pcA = etape(chA, "champ", "Puissance crête nécessaire");
  ASSERT_TRUE(pcA);
  EXPECT_EQ((*pcA)["formule"], "Pc = E / (Hmin × PR)");
  EXPECT_NE(chapitre(chA, "batteries"), nullptr);
}

TEST(NoteDeCalcul, LeGroupeDonneLeCourantEtLeCalibreDeLInverseurALaTensionDuPays) {
  // The test project is in Côte d'Ivoire (220/380 V); the same generator in France runs at 230/400 V.
  struct Cas {
    double kva;
    int phases;
    const char* pays;
    const char* resultat;
    const char* tension;
  };
  for (const Cas& c : {Cas{30, 3, "CI", "I = 45,6 A → inverseur 50 A 4P", "380 V"},
                       Cas{15, 1, "CI", "I = 68,2 A → inverseur 80 A 2P", "220 V"},
                       Cas{30, 3, "FR", "I = 43,3 A → inverseur 50 A 4P", "400 V"},
                       Cas{15, 1, "FR", "I = 65,2 A → inverseur 80 A 2P", "230 V"}}) {
    Json P = lireProjet("hybride-groupe");
    P["groupe"]["kva"] = c.kva;
    P["materiel"]["phases"] = c.phases;
    P["site"]["pays"] = c.pays;
    const Etude e = recalculer(P);
    const Json ch = chapitres(e.P, e.R, donnees::integrees());
    const Json* s = chapitre(ch, "sources");
    ASSERT_TRUE(s);
    const Json& et = (*s)["etapes"][0];
    EXPECT_EQ(et["res"], c.resultat) << c.pays;
    EXPECT_EQ(et["donnees"][1][1], c.tension) << c.pays;
  }
  EXPECT_EQ(calibreInverseur(16), 16);
  EXPECT_EQ(calibreInverseur(16.01), 20);
  EXPECT_EQ(calibreInverseur(800), 800);
  EXPECT_EQ(calibreInverseur(866.03), 867);
}

TEST(NoteDeCalcul, LeSigneImprimeSuitLeVerdictDesTolerances) {
  // A value within the tolerance passes and says "≥" against the tolerated threshold, never "<".
  EXPECT_EQ(comparaison(9800, 10000, 0.97, "Wc", "P"), "P 9\u202f800 Wc ≥ 97 % de 10\u202f000 Wc (9\u202f700 Wc)");
  EXPECT_EQ(comparaison(9600, 10000, 0.97, "Wc", "P"), "P 9\u202f600 Wc < 97 % de 10\u202f000 Wc (9\u202f700 Wc)");
  EXPECT_EQ(comparaison(10000, 10000, 0.97, "Wc", "P"), "P 10\u202f000 Wc ≥ 10\u202f000 Wc");
  // The voltage drop is judged as printed (2 decimals), in the note and in the workbook alike.
  EXPECT_TRUE(chuteConforme(1.504, 1.5));
  EXPECT_FALSE(chuteConforme(1.506, 1.5));
  EXPECT_FALSE(chuteConforme(1.51, 1.5));
}

TEST(NoteDeCalcul, LaNoteEtLeClasseurDonnentLesMemesValeursEtLesMemesVerdicts) {
  for (const char* nom : {"exemple", "autonome", "reseau-residentiel", "hybride-groupe", "centrale-sol-100", "vide"}) {
    const Etude e = recalculer(lireProjet(nom));
    const Json ch = chapitres(e.P, e.R, donnees::integrees());
    const Json cl = classeur(e.P, e.R, donnees::integrees());
    const Json& dim = cl["feuilles"][0]["lignes"];
    const Json& cab = cl["feuilles"][1]["lignes"];
    ASSERT_EQ(cl["feuilles"][0]["nom"], "Dimensionnement") << nom;
    ASSERT_EQ(cl["feuilles"][1]["nom"], "Câbles") << nom;
    // Every cable line of the note is a row of the workbook with the same drop and verdict.
    const Json* c = chapitre(ch, "cables");
    std::size_t lignes = 0;
    for (const Json& et : c ? (*c)["etapes"] : Json::array()) {
      if (et["verif"].is_null()) continue;
      ++lignes;
      ASSERT_LT(lignes, cab.size()) << nom;
      const Json& r = cab[lignes];
      EXPECT_EQ(r[9]["v"] == "conforme", et["verif"]["ok"].get<bool>()) << nom;
      EXPECT_EQ("ΔU = " + fr(r[7]["v"].get<double>(), 2) + " %", et["res"]) << nom;
    }
    EXPECT_EQ(cab.size(), lignes + 1) << nom;
    // The peak power row holds the formula and the note's value.
    for (const Json& r : dim) {
      if (r[1] != "Pc") continue;
      const Json* pc = etape(ch, "champ", "Puissance crête nécessaire");
      if (!pc) {  // no needs: no field chapter in the note, a zero target in the workbook
        EXPECT_EQ(r[2]["v"], 0) << nom;
        continue;
      }
      EXPECT_EQ("Pc ≥ " + fr(r[2]["v"].get<double>()) + " Wc", (*pc)["res"]) << nom;
    }
  }
}

TEST(NoteDeCalcul, LesFormulesDuClasseurRenvoientAuxCellulesDeLeursDonnees) {
  Json P = lireProjet("autonome");
  P["besoins"] = appareils(2);
  const Etude e = recalculer(P);
  const Json cl = classeur(e.P, e.R, donnees::integrees());
  const Json& lignes = cl["feuilles"][0]["lignes"];
  // Row 1 is the header: P1 h1 n1 E1 in rows 2–5, P2 h2 n2 E2 in rows 6–9, E in row 10.
  EXPECT_EQ(lignes[0][0], "Grandeur");
  EXPECT_EQ(lignes[4][2]["f"], "C2*C3*C4");
  EXPECT_EQ(lignes[4][2]["v"], 100 * 2.5);
  EXPECT_EQ(lignes[9][1], "E");
  EXPECT_EQ(lignes[9][2]["f"], "C5+C9");
  EXPECT_EQ(lignes[9][2]["v"], 100 * 2.5 + 101 * 2.5);
  EXPECT_EQ(lignes[12][1], "Pc");
  EXPECT_EQ(lignes[12][2]["f"], "C10/(C11*C12)");
}

}  // namespace
}  // namespace tessaro::note
