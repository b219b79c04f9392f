/*
 * Applies a currency change to a project's eco section. The rate of each side against the US
 * dollar is resolved first: 1 for USD or an empty code, otherwise the given rate when it is
 * positive and finite. When both rates are known, every price in the two fixed key lists and every
 * numeric member of eco.prix is multiplied by the new rate over the old one. The result works on a
 * copy, so the input is never modified. When a rate is unknown the prices stay as they were, and
 * the message names the currency that lacks a rate.
 */
#include "reglages/devise.h"

#include <cmath>
#include <optional>

#include "commun/js.h"

namespace tessaro::reglages {

namespace {

// Prices of `eco` in the project's currency: grid tariff, fuel, lump sums.
constexpr const char* PRIX_ECO[] = {"snel", "carburant", "pose", "transport", "autres"};
// Prices of `eco.fin`: feed-in price, replacement prices, generator upkeep, cost of unserved energy,
// investment typed by the user.
constexpr const char* PRIX_FIN[] = {"rachat", "prixBatKwh", "prixOndKw", "maintH", "coutDefaillance", "capex"};

// The rate of a currency against the US dollar; none when it is not known.
std::optional<double> tauxDe(std::string_view devise, double taux) {
  if (devise.empty() || devise == "USD") return 1.0;
  if (std::isfinite(taux) && taux > 0) return taux;
  return std::nullopt;
}

// Only members that exist and hold numbers are scaled; missing keys and text values such as "à
// voir" are left alone.
void multiplier(Json& objet, std::string_view cle, double k) {
  if (!objet.is_object()) return;
  auto it = objet.find(cle);
  if (it != objet.end() && it->is_number()) *it = nombre(*it, 0) * k;
}

void convertir(Json& eco, double k) {
  for (const char* cle : PRIX_ECO) multiplier(eco, cle, k);
  if (Json* fin = eco.contains("fin") ? &eco["fin"] : nullptr; fin && fin->is_object())
    for (const char* cle : PRIX_FIN) multiplier(*fin, cle, k);
  if (Json* prix = eco.contains("prix") ? &eco["prix"] : nullptr; prix && prix->is_object())
    for (auto& [designation, valeur] : prix->items())
      if (valeur.is_number()) valeur = nombre(valeur, 0) * k;
}

}  // namespace

ChangementDevise changerDevise(const Json& eco, std::string_view devise, double taux) {
  ChangementDevise c;
  c.eco = eco.is_object() ? eco : Json::object();
  const std::string ancienne(texte(champ(c.eco, "devise"), "USD"));
  const std::string nouvelle(devise.empty() ? "USD" : devise);
  const auto avant = tauxDe(ancienne, nombre(champ(c.eco, "tauxChange"), 0));
  const auto apres = tauxDe(nouvelle, taux);

  c.eco["devise"] = nouvelle;
  if (nouvelle == "USD") c.eco.erase("tauxChange");
  else if (apres) c.eco["tauxChange"] = *apres;
  // Same currency and same rate means nothing to convert, and the message stays empty. A new rate
  // for the same currency still converts: XAF going from 600 to 650 multiplies prices by 650/600.
  if (ancienne == nouvelle && avant == apres) return c;

  if (avant && apres) {
    c.facteur = *apres / *avant;
    c.converti = true;
    convertir(c.eco, c.facteur);
    c.message = "Prix du projet convertis de " + ancienne + " en " + nouvelle + " (× " +
                js::nombreFrCourt(c.facteur, 6) + ").";
  } else {
    c.message = "Prix du projet gardés tels quels (taux de change de " + (avant ? nouvelle : ancienne) +
                " inconnu) : vérifiez-les, ils sont maintenant affichés en " + nouvelle + ".";
  }
  return c;
}

Json versJson(const ChangementDevise& c) {
  return {{"eco", c.eco}, {"facteur", c.facteur}, {"converti", c.converti}, {"message", c.message}};
}

}  // namespace tessaro::reglages
