/*
 * Computes the assistant's two results: obstacle positions set a 4 m margin beyond the building's
 * half dimensions and rounded to half a metre, and a five-line pre-sizing summary. For the
 * summary, the project is serialised once as a one-element JSON array and sent to the
 * TSDim.besoins and TSDim.proposer entries through appelJson. The proposed inverter and battery
 * are then looked up with TSDim.trouver so they can be named. Figures are written with nombreFr,
 * which uses a decimal comma such as "4,2". No state is kept between calls.
 */
#include "reglages/assistant.h"

#include <cmath>
#include <string>

#include "appel/appel.h"
#include "commun/js.h"

namespace tessaro::reglages {

namespace {

// Margin added to each half dimension; with the default 12 m × 9 m building this gives dx = 6 + 4
// = 10 m and dz = 4.5 + 4 = 8.5 m.
constexpr double MARGE_M = 4;
constexpr double L_DEFAUT = 12, LARGEUR_DEFAUT = 9;

// A value that is not finite or not positive falls back to `defaut`, so the positions always use a
// positive size.
double dimension(const Json& batiment, std::string_view cle, double defaut) {
  const double v = nombre(champ(batiment, cle), 0);
  return std::isfinite(v) && v > 0 ? v : defaut;
}

// Rounds to the nearest half metre by rounding the doubled value: 5.1 → 10.2 → 10 → 5, and 5.4 →
// 10.8 → 11 → 5.5.
double demiMetre(double v) { return js::round(v * 2) / 2; }

std::string nf(double x, int decimales) { return js::nombreFr(x, decimales); }

// Maker and model of a library record, "—" when there is none.
std::string nomEquipement(const Json& record) {
  if (!record.is_object()) return "—";
  std::string nom(texte(champ(record, "fab")));
  const std::string_view mod = texte(champ(record, "mod"));
  if (!mod.empty()) nom += (nom.empty() ? "" : " ") + std::string(mod);
  return nom.empty() ? "—" : nom;
}

// Fetches a library record through the TSDim.trouver entry with the id as its only argument; a
// non-string id gives null and makes no call.
Json trouver(const Json& id) {
  if (!id.is_string()) return nullptr;
  return appelJson("TSDim.trouver", Json::array({id}).dump());
}

std::string ligneOnduleur(const Json& prop) {
  const Json ond = trouver(champ(prop, "onduleur"));
  if (!ond.is_object() || ond.contains("erreur")) return "—";
  const double n = nombre(champ(prop, "nOnd"), 1);
  return (n > 1 ? nf(n, 0) + " × " : std::string()) + nomEquipement(ond);
}

std::string ligneStockage(const Json& prop) {
  const Json bat = trouver(champ(prop, "batterie"));
  if (!bat.is_object() || bat.contains("erreur")) return "—";
  const double nbS = nombre(champ(prop, "nbS"), 1), nbP = nombre(champ(prop, "nbP"), 1);
  double kwh = nombre(champ(bat, "kwh"), 0);
  // Without a kWh capacity, the energy is voltage × amp-hours / 1000, e.g. 48 V × 100 Ah = 4.8
  // kWh; the total multiplies this by the series and parallel counts.
  if (kwh <= 0) kwh = nombre(champ(bat, "u"), 0) * nombre(champ(bat, "ah"), 0) / 1000;
  return nf(kwh * nbS * nbP, 1) + " kWh (" + nf(nbS * nbP, 0) + " × " + std::string(texte(champ(bat, "mod"), "—")) + ")";
}

}  // namespace

std::optional<Position> positionObstacle(const Json& batiment, std::string_view code) {
  const double dx = dimension(batiment, "L", L_DEFAUT) / 2 + MARGE_M;
  const double dz = dimension(batiment, "l", LARGEUR_DEFAUT) / 2 + MARGE_M;
  Position p;
  if (code == "nord") p = {0, -dz};
  else if (code == "sud") p = {0, dz};
  else if (code == "est") p = {dx, 0};
  else if (code == "ouest") p = {-dx, 0};
  else if (code == "centre") p = {0, 0};
  else if (code == "gauche") p = {-dx, 0.6 * dz};
  else if (code == "droite") p = {dx, 0.6 * dz};
  else return std::nullopt;
  // Adding 0.0 turns a negative zero into +0, so a coordinate on an axis is never written as -0.
  return Position{demiMetre(p.x) + 0.0, demiMetre(p.z) + 0.0};
}

Json preDimensionnement(const Json& projet) {
  const Json& charges = champ(projet, "besoins");
  if (!charges.is_array() || charges.empty()) return nullptr;
  const Json args = Json::array({projet});
  const std::string texteArgs = args.dump();
  const Json b = appelJson("TSDim.besoins", texteArgs);
  const Json prop = appelJson("TSDim.proposer", texteArgs);
  // An error from either call, or a proposal that is not an object, gives null rather than a
  // partial table.
  if (b.contains("erreur") || prop.contains("erreur") || !prop.is_object()) return nullptr;
  const double ejour = nombre(champ(b, "Ejour"), 0) / 1000, enuit = nombre(champ(b, "Enuit"), 0) / 1000;
  const double psimult = nombre(champ(b, "Psimult"), 0) / 1000, pic = nombre(champ(b, "pic"), 0) / 1000;
  Json lignes = Json::array();
  lignes.push_back({"Consommation", nf(ejour, 1) + " kWh/jour (dont " + nf(enuit, 1) + " kWh la nuit)"});
  lignes.push_back({"Puissance simultanée / pointe", nf(psimult, 1) + " kW / " + nf(pic, 1) + " kW"});
  lignes.push_back({"Champ PV conseillé", nf(nombre(champ(prop, "kwc"), 0), 1) + " kWc (" +
                                             nf(nombre(champ(prop, "nPan"), 0), 0) + " panneaux)"});
  lignes.push_back({"Onduleur(s)", ligneOnduleur(prop)});
  lignes.push_back({"Stockage", ligneStockage(prop)});
  return {{"lignes", lignes},
          {"note", "Calcul rapide sur les besoins saisis ; le dimensionnement complet se fait dans l'onglet Matériel."}};
}

}  // namespace tessaro::reglages
