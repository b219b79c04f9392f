#pragma once
// Load of a site over one year (TSHybride): the typical load shapes, the shares of critical and
// priority loads, the 8,760-hour profile in local time, and the import of a measured profile.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "commun/json.h"

namespace tessaro::hybride {

inline constexpr int HEURES = 8760;

// A typical load shape: 24 hourly fractions of the peak (local hours 0–23) and the Saturday and
// Sunday factors.
struct TypeCharge {
  std::string_view cle;
  std::string_view nom;
  std::array<double, 24> heures;
  std::array<double, 2> weekend;
};
extern const std::array<TypeCharge, 9> TYPES;
const TypeCharge* typeDeCle(std::string_view cle);
Json typesJson();

// Shares of the load kept during an outage (fractions of the whole load).
struct Parts {
  double critique = 0.4;
  double prioritaire = 0.4;
};
Parts parts(const Json& projet);

// The load type that shapes the profile: the `profil` setting, else "pompage" for a pumping system,
// else recognised from the project's name, client and building use; "" when none.
std::string typeReconnu(const Json& projet);

// Power of the needs over 24 local hours [kW]: a load used 24 h or more runs every hour; otherwise its
// night hours fill 18 h … 23 h, 0 h … 6 h and its day hours 8 h … 17 h then 7 h, one hour at a time.
std::array<double, 24> profilBesoins(const Json& besoins);

struct ProfilCharge {
  std::vector<double> kw;  // 8,760 local hours [kW]
  std::string src;
  Parts parts;
  double energie = 0;  // [kWh/year]
  double pointe = 0;   // [kW]
};
// The year's load of the project (variation drawn from mulberry32 seeded with 4242).
void profilCharge(const Json& projet, ProfilCharge& sortie);
Json ecrireProfil(const ProfilCharge& p, bool avecSerie);

// A measured profile from a text: the last number of each line is the power [kW]. 8,760 hourly values
// (8,784 lose 29 February) or 35,040 quarter hours (averaged by four). False with `erreur` otherwise.
bool importerProfil(std::string_view texte, std::vector<double>& kw, std::string& erreur);

}  // namespace tessaro::hybride
