/*
 * Lists the protection devices as [designation, quantity, characteristic] rows appended to one
 * array in a fixed order. The order is string side, battery side, AC side, AC surge arrester,
 * storage-cabinet devices, then transfer switches. Ratings round up: voltages to the next hundred,
 * currents to the first table entry at or above the need. Main-board devices appear with several
 * inverters or with storage cabinets, the latter detected from the ess block.
 */
#include "cablage/protections.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "cablage/cables.h"
#include "cablage/sections.h"
#include "dim/besoins.h"

namespace tessaro::cablage {

namespace {

using dim::nf0;

Json rangee(std::string designation, double quantite, std::string caracteristique) {
  return Json::array({std::move(designation), quantite, std::move(caracteristique)});
}

// The 1e-9 keeps an exact hundred: 800 V stays 800, while 801 V becomes 900.
double centaineSup(double v) { return std::ceil(v / 100 - 1e-9) * 100; }

// Needs a non-empty range. Returns the first entry at or within 1e-9 below x, else the largest
// entry.
double premierAuMoins(const double* debut, const double* fin, double x) {
  const double* p = std::find_if(debut, fin, [x](double c) { return c >= x - 1e-9; });
  return p == fin ? *(fin - 1) : *p;
}

void coteChaines(const Json& chaines, const Materiel& m, Json& rangs) {
  const int nStr = static_cast<int>(entier(champ(chaines, "nStr"), 0));
  if (nStr <= 0) return;
  const double iscModule = nombre(champ(m.pan, "isc"), 0);
  const double voc = nombre(champ(chaines, "voc"), 0);
  const int trackers = static_cast<int>(std::max<std::int64_t>(1, entier(champ(champ(chaines, "mppt"), "n"), 1)));
  // Fuses are listed here only when the strings result carries no fuse block, so the bill adds
  // none of its own. At least three strings must also share an MPPT. Example: Isc 13.9 A × 1.5 =
  // 20.85 A → 25 A.
  if (!champ(chaines, "fusibles").is_object() && entier(champ(chaines, "parMppt"), 0) >= 3) {
    static constexpr double FUSIBLES[] = {10, 12, 15, 16, 20, 25, 32};
    const double in = premierAuMoins(std::begin(FUSIBLES), std::end(FUSIBLES), 1.5 * iscModule);
    rangs.push_back(rangee("Fusibles gPV par chaîne (+ et −)", nStr * 2,
                           nf0(in) + " A, " + nf0(centaineSup(voc)) + " V DC"));
  }
  if (booleen(champ(m.ond, "sectDC"), false)) {
    rangs.push_back(rangee("Sectionneurs DC", 0, "intégrés à l'onduleur (fiche du fabricant)"));
  } else {
    // One per tracker, rated ≥ 1.25 × tracker Isc rounded up: 27.8 A gives 35 A.
    const double iscTracker = nombre(champ(chaines, "isc"), 0);
    rangs.push_back(rangee("Interrupteur-sectionneur DC", trackers,
                           nf0(centaineSup(voc)) + " V DC, ≥ " + nf0(std::ceil(1.25 * iscTracker - 1e-9)) + " A"));
  }
  if (booleen(champ(m.ond, "spdDC"), false)) {
    rangs.push_back(rangee("Parafoudres DC", 0, "intégrés à l'onduleur (fiche du fabricant)"));
  } else {
    // Ucpv with a 20 % margin: Voc 752 V × 1.2 = 902.4 → 1000 V.
    rangs.push_back(rangee("Parafoudre DC type 2", trackers, "Ucpv ≥ " + nf0(centaineSup(1.2 * voc)) + " V"));
  }
}

void coteBatterie(const Json& bat, const Materiel& m, Json& rangs) {
  if (!bat.is_object()) return;
  // High-voltage stacks get one switch-fuse per cabinet and nothing else on this side.
  if (booleen(champ(bat, "hv"), false)) {
    rangs.push_back(rangee("Sectionneur-fusible DC haute tension par armoire batterie", nombre(champ(bat, "nArmoires"), 1),
                           nf0(nombre(champ(bat, "fusible"), 0)) + " A, " + nf0(nombre(champ(bat, "tension"), 0)) +
                               " V DC"));
    return;
  }
  rangs.push_back(rangee("Fusible départ batterie par onduleur (NH) + porte-fusible", m.nOnd,
                         nf0(nombre(champ(bat, "fusible"), 0)) + " A"));
  // Several battery strings or inverters share a DC bus, hence a fuse per string plus + and −
  // busbars.
  if (m.nbP > 1 || m.nOnd > 1) {
    rangs.push_back(rangee("Fusible par batterie ou chaîne de batteries + porte-fusible", m.nbP,
                           nf0(nombre(champ(bat, "fusBat"), 0)) + " A"));
    rangs.push_back(rangee("Jeu de barres DC cuivre (+ et −) sur isolateurs", 2,
                           "≥ " + nf0(nombre(champ(bat, "barre"), 0)) + " mm², " + nf0(nombre(champ(bat, "Itot"), 0)) +
                               " A"));
  }
}

void coteAlternatif(const Json& ac, const Materiel& m, bool armoires, Json& rangs) {
  if (!ac.is_object()) return;
  const bool tri = booleen(champ(ac, "tri"), false);
  const std::string poles = tri ? "4P" : "2P";
  const double cal = nombre(champ(ac, "calibre"), 0);
  rangs.push_back(rangee("Disjoncteur AC sortie onduleur", m.nOnd, nf0(cal) + " A courbe C, " + poles));
  // Grid inverters and outputs above 63 A get the text deferring to the built-in residual-current
  // monitor. Otherwise a 30 mA switch is rated at the first size ≥ the breaker: 32 A → 40 A.
  if (estOnduleurReseau(m.ond) || cal > 63) {
    rangs.push_back(rangee("Protection différentielle de la sortie onduleur", m.nOnd,
                           "RCMU intégré à l'onduleur (IEC 62109-2) ; dispositif externe seulement si la "
                           "réglementation locale l'exige : type A, IΔn selon la notice du fabricant (jamais 30 mA "
                           "sur une sortie de " + nf0(cal) + " A)"));
  } else {
    static constexpr double DIFFERENTIELS[] = {25, 40, 63, 80, 100, 125};
    const double id = premierAuMoins(std::begin(DIFFERENTIELS), std::end(DIFFERENTIELS), cal);
    rangs.push_back(rangee("Interrupteur différentiel 30 mA", m.nOnd,
                           nf0(id) + " A " + poles + ", type A (type B si l'onduleur le demande)"));
  }
  // A main board appears with several inverters or with storage cabinets.
  if (m.nOnd > 1 || armoires) {
    rangs.push_back(rangee("Disjoncteur général du TGBT", 1,
                           nf0(nombre(champ(ac, "calT"), 0)) + " A " + poles + ", réglable, pouvoir de coupure adapté"));
    rangs.push_back(rangee("Jeu de barres AC du TGBT", 1,
                           std::string(tri ? "4 barres (L1 L2 L3 N)" : "2 barres (L N)") + " ≥ " +
                               nf0(nombre(champ(ac, "barre"), 0)) + " A + barre de terre"));
  }
}

// The transfer switches: those of the cascade (its one rating rule) when the cabling computed it, else one
// switch rated on the inverter side for a system with a switch.
void inverseur(const Json& projet, const Json& cables, const Materiel& m, bool armoires, Json& rangs) {
  const Json& ac = champ(cables, "ac");
  const std::string poles = booleen(champ(ac, "tri"), false) ? "4P" : "2P";
  const Json& ats = champ(champ(cables, "cascade"), "ats");
  // A cascade result replaces the fallback, even when empty; an empty one means no switch.
  // Otherwise one row counts all switches at the largest of their ratings.
  if (ats.is_array()) {
    if (ats.empty()) return;
    double cal = 0;
    for (const Json& a : ats) cal = std::max(cal, nombre(champ(a, "cal"), 0));
    rangs.push_back(rangee("Inverseur de source (ATS) SNEL / groupe", static_cast<double>(ats.size()),
                           "calibre ≥ " + nf0(cal) + " A " + poles + ", verrouillage mécanique et électrique"));
    return;
  }
  const std::string_view systeme = texte(champ(projet, "systeme"));
  // Without a cascade, a switch is listed only when the architecture asks for one or the system is
  // hybride or secours.
  if (!booleen(champ(champ(projet, "archi"), "ats"), false) && systeme != "hybride" && systeme != "secours") return;
  double cal = 40;
  if (ac.is_object()) {
    // Uses the main-board rating when there is one. Otherwise the inverter breaker is rounded up
    // to a standard rating of at least 40 A: 32 A → 40 A, 50 A → 50 A. Without AC sizing it is 40
    // A.
    cal = (m.nOnd > 1 || armoires) ? nombre(champ(ac, "calT"), 40)
                                   : calibre(std::max(40.0, nombre(champ(ac, "calibre"), 0)));
  }
  rangs.push_back(rangee("Inverseur de source (ATS) SNEL / groupe", 1,
                         "calibre ≥ " + nf0(cal) + " A " + poles + ", verrouillage mécanique et électrique"));
}

}  // namespace

Json protections(const Json& projet, const Json& chaines, const Json& cables, const Materiel& m) {
  Json rangs = Json::array();
  coteChaines(chaines, m, rangs);
  coteBatterie(champ(cables, "bat"), m, rangs);
  const Json& ess = champ(cables, "ess");
  const bool armoires = ess.is_object();
  const Json& ac = champ(cables, "ac");
  coteAlternatif(ac, m, armoires, rangs);
  // Single-phase unless the AC sizing says three-phase, so the AC arrester row is added even
  // without AC sizing.
  const bool tri = ac.is_object() ? booleen(champ(ac, "tri"), false) : false;
  const Reseau u = reseau(projet);
  rangs.push_back(rangee("Parafoudre AC type 2", 1, tri ? "4P " + nf0(u.tri) + " V" : "2P " + nf0(u.mono) + " V"));
  if (armoires) {
    rangs.push_back(rangee("Disjoncteur départ armoire ESS (PCS) 4P", nombre(champ(ess, "n"), 1),
                           nf0(nombre(champ(ess, "calibre"), 0)) + " A"));
    rangs.push_back(rangee("Compteur intelligent (point de raccordement SNEL / GE)", 1,
                           "triphasé, communication avec la supervision"));
  }
  inverseur(projet, cables, m, armoires, rangs);
  return rangs;
}

}  // namespace tessaro::cablage
