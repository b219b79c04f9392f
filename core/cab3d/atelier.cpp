// The wiring workshop (rules, assessment), the cable routes in the trunking, the cable list and the
// flows of the typical day.

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "cab3d/cab3d.h"
#include "commun/js.h"

namespace tessaro::cab3d {

namespace {

constexpr double SORTIE = 0.06;  // straight run out of a terminal [m]

const Json* port(const Json& m, std::string_view id) {
  for (const Json& p : champ(m, "ports"))
    if (texte(champ(p, "id")) == id) return &p;
  return nullptr;
}

const Json* appareil(const Json& m, const Json& p) {
  for (const Json& e : champ(m, "E"))
    if (champ(e, "id") == champ(p, "app")) return &e;
  return nullptr;
}

bool estBatterie(const Json& m, const Json& p) {
  const Json* e = appareil(m, p);
  return e && texte(champ(*e, "type")) == "batterie";
}

std::string lib(const Json& p) { return std::string(texte(champ(p, "lib"), texte(champ(p, "id")))); }
std::string pol(const Json& p) { return std::string(texte(champ(p, "pol"))); }
std::string dom(const Json& p) { return std::string(texte(champ(p, "dom"))); }

std::string nomPolarite(const std::string& p) {
  if (p == "+") return "plus (+)";
  if (p == "-") return "moins (−)";
  if (p == "L") return "phase (L)";
  if (p == "N") return "neutre (N)";
  return "terre (PE)";
}

bool utilisee(const Json& faits, std::string_view id) {
  for (const Json& f : faits)
    if (texte(element(f, 0)) == id || texte(element(f, 1)) == id) return true;
  return false;
}

Json reponse(bool ok, std::string msg) { return {{"ok", ok}, {"msg", std::move(msg)}}; }

// The pairs [a, b] of a list of made connections, or of the proposed connections.
std::vector<std::pair<std::string, std::string>> paires(const Json& m, const Json& faits) {
  std::vector<std::pair<std::string, std::string>> r;
  if (faits.is_array()) {
    for (const Json& f : faits)
      if (texte(element(f, 0)).size() && texte(element(f, 1)).size())
        r.emplace_back(texte(element(f, 0)), texte(element(f, 1)));
    return r;
  }
  for (const Json& l : champ(m, "liens")) r.emplace_back(texte(champ(l, "a")), texte(champ(l, "b")));
  return r;
}

const Json* lienPropose(const Json& m, std::string_view a, std::string_view b) {
  const std::string k = cle(a, b);
  for (const Json& l : champ(m, "liens"))
    if (cle(texte(champ(l, "a")), texte(champ(l, "b"))) == k) return &l;
  return nullptr;
}

// The conductor's polarity: earth, else the common polarity, "+" when they differ.
std::string polariteCable(const Json& a, const Json& b) {
  if (pol(a) == "PE" || pol(b) == "PE") return "PE";
  return pol(a) == pol(b) ? pol(a) : "+";
}

std::string domaineCable(const Json& a, const Json& b) {
  if (dom(a) == "pe" || dom(b) == "pe") return "pe";
  return dom(a);
}

double sectionCable(const Json& m, const Json& a, const Json& b) {
  if (const Json* l = lienPropose(m, texte(champ(a, "id")), texte(champ(b, "id")))) return nombre(champ(*l, "S"), 6);
  const std::string d = domaineCable(a, b);
  return d == "bat" ? 35 : d == "ac" ? 2.5 : 6;
}

struct Point {
  double x = 0, y = 0, z = 0;
};
Point lire(const Json& v) { return {nombre(element(v, 0), 0), nombre(element(v, 1), 0), nombre(element(v, 2), 0)}; }
double distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }
Point sortie(const Json& p) {
  const Point o = lire(champ(p, "pos")), d = lire(champ(p, "dir"));
  return {o.x + d.x * SORTIE, o.y + d.y * SORTIE, o.z + d.z * SORTIE};
}

std::vector<Point> route(const Json& m, const Json& a, const Json& b, int k) {
  const Point pa = lire(champ(a, "pos")), pb = lire(champ(b, "pos")), qa = sortie(a), qb = sortie(b);
  if (estBatterie(m, a) && estBatterie(m, b) && distance(pa, pb) < 1.2) {
    const double y = std::max(qa.y, qb.y) + 0.05;
    return {pa, qa, {qa.x, y, qa.z}, {qb.x, y, qb.z}, qb, pb};
  }
  if (texte(champ(a, "app")) == "trav" || texte(champ(b, "app")) == "trav") return {pa, qa, qb, pb};
  const bool terre = pol(a) == "PE" || pol(b) == "PE";
  const double y = terre ? 0.62 + (k % 4) * 0.008 : 0.92 + ((k % 5) - 2) * 0.008;
  const double z = 0.045 + (k % 6) * 0.008;
  return {pa, qa, {qa.x, y, qa.z}, {qa.x, y, z}, {qb.x, y, z}, {qb.x, y, qb.z}, qb, pb};
}

double longueur(const std::vector<Point>& pts) {
  double L = 0;
  for (std::size_t i = 1; i < pts.size(); ++i) L += distance(pts[i - 1], pts[i]);
  return L;
}

Json enJson(const std::vector<Point>& pts) {
  Json r = Json::array();
  for (const Point& p : pts)
    if (r.empty() || distance(lire(r.back()), p) > 1e-9) r.push_back({p.x, p.y, p.z});
  return r;
}

// Cable length: the route plus 10 %, rounded up to the decimetre.
double longueurCable(double route) { return std::ceil(route * 11 - 1e-9) / 10; }

}  // namespace

Json couleurs() {
  return {{"+", "#d0202e"}, {"-", "#1b1b1b"}, {"L", "#7a4a1e"}, {"N", "#1f5fd0"}, {"PE", "#3ca33c"}, {"rayure", "#f5d300"}};
}

std::string cle(std::string_view a, std::string_view b) {
  return a < b ? std::string(a) + "|" + std::string(b) : std::string(b) + "|" + std::string(a);
}

Json controler(const Json& m, std::string_view idA, std::string_view idB, const Json& faits) {
  const Json* a = port(m, idA);
  const Json* b = port(m, idB);
  if (!a || !b) return reponse(false, "Borne inconnue.");
  if (champ(*a, "app") == champ(*b, "app")) return reponse(false, "Deux bornes du même appareil : ce serait un court-circuit.");
  for (const Json* p : {a, b})
    if (texte(champ(*p, "app")) != "barrette" && utilisee(faits, texte(champ(*p, "id"))))
      return reponse(false, lib(*p) + " est déjà raccordée.");
  if ((pol(*a) == "PE") != (pol(*b) == "PE"))
    return reponse(false, "Un conducteur de terre (vert-jaune) ne se branche que sur une borne de terre.");
  if ((dom(*a) == "ac") != (dom(*b) == "ac") && pol(*a) != "PE")
    return reponse(false, "Courant alternatif (230 V) et courant continu ne se mélangent jamais : borne refusée.");
  if ((dom(*a) == "pv" && dom(*b) == "bat") || (dom(*a) == "bat" && dom(*b) == "pv"))
    return reponse(false, "Les panneaux ne se branchent jamais directement sur les batteries : passez par le régulateur ou "
                          "l'onduleur (MPPT).");
  if (dom(*a) == "ac" && dom(*b) == "ac" && pol(*a) != pol(*b))
    return reponse(false, "Phase et neutre inversés (" + lib(*a) + " → " + lib(*b) + ") : refusé.");
  if (estBatterie(m, *a) && estBatterie(m, *b)) {
    if (pol(*a) == pol(*b))
      return reponse(false, "Deux bornes de même signe entre batteries : la mise en parallèle se fait au coffret batterie, avec "
                            "un fusible par chaîne (règle Victron).");
    if (champ(*appareil(m, *a), "chaine") != champ(*appareil(m, *b), "chaine"))
      return reponse(false, "Ces deux batteries appartiennent à des chaînes différentes : ne reliez pas des chaînes entre elles.");
    return reponse(true, "Liaison série : " + lib(*a) + " → " + lib(*b) + ".");
  }
  if (pol(*a) != pol(*b))
    return reponse(false, "Polarité inversée (" + nomPolarite(pol(*a)) + " sur " + nomPolarite(pol(*b)) +
                              ") : court-circuit ou destruction de l'appareil. Refusé.");
  return reponse(true, "Raccordé : " + lib(*a) + " → " + lib(*b) + ".");
}

Json bilan(const Json& m, const Json& faits) {
  std::set<std::string> proposes, faitsCles;
  for (const auto& [a, b] : paires(m, nullptr)) proposes.insert(cle(a, b));
  Json manque = Json::array(), trop = Json::array();
  int justes = 0;
  for (const auto& [a, b] : paires(m, faits.is_array() ? faits : Json::array())) {
    if (!faitsCles.insert(cle(a, b)).second) continue;
    if (proposes.count(cle(a, b))) ++justes;
    else trop.push_back({a, b});
  }
  for (const auto& [a, b] : paires(m, nullptr))
    if (!faitsCles.count(cle(a, b))) manque.push_back({a, b});
  const int total = static_cast<int>(proposes.size());
  // Nothing proposed, nothing to score.
  const Json note = total > 0 ? Json(js::round(justes * 200.0 / total) / 10) : Json("—");
  return {{"ok", justes}, {"total", total}, {"manque", manque}, {"trop", trop}, {"note", note}};
}

double rayonCable(double S) { return std::clamp(std::sqrt(std::max(0.0, S) / M_PI) / 1000 * 1.5, 0.0035, 0.011); }

Json trace(const Json& m, std::string_view idA, std::string_view idB, int k) {
  const Json* a = port(m, idA);
  const Json* b = port(m, idB);
  if (!a || !b) return nullptr;
  const std::vector<Point> pts = route(m, *a, *b, k);
  return {{"pts", enJson(pts)}, {"L", longueur(pts)}};
}

Json chemins(const Json& m, const Json& faits) {
  Json r = Json::array();
  const Json c = couleurs();
  int k = 0;
  for (const auto& [idA, idB] : paires(m, faits)) {
    const Json* a = port(m, idA);
    const Json* b = port(m, idB);
    if (!a || !b) {
      ++k;
      continue;
    }
    const std::vector<Point> pts = route(m, *a, *b, k);
    const std::string p = polariteCable(*a, *b);
    r.push_back({{"a", idA}, {"b", idB}, {"k", k}, {"pts", enJson(pts)}, {"rayon", rayonCable(sectionCable(m, *a, *b))},
                 {"coul", c[p]}, {"rayure", p == "PE" ? c["rayure"] : Json("")}, {"L", longueurCable(longueur(pts))}});
    ++k;
  }
  return r;
}

Json listeCables(const Json& m, const Json& faits) {
  const bool faitsPresents = faits.is_array() && !faits.empty();
  Json lignes = Json::array();
  int k = 0;
  for (const auto& [idA, idB] : paires(m, faitsPresents ? faits : Json(nullptr))) {
    const Json* a = port(m, idA);
    const Json* b = port(m, idB);
    const int kLien = k++;
    if (!a || !b) continue;
    const std::string p = polariteCable(*a, *b), d = domaineCable(*a, *b);
    const double S = sectionCable(m, *a, *b);
    const char* type = d == "pv"    ? "Câble solaire H1Z2Z2-K"
                       : d == "bat" ? "Câble souple H07RN-F / batterie"
                       : d == "pe"  ? "Conducteur de terre H07V-K"
                                    : "Câble H07V-K";
    const char* coul = p == "PE" ? "vert-jaune" : p == "L" ? "marron" : p == "N" ? "bleu" : p == "+" ? "rouge" : "noir";
    const Json* l = lienPropose(m, idA, idB);
    std::string rem(l ? texte(champ(*l, "rem")) : "");
    if (rem.empty())
      rem = d == "bat" ? "cosses serties + gaine thermo" : d == "pv" ? "connecteurs MC4 / embouts" : "embouts de câblage";
    lignes.push_back({{"de", lib(*a)}, {"vers", lib(*b)}, {"cable", std::string(type) + " " + js::nombreFrCourt(S) + " mm²"},
                      {"S", S}, {"coul", coul}, {"L", longueurCable(longueur(route(m, *a, *b, kLien)))}, {"rem", rem}});
  }
  return lignes;
}

namespace {
Json particules(const char* domaine, const char* couleur, double P, bool sens) {
  if (P < 20) return nullptr;
  return {{"dom", domaine}, {"coul", couleur}, {"P", P}, {"vitesse", 0.08 + std::min(0.5, P / 6000) * 0.6}, {"pas", 0.18},
          {"sens", sens ? 1 : -1}};
}
}  // namespace

Json flux(const Json& projet, const Json& R, double heure) {
  (void)projet;
  const int h = std::clamp(static_cast<int>(js::round(std::isfinite(heure) ? heure : 0)), 0, 23);
  const Json& heures = champ(champ(R, "sim"), "heures");
  const Json& x = element(heures, h);
  const double pv = nombre(champ(x, "pv"), 0), conso = nombre(champ(x, "conso"), 0), perdu = nombre(champ(x, "perdu"), 0),
               reseau = nombre(champ(x, "reseau"), 0), groupe = nombre(champ(x, "groupe"), 0);
  const double net = pv - conso - perdu + reseau + groupe;
  const bool batterie = champ(R, "bat").is_object();
  Json p = Json::array();
  for (Json q : {particules("pv", "#ffd400", pv, true),
                 batterie ? particules("bat", net >= 0 ? "#3ddc84" : "#ff8a3d", std::abs(net), net >= 0) : Json(nullptr),
                 particules("ac", "#5ab0ff", conso, true), particules("entree", "#5ab0ff", reseau + groupe, true)})
    if (!q.is_null()) p.push_back(std::move(q));
  return {{"h", h}, {"pv", pv}, {"maison", conso}, {"soc", nombre(champ(x, "soc"), 0)}, {"reseau", reseau},
          {"groupe", groupe}, {"perdu", perdu}, {"net", batterie ? net : 0.0}, {"charge", batterie && net > 0},
          {"particules", p}};
}

}  // namespace tessaro::cab3d
