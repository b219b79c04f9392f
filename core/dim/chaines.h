#pragma once
// TSDim.chaines: how the panels of the array are wired to the inverters' trackers (exact method of
// TSDimB for inverters with MPPT) or to charge regulators (longest safe string).
//
// Errors are French texts for display; each carries a code, and the sizing's correction loop reacts to
// the codes, never to the wording.

#include <string>
#include <vector>

#include "commun/json.h"

namespace tessaro::dim {

// The equipment the strings are computed for.
struct Equipement {
  const Json* panneau = nullptr;
  const Json* onduleur = nullptr;  // one unit
  int nOnd = 1;
  const Json* regulateur = nullptr;
  int nReg = 1;
  double ubat = 48;  // [V]
};
Equipement equipementDu(const Json& projet, const Json& tsdata);
Equipement equipementDuMateriel(const Json& materiel, const Json& tsdata);

enum class CodeChaines {
  SansEntree,          // neither an inverter with MPPT nor a regulator
  AucuneLongueur,      // no series count fits the voltage window
  FicheIncomplete,     // a data sheet lacks values
  AucuneChaineParMppt, // not even one string per tracker
  TropDeChaines,       // more strings than the inverters' inputs take
  TropDePanneaux,      // more panels than the regulators or inverters take
  Tension,             // a voltage check
  Courant,             // a current check
  Longueur,            // a string-length alert
};

struct ErreurChaines {
  CodeChaines code;
  std::string texte;
};

struct ResultatChaines {
  Json json;  // the strings result (null when there is no panel or no count)
  std::vector<ErreurChaines> erreurs;
  int chainesDemandees = 0;  // TropDeChaines: strings wanted
  int chainesMax = 0;        // TropDeChaines: strings the units take
  // The first error whose code is one of `codes`, or null.
  const ErreurChaines* premiere(std::initializer_list<CodeChaines> codes) const;
};

// With `auPlus`, nPan is a ceiling (the panels the surface holds): the strings wire as many of them as the
// lengths and inputs allow, never more.
ResultatChaines chaines(const Json& projet, const Equipement& e, int nPan, bool auPlus = false);
// TSDim.chaines(P, nPan) on the project's own equipment.
Json chaines(const Json& projet, const Json& tsdata, int nPan);

}  // namespace tessaro::dim
