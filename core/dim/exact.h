#pragma once
// TSDimB: exact string and inverter sizing. Module and inverter data sheets normalised, design
// temperatures (B0), string length from the voltage windows (B1–B4), strings per tracker (B5), string
// fuses after IEC 62548 (B6), choice of the inverter model and count for a grid array (B7) and the even
// distribution of the strings over inverters and trackers (B8).

#include <optional>
#include <string>
#include <vector>

#include "commun/json.h"

namespace tessaro::dim {

// Module sheet; temperature coefficients as fractions per kelvin.
struct FicheModule {
  std::string id, nom;
  double p = 0, voc = 0, vmp = 0, isc = 0, imp = 0;  // [W], [V], [V], [A], [A]
  double bVoc = -0.0027, bVmp = -0.0029, aIsc = 0.00045;  // [1/K]
  double bif = 0, gainBif = 0;  // [–]
  double fusMax = 0;            // maximum series fuse [A], 0 when not given
  std::vector<std::string> manque;
};
FicheModule ficheModule(const Json& panneau);
Json versJson(const FicheModule& f);

// Inverter sheet (one unit).
struct FicheOnduleur {
  std::string id, nom, fab, kind;
  double pac = 0, vdc = 0, mpptMin = 0, mpptMax = 0, vstart = 0, vnom = 0;  // [W], [V]…
  double imppt = 0, iscMppt = 0, iEntree = 0, pdcMax = 0;                    // [A], [A], [A], [W]
  int entrees = 2, nMppt = 1;
  bool verifie = false, unomFiche = false, iscFiche = false;
  std::vector<std::string> manque;
};
FicheOnduleur ficheOnduleur(const Json& onduleur);
Json versJson(const FicheOnduleur& f);

// Design temperatures (B0).
struct Temperatures {
  double tmin = 12;   // lowest air temperature [°C]
  double tcmax = 70;  // highest cell temperature [°C]
  std::string src = "valeurs par défaut (pas de météo)";
};
Temperatures temperatures(const Json& projet);

// String length (B1–B4).
struct Serie {
  double vocTmin = 0, vmpTc = 0, vmpTmin = 0, vmp45 = 0;  // module voltages [V]
  int nmin = 0, nmax = 0, n = 0;
  bool b3 = false, ok = false;
  double cible = 0;                  // vnom ÷ Vmp(45)
  double v45 = 0, vocChaine = 0;     // string voltages at the chosen length [V]
  std::vector<std::string> alertes;
};
Serie serie(const FicheOnduleur& o, const FicheModule& m, const Temperatures& t);
Json versJson(const Serie& s);

// Strings per tracker (B5).
struct ParMppt {
  int np = 0;
  std::string limite;
  std::vector<std::pair<std::string, int>> limites;
};
ParMppt parMppt(const FicheOnduleur& o, const FicheModule& m, bool connecteursY);
Json versJson(const ParMppt& p);

// String fuses (B6).
struct Fusibles {
  bool requis = false;
  double In = 0, mini = 0, maxi = 0;  // [A]
  std::string texte;
};
inline constexpr double CAL_FUS[] = {10, 12, 15, 16, 20, 25, 30, 32, 35, 40};
Fusibles fusibles(int chainesEnParallele, const FicheModule& m);
Json versJson(const Fusibles& f);

// What one inverter can take of a module: null when a sheet lacks data, no length fits or np < 1.
struct Capacite {
  Serie s;
  ParMppt pm;
  int chaines = 0;      // np × trackers
  double kwcMax = 0;    // [kWp]
};
std::optional<Capacite> capacite(const Json& onduleur, const Json& panneau, const Json& projet);
std::optional<Capacite> capacite(const FicheOnduleur& o, const FicheModule& m, const Temperatures& t,
                                 bool connecteursY);

// Clipping estimate [%] of kwc on kwac.
double ecretage(const Json& projet, double kwc, double kwac);

// B7: model and count of grid inverters.
struct OptionsChoix {
  double kwc = 0;
  double cible = 0;  // [kW AC], 0: kwc ÷ mean ratio
  double rMin = 1.1, rMax = 1.3, ecrMax = 2;
  const Json* liste = nullptr;  // inverter records
  const Json* pan = nullptr;
  const Json* projet = nullptr;
};
struct Solution {
  const Json* o = nullptr;
  int n = 0;
  double kwac = 0, ratio = 0, ecr = 0, ecart = 0;
  bool okRatio = false, okEcr = false;
  std::string capacite;
  std::string mod;
};
struct ResultatChoix {
  std::optional<Solution> meilleure;
  std::vector<Solution> solutions;  // the first 8
  std::vector<std::string> rejets;
  double cible = 0, rMin = 0, rMax = 0, ecrMax = 0;
};
ResultatChoix choisir(const OptionsChoix& options);
Json versJson(const Solution& s);
Json versJson(const ResultatChoix& r);

// B8: the strings spread over the inverters and their trackers.
struct LignePlan {
  int ond = 0, mppt = 0, chaines = 0, modules = 0;
};
struct Plan {
  std::vector<LignePlan> lignes;
  std::vector<int> parOnd;
  bool egal = true;
};
Plan repartition(int chaines, int onduleurs, int trackersParOnduleur, int modulesParChaine);
Json versJson(const Plan& p);

}  // namespace tessaro::dim
