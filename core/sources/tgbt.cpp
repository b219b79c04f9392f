/*
 * Sizes the main low-voltage board for the project's non-solar sources and reports it as one JSON
 * record. calcul turns each source into a line with a kVA, a current and a rating. It takes the
 * transfer-switch rating from the cascade in R.cables, or from calc, and builds the transfer logic
 * and a device list. It sums the devices' heights, masses and losses to pick an enclosure from the
 * built-in library or a generic estimate. Mass, heat dissipation, each source's energy on the
 * typical day and generator fuel then follow from that enclosure and from R.sim; the three library
 * functions expose the same constant tables.
 */
#include "sources/tgbt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "commun/js.h"
#include "sources/archi.h"
#include "sources/cascade.h"
#include "sources/liste.h"
#include "sources/site.h"

namespace tessaro::sources {

namespace {

std::string nf(double x) { return js::nombreFr(x, 0); }
std::string nf1(double x) { return js::nombreFrCourt(x, 1); }

// A transfer-switch range: calcul lists it among the models when the switch rating lies within
// [min, max] amperes, both bounds included.
struct GammeATS {
  const char* fab;
  const char* gamme;
  double min, max;
  const char* remarque;
};
constexpr std::array<GammeATS, 6> ATS = {{
    {"Socomec", "ATyS p M / ATyS d M", 40, 160, "motorisé, modulaire"},
    {"Socomec", "ATyS p / ATyS t", 125, 3200, "interrupteur motorisé, contrôleur ATyS C55/C65, jusqu'à 3 sources"},
    {"Schneider Electric", "TransferPacT Active Automatic", 40, 3200, "PC, AC-33B"},
    {"ABB", "TruONE ATS", 30, 1600, "contrôleur intégré"},
    {"Chint", "NZ7", 16, 3200, "catégorie PC/CB"},
    {"VELDORA PRO", "Inverseur automatique VELDORA PRO", 16, 1600, "selon catalogue VELDORA PRO"},
}};

struct Taille {
  double h, l, p, kg;  // [mm], [kg]
};
// An enclosure range; imax is the highest rating it is picked for automatically, and tailles lists
// its column sizes in the order deLaGamme searches them.
struct GammeARM {
  const char* fab;
  const char* gamme;
  double imax;  // [A]
  std::vector<Taille> tailles;
  const char* ip;
};
// Built once on first call and shared by reference; its order decides which range choisirArmoire
// tries first and which range an index in tgbt.armoire designates.
const std::vector<GammeARM>& armoires() {
  static const std::vector<GammeARM> a = {
      {"Schneider Electric", "PrismaSeT G", 630, {{1030, 600, 250, 45}, {1530, 600, 250, 60}, {1830, 600, 250, 72}}, "IP30 à IP55"},
      {"Schneider Electric", "PrismaSeT P", 4000, {{2000, 650, 400, 150}, {2000, 800, 600, 190}, {2000, 1000, 600, 230}}, "IP30 à IP55"},
      {"Legrand", "XL³ 400", 400, {{1050, 575, 175, 38}, {1500, 575, 175, 52}}, "IP30 à IP43"},
      {"Legrand", "XL³ 800", 800, {{1550, 700, 225, 75}, {1950, 700, 475, 115}}, "IP30 à IP43"},
      {"Legrand", "XL³ 4000", 4000, {{2000, 725, 725, 170}, {2000, 975, 725, 210}}, "IP30 à IP55"},
      {"Rittal", "AX (coffret)", 160, {{1000, 600, 300, 40}, {1200, 800, 300, 55}}, "IP55 à IP66"},
      {"Rittal", "VX25", 4000, {{2000, 600, 600, 130}, {2000, 800, 600, 155}, {2000, 1200, 600, 210}}, "IP55"},
      {"Hager", "Quadro", 630, {{1650, 550, 250, 55}, {2050, 800, 400, 95}}, "IP31 à IP55"},
  };
  return a;
}

// Ten standby sizes per maker [kVA]; the model names follow each maker's series.
constexpr std::array<double, 10> TAILLES_GE = {22, 33, 44, 66, 88, 110, 150, 220, 330, 550};
// A generator series: the model name is avant, then the kVA without decimals, then apres.
struct SerieGE {
  const char* fab;
  const char* avant;
  const char* apres;
};
constexpr std::array<SerieGE, 4> GE = {{
    {"Cummins", "C", "D5"},
    {"FG Wilson", "P", "-1"},
    {"Kohler-SDMO", "J", ""},
    {"Caterpillar", "DE", "E0"},
}};

// E.g. the Cummins series at 110 kVA gives "C110D5".
std::string modeleGE(const SerieGE& s, double kva) { return s.avant + nf(kva) + s.apres; }

// ---- board content --------------------------------------------------------------------------------------

enum class Sorte { Inverseur, Arrivee, Depart, Autre };

// One device of the board: rep is its reference mark, des its description, car the characteristics
// text shown in the content list.
struct Appareil {
  std::string rep, des, car;
  Sorte sorte = Sorte::Autre;
  double cal = 0;  // rating [A], 0 unrated
};

// Vertical space one device takes in the enclosure [mm], summed into the required height. Switches
// take 450 above 250 A, else 300; other rated devices take 300 above 250 A, 200 above 125 A, else
// 150; unrated ones take 100. E.g. a 160 A departure takes 200.
double hauteur(const Appareil& a) {
  if (a.sorte == Sorte::Inverseur) return a.cal > 250 ? 450 : 300;
  if (a.cal > 0) return a.cal > 250 ? 300 : a.cal > 125 ? 200 : 150;
  return 100;
}

// Device mass [kg] by rating steps: switches 90 above 630 A, 45 above 250 A, else 15; other rated
// devices 40, 18, 6 or 2 above 630, 250, 100 A and below; unrated devices 1.5.
double masse(const Appareil& a) {
  if (a.sorte == Sorte::Inverseur) return a.cal > 630 ? 90 : a.cal > 250 ? 45 : 15;
  if (a.cal > 0) return a.cal > 630 ? 40 : a.cal > 250 ? 18 : a.cal > 100 ? 6 : 2;
  return 1.5;
}

// Losses at the load factor k (0.8 for switches and arrivals, 0.6 otherwise) [W].
double pertes(const Appareil& a) {
  // Full-load loss by rating step, scaled by the square of the load factor: a 400 A arrival gives
  // 55 × 0.8² = 35.2 W, an unrated device 3 × 0.6² = 1.08 W.
  const double p = a.cal <= 0 ? 3 : a.cal > 630 ? 120 : a.cal > 250 ? 55 : a.cal > 100 ? 22 : 8;
  const double k = a.sorte == Sorte::Inverseur || a.sorte == Sorte::Arrivee ? 0.8 : 0.6;
  return p * k * k;
}

// Every rating this file derives itself (lines, fallback switch, meter CTs, departures) passes
// through calibreAuMoins with 16 as its second argument, so they all follow one rule.
double calibreTableau(double x) { return calibreAuMoins(x, 16); }

struct Ligne {
  Source s;
  std::string ref;
  double kva = 0, I = 0, cal = 0;
};

// ---- enclosure ----------------------------------------------------------------------------------------

struct Armoire {
  std::string nom, ip;
  double h = 0, l = 0, p = 0, kgVide = 0;  // one column [mm], [kg]
  // Number of identical columns placed side by side when one is not tall enough; it multiplies
  // both the width and the empty mass.
  int colonnes = 1;
  bool generique = false;
};

// Height tier of 1200, 1800 or 2000 mm from the required height, then as many columns as needed:
// 2450 mm needs 2000 mm columns and ceil(2450 ÷ 2000) = 2 of them. Required heights up to 1800 mm
// always fit one column. Above 400 A the column is wider, deeper and heavier.
Armoire generique(double requise, double cal) {
  Armoire a;
  a.generique = true;
  a.nom = "Armoire générique (estimation)";
  a.h = requise > 1800 ? 2000 : requise > 1300 ? 1800 : 1200;
  a.colonnes = static_cast<int>(std::ceil(requise / a.h));
  a.l = cal > 400 ? 800 : 600;
  a.p = cal > 400 ? 600 : 300;
  a.kgVide = cal > 400 ? 160 : 60;
  a.ip = "IP43 conseillé (IP54 en local poussiéreux)";
  return a;
}

// Takes the first listed size whose height covers the requirement, with one column. When none
// does, it takes the tallest and adds columns: XL³ 400 with 1800 mm required has nothing that
// tall, so it uses 1500 mm and ceil(1800 ÷ 1500) = 2 columns. The range needs at least one size.
Armoire deLaGamme(const GammeARM& g, double requise) {
  Armoire a;
  a.nom = std::string(g.fab) + " " + g.gamme;
  a.ip = g.ip;
  const Taille* t = nullptr;
  for (const Taille& x : g.tailles)
    if (x.h >= requise) {
      t = &x;
      break;
    }
  if (!t) {
    t = &g.tailles.front();
    for (const Taille& x : g.tailles)
      if (x.h > t->h) t = &x;
    a.colonnes = static_cast<int>(std::ceil(requise / t->h));
  }
  a.h = t->h;
  a.l = t->l;
  a.p = t->p;
  a.kgVide = t->kg;
  return a;
}

// The chosen enclosure (`tgbt.armoire`: a library index, or "gen"), else the first range whose maximum
// current covers the rating, else the generic estimate.
Armoire choisirArmoire(const Json& projet, double requise, double cal) {
  const Json& choix = champ(champ(projet, "tgbt"), "armoire");
  // "gen" is tested before the index, so it forces the generic estimate whatever the rating; an
  // index outside the library falls through to the automatic choice.
  if (texte(choix) == "gen") return generique(requise, cal);
  const std::int64_t i = entier(choix, -1);
  if (i >= 0 && i < static_cast<std::int64_t>(armoires().size())) return deLaGamme(armoires()[i], requise);
  // Ranges are tried in library order: 500 A stops at PrismaSeT G (630 A), and above 4000 A no
  // range qualifies.
  for (const GammeARM& g : armoires())
    if (g.imax >= cal) return deLaGamme(g, requise);
  return generique(requise, cal);
}

// ---- energy exchanges -----------------------------------------------------------------------------------

Json echange(const std::string& nom, double kwhJ, double charge) {
  // Daily kWh, yearly MWh (× 365 ÷ 1000) and share of the day's consumption: 12 kWh a day gives
  // 4.38 MWh a year and 30 % of a 40 kWh day. The share is 0 when consumption is not positive.
  return {{"nom", nom}, {"kwhJ", kwhJ}, {"mwhAn", kwhJ * 365 / 1000}, {"pct", charge > 0 ? 100 * kwhJ / charge : 0}};
}

}  // namespace

Json bibliothequeATS() {
  Json r = Json::array();
  for (const GammeATS& g : ATS)
    r.push_back({{"fab", g.fab}, {"gamme", g.gamme}, {"min", g.min}, {"max", g.max}, {"remarque", g.remarque}});
  return r;
}

// Built from the same table choisirArmoire searches, so a range's position in this list is the
// index tgbt.armoire expects.
Json bibliothequeARM() {
  Json r = Json::array();
  for (const GammeARM& g : armoires()) {
    Json t = Json::array();
    for (const Taille& x : g.tailles) t.push_back({{"h", x.h}, {"l", x.l}, {"p", x.p}, {"kg", x.kg}});
    r.push_back({{"fab", g.fab}, {"gamme", g.gamme}, {"imax", g.imax}, {"tailles", std::move(t)}, {"ip", g.ip}});
  }
  return r;
}

// For each maker, the ten standard sizes as [model name, kVA] pairs.
Json bibliothequeGE() {
  Json r = Json::array();
  for (const SerieGE& s : GE) {
    Json m = Json::array();
    for (double k : TAILLES_GE) m.push_back(Json::array({modeleGE(s, k), k}));
    r.push_back({{"fab", s.fab}, {"modeles", std::move(m)}});
  }
  return r;
}

// E.g. 110 kVA gives 0.25 + 2 ÷ 130 ≈ 0.265 L/kWh; the figure falls toward 0.25 as the rating
// grows.
double consommationSpecifique(double kva) { return kva > 0 ? 0.25 + 0.1 * 20 / (kva + 20) : 0.3; }

Json calcul(const Json& projet, const Json& R) {
  const Site site = lireSite(projet, R);
  const Json& cables = champ(R, "cables");
  // calc runs only when R.cables.cascade is not an object; its result is kept in this local so
  // that the reference below stays valid.
  const Json cascadeCalculee = champ(cables, "cascade").is_object() ? Json() : sources::calc(projet, R);
  const Json& cascade = champ(cables, "cascade").is_object() ? champ(cables, "cascade") : cascadeCalculee;
  const std::string poles = site.tri ? "4P" : "2P";
  // Recommended generator power: geStd of 1.25 × the site's kVA. It is the default for generator
  // lines without an entered power and the target of the model search.
  const double geRec = geStd(1.25 * site.kva);

  // 2. source lines
  std::vector<Ligne> lignes;
  // Starting from the site current keeps the fallback switch rating at least at the site's demand,
  // even when every line is smaller.
  double imax = site.I;
  for (const Source& s : nonSolaires(projet)) {
    Ligne l{s, "S" + std::to_string(lignes.size() + 1)};
    // An entered kVA wins; a grid line without one gets ceil(1.1 × site kVA), e.g. 40 kVA → 44;
    // any other type gets geRec.
    l.kva = s.kva > 0 ? s.kva : s.type == "reseau" ? std::ceil(1.1 * site.kva) : geRec;
    l.I = courant(site, l.kva);
    l.cal = calibreTableau(l.I);
    imax = std::max(imax, l.I);
    lignes.push_back(std::move(l));
  }
  const Json& ats = champ(cascade, "ats");
  const bool avecCascade = ats.is_array() && !ats.empty();
  // The cascade's last switch sets the rating; without a cascade it is the board rating of 1.25 ×
  // the largest current.
  const double calATS = avecCascade ? nombre(champ(ats.back(), "cal"), 0) : calibreTableau(1.25 * imax);

  // 3. architecture text
  const int n = static_cast<int>(lignes.size());
  std::string archiTxt;
  if (avecCascade) {
    const std::string_view mode = texte(champ(cascade, "mode"));
    archiTxt = std::to_string(ats.size()) + " ATS" +
               (mode == "unique3" ? " à 3 entrées" : mode == "libre" ? " (montage libre)" : " en cascade") + " : " +
               std::string(texte(champ(cascade, "texte")));
  } else {
    // Without a cascade the text follows the line count: 3 sources give "2 ATS en cascade", a
    // single source "aucun".
    archiTxt = n < 2 ? "aucun" : n == 2 ? "1 ATS 2 voies" : std::to_string(n - 1) + " ATS en cascade";
  }

  // 4. switch models and generators
  Json modeles = Json::array();
  // Zero, one or several ranges can match the same rating.
  for (const GammeATS& g : ATS)
    if (calATS >= g.min && calATS <= g.max)
      modeles.push_back({{"fab", g.fab}, {"gamme", g.gamme}, {"remarque", g.remarque}});
  Json geModeles = Json::array();
  for (const SerieGE& s : GE) {
    // The search stops before the last size, so when none reaches geRec find_if returns that last
    // element and the model is capped at 550 kVA. geRec 100 gives 110 for every maker.
    const double k = *std::find_if(TAILLES_GE.begin(), TAILLES_GE.end() - 1, [&](double t) { return t >= geRec; });
    geModeles.push_back({{"fab", s.fab}, {"modele", modeleGE(s, k)}, {"kva", k}});
  }

  // 5. transfer logic
  std::vector<Source> ordre;
  for (const Ligne& l : lignes) ordre.push_back(l.s);
  Json logique = Json::array();
  // Transfer logic is written only with two or more lines, and the priority order is the order of
  // the lines.
  if (n >= 2) {
    std::string noms;
    for (const Source& s : ordre) noms += (noms.empty() ? "" : " → ") + s.nom;
    logique.push_back("Ordre de priorité : " + noms + ".");
    logique.push_back("« " + ordre[0].nom +
                      " » disponible et conforme (tension ±10 %, fréquence ±5 %) : le TGBT est alimenté par cette source.");
    // avant accumulates the lost sources, so the third step reads "Absence de A et de B".
    std::string avant = ordre[0].nom;
    for (int i = 1; i < n; ++i) {
      const Source& s = ordre[i];
      logique.push_back("Absence de " + avant + " : " +
                        (s.type == "groupe"
                             ? std::string("ordre de démarrage du groupe après 3 à 5 s, bascule quand sa tension est stable (environ 10 s)")
                             : "bascule sur " + s.nom + " après 3 s") +
                        ".");
      avant += " et de " + s.nom;
    }
    logique.push_back("Retour de la source prioritaire : temporisation de retour 60 à 180 s, rebascule, puis refroidissement du groupe 2 à 5 min avant arrêt.");
    logique.push_back("Verrouillage mécanique et électrique entre positions : jamais deux sources en parallèle. Le solaire (onduleurs) reste côté utilisation, en aval de l'ATS, et se synchronise sur la source présente.");
    logique.push_back("Inverseurs : " + std::string(texte(champ(cascade, "texte"))));
  }

  // 6. board content
  std::vector<Appareil> app;
  // Arrival breakers Q1…Qn, one per line, each with that line's board rating.
  for (int i = 0; i < n; ++i)
    app.push_back({"Q" + std::to_string(i + 1), "Disjoncteur d'arrivée " + lignes[i].s.nom,
                   poles + " " + nf(lignes[i].cal) + " A", Sorte::Arrivee, lignes[i].cal});
  if (avecCascade) {
    // Each cascade switch becomes a device: its inputs are joined as "name [role]" separated by
    // slashes, and its rating drives height, mass and losses.
    for (const Json& a : ats) {
      std::string e;
      for (const Json& x : champ(a, "e"))
        e += (e.empty() ? "" : " / ") + std::string(texte(champ(x, "nom"))) + " [" + std::string(texte(champ(x, "role"))) + "]";
      const double c = nombre(champ(a, "cal"), 0);
      app.push_back({std::string(texte(champ(a, "rep"))), "Inverseur de sources automatique : " + e,
                     poles + " " + nf(c) + " A, CEI 60947-6-1, AC-33B", Sorte::Inverseur, c});
    }
  }
  app.push_back({"F1", "Parafoudre type 1+2 + protection associée", "Iimp 12,5 kA/pôle, Up ≤ 1,5 kV", Sorte::Autre, 0});
  app.push_back({"P1", "Centrale de mesure (U, I, P, kWh par source)", "Modbus, TC " + nf(calibreTableau(imax)) + "/5 A",
                 Sorte::Autre, 0});
  // Departure numbering continues after the arrivals: with two lines and solar the departures are
  // Q3, Q4 and Q5; without solar they are Q3 and Q4.
  int q = n;
  const Json& ond = champ(R, "ond");
  const double pacTotal = nombre(champ(ond, "pac"), 0);
  if (ond.is_object() && pacTotal > 0) {
    // pac is divided by 1000 before courant, like the kVA figures, and the current gets a 25 %
    // margin.
    const double c = calibreTableau(1.25 * courant(site, pacTotal / 1000));
    app.push_back({"Q" + std::to_string(++q), "Départ onduleurs / système solaire",
                   poles + " " + nf(c) + " A, différentiel 300 mA", Sorte::Depart, c});
  }
  // Essential departures are rated for 70 % of the site current, non-essential ones for 50 %.
  const double cEss = calibreTableau(0.7 * site.I);
  app.push_back({"Q" + std::to_string(++q), "Départ charges essentielles (TD secouru)", poles + " " + nf(cEss) + " A",
                 Sorte::Depart, cEss});
  const bool delester = aDelester(projet);
  const double cNon = calibreTableau(0.5 * site.I);
  // Without load shedding the characteristics show the delestables text and the departure stays
  // unrated, so it counts 100 mm, 1.5 kg and 1.08 W.
  app.push_back({"Q" + std::to_string(++q), "Départ charges non essentielles (délestables)",
                 delester ? poles + " " + nf(cNon) + " A + contacteur KMD" : delestables(projet), Sorte::Depart,
                 delester ? cNon : 0});
  // At least H1, even with no source line.
  app.push_back({"H1-H" + std::to_string(std::max(1, n)), "Voyants de présence par source et position de l'ATS",
                 "LED 230 V", Sorte::Autre, 0});

  // 7. enclosure
  double requise = 300, kgApp = 0, wApp = 0;
  for (const Appareil& a : app) {
    requise += hauteur(a);
    kgApp += masse(a);
    wApp += pertes(a);
  }
  // The enclosure follows the switch rating, not the largest line current.
  const Armoire arm = choisirArmoire(projet, requise, calATS);
  const double largeur = arm.l * arm.colonnes;

  // 8. mass and heat
  const double kgCuivre = calATS / 2.5 * 4 * 8.9 * (largeur / 1000 + 0.6) / 1000;
  const double masseTot = arm.kgVide * arm.colonnes + kgApp + kgCuivre;
  // Plus 0.05 W per ampere of switch rating.
  const double pertesTot = wApp + 0.05 * calATS;
  const double H = arm.h / 1000, W = largeur / 1000, D = arm.p / 1000;
  // Exposed area [m²]: front and back, both sides and the top, without the floor. A 1830 × 600 ×
  // 250 mm column gives 2.196 + 0.915 + 0.15 = 3.261 m², so 5.5 × 15 × 3.261 ≈ 269 W can leave it.
  const double surface = 2 * H * W + 2 * H * D + W * D;
  const double dissipe = 5.5 * 15 * surface;
  Json alertes = Json::array();
  if (pertesTot > dissipe)
    alertes.push_back("⚠ Les pertes dépassent ce que l'armoire dissipe naturellement (échauffement 15 K) : prévoir une ventilation forcée avec filtre ou une armoire plus grande.");

  // 9. energy exchanges on the typical day (sums of one day [Wh])
  const Json& sim = champ(R, "sim");
  const Json& tot = champ(sim, "totaux");
  // Dividing by 1000 turns the Wh totals into kWh per day.
  const double conso = nombre(champ(tot, "conso"), 0) / 1000, grid = nombre(champ(tot, "reseau"), 0) / 1000;
  const double groupe = nombre(champ(tot, "groupe"), 0) / 1000, nonServi = nombre(champ(tot, "nonServi"), 0) / 1000;
  const Json& heures = champ(sim, "heures");
  double hGE = 0;
  // Counts the hours, among the last 24 simulated ones, in which the generator supplies energy.
  if (heures.is_array())
    for (std::size_t i = heures.size() > 24 ? heures.size() - 24 : 0; i < heures.size(); ++i)
      if (nombre(champ(heures[i], "groupe"), 0) > 0) hGE += 1;
  std::vector<const Ligne*> reseaux, groupes;
  // Lines of type "groupe" go to groupes; every other line, grid included, goes to reseaux.
  for (const Ligne& l : lignes) (l.s.type == "groupe" ? groupes : reseaux).push_back(&l);
  // With two or more non-generator lines, tgbt.dispo2 percent of the simulated generator energy
  // (default 50, clamped to 0–90) goes to the second one. 20 kWh at 50 % gives 10 kWh to each.
  const double part2 = reseaux.size() >= 2
                           ? std::clamp(nombre(champ(champ(projet, "tgbt"), "dispo2"), 50), 0.0, 90.0) / 100
                           : 0;
  Json echanges = Json::array();
  // Stays null without a simulation, without consumption or without a generator line.
  Json carburant = nullptr;
  if (sim.is_object() && conso > 0) {
    // Solar is what remains of consumption after grid, generator and unserved energy, never below
    // zero.
    echanges.push_back(echange("Solaire", std::max(0.0, conso - grid - groupe - nonServi), conso));
    if (!reseaux.empty()) echanges.push_back(echange(reseaux[0]->s.nom, grid, conso));
    if (reseaux.size() >= 2) echanges.push_back(echange(reseaux[1]->s.nom, groupe * part2, conso));
    if (!groupes.empty()) {
      const double kwhGE = groupe * (1 - part2);
      echanges.push_back(echange(groupes[0]->s.nom, kwhGE, conso));
      const double cs = consommationSpecifique(groupes[0]->s.kva);
      // Litres a year = daily generator kWh × specific consumption × 365; running hours shrink by
      // the same share that goes to the second network.
      carburant = {{"nom", groupes[0]->s.nom}, {"cs", cs}, {"litresAn", kwhGE * cs * 365},
                   {"heuresAn", hGE * (1 - part2) * 365}};
    }
    echanges.push_back(echange("Non couvert (délestage)", nonServi, conso));
  }

  Json r = Json::object();
  r["tri"] = site.tri;
  r["U"] = site.U;
  r["kw"] = site.kw;
  r["kva"] = site.kva;
  r["I"] = site.I;
  r["poles"] = site.tri ? "4 pôles (neutre commuté)" : "2 pôles (phase + neutre)";
  Json jl = Json::array();
  for (const Ligne& l : lignes)
    jl.push_back({{"ref", l.ref}, {"nom", l.s.nom}, {"type", l.s.type}, {"prio", l.s.prio}, {"kvaSaisi", l.s.kva},
                  {"kva", l.kva}, {"I", l.I}, {"cal", l.cal}});
  r["lignes"] = std::move(jl);
  r["ordonnees"] = versJson(ordonnees(projet));
  r["Imax"] = imax;
  // The switch rating is reported only when there are at least two lines to switch between.
  r["calATS"] = n >= 2 ? Json(calATS) : Json();
  r["archiTxt"] = archiTxt;
  r["archi"] = typeArchi(projet, R);
  r["archiNom"] = nomArchi(projet, R);
  r["modeles"] = std::move(modeles);
  r["geRec"] = geRec;
  r["geModeles"] = std::move(geModeles);
  r["logique"] = std::move(logique);
  Json contenu = Json::array();
  for (const Appareil& a : app)
    contenu.push_back({{"rep", a.rep}, {"des", a.des}, {"car", a.car}, {"cal", a.cal}, {"h", hauteur(a)},
                       {"sorte", a.sorte == Sorte::Inverseur ? "ats" : a.sorte == Sorte::Arrivee ? "arrivee"
                                 : a.sorte == Sorte::Depart  ? "depart" : "autre"}});
  r["contenu"] = std::move(contenu);
  r["armoire"] = {{"nom", arm.nom},  {"generique", arm.generique}, {"h", arm.h}, {"l", arm.l}, {"p", arm.p},
                  {"colonnes", arm.colonnes}, {"largeur", largeur}, {"hRequise", requise}, {"ip", arm.ip}};
  r["masse"] = masseTot;
  r["pertes"] = pertesTot;
  r["dissipation"] = dissipe;
  r["ventilation"] = pertesTot > dissipe;
  r["echanges"] = std::move(echanges);
  r["carburant"] = std::move(carburant);
  r["classes"] = charges(projet);
  r["delestables"] = delestables(projet);
  r["texte"] = std::string(texte(champ(cascade, "texte")));
  // The cascade's notes come first, then its errors are appended as further notes.
  r["notes"] = champ(cascade, "notes").is_array() ? champ(cascade, "notes") : Json::array();
  for (const Json& e : champ(cascade, "erreurs")) r["notes"].push_back(e);
  r["alertes"] = std::move(alertes);
  return r;
}

}  // namespace tessaro::sources
