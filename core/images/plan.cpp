// The layout plan: the panel field seen from above as SVG text (1000 × 640 units, white, Arial), north
// up. The roof outline, the near obstacles, every laid-out panel outlined in the colour of its string
// with the string marks, dimension lines of the building and the field, the north symbol, a scale bar,
// a legend and the tilt / orientation line.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commun/js.h"
#include "images/images.h"
#include "images/obstacles.h"

namespace tessaro::images {

namespace {

// The length of a plane vector, in plain arithmetic (the same bits in every build).
double longueur(double x, double z) { return std::sqrt(x * x + z * z); }

constexpr double LARGEUR = 1000;
constexpr double HAUTEUR = 640;
constexpr const char* COULEURS[] = {"#1f4e79", "#8a3b12", "#2e6b3a", "#6b4c9a", "#9a7b0a", "#11707f", "#7a2048", "#4d5b1f"};
constexpr std::size_t N_COULEURS = sizeof(COULEURS) / sizeof(COULEURS[0]);
constexpr int CHAINES_EN_LEGENDE = 12;

// A coordinate of the drawing: one decimal, written as JavaScript writes numbers.
std::string u(double v) { return js::nombreEnTexte(js::round(v * 10) / 10); }

// The panels' corners in the ground plane, those with fewer than three corners left out.
std::vector<Coins> panneaux(const Json& R) {
  std::vector<Coins> liste;
  for (const Json& q : champ(champ(R, "calepinage"), "panneaux")) {
    Coins c;
    for (const Json& p : champ(q, "pts")) c.emplace_back(nombre(element(p, 0), 0), nombre(element(p, 2), 0));
    if (c.size() >= 3) liste.push_back(std::move(c));
  }
  return liste;
}

Boite boiteDe(const Coins& c) {
  Boite b;
  for (const auto& [x, z] : c) b.ajouter(x, z);
  return b;
}

struct Echelle {
  double x0, z0, k;
  double X(double x) const { return 80 + (x - x0) * k; }
  double Z(double z) const { return 80 + (z - z0) * k; }
  std::string polygone(const Coins& c) const {
    std::string t;
    for (const auto& [x, z] : c) t += (t.empty() ? "" : " ") + u(X(x)) + "," + u(Z(z));
    return t;
  }
};

// A dimension line from (ax, ay) to (bx, by), its extension lines from the measured points (pa, pb),
// arrows at both ends and the text centred on it (turned −90° when the line is vertical).
std::string ligneCote(double ax, double ay, double bx, double by, double pax, double pay, double pbx, double pby,
                      const std::string& texte) {
  const bool verticale = ax == bx;
  std::string s = "<g class=\"cote\">";
  s += "<line x1=\"" + u(pax) + "\" y1=\"" + u(pay) + "\" x2=\"" + u(ax) + "\" y2=\"" + u(ay) +
       "\" stroke=\"#555\" stroke-width=\"0.6\"/>";
  s += "<line x1=\"" + u(pbx) + "\" y1=\"" + u(pby) + "\" x2=\"" + u(bx) + "\" y2=\"" + u(by) +
       "\" stroke=\"#555\" stroke-width=\"0.6\"/>";
  s += "<line x1=\"" + u(ax) + "\" y1=\"" + u(ay) + "\" x2=\"" + u(bx) + "\" y2=\"" + u(by) +
       "\" stroke=\"#111\" stroke-width=\"0.9\" marker-start=\"url(#fleche)\" marker-end=\"url(#fleche)\"/>";
  const double mx = (ax + bx) / 2, my = (ay + by) / 2;
  if (verticale) {
    s += "<text x=\"" + u(mx - 4) + "\" y=\"" + u(my) + "\" font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 " +
         u(mx - 4) + " " + u(my) + ")\">" + texte + "</text>";
  } else {
    s += "<text x=\"" + u(mx) + "\" y=\"" + u(my - 4) + "\" font-size=\"12\" text-anchor=\"middle\">" + texte + "</text>";
  }
  return s + "</g>";
}

std::string cotes(const Echelle& e, const Boite& bat, bool sol, const Boite& pan) {
  std::string s;
  const auto m = [](double v) { return js::nombreFr(v, 2) + " m"; };
  if (!sol) {
    const double y = e.Z(bat.z1) + 34, x = e.X(bat.x0) - 34;
    s += ligneCote(e.X(bat.x0), y, e.X(bat.x1), y, e.X(bat.x0), e.Z(bat.z1), e.X(bat.x1), e.Z(bat.z1),
                   "Bâtiment " + m(bat.largeur()));
    s += ligneCote(x, e.Z(bat.z0), x, e.Z(bat.z1), e.X(bat.x0), e.Z(bat.z0), e.X(bat.x0), e.Z(bat.z1),
                   "Bâtiment " + m(bat.profondeur()));
  }
  const double y = e.Z(pan.z0) - 20, x = e.X(pan.x1) + 20;
  s += ligneCote(e.X(pan.x0), y, e.X(pan.x1), y, e.X(pan.x0), e.Z(pan.z0), e.X(pan.x1), e.Z(pan.z0),
                 "Champ " + m(pan.largeur()));
  s += ligneCote(x, e.Z(pan.z0), x, e.Z(pan.z1), e.X(pan.x1), e.Z(pan.z0), e.X(pan.x1), e.Z(pan.z1),
                 "Champ " + m(pan.profondeur()));
  return s;
}

std::string nord() {
  return "<g transform=\"translate(940 62)\"><circle r=\"24\" fill=\"#fff\" stroke=\"#1b1b1b\" stroke-width=\"2\"/>"
         "<path d=\"M0 -20 L8 9 L0 3 L-8 9 Z\" fill=\"#1b1b1b\"/>"
         "<text y=\"-30\" font-size=\"15\" font-weight=\"bold\" text-anchor=\"middle\">N</text></g>";
}

// The first step of 1, 2, 5, 10, 20, 50 m at least 60 units long (50 m when none is).
std::string echelle(double k) {
  double pas = 50;
  for (const double m : {1, 2, 5, 10, 20, 50})
    if (m * k >= 60) {
      pas = m;
      break;
    }
  const std::string l = u(pas * k);
  return "<g transform=\"translate(800 606)\"><rect width=\"" + l + "\" height=\"6\" fill=\"#000\"/>" +
         "<text y=\"-3\" font-size=\"11\">0</text><text x=\"" + l + "\" y=\"-3\" font-size=\"11\" text-anchor=\"end\">" +
         js::nombreFr(pas) + " m</text></g>";
}

std::string legende(std::size_t n, int ns, int nStr, bool avecObstacles) {
  std::string s = "<g transform=\"translate(830 120)\"><text font-size=\"13\" font-weight=\"bold\">Légende</text>";
  s += "<text y=\"20\" font-size=\"12\">" + js::nombreFr(static_cast<double>(n)) + " panneaux</text>";
  int y = 20;
  for (int c = 0; c < std::min(nStr, CHAINES_EN_LEGENDE); ++c) {
    y += 18;
    s += "<rect x=\"0\" y=\"" + std::to_string(y - 10) + "\" width=\"14\" height=\"10\" fill=\"#2b3a4f\" stroke=\"" +
         COULEURS[static_cast<std::size_t>(c) % N_COULEURS] + "\" stroke-width=\"2\"/>";
    s += "<text x=\"20\" y=\"" + std::to_string(y) + "\" font-size=\"12\">Chaîne C" + std::to_string(c + 1) + " (" +
         js::nombreFr(ns) + " en série)</text>";
  }
  if (avecObstacles) {
    y += 18;
    s += "<line x1=\"0\" y1=\"" + std::to_string(y - 4) + "\" x2=\"14\" y2=\"" + std::to_string(y - 4) +
         "\" stroke=\"#888\" stroke-dasharray=\"4 3\"/><text x=\"20\" y=\"" + std::to_string(y) +
         "\" font-size=\"12\">Obstacle</text>";
  }
  return s + "</g>";
}

}  // namespace

std::string planCalepinage(const Json& P, const Json& R, const Json& tsdata) {
  const std::vector<Coins> champs = panneaux(R);
  if (champs.empty()) return "";
  const bool sol = texte(champ(champ(P, "batiment"), "toit")) == "sol";
  const Coins toit = sol ? Coins{} : coinsBatiment(P);
  Boite pan;
  for (const Coins& c : champs) pan.unir(boiteDe(c));
  Boite etendue = pan;
  if (!sol) etendue.unir(boiteDe(toit));

  // Obstacles near the drawing enlarge it by their radius; the far ones are not drawn.
  const double cote = std::max(etendue.largeur(), etendue.profondeur());
  const double cx = etendue.cx(), cz = etendue.cz();
  std::vector<ObstacleVu> proches;
  for (const ObstacleVu& o : obstaclesDuProjet(P, tsdata, 3, 1))
    if (longueur(o.x - cx, o.z - cz) <= 0.75 * cote) proches.push_back(o);
  for (const ObstacleVu& o : proches) {
    etendue.ajouter(o.x - o.rayon, o.z - o.rayon);
    etendue.ajouter(o.x + o.rayon, o.z + o.rayon);
  }
  const double k = std::min((LARGEUR - 160 - 180) / std::max(1.0, etendue.largeur()),
                            (HAUTEUR - 160) / std::max(1.0, etendue.profondeur()));
  const Echelle e{etendue.x0, etendue.z0, k};

  const Json& ch = champ(R, "chaines");
  const int ns = static_cast<int>(std::max(0.0, nombre(champ(ch, "ns"), 0)));
  const int nStr = static_cast<int>(std::max(0.0, nombre(champ(ch, "nStr"), 0)));

  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 640\" width=\"100%\" "
                  "font-family=\"Arial, sans-serif\">";
  s += "<defs><marker id=\"fleche\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\"7\" markerHeight=\"7\" "
       "orient=\"auto-start-reverse\"><path d=\"M0 0 L10 5 L0 10 Z\" fill=\"#111\"/></marker></defs>";
  s += "<rect x=\"1\" y=\"1\" width=\"998\" height=\"638\" fill=\"#fff\" stroke=\"#333\"/>";
  if (!sol) s += "<polygon points=\"" + e.polygone(toit) + "\" fill=\"#eef0f2\" stroke=\"#333\" stroke-width=\"1.6\"/>";
  for (const ObstacleVu& o : proches) {
    const double r = o.rayon * k;
    s += o.boite ? "<rect x=\"" + u(e.X(o.x) - r) + "\" y=\"" + u(e.Z(o.z) - r) + "\" width=\"" + u(2 * r) +
                       "\" height=\"" + u(2 * r) + "\" fill=\"#e4e4e4\" stroke=\"#888\" stroke-dasharray=\"4 3\"/>"
                 : "<circle cx=\"" + u(e.X(o.x)) + "\" cy=\"" + u(e.Z(o.z)) + "\" r=\"" + u(r) +
                       "\" fill=\"none\" stroke=\"#888\" stroke-dasharray=\"4 3\"/>";
  }
  // Panel i belongs to string floor(i / ns); panels beyond the strings are outlined in grey.
  for (std::size_t i = 0; i < champs.size(); ++i) {
    const int c = ns > 0 ? static_cast<int>(i) / ns : -1;
    const char* couleur = c >= 0 && c < nStr ? COULEURS[static_cast<std::size_t>(c) % N_COULEURS] : "#555";
    s += "<polygon points=\"" + e.polygone(champs[i]) + "\" fill=\"#2b3a4f\" fill-opacity=\"0.85\" stroke=\"" + couleur +
         "\" stroke-width=\"2\"/>";
  }
  for (int c = 0; ns > 0 && c < nStr && static_cast<std::size_t>(c) * ns < champs.size(); ++c) {
    const Boite b = boiteDe(champs[static_cast<std::size_t>(c) * ns]);
    s += "<text class=\"marque\" x=\"" + u(e.X(b.cx())) + "\" y=\"" + u(e.Z(b.cz()) + 4) +
         "\" font-size=\"11\" font-weight=\"bold\" fill=\"#fff\" text-anchor=\"middle\">C" + std::to_string(c + 1) +
         "</text>";
  }
  s += cotes(e, boiteDe(toit.empty() ? Coins{{0, 0}} : toit), sol, pan);
  s += nord() + echelle(k) + legende(champs.size(), ns, nStr, !proches.empty());
  const Json& cal = champ(R, "calepinage");
  s += "<text x=\"80\" y=\"624\" font-size=\"11\" fill=\"#333\">Inclinaison " + js::nombreFr(nombre(champ(cal, "incl"), 0), 1) +
       "° · orientation " + js::nombreFr(nombre(champ(cal, "az"), 0)) + "° (0° = nord) · " +
       js::nombreFr(nombre(champ(cal, "rangees"), 1)) + " rangée(s)</text>";
  return s + "</svg>";
}

}  // namespace tessaro::images
