/*
 * Turns a project and its sizing results into the electrical verification. lireInstallation
 * gathers equipment, cables and sources into an Installation, and circuits derives the cable runs
 * from it. calculer then checks each run and computes fault currents for the AC ones, followed by
 * selectivity, surge protection, earthing and the technical room. ecrireCalcul turns the Calcul
 * into JSON, and the JSON calculer chains these steps with settings read from the project. The
 * readers fill one Installation in a fixed order: lireSources uses the battery current and cabinet
 * count set by lireCables, and lireLocal uses the PCS power set by lireSources.
 */
#include "elec/calcul.h"

#include <algorithm>
#include <cmath>

#include "data/donnees.h"
#include "reglages/pays.h"

namespace tessaro::elec {

namespace {

int entierPositif(const Json& v, int defaut) {
  const double x = nombre(v, defaut);
  return x >= 1 ? static_cast<int>(std::lround(x)) : defaut;
}

// Zero, negative or missing values give defaut.
double positif(const Json& v, double defaut) {
  const double x = nombre(v, defaut);
  return x > 0 ? x : defaut;
}

// The equipment record named by `materiel[cle]` in the built-in libraries, else the sizing's record
// `R[cleR]`, else null.
const Json& equipement(const Json& projet, const Json& resultats, const char* cle, const char* cleR) {
  // The null is static so that the reference returned on failure stays valid. An id the built-in
  // libraries do not know falls through to the sizing's record.
  static const Json rien;
  const std::string_view id = texte(champ(champ(projet, "materiel"), cle));
  if (!id.empty()) {
    if (const Json* r = donnees::trouver(donnees::integrees(), id)) return *r;
  }
  const Json& r = champ(resultats, cleR);
  return r.is_object() ? r : rien;
}

bool sansReseau(std::string_view systeme) {
  return systeme == "autonome" || systeme == "pompage" || systeme == "lampadaire";
}

void lireChaines(const Json& chaines, const Json& panneau, const Json& dc, Installation& i) {
  i.nStr = entierPositif(champ(chaines, "nStr"), 0);
  i.ns = entierPositif(champ(chaines, "ns"), 0);
  i.iscModule = nombre(champ(panneau, "isc"), 0);
  i.vocModule = nombre(champ(panneau, "voc"), 0);
  i.gv = nombre(champ(panneau, "gv"), -0.27);
  i.tmin = nombre(champ(chaines, "tmin"), 10);
  const double vmpModule = nombre(champ(panneau, "vmp"), 0);
  // Uses the chain's own vmp if positive, else module vmp × modules in series, else 600 V; for
  // example 31 V × 18 = 558 V.
  i.vmpChaine = positif(champ(chaines, "vmp"), vmpModule * i.ns > 0 ? vmpModule * i.ns : 600);
  i.lDc = nombre(champ(dc, "L"), 0);
  i.sDc = positif(champ(dc, "S"), 4);
}

void lireCables(const Json& cables, const Json& onduleur, Installation& i) {
  const Json& bat = champ(cables, "bat");
  i.ibBat = nombre(champ(bat, "I"), 0);
  // The fuse rating defaults to the battery current.
  i.inBat = positif(champ(bat, "fusible"), i.ibBat);
  i.hv = booleen(champ(bat, "hv"), false);
  // High-voltage batteries are taken at 400 V regardless of the inverter's ubat, which otherwise
  // defaults to 48 V.
  i.uBat = i.hv ? 400 : positif(champ(onduleur, "ubat"), 48);
  i.lBat = nombre(champ(bat, "L"), 0);
  i.sBat = positif(champ(bat, "S"), 1.5);
  i.ncBat = entierPositif(champ(bat, "n"), 1);

  const Json& ess = champ(cables, "ess");
  i.nEss = entierPositif(champ(ess, "n"), 0);
  i.iEss = nombre(champ(ess, "I"), 0);
  i.calEss = positif(champ(ess, "calibre"), i.iEss);
  i.lEss = nombre(champ(ess, "L"), 0);
  i.sEss = positif(champ(ess, "S"), 1.5);
  i.ncEss = entierPositif(champ(ess, "nc"), 1);

  const Json& ac = champ(cables, "ac");
  i.iAc = nombre(champ(ac, "I"), 0);
  i.calAc = positif(champ(ac, "calibre"), i.iAc);
  i.lAc = nombre(champ(ac, "L"), 0);
  i.sAc = positif(champ(ac, "S"), 1.5);
  i.ncAc = entierPositif(champ(ac, "n"), 1);
  // Three-phase by default only when the inverter record gives ph = 3.
  i.tri = booleen(champ(ac, "tri"), nombre(champ(onduleur, "ph"), 1) == 3);
  // Takes the inverter count from the AC cable, else from the cables record, else 1.
  i.nOnd = entierPositif(champ(ac, "nOnd"), entierPositif(champ(cables, "nOnd"), 1));
  i.calT = nombre(champ(ac, "calT"), 0);
  i.lT = nombre(champ(ac, "LT"), 0);
  i.sT = positif(champ(ac, "ST"), 1.5);
  i.ncT = entierPositif(champ(ac, "nT"), 1);
}

void lireSources(const Json& projet, const Json& onduleur, const Json& batterie, Installation& i) {
  i.reseau = !sansReseau(i.systeme);
  const Json& groupe = champ(projet, "groupe");
  const Json& hybride = champ(projet, "hybride");
  // Takes the generator from the project's groupe, else from its hybride keys; 0 kVA means no
  // generator.
  i.geKva = positif(champ(groupe, "kva"), positif(champ(hybride, "geKva"), 0));
  i.geN = entierPositif(champ(groupe, "n"), entierPositif(champ(hybride, "geNombre"), 1));
  i.nomOnduleur = std::string(texte(champ(onduleur, "mod"), "Onduleurs"));
  // pacMax, when positive, wins over the nominal pac.
  i.pacOnduleur = positif(champ(onduleur, "pacMax"), nombre(champ(onduleur, "pac"), 0));
  const Json& pcs = champ(batterie, "pcs");
  i.pcsIac = nombre(champ(pcs, "iac"), 0);
  i.pcsPac = nombre(champ(pcs, "pac"), 0);
  // A grid inverter stops with the grid (anti-islanding); only storage makes the inverters a backup.
  i.onduleurSecours = !i.reseau || batterie.is_object() || i.ibBat > 0 || i.nEss > 0;
}

void lireLocal(const Json& projet, const Json& onduleur, const Json& batterie, Installation& i) {
  const Json& materiel = champ(projet, "materiel");
  EntreeLocal& l = i.local;
  l.pacOnduleur = nombre(champ(onduleur, "pac"), 0);
  // The inverter count is used only when an inverter record exists; otherwise the room gets zero
  // inverters.
  l.onduleurs = onduleur.is_object() ? entierPositif(champ(materiel, "nOnd"), 1) : 0;
  l.rendement = positif(champ(onduleur, "rend"), 96);
  l.pacPcs = i.pcsPac;
  l.armoires = i.nEss;
  // A battery counts as lead when either its chemistry or its model text is recognised by
  // estPlomb.
  l.plomb = batterie.is_object() && (estPlomb(texte(champ(batterie, "chimie"))) || estPlomb(texte(champ(batterie, "mod"))));
  l.uBatterie = positif(champ(batterie, "u"), 48);
  l.serie = entierPositif(champ(materiel, "nbS"), 1);
  l.chaines = entierPositif(champ(materiel, "nbP"), 1);
  l.capacite = positif(champ(batterie, "ah"), 200);

  const Json& b = champ(projet, "batiment");
  // Building length, width and height come from keys L, l and h, and missing or non-positive
  // values keep the Batiment defaults.
  i.batiment.l = positif(champ(b, "L"), i.batiment.l);
  i.batiment.w = positif(champ(b, "l"), i.batiment.w);
  i.batiment.h = positif(champ(b, "h"), i.batiment.h);
}

std::string multiple(const std::string& nom, int n) {
  // For example, 3 inverters give "Onduleur → tableau AC (× 3)", while a single one keeps the bare
  // name.
  return n > 1 ? nom + " (× " + std::to_string(n) + ")" : nom;
}

Circuit circuitAc(std::string id, std::string nom, double ib, double in, const Installation& inst,
                  const Reglages& r) {
  // Shared AC defaults: voltage by phase count, and laying, grouping and ambient from the
  // settings. Drop limits are 6 and 8 at a private substation (postePrive), 5 and 5 otherwise.
  Circuit c;
  c.id = std::move(id);
  c.nom = std::move(nom);
  c.ib = ib;
  c.in = in;
  c.triphase = inst.tri;
  c.u = inst.tri ? inst.u3 : inst.u1;
  c.pose = r.pose;
  c.groupes = r.groupement;
  c.tAir = r.tAmb;
  c.limite = r.postePrive ? 6 : 5;
  c.limiteMax = r.postePrive ? 8 : 5;
  return c;
}

}  // namespace

Installation lireInstallation(const Json& projet, const Json& resultats) {
  Installation i;
  i.systeme = std::string(texte(champ(projet, "systeme")));
  const reglages::ReseauBT reseau = reglages::reseauDuProjet(projet);
  i.u1 = reseau.mono;
  i.u3 = reseau.tri;
  const Json& panneau = equipement(projet, resultats, "panneau", "pan");
  const Json& onduleur = equipement(projet, resultats, "onduleur", "ond");
  const Json& batterie = equipement(projet, resultats, "batterie", "bat");
  const Json& cables = champ(resultats, "cables");
  lireChaines(champ(resultats, "chaines"), panneau, champ(cables, "dc"), i);
  lireCables(cables, onduleur, i);
  lireSources(projet, onduleur, batterie, i);
  lireLocal(projet, onduleur, batterie, i);
  return i;
}

std::vector<Circuit> circuits(const Installation& inst, const Reglages& r) {
  // Circuits come out in the order DC strings, battery, storage, inverter output, main board. Each
  // is built only when its current or rating is positive, and the ids dc, bat, ess, ac and tgbt
  // are what selectivites looks for.
  std::vector<Circuit> liste;
  if (inst.nStr > 0) {
    Circuit c;
    c.id = "dc";
    c.nom = "Chaînes PV → onduleur (DC)";
    // Design current is 1.25 × module Isc, and the rated current is rounded up: Isc 10.5 A gives
    // ib 13.125 A and In 14 A.
    c.ib = 1.25 * inst.iscModule;
    c.in = std::ceil(c.ib);
    c.u = inst.vmpChaine;
    c.dc = true;
    c.l = inst.lDc;
    c.s0 = inst.sDc;
    c.pose = 'C';
    // Grouping is capped at 6 whatever the string count.
    c.groupes = std::min(6, inst.nStr);
    c.tAir = std::max(r.tAmb, 50.0);  // strings run along hot modules and roofs
    c.limite = 1;
    c.limiteMax = 3;
    liste.push_back(c);
  }
  if (inst.ibBat > 0) {
    Circuit c;
    c.id = "bat";
    c.nom = "Batteries → onduleur (DC)";
    c.ib = inst.ibBat;
    c.in = inst.inBat;
    c.u = inst.uBat;
    c.dc = true;
    c.l = inst.lBat;
    c.s0 = inst.sBat;
    c.nc = inst.ncBat;
    c.pose = 'C';
    c.tAir = r.tAmb;
    c.limite = 1;
    c.limiteMax = 2;
    liste.push_back(c);
  }
  if (inst.nEss > 0 && inst.iEss > 0) {
    Circuit c = circuitAc("ess", "Armoire de stockage (PCS) → TGBT", inst.iEss, inst.calEss, inst, r);
    // Storage cabinets are always three-phase, whatever the inverter.
    c.triphase = true;
    c.u = inst.u3;
    c.l = inst.lEss;
    c.s0 = inst.sEss;
    c.nc = inst.ncEss;
    // Uses at least as many groups as cabinets, or the settings' figure if that is larger.
    c.groupes = std::max(r.groupement, inst.nEss);
    liste.push_back(c);
  }
  if (inst.iAc > 0) {
    Circuit c = circuitAc("ac", multiple("Onduleur → tableau AC", inst.nOnd), inst.iAc, inst.calAc, inst, r);
    c.l = inst.lAc;
    c.s0 = inst.sAc;
    c.nc = inst.ncAc;
    // Likewise for inverters, counting at most 9 of them.
    c.groupes = std::max(r.groupement, std::min(inst.nOnd, 9));
    liste.push_back(c);
  }
  if (inst.calT > 0) {
    // The design current is taken as rating / 1.1, so a 250 A general breaker gives ib ≈ 227.3 A.
    Circuit c = circuitAc("tgbt", "TGBT → distribution (général)", inst.calT / 1.1, inst.calT, inst, r);
    c.l = inst.lT;
    c.s0 = inst.sT;
    c.nc = inst.ncT;
    liste.push_back(c);
  }
  return liste;
}

namespace {

struct Sources {
  std::optional<Source> reseau, groupe;
  std::vector<Source> courants;  // inverters and storage converters
};

Sources sources(const Installation& inst, const Reglages& r) {
  Sources s;
  if (inst.reseau) s.reseau = sourceReseau(r);
  if (inst.geKva > 0) s.groupe = sourceGroupe(inst.geKva, inst.geN, r);
  // Inverters count as a source only with both an AC power and an AC current; their secours flag
  // comes from the installation.
  if (inst.pacOnduleur > 0 && inst.iAc > 0) {
    s.courants.push_back(sourceOnduleurs(inst.nomOnduleur, inst.pacOnduleur, inst.nOnd, r));
    s.courants.back().secours = inst.onduleurSecours;
  }
  // Storage converters need cabinets and either a current or a power.
  if (inst.nEss > 0 && (inst.pcsIac > 0 || inst.pcsPac > 0))
    s.courants.push_back(sourcePcs("PCS des armoires de stockage", inst.pcsIac, inst.pcsPac, inst.nEss, r));
  return s;
}

std::vector<Source> listeSources(const Sources& s) {
  // Lists grid, generator, then the current sources, the order used in the output.
  std::vector<Source> liste;
  if (s.reseau) liste.push_back(*s.reseau);
  if (s.groupe) liste.push_back(*s.groupe);
  liste.insert(liste.end(), s.courants.begin(), s.courants.end());
  return liste;
}

// Each AC source feeder (inverter outputs, storage cabinets) against the main breaker.
std::vector<Selectivite> selectivites(const std::vector<LigneCalculee>& lignes) {
  // Uses the last tgbt line as the main breaker; without one there is nothing to compare. Magnetic
  // thresholds are taken as 10 × In on both sides, so a 32 A inverter feeder gives Im 320 A
  // against 2500 A for a 250 A general breaker.
  std::vector<Selectivite> liste;
  const LigneCalculee* general = nullptr;
  for (const LigneCalculee& l : lignes)
    if (l.circuit.id == "tgbt") general = &l;
  if (!general) return liste;
  for (const LigneCalculee& l : lignes) {
    if (l.circuit.id != "ac" && l.circuit.id != "ess") continue;
    liste.push_back(selectivite(l.circuit.nom, l.circuit.in, 10 * l.circuit.in, general->circuit.in,
                                10 * general->circuit.in));
  }
  return liste;
}

}  // namespace

Calcul calculer(const Installation& inst, const Reglages& r) {
  Calcul c;
  const Sources src = sources(inst, r);
  c.sources = listeSources(src);
  for (const Circuit& circuit : circuits(inst, r)) {
    // verifierCircuit picks the section and appends its warnings to c.alertes; defaut stays empty
    // for DC circuits.
    LigneCalculee l{circuit, verifierCircuit(circuit, r, c.alertes), std::nullopt};
    if (!circuit.dc) {
      // Fault currents use the section and PE just chosen, at least one conductor and every
      // source. The PE from the fault check then replaces the line's.
      const Defaut d = courantsDefaut(src.reseau, src.groupe, src.courants, circuit.l, l.ligne.s,
                                      std::max(1, circuit.nc), l.ligne.pe, circuit.in, r.pvc);
      l.ligne.pe = d.pe;
      if (std::optional<Alerte> a = alerteSecours(d, circuit.in, r)) {
        // The circuit name is prefixed so the warning says which feeder it concerns.
        a->txt = circuit.nom + " : " + a->txt;
        c.alertes.push_back(*a);
      }
      l.defaut = d;
    }
    c.lignes.push_back(std::move(l));
  }
  c.selectivites = selectivites(c.lignes);
  // Surge protection needs strings with a known series count and module Voc.
  if (inst.nStr > 0 && inst.ns > 0 && inst.vocModule > 0)
    c.parafoudres = parafoudres(inst.ns, inst.vocModule, inst.gv, inst.tmin, inst.batiment, r);
  c.terre = terre(r);
  c.local = localTechnique(inst.local);
  // Any red warning, from any circuit, makes the result blocking.
  for (const Alerte& a : c.alertes)
    if (a.niveau == "rouge") c.bloquant = true;
  return c;
}

namespace {

Json ecrireLigneCalculee(const LigneCalculee& l) {
  Json j = ecrireLigne(l.circuit, l.ligne);
  // DC lines have no fault analysis and carry only the line fields.
  if (!l.defaut) return j;
  const Defaut& d = *l.defaut;
  j["ik3"] = d.ik3;
  j["ik1"] = d.ik1;
  j["ik1Secours"] = d.ik1Secours;
  j["icu"] = d.icu;
  j["im"] = d.im;
  j["peThermique"] = d.peThermique;
  j["peOk"] = d.peOk;
  j["declenche"] = d.declenche;
  j["declencheSecours"] = d.declencheSecours;
  // Flags a line whose backup fault current exists but does not trip the protection.
  j["alerteSecours"] = d.ik1Secours > 0 && !d.declencheSecours;
  return j;
}

Json ecrireSourceCalculee(const Source& s) {
  // Current sources report a null impedance, the others the modulus of z.
  return Json{{"nom", s.nom}, {"type", s.type}, {"z", s.courant ? Json() : Json(module(s.z))}, {"ik", s.ik}};
}

Json ecrireLocal(const Local& l) {
  return Json{{"chaleur", l.chaleur},       {"onduleurs", l.onduleursW}, {"pcs", l.pcsW},
              {"debit", l.debit},           {"grilles", l.grilles},      {"extracteur", l.extracteur},
              {"cellules", l.cellules},     {"hydrogene", l.hydrogene},  {"ouvertures", l.ouvertures},
              {"txt", l.txt}};
}

}  // namespace

// param echoes the settings used, so the caller sees the defaults that were applied.
Json ecrireCalcul(const Calcul& c, const Reglages& r) {
  Json lignes = Json::array();
  for (const LigneCalculee& l : c.lignes) lignes.push_back(ecrireLigneCalculee(l));
  Json sources = Json::array();
  for (const Source& s : c.sources) sources.push_back(ecrireSourceCalculee(s));
  Json sel = Json::array();
  for (const Selectivite& s : c.selectivites)
    sel.push_back(Json{{"amont", s.amont}, {"aval", s.aval}, {"rapportIr", s.rapportIr}, {"rapportIm", s.rapportIm},
                       {"assuree", s.assuree}, {"txt", s.txt}});
  Json alertes = Json::array();
  for (const Alerte& a : c.alertes) alertes.push_back(Json{{"niveau", a.niveau}, {"txt", a.txt}});
  return Json{{"lignes", std::move(lignes)},
              {"sources", std::move(sources)},
              {"selectivite", std::move(sel)},
              {"parafoudres", c.parafoudres ? ecrireParafoudres(*c.parafoudres) : Json()},
              {"terre", ecrireTerre(c.terre)},
              {"local", ecrireLocal(c.local)},
              {"alertes", std::move(alertes)},
              {"bloquant", c.bloquant},
              {"param", ecrireReglages(r)}};
}

Json calculer(const Json& projet, const Json& resultats) {
  // Settings are read once and used both for the calculation and for the param field.
  const Reglages r = lireReglages(projet);
  return ecrireCalcul(calculer(lireInstallation(projet, resultats), r), r);
}

}  // namespace tessaro::elec
