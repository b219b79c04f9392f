/*
 * Builds the cabling's equipment set: each record is taken from the recalculation when given, else
 * looked up in the built-in library by the id in the project's materiel block. Small tests read
 * inverter and battery records. Every count has a floor of 1, so a zero or negative value becomes
 * 1.
 */
#include "cablage/materiel.h"

#include <algorithm>
#include <string_view>

#include "data/donnees.h"

namespace tessaro::cablage {

namespace {

// R's record when present, else the library record named in P.materiel.
Json record(const Json& R, std::string_view cleR, const Json& materiel, std::string_view cleId) {
  // An object handed over in R wins; only otherwise is the library searched, and an empty or
  // unknown id yields null.
  const Json& r = champ(R, cleR);
  if (r.is_object()) return r;
  const std::string_view id = texte(champ(materiel, cleId));
  if (id.empty()) return nullptr;
  const Json* trouve = donnees::trouver(donnees::integrees(), id);
  return trouve ? *trouve : Json(nullptr);
}

int compte(const Json& objet, std::string_view cle, int defaut) {
  return static_cast<int>(std::max<std::int64_t>(1, entier(champ(objet, cle), defaut)));
}

}  // namespace

Materiel lireMateriel(const Json& projet, const Json& R) {
  const Json& m = champ(projet, "materiel");
  Materiel x;
  x.pan = record(R, "pan", m, "panneau");
  x.ond = record(R, "ond", m, "onduleur");
  x.bat = record(R, "bat", m, "batterie");
  x.reg = record(R, "reg", m, "regulateur");
  x.nOnd = compte(m, "nOnd", 1);
  // nOnd is read first so that a group without nUnites keeps the project's count. The unit is
  // copied out first because it lives inside the object it replaces.
  if (champ(x.ond, "unite").is_object()) {
    x.nOnd = compte(x.ond, "nUnites", x.nOnd);
    Json unite = x.ond["unite"];
    x.ond = std::move(unite);
  }
  x.nReg = compte(m, "nReg", 1);
  x.nbS = compte(m, "nbS", 1);
  x.nbP = compte(m, "nbP", 1);
  return x;
}

double ubatNumerique(const Json& onduleur) { return nombre(champ(onduleur, "ubat"), 0); }

bool estHauteTension(const Json& onduleur) {
  return texte(champ(onduleur, "ubat")) == "HV" || booleen(champ(onduleur, "hv"), false);
}

bool estOnduleurReseau(const Json& onduleur) { return texte(champ(onduleur, "kind")) == "reseau"; }

bool estArmoirePcs(const Json& batterie) {
  return booleen(champ(batterie, "armoire"), false) && champ(batterie, "pcs").is_object();
}

}  // namespace tessaro::cablage
