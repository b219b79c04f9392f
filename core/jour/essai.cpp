/*
 * Checks the loads switched on at one hour against the inverter and battery bank that
 * cablage::lireMateriel reads, and returns a list of {niveau, txt} messages. Without an inverter
 * record the list holds a single red message. Otherwise the continuous-load verdict comes first,
 * then, each only when its condition holds, a start-up peak warning, the battery current, the
 * sun's share and a grid-failure note, and the transfer time comes last.
 */
#include "jour/essai.h"

#include <algorithm>
#include <string>

#include "cablage/materiel.h"
#include "commun/js.h"
#include "dim/besoins.h"
#include "jour/simulation.h"

namespace tessaro::jour {

namespace {

// Rounds before formatting, so every figure in the texts is a whole number.
std::string entierTexte(double x) { return js::nombreEnTexte(js::round(x)); }

Json message(std::string_view niveau, std::string txt) { return {{"niveau", niveau}, {"txt", std::move(txt)}}; }

}  // namespace

Json essaiAppareils(const Json& projet, const Json& charges, int heure, double pv, const Json& R) {
  const cablage::Materiel m = cablage::lireMateriel(projet, R);
  Json msgs = Json::array();
  if (!m.ond.is_object()) {
    msgs.push_back(message("rouge", "Choisissez d'abord un onduleur."));
    return msgs;
  }
  // w sums power × quantity over all loads; surplus keeps only the largest single start-up excess
  // p × (pic − 1), not their sum, and ignores qte.
  double w = 0, surplus = 0;
  if (charges.is_array()) {
    for (const Json& c : charges) {
      const double p = nombre(champ(c, "w"), 0);
      w += p * nombre(champ(c, "qte"), 1);
      surplus = std::max(surplus, p * (nombre(champ(c, "pic"), 1) - 1));
    }
  }
  const double pac = nombre(champ(m.ond, "pac"), 0) * m.nOnd;
  const double picUnite = nombre(champ(m.ond, "pic"), 0);
  // The peak rating falls back to the continuous rating when pic is missing or not positive; both
  // scale with nOnd. With pac 3000 and pic 6000, a 1400 W fridge with pic 5 needs 1400 + 5600 =
  // 7000 W, above 6000.
  const double pic = (picUnite > 0 ? picUnite : nombre(champ(m.ond, "pac"), 0)) * m.nOnd;
  const std::string W = entierTexte(w), PAC = entierTexte(pac);
  // The percentage is 0 when pac is 0, which avoids a division by zero; any positive load is then
  // an overload.
  const std::string pct = entierTexte(pac > 0 ? w / pac * 100 : 0);
  // Above 100 % of pac is red, above 80 % orange, else green: 2500 W on 3000 W is 83 %, orange.
  if (w > pac) {
    msgs.push_back(message("rouge", "Surcharge : " + W + " W pour un onduleur de " + PAC +
                                        " W. Il coupe la sortie (ou passe sur le réseau s'il est présent)."));
  } else if (w > 0.8 * pac) {
    msgs.push_back(message("orange", "Charge élevée : " + W + " W, soit " + pct +
                                         " % de l'onduleur. Il chauffe ; évitez d'ajouter un gros appareil."));
  } else {
    msgs.push_back(message("vert", "Fonctionnement normal : " + W + " W sur " + PAC + " W (" + pct + " %)."));
  }
  if (w + surplus > pic) {
    msgs.push_back(message("rouge", "Démarrage d'un moteur (frigo, climatiseur, pompe) : pic de " +
                                        entierTexte(w + surplus) + " W au-dessus des " + entierTexte(pic) +
                                        " W de pointe. L'onduleur se met en défaut au démarrage. Démarrez les "
                                        "appareils un par un ou prenez un onduleur plus puissant."));
  }
  const double ubat = cablage::ubatNumerique(m.ond);
  if (m.bat.is_object() && ubat > 0) {
    // The current is the load not covered by PV over 90 % of the battery voltage: a 1000 W deficit
    // on 48 V gives 1000 ÷ 43.2 ≈ 23 A. The allowed current is the per-battery idech times nbP.
    const double i = std::max(0.0, w - pv) / (ubat * 0.9);
    const double iMax = nombre(champ(m.bat, "idech"), 0) * m.nbP;
    // With no idech the current is only reported, never compared.
    if (iMax > 0 && i > iMax) {
      msgs.push_back(message("rouge", "Courant demandé aux batteries : " + entierTexte(i) + " A pour " +
                                          entierTexte(iMax) + " A admis par le parc. Le BMS coupe la décharge."));
    } else {
      msgs.push_back(message("info", "Courant demandé aux batteries : " + entierTexte(i) + " A" +
                                         (iMax > 0 ? " sur " + entierTexte(iMax) + " A admis par le parc." : ".")));
    }
  }
  if (pv > 0 && w > 0) {
    // The share is capped at 100 % when PV exceeds the load.
    msgs.push_back(message("info", "Le soleil fournit " + entierTexte(std::min(100.0, pv / w * 100)) +
                                       " % de la charge (" + entierTexte(pv) + " W de panneaux)."));
  }
  // Only ATS, hybrid or backup systems get the note, and only when the hour falls in a cut window.
  const bool surReseau = booleen(champ(champ(projet, "archi"), "ats"), false) ||
                         texte(champ(projet, "systeme")) == "hybride" || texte(champ(projet, "systeme")) == "secours";
  if (surReseau && !reseauPresent(projet, heure)) {
    msgs.push_back(message("info", "À " + std::to_string(heure) + " h, le réseau est coupé (plage de coupure) : "
                                   "tout passe par l'onduleur et les batteries."));
  }
  // A missing ups value defaults to 10 ms; 0 means a no-break transfer.
  const double ups = nombre(champ(m.ond, "ups"), 10);
  if (ups == 0) {
    msgs.push_back(message("info", std::string(texte(champ(m.ond, "mod"))) +
                                       " : bascule sans coupure (UPS) en cas de coupure SNEL."));
  } else {
    msgs.push_back(message("info", "Temps de bascule environ " + dim::nf0(ups) +
                                       " ms : les ordinateurs sans onduleur peuvent redémarrer."));
  }
  return msgs;
}

}  // namespace tessaro::jour
