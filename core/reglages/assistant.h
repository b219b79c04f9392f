#pragma once
// The step-by-step assistant's figures: the one-click positions of a shading obstacle around the
// project's building, and the quick pre-sizing shown under the loads.

#include <optional>
#include <string_view>

#include "commun/json.h"

namespace tessaro::reglages {

struct Position {
  double x = 0;  // east [m]
  double z = 0;  // south [m]
};

// The position named by `code` ("nord", "sud", "est", "ouest", "centre", "gauche", "droite") around the
// building {L, l} [m] (12 × 9 when unset): 4 m beyond its half length dx and half width dz, left and
// right at 0.6 dz to the south, rounded to 0.5 m. None for another code.
std::optional<Position> positionObstacle(const Json& batiment, std::string_view code);

// The seven codes in the order of the buttons.
inline constexpr std::string_view CODES_POSITION[] = {"nord", "sud", "est", "ouest", "centre", "gauche", "droite"};

// The pre-sizing of a project from its loads alone: {lignes: [[label, text]], note}, or null when the
// project has no load or the sizing fails. The project is read, never changed.
Json preDimensionnement(const Json& projet);

}  // namespace tessaro::reglages
