#include "meteo/csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "appel/appel.h"
#include "meteo/calendrier.h"
#include "soleil/angles.h"

namespace tessaro::meteo {
namespace {

// ---- Fixture builders ----

// Month and day (1-based) of the hour index of the reference year.
void moisEtJour(int heure, int& mois, int& jour) {
  const int j = heure / 24;
  mois = 0;
  while (JOURS_AVANT_MOIS[mois + 1] <= j) ++mois;
  jour = j - JOURS_AVANT_MOIS[mois] + 1;
  ++mois;
}

std::string formater(const char* format, int a, int b, int c, int d) {
  char tampon[64];
  std::snprintf(tampon, sizeof tampon, format, a, b, c, d);
  return tampon;
}

// "YYYY-MM-DD hh:00" of an hour index of 2019.
std::string horodatageIso(int heure) {
  int mois = 0;
  int jour = 0;
  moisEtJour(heure, mois, jour);
  return formater("%04d-%02d-%02d %02d:00", 2019, mois, jour, heure % 24);
}

// A file: the header, then one row per hour index produced by `ligne`.
std::string fichier(const std::string& entete, int lignes, const std::function<std::string(int)>& ligne) {
  std::string t = entete + "\n";
  for (int i = 0; i < lignes; ++i) t += ligne(i) + "\n";
  return t;
}

// A daylight profile from 06:00 to 18:00 [W/m²].
double profil(int heure) { return std::max(0.0, std::round(900 * std::sin(pi * ((heure % 24) + 0.5 - 6) / 12))); }

SerieImportee importer(const std::string& texte, OptionsImport options = {}) { return importerCSV(texte, options); }

OptionsImport nomme(const char* nom) {
  OptionsImport o;
  o.nom = nom;
  return o;
}

// ---- The messages of a file that cannot be imported ----

TEST(ImporterCSV, MessagesDeRefus) {
  const std::string huitMille = fichier("GHI;T", 8000, [](int) { return "100;20"; });
  EXPECT_EQ(appelJson("TSMeteo8760.importerCSV", Json::array({huitMille}).dump())["erreur"],
            "8000 valeurs lues : il en faut une année (8 760 valeurs horaires ou 35 040 au quart d'heure), ou une "
            "colonne de dates");

  const std::string sansRayonnement = fichier("Date;Température;Vent", 8760, [](int i) { return horodatageIso(i) + ";20;2"; });
  EXPECT_EQ(importer(sansRayonnement).erreur,
            "colonne du rayonnement introuvable (en-tête attendu : GHI, GlobHor, G(h), ou GPI / POA pour une mesure "
            "sur plan incliné)");

  // 1 January to 15 December: the last 16 days (384 hours) are missing.
  const std::string troue = fichier("Date;GHI", HEURES_AN - 384, [](int i) { return horodatageIso(i) + ";100"; });
  EXPECT_EQ(importer(troue).erreur,
            "384 heures manquantes dans le fichier (plus de 15 jours) : complétez-le ou prenez l'année type PVGIS");
}

// ---- A typical meteorological year in the TMY3 layout (Wilcox and Marion 2008, NREL/TP-581-43156):
// a station line, a header of 68 columns, then 8,760 rows stamped MM/DD/YYYY and 01:00 to 24:00 (the
// end of each hour), each month taken from its own year. ----

const char* const enteteTMY3 =
    "Date (MM/DD/YYYY),Time (HH:MM),ETR (W/m^2),ETRN (W/m^2),GHI (W/m^2),GHI source,GHI uncert (%),DNI (W/m^2),"
    "DNI source,DNI uncert (%),DHI (W/m^2),DHI source,DHI uncert (%),GH illum (lx),GH illum source,"
    "Global illum uncert (%),DN illum (lx),DN illum source,DN illum uncert (%),DH illum (lx),DH illum source,"
    "DH illum uncert (%),Zenith lum (cd/m^2),Zenith lum source,Zenith lum uncert (%),TotCld (tenths),"
    "TotCld source,TotCld uncert (code),OpqCld (tenths),OpqCld source,OpqCld uncert (code),Dry-bulb (C),"
    "Dry-bulb source,Dry-bulb uncert (code),Dew-point (C),Dew-point source,Dew-point uncert (code),RHum (%),"
    "RHum source,RHum uncert (code),Pressure (mbar),Pressure source,Pressure uncert (code),Wdir (degrees),"
    "Wdir source,Wdir uncert (code),Wspd (m/s),Wspd source,Wspd uncert (code),Hvis (m),Hvis source,"
    "Hvis uncert (code),CeilHgt (m),CeilHgt source,CeilHgt uncert (code),Pwat (cm),Pwat source,"
    "Pwat uncert (code),AOD (unitless),AOD source,AOD uncert (code),Alb (unitless),Alb source,"
    "Alb uncert (code),Lprecip depth (mm),Lprecip quantity (hr),Lprecip source,Lprecip uncert (code)";

constexpr int anneesTMY[12] = {1988, 1996, 2001, 1992, 1989, 2003, 1995, 1991, 1998, 2000, 1987, 1995};

// Air temperature that tells every hour of a 600-hour window apart [°C, one decimal].
double temperatureTemoin(int heure) { return (heure % 600) / 10.0 - 20; }

std::string ligneTMY3(int heure) {
  int mois = 0;
  int jour = 0;
  moisEtJour(heure, mois, jour);
  const int fin = heure % 24 + 1;  // stamp of the end of the hour: 01:00 … 24:00
  char ligne[512];
  std::snprintf(ligne, sizeof ligne,
                "%02d/%02d/%04d,%02d:00,1415,1415,%.0f,1,8,%.0f,1,11,%.0f,1,8,0,1,0,0,1,0,0,1,0,0,1,0,2,A,7,2,A,7,"
                "%.1f,A,7,-2.0,A,7,60,A,7,1010,A,7,200,A,7,%.1f,A,7,16000,B,7,77777,A,7,1.1,E,8,0.06,F,8,0.16,F,8,"
                "0,1,D,9",
                mois, jour, anneesTMY[mois - 1], fin, profil(heure), profil(heure) * 0.8, profil(heure) * 0.2,
                temperatureTemoin(heure), (heure / 24 % 10) / 2.0);
  return ligne;
}

TEST(ImporterCSV, AnneeTypeTMY3DatesMoisJour) {
  const std::string texte = "999999,\"STATION D'ESSAI\",XX,-5.0,36.100,-79.950,270\n" +
                            fichier(enteteTMY3, HEURES_AN, ligneTMY3);
  const SerieImportee s = importer(texte, nomme("999999TYA.CSV"));
  ASSERT_EQ(s.erreur, "");
  EXPECT_EQ(s.src, "import CSV (999999TYA.CSV)");
  EXPECT_TRUE(s.controle.avecDates);
  EXPECT_EQ(s.controle.lignes, HEURES_AN);
  EXPECT_EQ(s.controle.heuresManquantes, 0);
  EXPECT_EQ(s.controle.horsAnnee, 0);
  EXPECT_EQ(s.controle.facteur, 1);
  EXPECT_EQ(s.colonnes.nom[static_cast<int>(Grandeur::Ghi)], "GHI (W/m^2)");
  EXPECT_EQ(s.colonnes.nom[static_cast<int>(Grandeur::Dni)], "DNI (W/m^2)");
  EXPECT_EQ(s.colonnes.nom[static_cast<int>(Grandeur::Dhi)], "DHI (W/m^2)");
  EXPECT_EQ(s.colonnes.nom[static_cast<int>(Grandeur::Ta)], "Dry-bulb (C)");
  EXPECT_EQ(s.colonnes.nom[static_cast<int>(Grandeur::Ws)], "Wspd (m/s)");
  EXPECT_EQ(s.colonnes.nom[static_cast<int>(Grandeur::Dates)], "Date (MM/DD/YYYY)");
  ASSERT_EQ(s.notes.size(), 2u);
  EXPECT_EQ(s.notes[0].rfind("Heures notées de 01:00 à 24:00", 0), 0u);
  EXPECT_EQ(s.notes[1].rfind("Dates lues mois / jour", 0), 0u);
  // Every hour in its place: the row stamped h+1:00 of a day fills hour h of that day.
  for (int h = 0; h < HEURES_AN; ++h) {
    ASSERT_NEAR(s.ta[h], temperatureTemoin(h), 1e-9) << "heure " << h;
    ASSERT_EQ(s.rayonnement[h], profil(h)) << "heure " << h;
    ASSERT_EQ(s.dni[h], std::round(profil(h) * 0.8)) << "heure " << h;
  }
}

// ---- Placement by date, convention, units, quarter hours ----

TEST(ImporterCSV, ConventionFinDIntervalle) {
  // Stamps 00:00 … 23:00 of 2019; at the end of the interval the value stamped 01:00 is hour 0 and the
  // one stamped 00:00 on 1 January closes the year.
  const std::string texte = fichier("Horodatage;GHI", HEURES_AN, [](int i) { return horodatageIso(i) + ";" + std::to_string(i % 1000); });
  OptionsImport fin;
  fin.convention = Convention::Fin;
  const SerieImportee s = importer(texte, fin);
  ASSERT_EQ(s.erreur, "");
  EXPECT_EQ(s.rayonnement[0], 1);
  EXPECT_EQ(s.rayonnement[8758], 8759 % 1000);
  EXPECT_EQ(s.rayonnement[8759], 0);
  EXPECT_EQ(s.mid, 1800);  // with dates the sun is always taken at mid-hour

  const SerieImportee debut = importer(texte);
  EXPECT_EQ(debut.rayonnement[0], 0);
  EXPECT_EQ(debut.rayonnement[8759], 8759 % 1000);
}

TEST(ImporterCSV, VingtNeufFevrierIgnore) {
  // 2020 is a leap year: 8,784 rows, the 24 of 29 February have no place.
  auto ligne = [](int i) {
    int jour = i / 24;
    int mois = 1;
    const int joursBissextile[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    while (jour >= joursBissextile[mois - 1]) jour -= joursBissextile[mois++ - 1];
    const bool vingtNeuf = mois == 2 && jour == 28;
    return formater("%02d/%02d/%04d %02d:00", jour + 1, mois, 2020, i % 24) + (vingtNeuf ? ";999" : ";50");
  };
  const SerieImportee s = importer(fichier("Date;GHI", 8784, ligne));
  ASSERT_EQ(s.erreur, "");
  EXPECT_EQ(s.controle.lignes, 8784);
  EXPECT_EQ(s.controle.heuresManquantes, 0);
  for (int h = 0; h < HEURES_AN; ++h) ASSERT_EQ(s.rayonnement[h], 50) << h;
}

TEST(ImporterCSV, TrousComblesLineairement) {
  // Hours 100 to 104 missing: straight line between hours 99 and 105; the missing first hour copies
  // its one neighbour.
  std::string texte = "Date;GHI;T2m\n";
  for (int i = 1; i < HEURES_AN; ++i) {
    if (i >= 100 && i <= 104) continue;
    texte += horodatageIso(i) + ";" + std::to_string(i) + ";" + (i == 99 ? "10" : i == 105 ? "22" : "15") + "\n";
  }
  const SerieImportee s = importer(texte);
  ASSERT_EQ(s.erreur, "");
  EXPECT_EQ(s.controle.heuresManquantes, 6);
  EXPECT_EQ(s.rayonnement[0], 1);
  for (int h = 99; h <= 105; ++h) EXPECT_EQ(s.rayonnement[h], h) << h;
  EXPECT_EQ(s.ta[100], 12);
  EXPECT_EQ(s.ta[102], 16);
  EXPECT_EQ(s.ta[104], 20);
}

TEST(ImporterCSV, UnitesEtSansDates) {
  struct Cas {
    double maximum;
    double facteur;
  };
  // Maximum 1.05 reads as kW/m²; 1.7 does not.
  for (const Cas c : {Cas{1.05, 1000}, Cas{1.7, 1}}) {
    const std::string texte = fichier("GHI\tT", HEURES_AN, [&](int i) {
      return std::string(i == 5 ? std::to_string(c.maximum) : "0.5") + "\t20";
    });
    const SerieImportee s = importer(texte);
    ASSERT_EQ(s.erreur, "") << c.maximum;
    EXPECT_EQ(s.controle.facteur, c.facteur);
    EXPECT_EQ(s.rayonnement[5], std::round(c.maximum * c.facteur));
    EXPECT_FALSE(s.controle.avecDates);
  }
}

TEST(ImporterCSV, QuartsDHeureMoyennes) {
  // 35,040 undated rows: four per hour, averaged.
  const std::string texte = fichier("POA;Tamb", 4 * HEURES_AN, [](int i) { return std::to_string(i % 4 * 10 + i / 4 % 7) + ";" + std::to_string(i % 4); });
  OptionsImport incline;
  incline.planIncl = 12;
  const SerieImportee s = importer(texte, incline);
  ASSERT_EQ(s.erreur, "");
  EXPECT_TRUE(s.plan);
  EXPECT_EQ(s.planIncl, 12);
  EXPECT_EQ(s.planAz, 180);
  EXPECT_EQ(s.colonnes.nom[static_cast<int>(Grandeur::Plan)], "POA");
  for (int h : {0, 1, 6, 8759}) EXPECT_EQ(s.rayonnement[h], 15 + h % 7) << h;
  EXPECT_EQ(s.ta[3], 1.5);
}

TEST(ImporterCSV, BaseDeTemps) {
  const std::string sansDates = fichier("GHI;T", HEURES_AN, [](int) { return "1;20"; });
  struct Cas {
    std::optional<Convention> convention;
    double mid;
  };
  for (const Cas c : {Cas{std::nullopt, 1800}, Cas{Convention::Debut, 1800}, Cas{Convention::Milieu, 0},
                      Cas{Convention::Fin, -1800}}) {
    OptionsImport o;
    o.convention = c.convention;
    o.decalageUTC = 1;
    const SerieImportee s = importer(sansDates, o);
    EXPECT_EQ(s.mid, c.mid);
    EXPECT_EQ(s.t0, T0 - 3600);
    EXPECT_EQ(s.tzIndex, 1);
  }
}

// ---- Other layouts ----

// PVGIS typical year as CSV: a preamble (with an "Irradiance Time Offset" line), the months' years,
// the header, 8,760 rows stamped YYYYMMDD:hhmm, then a legend.
TEST(ImporterCSV, AnneeTypePvgisEnCSV) {
  std::string texte =
      "Latitude (decimal degrees):,45.000\nLongitude (decimal degrees):,8.000\nElevation (m):,250\n"
      "Irradiance Time Offset (h):,0.1797\nmonth,year\n";
  for (int m = 1; m <= 12; ++m) texte += std::to_string(m) + "," + std::to_string(2005 + m) + "\n";
  texte += fichier("time(UTC),T2m,RH,G(h),Gb(n),Gd(h),IR(h),WS10m,WD10m,SP", HEURES_AN, [](int i) {
    int mois = 0;
    int jour = 0;
    moisEtJour(i, mois, jour);
    return formater("%04d%02d%02d:%02d00", 2005 + mois, mois, jour, i % 24) + ",12.5,80,100,60,40,300,3.5,270,101000";
  });
  texte += "T2m: 2-m air temperature (degree Celsius)\nG(h): Global irradiance on the horizontal plane (W/m2)\n";
  const SerieImportee s = importer(texte);
  ASSERT_EQ(s.erreur, "");
  EXPECT_EQ(s.controle.lignes, HEURES_AN);
  EXPECT_EQ(s.controle.heuresManquantes, 0);
  EXPECT_TRUE(s.notes.empty());
  EXPECT_EQ(s.colonnes.nom[static_cast<int>(Grandeur::Ghi)], "G(h)");
  EXPECT_EQ(s.colonnes.nom[static_cast<int>(Grandeur::Ws)], "WS10m");
  EXPECT_EQ(s.colonnes.nom[static_cast<int>(Grandeur::Dates)], "time(UTC)");
  EXPECT_EQ(s.rayonnement[4000], 100);
  EXPECT_EQ(s.dhi[4000], 40);
  EXPECT_EQ(s.ws[4000], 3.5);
  EXPECT_EQ(s.ta[4000], 12.5);
}

// A European file: ";" separator, decimal comma, day-first dates with days above 12, kW/m².
TEST(ImporterCSV, FichierEuropeen) {
  const std::string texte = fichier("\"Date\";\"Rayonnement global (kW/m²)\";\"Température\"", HEURES_AN, [](int i) {
    int mois = 0;
    int jour = 0;
    moisEtJour(i, mois, jour);
    return formater("%02d/%02d/%04d %02d:00", jour, mois, 2021, i % 24) + ";0,45;18,5";
  });
  const SerieImportee s = importer(texte);
  ASSERT_EQ(s.erreur, "");
  EXPECT_TRUE(s.notes.empty());
  EXPECT_EQ(s.controle.facteur, 1000);
  EXPECT_EQ(s.rayonnement[8759], 450);
  EXPECT_EQ(s.ta[8759], 18.5);
  EXPECT_TRUE(s.dhi.empty());
}

// An undated ";" file with decimal commas: the commas between digits are not separators, so GHI keeps its
// decimals and the temperature is read; a "," file whose decimal commas split the numbers is flagged.
TEST(ImporterCSV, VirgulesDecimalesEtSeparateur) {
  const std::string europeen = fichier("GHI;T2m", HEURES_AN, [](int i) {
    return formater("%d,5;%d,3", i % 24 == 12 ? 800 : 0, 20 + i % 10, 0, 0);
  });
  const SerieImportee s = importer(europeen);
  ASSERT_EQ(s.erreur, "");
  EXPECT_EQ(s.rayonnement[12], 801);  // 800,5 rounded to whole W/m² (800 when the comma split it)
  EXPECT_EQ(s.ta[3], 23.3);
  EXPECT_TRUE(s.notes.empty());

  const std::string coupe = fichier("GHI,T2m", HEURES_AN, [](int i) {
    return formater("%d,5,%d,3", i % 24 == 12 ? 800 : 0, 20 + i % 10, 0, 0);
  });
  const SerieImportee c = importer(coupe);
  ASSERT_EQ(c.erreur, "");
  ASSERT_EQ(c.notes.size(), 1u);
  EXPECT_EQ(c.notes[0].rfind("Des nombres à virgule décimale semblent coupés en deux colonnes", 0), 0u);
  // A clean comma file: no warning.
  EXPECT_TRUE(importer(fichier("GHI,T2m", HEURES_AN, [](int i) { return formater("%d.5,%d.3", i % 24, 20, 0, 0); })).notes.empty());
}

TEST(LireMesure, Cellules) {
  EXPECT_EQ(lireMesure("12.5"), 12.5);
  EXPECT_EQ(lireMesure(" 12,5 "), 12.5);
  EXPECT_EQ(lireMesure("\"-3\""), -3);
  EXPECT_FALSE(lireMesure("-999"));
  EXPECT_FALSE(lireMesure(""));
  EXPECT_FALSE(lireMesure("A"));
  EXPECT_FALSE(lireMesure("12 W"));
  EXPECT_FALSE(lireMesure("nan"));
}

}  // namespace
}  // namespace tessaro::meteo
