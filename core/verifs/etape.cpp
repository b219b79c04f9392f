/*
 * Two recalculation stages. etapeCoffret stores the board in `R.coffret`. When a non-empty bill of
 * materials exists, it then edits that bill in three steps: it appends the protections the user
 * marked provided, removes the cabling's generic DC and AC boxes that a sized board enclosure
 * replaces, and appends the board's control, shedding and departure devices and its enclosures.
 * The removal runs before the board lines are appended, so it never deletes them. etapeVerifs
 * stores the checks as JSON rows.
 */
#include "verifs/etape.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cablage/nomenclature.h"
#include "commun/js.h"
#include "verifs/coffret.h"
#include "verifs/verifs.h"

namespace tessaro::verifs {

namespace {

// One bill row. `dim` carries a device's characteristics or an enclosure note.
Json ligne(std::string cat, std::string nom, double q, std::string u, std::string dim) {
  return {{"cat", std::move(cat)}, {"nom", std::move(nom)}, {"q", q}, {"u", std::move(u)}, {"dim", std::move(dim)}};
}

// The lines of the protections the user marked provided.
void protectionsFournies(const Json& projet, Json& nomenclature) {
  struct Fourniture {
    std::string_view cle, nom, u;
  };
  static constexpr Fourniture LIGNES[] = {
      {"urgence", "Coupure d'urgence DC (interrupteur-sectionneur cadenassable, étiqueté)", "pce"},
      {"fumee", "Détecteur de fumée autonome", "pce"},
      {"extincteur", "Extincteur CO2 2 kg (ou poudre ABC 6 kg)", "pce"},
      {"etiq", "Jeu d'étiquettes de sécurité DC / double alimentation", "jeu"},
  };
  const Json& protect = champ(projet, "protect");
  // Only an explicit true adds a line. The keys the sizing can provide (spdDC, spdAC, terre,
  // ctrlTension) and mc4 have no line here.
  for (const Fourniture& f : LIGNES)
    if (champ(protect, f.cle) == Json(true))
      nomenclature.push_back(ligne("Protections et sécurité", std::string(f.nom), 1, std::string(f.u), ""));
}

// Safe on short strings: substr just returns the shorter text, so the comparison is false.
bool commencePar(std::string_view s, std::string_view debut) { return s.substr(0, debut.size()) == debut; }

// The board's devices that the rest of the bill does not already list: control, shedding, departures.
bool aChiffrer(std::string_view nom, bool tgbt) {
  static constexpr std::string_view RESIDENTIEL[] = {
      "Contrôleur / protecteur de tension", "Contacteur de délestage", "Relais temporisé", "Commutateur S1",
      "Voyant H1", "Disjoncteur de commande", "Disjoncteurs départs"};
  static constexpr std::string_view ARMOIRE[] = {"Disjoncteur départ", "Contacteur de délestage", "Centrale de mesure",
                                                 "Disjoncteur de commande"};
  // A main switchboard and a residential board name their devices differently, hence two prefix
  // lists. A device is billed if its name starts with any entry of its list.
  if (tgbt) {
    for (std::string_view d : ARMOIRE)
      if (commencePar(nom, d)) return true;
    return false;
  }
  for (std::string_view d : RESIDENTIEL)
    if (commencePar(nom, d)) return true;
  return false;
}

void lignesDuCoffret(const Json& k, Json& nomenclature) {
  // The board's `tgbt` flag picks the category of every line: "TGBT" or "Coffret de distribution".
  const bool tgbt = booleen(champ(k, "tgbt"), false);
  const std::string cat = tgbt ? "TGBT" : "Coffret de distribution";
  const Json& ac = champ(k, "ac");
  for (const Json& l : ac) {
    const std::string_view nom = texte(element(l, 0));
    // Rows are [name, quantity, modules, characteristics]. A missing quantity counts as 1, and the
    // characteristics go to `dim`.
    if (aChiffrer(nom, tgbt))
      nomenclature.push_back(ligne(cat, std::string(nom), nombre(element(l, 1), 1), "pce", std::string(texte(element(l, 3)))));
  }
  // A main switchboard is billed as one enclosure whatever its size. Otherwise an AC box line is
  // added only when `tac` exists, with its module count in French notation.
  if (tgbt)
    nomenclature.push_back(ligne("TGBT", "Armoire TGBT (enveloppe, plastrons, borniers, repérage)", 1, "ens.",
                                 "IP 31 minimum, réserve 20 %"));
  else if (champ(k, "tac").is_object())
    nomenclature.push_back(ligne(cat, "Coffret modulaire " + js::nombreFr(nombre(champ(champ(k, "tac"), "coffret"), 0)) +
                                          " modules (AC)", 1, "pce", "rail DIN, réserve 20 %"));
  // The DC box line is added for either kind of board whenever `tdc` exists.
  if (champ(k, "tdc").is_object())
    nomenclature.push_back(ligne(cat, "Coffret modulaire IP65 " +
                                          js::nombreFr(nombre(champ(champ(k, "tdc"), "coffret"), 0)) + " modules (DC)",
                                 1, "pce", "côté panneaux"));
}

// One owner per enclosure: a box the boards describe (DC box, AC box or main switchboard) is bought as the
// boards size it, so the cabling's generic DC and AC protection boxes give way to it.
void retirerEnveloppesRemplacees(const Json& k, Json& nomenclature) {
  std::vector<std::string> remplacees;
  // Removal compares row names exactly with the cabling's accessory names, so a renamed accessory
  // would stay in the bill.
  if (champ(k, "tdc").is_object()) remplacees.push_back(cablage::accessoire("coffdc"));
  if (champ(k, "tac").is_object()) remplacees.push_back(cablage::accessoire("coffac"));
  if (remplacees.empty()) return;
  nomenclature.erase(std::remove_if(nomenclature.begin(), nomenclature.end(),
                                    [&](const Json& l) {
                                      const std::string_view nom = texte(champ(l, "nom"));
                                      return std::find(remplacees.begin(), remplacees.end(), nom) != remplacees.end();
                                    }),
                     nomenclature.end());
}

}  // namespace

void etapeCoffret(const Json& projet, Json& R) {
  R["coffret"] = coffret(projet, R);
  // With a missing or empty bill only `R.coffret` is set, and no protection or board line is
  // added.
  if (!champ(R, "nomenclature").is_array() || R["nomenclature"].empty()) return;
  Json& nomenclature = R["nomenclature"];
  protectionsFournies(projet, nomenclature);
  retirerEnveloppesRemplacees(R["coffret"], nomenclature);
  lignesDuCoffret(R["coffret"], nomenclature);
}

// Runs the checks on the final results and stores them as rows.
void etapeVerifs(const Json& projet, Json& R) { R["verifs"] = versJson(verifs(projet, R)); }

}  // namespace tessaro::verifs
