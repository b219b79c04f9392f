/*
 * Proposes a solar pumping set: a drive, a panel that may be swapped to suit the drive's tracker
 * current, and a panel count from the required power. No battery voltage is set. When the drive
 * covers the pump and the count is not manual, the string sizing of chaines is run on one unit.
 * When it reports TropDeChaines, the array is capped to the most strings the drive takes, and the
 * capped power with its explanation is returned.
 */
#include "dim/pompe.h"

#include <cmath>

#include "dim/chaines.h"
#include "dim/equipement.h"

namespace tessaro::dim {

namespace {

bool verifie(const Json& r) { return fiable(r) == 0; }

// The drive: the imposed one unless automatic, else the generic drive, else the first pump drive.
const Json* variateur(const Demandes& d, Choix cOnd) {
  // The drive named in the project is used only outside automatic choice and when its id is found.
  if (cOnd != Choix::Auto)
    if (const Json* o = trouver(d.tsdata, texte(champ(d.materiel, "onduleur")))) return o;
  if (const Json* o = trouver(d.tsdata, VARIATEUR_GENERIQUE)) return o;
  const Json& liste = champ(d.tsdata, "ONDULEURS");
  if (liste.is_array())
    for (const Json& o : liste)
      if (txt(o, "kind") == "pompe") return &o;
  return nullptr;
}

// In automatic panel choice, a panel whose Imp × 1.02 exceeds the drive's tracker current gives way to the
// most powerful verified panel whose current fits and whose 0.8 × Vmp stays below the tracker's maximum.
const Json* panneauPourVariateur(const Demandes& d, const Json* panneau, const Json& o) {
  const double imppt = num(o, "imppt");
  // The panel stays when the drive gives no tracker current or the panel's Imp with 2 % margin
  // fits, e.g. 9.8 A × 1.02 = 9.996 A under 10 A.
  if (imppt <= 0 || (panneau && num(*panneau, "imp") * 1.02 <= imppt)) return panneau;
  // A missing MPPT maximum becomes infinite, so the voltage test then excludes nothing.
  const double vMax = nombre(element(champ(o, "mppt"), 1), INFINITY);
  const Json* meilleur = nullptr;
  for (const Json& x : champ(d.tsdata, "PANNEAUX")) {
    if (!verifie(x) || num(x, "p") <= 0 || num(x, "imp") * 1.02 > imppt || 0.8 * num(x, "vmp") >= vMax) continue;
    if (!meilleur || num(x, "p") > num(*meilleur, "p")) meilleur = &x;
  }
  // When no panel fits, the original stays and panChange remains false.
  return meilleur ? meilleur : panneau;
}

}  // namespace

PropositionPompage proposerPompage(const Demandes& d, double kwc, double kwPompe) {
  PropositionPompage r;
  Proposition& p = r.p;
  const Choix cPan = choixDu(d.materiel, "pan"), cOnd = choixDu(d.materiel, "ond");
  p.ubat = Json();
  p.onduleur = variateur(d, cOnd);
  p.nOnd = p.onduleur ? 1 : 0;
  const Json* choisi = trouver(d.tsdata, texte(champ(d.materiel, "panneau")));
  const Json& panneaux = champ(d.tsdata, "PANNEAUX");
  // Without a chosen panel, the second library record is used when it is an object.
  p.panneau = choisi ? choisi : element(panneaux, 1).is_object() ? &element(panneaux, 1) : nullptr;
  if (cPan == Choix::Auto && p.onduleur) {
    const Json* autre = panneauPourVariateur(d, p.panneau, *p.onduleur);
    p.panChange = autre != p.panneau;
    p.panneau = autre;
  }
  p.kwc = kwc;
  // No usable panel: the proposition has no panel count.
  if (!p.panneau || num(*p.panneau, "p") <= 0) return r;
  const double w = num(*p.panneau, "p");
  const double nManuel = num(champ(d.projet, "champ"), "n");
  const bool compteManuel = cPan == Choix::Manuel && nManuel > 0;
  // A manual count counts only in manual panel mode with a positive n; otherwise the panels cover
  // kwc rounded up, e.g. 2.1 kWp of 400 W gives 6.
  p.nPan = compteManuel ? static_cast<int>(nManuel) : std::max(1, static_cast<int>(std::ceil(kwc * 1000 / w - 1e-9)));
  if (!p.onduleur) return r;
  // The drive is too small when the pump needs more than its AC power plus 2 %; then, as with a
  // manual count, no string check is made.
  r.variateurPetit = kwPompe * 1000 > num(*p.onduleur, "pac") * 1.02;
  if (r.variateurPetit || compteManuel) return r;

  Equipement e;
  e.panneau = p.panneau;
  e.onduleur = p.onduleur;
  e.nOnd = 1;
  const ResultatChaines c = chaines(d.projet, e, p.nPan);
  // The array is capped only when premiere returns true for TropDeChaines; otherwise the count
  // stands.
  if (!c.premiere({CodeChaines::TropDeChaines})) return r;
  const int ns = static_cast<int>(num(c.json, "ns", 1));
  // e.g. 2 strings of 8 panels at 400 W cap the array at 16 panels, 6.4 kWp.
  p.nPan = c.chainesMax * ns;
  p.kwc = p.nPan * w / 1000;
  r.kwcLimite = p.kwc;
  r.texteLimite = " Champ limité à " + nf0(p.kwc) + " kWc : maximum que le variateur " + txt(*p.onduleur, "mod") +
                  " peut recevoir (" + nf0(kwc) +
                  " kWc seraient nécessaires pour le débit demandé au mois le moins ensoleillé : débit réduit ce mois-là, ou variateur plus puissant à ajouter dans Mon catalogue).";
  return r;
}

}  // namespace tessaro::dim
