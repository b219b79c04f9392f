#pragma once
// The load profile of a typical day: each load's daily hours laid on the clock, its night share from
// 18 h through the night to 6 h, its day share from 8 h to 17 h and then 7 h.

#include <array>

#include "commun/json.h"

namespace tessaro::jour {

using Profil = std::array<double, 24>;  // [W] for each hour 0–23

// The 24 hourly loads [W] of the project's `besoins`: a load of 24 h or more is spread over every hour;
// otherwise h × nuit hours (nuit default 0.5) fill 18, 19, …, 23, 0, …, 6 and the rest 8, …, 17, then 7,
// one full hour at a time and the last one partly. Hours beyond those slots are not placed.
Profil profilCharge(const Json& projet);

}  // namespace tessaro::jour
