#pragma once
// The equipment of a solar pumping system: the variable-speed pump drive (the generic drive in automatic
// mode), a panel whose current the drive's tracker takes, the panel count for the array the pumping
// sizing asks for, and that array limited to the strings the drive accepts. No battery.

#include <optional>
#include <string>

#include "dim/proposition.h"

namespace tessaro::dim {

inline constexpr const char* VARIATEUR_GENERIQUE = "gen-vfd2k2";

struct PropositionPompage {
  Proposition p;                    // drive, panel, count; no battery
  bool variateurPetit = false;      // the drive's AC power is below the pump's
  std::optional<double> kwcLimite;  // [kWp] the array the drive takes, when below the one needed
  std::string texteLimite;          // sentence added to the pumping text when the array is limited
};

// `kwc` [kWp]: the array the pumping sizing needs; `kwPompe` [kW]: the pump's rating.
PropositionPompage proposerPompage(const Demandes& d, double kwc, double kwPompe);

}  // namespace tessaro::dim
