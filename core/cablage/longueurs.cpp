/*
 * Estimates a site's cable lengths from its panel layout and counts, and returns one-way metres
 * per string and per link in a Longueurs record that `versJson` turns into JSON. Roof and ground
 * mounting differ in the distance to the equipment room and in how panel height counts. Without a
 * layout, fixed distances are used.
 */
#include "cablage/longueurs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "commun/js.h"

namespace tessaro::cablage {

namespace {

struct Point {
  double x = 0, y = 0, z = 0;
};

// A panel centre, written [x, y, z] or {x, y, z}.
Point centre(const Json& panneau) {
  const Json& c = champ(panneau, "centre");
  if (c.is_array()) return {nombre(element(c, 0), 0), nombre(element(c, 1), 0), nombre(element(c, 2), 0)};
  return {nombre(champ(c, "x"), 0), nombre(champ(c, "y"), 0), nombre(champ(c, "z"), 0)};
}

// The 1e-9 stops values already on a half metre from moving up through float error: 8.5 stays 8.5,
// while 10.75 becomes 11.
double auDemiMetreSup(double x) { return std::ceil(x * 2 - 1e-9) / 2; }
double auDixieme(double x) { return js::round(x * 10) / 10; }

// A typed distance comes first. Otherwise it is 5 m on the ground, or the building height (3 m by
// default) plus 3 m, rounded up: h = 3 → 6 m.
double distanceAuLocal(const Json& projet, bool sol) {
  const double d = nombre(champ(champ(projet, "cablage"), "distPV"), 0);
  if (d > 0) return d;
  if (sol) return 5;
  return std::ceil(nombre(champ(champ(projet, "batiment"), "h"), 3) + 3);
}

// One-way length of each string laid along the layout order.
std::vector<double> longueursDesChaines(const Json& panneaux, int ns, int nStr, double distPV, bool sol) {
  std::vector<Point> p;
  p.reserve(panneaux.size());
  for (const Json& x : panneaux) p.push_back(centre(x));
  // The origin corner is the smallest x, the largest z and, on a roof, the lowest y. On the
  // ground, y is measured from 0, so the panels' full height counts.
  Point o{std::numeric_limits<double>::infinity(), sol ? 0 : std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()};
  for (const Point& q : p) {
    o.x = std::min(o.x, q.x);
    o.z = std::max(o.z, q.z);
    if (!sol) o.y = std::min(o.y, q.y);
  }
  const auto chemin = [&](const Point& q) {
    // The path runs along the axes, and only rises count. Example: panels at (0,3,0), (1,3,0),
    // (0,3,−2) and (1,3.5,−2) lie at 0, 1, 2 and 3.5 m.
    return std::abs(q.x - o.x) + std::abs(q.z - o.z) + std::max(0.0, q.y - o.y);
  };
  std::vector<double> l;
  double plusLongue = 0;
  for (int k = 0; k < nStr; ++k) {
    // Strings follow the layout order, ns panels each. A string's length is the mean of the paths
    // to its first and last panel, plus distPV and 2 m: (2 + 3.5) ÷ 2 + 6 + 2 = 10.75 → 11.
    const std::size_t premier = static_cast<std::size_t>(k) * ns, dernier = premier + ns - 1;
    // The first string whose last panel lies beyond the layout ends the loop.
    if (dernier >= p.size()) break;
    l.push_back(auDemiMetreSup((chemin(p[premier]) + chemin(p[dernier])) / 2 + distPV + 2));
    plusLongue = std::max(plusLongue, l.back());
  }
  l.resize(static_cast<std::size_t>(nStr), plusLongue);  // strings beyond the placed panels
  return l;
}

}  // namespace

bool estAuSol(const Json& projet) {
  const std::string_view pose = texte(champ(champ(projet, "champ"), "pose"));
  return texte(champ(champ(projet, "batiment"), "toit")) == "sol" || pose == "sol" || pose == "carport" ||
         pose == "poteau" || pose == "suiveur";
}

Longueurs longueurs(const Json& projet, const Json& chaines, const Json& calepinage, int nOnd, int nbP) {
  Longueurs l;
  l.sol = estAuSol(projet);
  l.distPV = distanceAuLocal(projet, l.sol);
  const double tgbt = nombre(champ(champ(projet, "cablage"), "distTGBT"), 0);
  // The distance to the main board defaults to 8 m.
  l.distTGBT = tgbt > 0 ? tgbt : 8;

  const int ns = static_cast<int>(entier(champ(chaines, "ns"), 0));
  const int nStr = static_cast<int>(entier(champ(chaines, "nStr"), 0));
  const Json& panneaux = champ(calepinage, "panneaux");
  if (ns > 0 && nStr > 0 && panneaux.is_array() && !panneaux.empty()) {
    l.chaines = longueursDesChaines(panneaux, ns, nStr, l.distPV, l.sol);
    l.dc = *std::max_element(l.chaines.begin(), l.chaines.end());
  } else {
    // Without a usable layout, every string takes distPV + 8 m, for example 5 + 8 = 13 m on the
    // ground.
    l.dc = l.distPV + 8;
    l.chaines.assign(static_cast<std::size_t>(std::max(0, nStr)), l.dc);
  }
  for (double x : l.chaines) l.dcTot += x;
  l.dcMoy = l.chaines.empty() ? l.dc : l.dcTot / l.chaines.size();

  // The battery link is 1.5 m plus 0.6 m per extra group of four parallel batteries: nbP = 5 → 2.1
  // m.
  l.bat = auDixieme(1.5 + 0.6 * std::max(0.0, std::ceil(nbP / 4.0) - 1));
  // The AC link is distTGBT + 1 m plus 0.4 m per extra inverter: 8 + 1 + 0.8 × 2 ÷ 2 = 9.8 m for
  // three inverters.
  l.ac = auDixieme(l.distTGBT + 1 + 0.8 * (nOnd - 1) / 2.0);
  return l;
}

Json versJson(const Longueurs& l) {
  Json chaines = Json::array();
  for (double x : l.chaines) chaines.push_back(x);
  return {{"distPV", l.distPV}, {"distTGBT", l.distTGBT}, {"sol", l.sol}, {"chaines", std::move(chaines)},
          {"dc", l.dc},         {"dcTot", l.dcTot},       {"dcMoy", l.dcMoy}, {"bat", l.bat},
          {"ac", l.ac}};
}

}  // namespace tessaro::cablage
