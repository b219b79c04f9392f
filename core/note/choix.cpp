// The chapter "Pourquoi ce matériel ?": for the panel, the inverter and the batteries, how each was chosen
// (mode, preferred brands, datasheet reliability, key values) and, for the panel and the batteries, the
// nearest library candidates that were not retained with the reason.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cablage/materiel.h"
#include "commun/etape.h"
#include "dim/besoins.h"
#include "dim/stockage.h"
#include "note/interne.h"

namespace tessaro::note {

namespace {

using dim::num;
using dim::txt;

// At most four rejected candidates are listed per item.
constexpr std::size_t REJETS_MAX = 4;
constexpr double P_REJET_MIN = 400;  // [Wc] rejected panels shown from this power

// `Manuel`, and any value not listed, falls through to the "imposed model and quantity" text.
std::string texteMode(dim::Choix c) {
  switch (c) {
    case dim::Choix::Auto: return "choix automatique (modèle et quantité)";
    case dim::Choix::Modele: return "modèle imposé par vous, quantité calculée";
    case dim::Choix::Manuel: break;
  }
  return "modèle et quantité imposés par vous";
}

// Level 0 reads as verified, 1 as partly verified, and any other level as to be confirmed. The
// rejection reasons below treat 2 as unverified.
std::string texteFiabilite(const Json& x) {
  switch (dim::fiable(x)) {
    case 0: return "vérifié";
    case 1: return "partiellement vérifié";
    default: return "à confirmer";
  }
}

std::string texteMarques(const Json& P, std::string_view type) {
  const std::vector<std::string> m = dim::marques(P, type);
  return m.empty() ? "aucune (toutes les marques vérifiées)" : dim::joindre(m, " / ");
}

// The same three data lines open the panel, inverter and battery steps.
void entete(Etape& e, const Json& P, std::string_view type, const Json& x) {
  e.donnee("Mode", texteMode(dim::choix(P, type)), "réglage du matériel");
  e.donnee("Marques préférées", texteMarques(P, type), "réglage du matériel");
  e.donnee("Fiabilité de la fiche", texteFiabilite(x), "bibliothèque VELDORA");
}

// A missing or non-array member yields a static empty array, so the loops over it run zero times
// and the returned reference stays valid.
const Json& liste(const Json& tsdata, std::string_view cle) {
  static const Json vide = Json::array();
  const Json& l = champ(tsdata, cle);
  return l.is_array() ? l : vide;
}

// ---- panel ---------------------------------------------------------------------------------------------

std::string raisonPanneau(const Json& x, double impRetenu) {
  // The checks are ordered: an unverified datasheet first, then a current above 1.05 × the
  // retained Imp (retained 13 A: candidates above 13.65 A), otherwise the candidate was simply
  // ranked lower.
  if (dim::fiable(x) == 2) return "fiche non vérifiée";
  if (num(x, "imp") > 1.05 * impRetenu) return "courant plus fort que le retenu";
  return "classé après le retenu (puissance, marque, disponibilité)";
}

Etape panneau(const Json& P, const Json& R, const Json& tsdata, const cablage::Materiel& m) {
  const Json& pan = m.pan;
  const double p = num(pan, "p"), imp = num(pan, "imp");
  // The count comes from the string sizing when it is positive, otherwise from the project's
  // field.
  const double n = num(champ(R, "chaines"), "nPan") > 0 ? num(champ(R, "chaines"), "nPan") : num(champ(P, "champ"), "n");
  Etape e{"", "Panneau : " + dim::nomComplet(pan)};
  entete(e, P, "pan", pan);
  e.donnee("Puissance", fr(p) + " Wc", "fiche du panneau");
  e.donnee("Imp", fr(imp, 2) + " A", "fiche du panneau");
  e.donnee("Nombre", fr(n), "dimensionnement");
  std::vector<const Json*> autres;
  for (const Json& x : liste(tsdata, "PANNEAUX"))
    if (txt(x, "id") != txt(pan, "id") && num(x, "p") >= P_REJET_MIN) autres.push_back(&x);
  // Candidates are sorted by distance in power from the retained panel: for a 445 Wc panel, 440 Wc
  // (5) comes before 455 Wc (10). The stable sort keeps library order on ties before the list is
  // cut to four.
  std::stable_sort(autres.begin(), autres.end(), [p](const Json* a, const Json* b) {
    return std::abs(num(*a, "p") - p) < std::abs(num(*b, "p") - p);
  });
  if (autres.size() > REJETS_MAX) autres.resize(REJETS_MAX);
  for (const Json* x : autres)
    e.donnee("Non retenu : " + dim::nomComplet(*x), fr(num(*x, "p")) + " Wc", raisonPanneau(*x, imp));
  e.formule = "Choix automatique : fiche vérifiée, marque préférée, puissance la plus proche du besoin, courant "
              "accepté par l'onduleur, disponibilité";
  e.an = "—";
  e.res = "Retenu : " + dim::nomComplet(pan);
  e.ref = "CEI 61215 / 61730 ; fiche du fabricant";
  return e;
}

// ---- inverter ------------------------------------------------------------------------------------------

Etape onduleur(const Json& P, const Json& R, const cablage::Materiel& m) {
  const Json& ond = m.ond;
  const Json& ch = champ(R, "chaines");
  Etape e{"", "Onduleur : " + dim::nomComplet(ond)};
  entete(e, P, "ond", ond);
  e.donnee("Puissance AC", fr(num(ond, "pac")) + " W", "fiche de l'onduleur");
  e.donnee("Nombre", fr(m.nOnd), "dimensionnement");
  const double ubat = cablage::ubatNumerique(ond);
  // Lines for battery voltage, MPPT range and strings appear only when the datasheet or the sizing
  // provides them: a positive voltage, a two-value range, at least one string.
  if (ubat > 0) e.donnee("Tension batterie", fr(ubat) + " V", "fiche de l'onduleur");
  const Json& mppt = champ(ond, "mppt");
  if (mppt.is_array() && mppt.size() == 2)
    e.donnee("Plage MPPT", fr(nombre(mppt[0], 0)) + " – " + fr(nombre(mppt[1], 0)) + " V", "fiche de l'onduleur");
  if (num(ch, "nStr") > 0)
    e.donnee("Chaînes", fr(num(ch, "nStr")) + " × " + fr(num(ch, "ns")) + " panneaux", "dimensionnement des chaînes");
  e.formule = "Choix automatique : Pac ≥ 1,25 × puissance simultanée, pointe ≥ pointe des charges, tension batterie "
              "du parc, chaînes dans la plage MPPT";
  e.an = "—";
  e.res = "Retenu : " + fr(m.nOnd) + " × " + dim::nomComplet(ond);
  e.ref = "CEI 62109 ; fiche du fabricant";
  return e;
}

// ---- batteries -----------------------------------------------------------------------------------------

// The nominal voltage class of a battery: 51.2 V counts as 48 V and 25.6 V as 24 V.
double classeTension(double u) {
  // The 0.05 V tolerance matches 51.2 and 25.6 only. Any other voltage is returned as is.
  if (std::abs(u - 51.2) < 0.05) return 48;
  if (std::abs(u - 25.6) < 0.05) return 24;
  return u;
}

struct Rejet {
  const Json* x;
  std::string raison;
  // 1 marks a hard reason (voltage or datasheet).
  int rang;  // 0: ranked after the retained one, listed first
};

Rejet raisonBatterie(const Json& x, double usys) {
  const double u = num(x, "u");
  // With no numeric inverter voltage (usys 0) the voltage test is skipped. A 51.2 V battery on a
  // 48 V inverter has class 48 and passes. A 25.6 V one has class 24, is 24 V off and is rejected.
  // Voltage outranks datasheet reliability.
  if (usys > 0 && std::abs(classeTension(u) - usys) >= 4)
    return {&x, "tension " + fr(u, 1) + " V incompatible avec l'onduleur (" + fr(usys) + " V)", 1};
  if (dim::fiable(x) == 2) return {&x, "fiche non vérifiée", 1};
  return {&x, "classée après la retenue (marque préférée, disponibilité)", 0};
}

bool batterieComparable(const Json& x) {
  // Only loose LFP modules are compared: no integrated unit, no ESS pack, no cabinet.
  return txt(x, "chimie") == "LFP" && txt(x, "integree").empty() && !booleen(champ(x, "pourESS"), false) &&
         !booleen(champ(x, "armoire"), false);
}

Etape batteries(const Json& P, const Json& tsdata, const cablage::Materiel& m) {
  const Json& bat = m.bat;
  const double usys = cablage::ubatNumerique(m.ond);
  const Json bilan = dim::stockageBilan(P, dim::besoins(P), bat, m.nbS, m.nbP);
  // The unit capacity in Wh comes from the datasheet kWh when given, otherwise from voltage × Ah:
  // 51.2 V × 100 Ah = 5120 Wh.
  const double kwh = num(bat, "kwh") > 0 ? num(bat, "kwh") * 1000 : num(bat, "u") * num(bat, "ah");
  Etape e{"", "Batteries : " + dim::nomComplet(bat)};
  entete(e, P, "bat", bat);
  e.donnee("Technologie", txt(bat, "chimie"), "fiche batterie");
  e.donnee("Tension", fr(num(bat, "u"), 1) + " V (système " + fr(usys) + " V)", "fiche batterie ; onduleur");
  e.donnee("Capacité unitaire", fr(kwh) + " Wh", "fiche batterie");
  if (num(bat, "cycles") > 0) e.donnee("Cycles", fr(num(bat, "cycles")), "fiche batterie");
  e.donnee("Série × parallèle", fr(m.nbS) + " × " + fr(m.nbP), "dimensionnement");
  e.donnee("Capacité nécessaire", fr(num(bilan, "Cmin")) + " Wh", "bilan du stockage");
  std::vector<Rejet> rejets;
  for (const Json& x : liste(tsdata, "BATTERIES"))
    if (txt(x, "id") != txt(bat, "id") && batterieComparable(x)) rejets.push_back(raisonBatterie(x, usys));
  // Rejections ranked 0 come first and keep library order, so the cut to four drops hard
  // rejections first.
  std::stable_sort(rejets.begin(), rejets.end(), [](const Rejet& a, const Rejet& b) { return a.rang < b.rang; });
  if (rejets.size() > REJETS_MAX) rejets.resize(REJETS_MAX);
  for (const Rejet& r : rejets) e.donnee("Non retenue : " + dim::nomComplet(*r.x), fr(num(*r.x, "u"), 1) + " V", r.raison);
  e.formule = "Choix automatique : tension du parc égale à celle de l'onduleur, fiche vérifiée, marque préférée, "
              "capacité utile ≥ énergie à couvrir";
  e.an = txt(champ(bilan, "an"), "txt");
  const double utile = num(bilan, "Eutile"), edem = num(bilan, "Edem");
  e.res = "Retenue : " + dim::nomComplet(bat) + " – " + fr(num(bilan, "inst")) + " Wh installés";
  // The check passes when usable energy covers the energy needed.
  e.verifier("utile " + fr(utile) + " Wh " + (utile >= edem ? "≥ " : "< ") + fr(edem) + " Wh nécessaires", utile >= edem);
  e.ref = "Fiche du fabricant";
  return e;
}

}  // namespace

// The material is read once. The panel step needs a positive power, the inverter step a positive
// AC power, and the battery step a non-empty battery object outside grid systems. With no step at
// all the chapter is null rather than empty.
Json choix(const Json& projet, const Json& R, const Json& tsdata) {
  const cablage::Materiel m = cablage::lireMateriel(projet, R);
  Json etapes = Json::array();
  if (num(m.pan, "p") > 0) etapes.push_back(versJson(panneau(projet, R, tsdata, m)));
  if (num(m.ond, "pac") > 0) etapes.push_back(versJson(onduleur(projet, R, m)));
  if (m.bat.is_object() && !m.bat.empty() && txt(projet, "systeme") != "reseau")
    etapes.push_back(versJson(batteries(projet, tsdata, m)));
  if (etapes.empty()) return nullptr;
  return chapitre("choix", "Pourquoi ce matériel ?", std::move(etapes));
}

}  // namespace tessaro::note
