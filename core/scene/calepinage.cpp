/*
 * Places real-size panels until the wanted count is used up, and records what the surface could
 * take. On sloped roof sides, rows are stacked up each side, centred across it. On a flat roof or
 * the ground, tilted rows are spaced so they avoid winter shading. calepinage reads the building,
 * field settings and latitude, and picks the path from the genre of the first face. Both paths
 * build points in the unrotated building frame. finir then turns every point by the building
 * rotation and derives centres, tilts, azimuths and ids. ecrireCalepinage serialises the result,
 * adding row-only fields when enRangees is set.
 */
#include "scene/calepinage.h"

#include <algorithm>
#include <cmath>

#include "calc/etude.h"
#include "commun/js.h"
#include "soleil/angles.h"

namespace tessaro::scene {

namespace {

// Also reported as each roof panel's haut.
constexpr double leveeSurToiture = 0.12;  // panels above the roof covering [m]
constexpr double passageEntreRangees = 0.3;  // least free walk between rows [m]
constexpr double recul = 3;               // rows beside a building start this far from its wall [m]

// Panel size with gap and margin. calepinage replaces these defaults with the field's spacing and
// margin.
struct Pas {
  TaillePanneau t;
  double g = 0.02;  // gap [m]
  double m = 0.4;   // margin [m]
};

// Corners from the lower-left one, along the row axis and up the slope, ordered so that they turn
// counter-clockwise seen from the front (the normal side).
std::array<Vecteur3, 4> coins(const Vecteur3& c, const Vecteur3& axe, const Vecteur3& v, const Vecteur3& n,
                              const TaillePanneau& t) {
  const Vecteur3 a = t.largeur * axe;
  const Vecteur3 h = t.longueur * v;
  // When axe × v points along the normal, this order is counter-clockwise from the front.
  // Otherwise the corners are mirrored along the row axis to keep that winding.
  if (calc::scalaire(vectoriel(axe, v), n) >= 0) return {c, c + a, c + a + h, c + h};
  return {c + a, c, c + h, c + a + h};
}

PanneauCalepine panneau(const Vecteur3& c, const Vecteur3& axe, const Vecteur3& v, const Vecteur3& n,
                        const TaillePanneau& t, double haut, int rangee) {
  PanneauCalepine p;
  p.pts = coins(c, axe, v, n, t);
  p.n = n;
  p.haut = haut;
  p.rangee = rangee;
  return p;
}

// Example: 3 panels 1.134 m wide with 0.02 m gaps give 3.402 + 0.04 = 3.442 m.
double longueurRangee(int n, const Pas& pas) { return n * pas.t.largeur + (n - 1) * pas.g; }

// ---- Roof sides --------------------------------------------------------------------------------

FaceCalepinee capaciteFace(const Face& f, const Pas& pas) {
  FaceCalepinee r{f};
  // One extra gap is added because n panels have only n−1 gaps. Example: a side 10 m wide with
  // margin 0.4 gives (10 − 0.8 + 0.02) / 1.154 = 7.99, so 7 columns. Sides smaller than their
  // margins give 0.
  r.colonnes = std::max(0, static_cast<int>(std::floor((f.largeur - 2 * pas.m + pas.g) / (pas.t.largeur + pas.g))));
  r.rangees = std::max(0, static_cast<int>(std::floor((f.longueur - 2 * pas.m + pas.g) / (pas.t.longueur + pas.g))));
  return r;
}

// The order of the roof sides: the chosen one, else the side towards the equator first.
std::vector<Face> ordonnerFaces(std::vector<Face> liste, const std::string& choix, double lat) {
  // The side named by the choice, or else the equator-facing one by hemisphere, is moved first,
  // with the others in their order. An explicit choice drops every other side.
  const std::string premiere = (choix == "nord" || choix == "sud") ? choix : (lat < 0 ? "nord" : "sud");
  std::stable_partition(liste.begin(), liste.end(), [&](const Face& f) { return f.nom == premiere; });
  if (choix == "nord" || choix == "sud") {
    liste.erase(std::remove_if(liste.begin(), liste.end(), [&](const Face& f) { return f.nom != choix; }), liste.end());
  }
  return liste;
}

void remplirFace(const FaceCalepinee& fc, const Pas& pas, int& reste, Calepinage& c) {
  const Face& f = fc.face;
  // Rows are filled from the bottom margin upward, each taking up to a full row. Row numbers
  // continue from earlier faces through rangeesInfo.
  for (int k = 0; k < fc.rangees && reste > 0; ++k) {
    const int n = std::min(fc.colonnes, reste);
    if (n <= 0) break;
    // Centres the row across the side. Example: 7 panels (8.058 m) on 10 m leave 0.971 m each
    // side.
    const double decalage = (f.largeur - longueurRangee(n, pas)) / 2;
    const int rangee = static_cast<int>(c.rangeesInfo.size());
    for (int i = 0; i < n; ++i) {
      const Vecteur3 coin = f.origine + (decalage + i * (pas.t.largeur + pas.g)) * f.axeX +
                            (pas.m + k * (pas.t.longueur + pas.g)) * f.axeV + leveeSurToiture * f.n;
      c.panneaux.push_back(panneau(coin, f.axeX, f.axeV, f.n, pas.t, leveeSurToiture, rangee));
    }
    c.rangeesInfo.push_back({n, longueurRangee(n, pas), f.nom});
    reste -= n;
  }
}

void surLesPans(const std::vector<Face>& liste, const ReglagesChamp& reglages, double lat, const Pas& pas,
                int voulu, Calepinage& c) {
  int reste = voulu;
  // Capacity and faces are collected for every side, including those reached after the count is
  // used up.
  for (const Face& f : ordonnerFaces(liste, reglages.face, lat)) {
    const FaceCalepinee fc = capaciteFace(f, pas);
    c.capacite += fc.colonnes * fc.rangees;
    c.faces.push_back(fc);
    remplirFace(fc, pas, reste, c);
  }
  const Face& premiere = c.faces.empty() ? liste.front() : c.faces.front().face;
  // The layout's orientation is the first placed panel's. With none placed, it is the first side's
  // normal.
  const Vecteur3 n = c.panneaux.empty() ? premiere.n : c.panneaux.front().n;
  c.incl = inclinaisonDe(n);
  c.az = azimutDe(n);
}

// ---- Tilted rows --------------------------------------------------------------------------------

struct Orientation {
  double incl = 10, az = 180;
};

// Row tilt: the field's, or the recommended one when unset; azimuth: the recommended one unless the
// user turned the automatic azimuth off.
Orientation orientationDesRangees(const ReglagesChamp& r, double lat) {
  const calc::OrientationOptimale o = calc::optimum(lat);
  // A tilt of exactly 0 reads as unset and takes the recommended one.
  return {r.incl != 0 ? r.incl : o.incl, r.azAuto ? o.az : r.az};
}

struct Axes {
  Vecteur3 f, X, V, n;
};

Axes axesDesRangees(const Orientation& o) {
  const Vecteur3 haut{0, 1, 0};
  Axes a;
  // With azimuth 180, f is (0, 0, 1), so +z is the direction the rows face at that azimuth.
  a.f = {sinDeg(o.az), 0, -cosDeg(o.az)};
  a.X = normaliser(vectoriel(haut, a.f));
  // The row axis is flipped so it never points toward −x.
  if (a.X.x < 0) a.X = -1.0 * a.X;
  // Up the slope is the back direction tilted up, and the normal is the front tilted up, so the
  // two stay perpendicular. At tilt 0, V is horizontal and n is vertical.
  a.V = normaliser(cosDeg(o.incl) * (-1.0 * a.f) + sinDeg(o.incl) * haut);
  a.n = normaliser(sinDeg(o.incl) * a.f + cosDeg(o.incl) * haut);
  return a;
}

// Row spacing [m]: the winter-solstice spacing (or the user's), at least the rows' projected depth
// plus a walkway.
double pasDesRangees(const ReglagesChamp& r, double lat, double longueur, double incl) {
  // Example: a 2.278 m panel at 30° projects 1.973 m, so the minimum spacing is 2.273 m.
  const double minimum = longueur * cosDeg(incl) + passageEntreRangees;
  const double voulu = r.rangeeEcart > 0 ? r.rangeeEcart : calc::ecartRangees(lat, longueur, incl);
  return std::max(minimum, voulu);
}

std::string texteMetres(double x) {
  std::string s = js::toFixed(x, 2);
  // Decimal comma, so 3.5 becomes "3,50".
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

void enRangees(const Batiment& b, const ReglagesChamp& r, const Face& face, double lat,
               const Pas& pas, int voulu, const Json& tsdata, Calepinage& c) {
  const Orientation o = orientationDesRangees(r, lat);
  const Axes a = axesDesRangees(o);
  const double profondeur = pas.t.longueur * cosDeg(o.incl);  // of one row on the ground [m]
  const double pitch = pasDesRangees(r, lat, pas.t.longueur, o.incl);
  const double haut = hauteurDePose(tsdata, r.pose);
  // On a flat roof, rows stand on the slab, so its height is added to the mounting height.
  const double hauteur = haut + (face.genre == GenreFace::Plate ? face.hauteur : 0);

  const bool surface = face.genre == GenreFace::Plate || b.estSol();
  // A flat roof or ground field uses the footprint minus margins, at least one panel wide. Rows
  // beside a building are sized near-square: for 20 panels, ceil(√20) = 5 panel widths make 5.78
  // m, clamped up to 6 m, giving 5 columns and 4 rows.
  const double longueurUtile = surface ? std::max(b.L - 2 * pas.m, pas.t.largeur)
                                       : std::clamp(std::ceil(std::sqrt(std::max(voulu, 1))) * (pas.t.largeur + pas.g) + 0.01, 6.0, 30.0);
  const double profondeurUtile = surface ? std::max(b.l - 2 * pas.m, profondeur) : 60.0;
  const int colonnes = std::max(1, static_cast<int>(std::floor((longueurUtile + pas.g) / (pas.t.largeur + pas.g))));
  const int parRangees = static_cast<int>(std::ceil(static_cast<double>(voulu) / colonnes));
  // On a surface, the row count is how many spacings fit after the first row's depth, plus one.
  const int rangees = surface ? std::max(1, static_cast<int>(std::floor((profondeurUtile - profondeur) / pitch)) + 1)
                              : std::max(1, parRangees);

  // North edge of the first row.
  double premiere = 0;
  if (face.genre == GenreFace::Plate) {
    // On a flat roof, rows start at the face's −z edge inside the margin.
    premiere = -(b.l / 2 - pas.m);
  } else if (b.estSol()) {
    const int utilisees = std::max(1, std::min(rangees, parRangees));
    // A ground field centres only the rows actually used on the origin.
    premiere = -((utilisees - 1) * pitch + profondeur) / 2;
  } else {
    // Beside a building, rows start recul past the wall on the +z side when lat >= 0. Otherwise
    // they sit on the −z side, placed so the last row ends at least recul short of the wall.
    premiere = lat >= 0 ? b.l / 2 + recul : -(b.l / 2 + recul + rangees * pitch);
  }

  int reste = voulu;
  for (int k = 0; k < rangees && reste > 0; ++k) {
    const int n = std::min(colonnes, reste);
    // The lower edge lies on the side the rows face.
    const Vecteur3 bas{0, hauteur, premiere + k * pitch + std::max(0.0, a.f.z) * profondeur};
    const double x0 = -longueurRangee(n, pas) / 2;
    for (int i = 0; i < n; ++i) {
      c.panneaux.push_back(panneau(bas + (x0 + i * (pas.t.largeur + pas.g)) * a.X, a.X, a.V, a.n, pas.t, haut, k));
    }
    c.rangeesInfo.push_back({n, longueurRangee(n, pas), ""});
    reste -= n;
  }

  c.enRangees = true;
  c.faces.push_back({face, colonnes, rangees});
  // Capacity is set here, not summed as on roof sides.
  c.capacite = colonnes * rangees;
  c.colonnes = colonnes;
  c.rangeesMax = rangees;
  c.pitch = pitch;
  c.longueurInclinee = pas.t.longueur;
  c.inclRangee = o.incl;
  c.incl = o.incl;
  c.az = o.az;
  c.note = "écart entre rangées " + texteMetres(pitch) + " m (sans ombre au solstice de 10 h à 14 h)";
}

// The building rotation applied to every point and normal; centres, tilts and azimuths from the result.
void finir(Calepinage& c) {
  for (std::size_t i = 0; i < c.panneaux.size(); ++i) {
    PanneauCalepine& p = c.panneaux[i];
    // Rotating before the centres and angles are derived makes them describe the rotated geometry.
    for (Vecteur3& pt : p.pts) pt = tourner(pt, c.rot);
    p.n = tourner(p.n, c.rot);
    // Corners 0 and 2 are diagonal in both windings, so their midpoint is the panel centre.
    p.centre = 0.5 * (p.pts[0] + p.pts[2]);
    p.incl = inclinaisonDe(p.n);
    p.az = azimutDe(p.n);
    p.id = "P" + std::to_string(i + 1);
  }
  // The layout azimuth follows the building rotation, brought back into 0–360°.
  if (c.rot != 0) c.az = reduire360(c.az + c.rot);
}

Json vecteurs(const std::array<Vecteur3, 4>& pts) {
  Json t = Json::array();
  for (const Vecteur3& p : pts) t.push_back(calc::ecrireVecteur(p));
  return t;
}

}  // namespace

TaillePanneau tailleSurSurface(const Json& pan, bool portrait) {
  // The record gives millimetres, with 2278 × 1134 used when L or l is absent.
  const double longueur = nombre(champ(pan, "L"), 2278) / 1000;
  const double largeur = nombre(champ(pan, "l"), 1134) / 1000;
  // Portrait puts the short side across the row. Landscape swaps the two.
  if (portrait) return {largeur, longueur};
  return {longueur, largeur};
}

Calepinage calepinage(const Json& P, int voulu, const Json& pan, const Json& tsdata) {
  const Batiment b = lireBatiment(P);
  const ReglagesChamp r = lireReglagesChamp(P);
  const double lat = latitudeDuSite(P);
  const Pas pas{tailleSurSurface(pan, r.portrait), r.espacement, r.marge};
  // Negative counts become 0, which still yields the capacity.
  voulu = std::max(0, voulu);

  Calepinage c;
  c.rot = b.rot;
  const std::vector<Face> liste = faces(b, r);
  // The path is chosen from the first face's genre alone.
  if (liste.front().genre == GenreFace::Pente) {
    surLesPans(liste, r, lat, pas, voulu, c);
  } else {
    enRangees(b, r, liste.front(), lat, pas, voulu, tsdata, c);
  }
  finir(c);
  return c;
}

Json ecrireCalepinage(const Calepinage& c, const Json& pan) {
  Json panneaux = Json::array();
  for (const PanneauCalepine& p : c.panneaux) {
    panneaux.push_back({{"id", p.id},
                        {"pts", vecteurs(p.pts)},
                        {"centre", calc::ecrireVecteur(p.centre)},
                        {"n", calc::ecrireVecteur(p.n)},
                        {"incl", p.incl},
                        {"az", p.az},
                        {"pan", pan},
                        {"haut", p.haut},
                        {"rangee", p.rangee}});
  }
  Json info = Json::array();
  for (const InfoRangee& i : c.rangeesInfo) {
    Json x = {{"n", i.n}, {"long", i.longueur}};
    // Only roof-side rows carry a face name.
    if (!i.face.empty()) x["face"] = i.face;
    info.push_back(std::move(x));
  }
  Json faces = Json::array();
  for (const FaceCalepinee& f : c.faces) {
    Json x = ecrireFace(f.face, c.rot);
    x["colonnes"] = f.colonnes;
    x["rangees"] = f.rangees;
    x["capacite"] = f.colonnes * f.rangees;
    faces.push_back(std::move(x));
  }
  Json r = {{"panneaux", std::move(panneaux)},
            {"rangees", static_cast<int>(c.rangeesInfo.size())},
            {"rangeesInfo", std::move(info)},
            {"capacite", c.capacite},
            {"faces", std::move(faces)},
            {"incl", c.incl},
            {"az", c.az}};
  // Row spacing, row tilt and the note exist only for tilted rows.
  if (c.enRangees) {
    r["pitch"] = c.pitch;
    r["longueurInclinee"] = c.longueurInclinee;
    r["inclRangee"] = c.inclRangee;
    r["colonnes"] = c.colonnes;
    r["rangeesMax"] = c.rangeesMax;
    r["note"] = c.note;
  }
  return r;
}

}  // namespace tessaro::scene
