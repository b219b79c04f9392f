// Entries of the electrical verification (TSElec).

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "appel/modules.h"
#include "elec/calcul.h"
#include "elec/defauts.h"
#include "elec/elec.h"
#include "elec/protections.h"

namespace tessaro {

namespace {

using namespace elec;

// Settings given as a record shaped like the result of TSElec.par (the project's `elec` keys).
Reglages reglages(const Arguments& args, std::size_t i) { return lireElec(args.valeur(i)); }

// Returns the text argument i if it is a single character listed in METHODES, else defaut. An
// empty text, the default pose of TSElec.iz, therefore falls back to the settings' method.
char methode(const Arguments& args, std::size_t i, char defaut) {
  const std::string_view t = args.texte(i);
  return t.size() == 1 && std::string_view(METHODES).find(t[0]) != std::string_view::npos ? t[0] : defaut;
}

// Reads the project's settings and writes them back, so the result carries the values the reader
// settles on, defaults included.
Json par(const Arguments& args) { return ecrireReglages(lireReglages(args.valeur(0))); }

// Hands the project P and results R to elec::calculer, which reads settings and installation from
// them and returns the whole verification.
Json calculerEntree(const Arguments& args) { return calculer(args.valeur(0), args.valeur(1)); }

Json iz(const Arguments& args) {
  // Argument indices follow the TSElec.iz registration: section 0, settings 1, laying method 2
  // (defaulting to the settings' one) and group count 3. The ambient temperature always comes from
  // the settings.
  const Reglages r = reglages(args, 1);
  const Capacite c = capacite(args.nombre(0), r, methode(args, 2, r.pose),
                              static_cast<int>(args.entier(3)), r.tAmb);
  return Json{{"iz0", c.iz0}, {"kt", c.kt}, {"kg", c.kg}, {"iz", c.iz}};
}

Json du(const Arguments& args) {
  // The order follows TSElec.du: current, length, section, voltage, b and cos φ.
  return chuteTension(args.nombre(0), args.nombre(1), args.nombre(2), args.nombre(3), args.nombre(4),
                      args.nombre(5));
}

Json pe(const Arguments& args) { return sectionPE(args.nombre(0)); }

Json sect(const Arguments&) {
  Json j = Json::array();
  // Lists the standard sections in the order SECTIONS holds them.
  for (double s : SECTIONS) j.push_back(s);
  return j;
}

Json tableIz(const Arguments&) {
  Json j = Json::object();
  // Row m of CAPACITES is keyed by the letter METHODES[m]. The two tables must therefore keep the
  // same order, and METHODES must have at least as many letters as CAPACITES has rows.
  for (std::size_t m = 0; m < CAPACITES.size(); ++m) {
    Json ligne = Json::array();
    for (double a : CAPACITES[m]) ligne.push_back(a);
    j[std::string(1, METHODES[m])] = std::move(ligne);
  }
  return j;
}

// Builds a Circuit from the record's keys, each missing key taking a default. In falls back to ib
// and limiteMax to limite; pose, groupes and tAir fall back to the settings. U defaults to 400, S
// to 1.5 mm², nc to 1 and limite to 5.
Json circuit(const Arguments& args) {
  const Json& c = args.valeur(0);
  const Reglages r = reglages(args, 1);
  Circuit k;
  k.id = std::string(texte(champ(c, "id")));
  k.nom = std::string(texte(champ(c, "nom")));
  k.ib = nombre(champ(c, "ib"), 0);
  k.in = nombre(champ(c, "In"), k.ib);
  k.u = nombre(champ(c, "U"), 400);
  k.dc = booleen(champ(c, "dc"), false);
  // A DC circuit is never three-phase, whatever the record says.
  k.triphase = !k.dc && booleen(champ(c, "triphase"), false);
  k.l = nombre(champ(c, "L"), 0);
  k.s0 = nombre(champ(c, "S"), 1.5);
  k.nc = static_cast<int>(entier(champ(c, "nc"), 1));
  const std::string_view p = texte(champ(c, "pose"));
  // Same single-letter check as methode, applied to the record's pose.
  k.pose = p.size() == 1 && std::string_view(METHODES).find(p[0]) != std::string_view::npos ? p[0] : r.pose;
  k.groupes = static_cast<int>(entier(champ(c, "groupes"), r.groupement));
  k.tAir = nombre(champ(c, "tAir"), r.tAmb);
  k.limite = nombre(champ(c, "limite"), 5);
  k.limiteMax = nombre(champ(c, "limiteMax"), k.limite);
  std::vector<Alerte> alertes;
  // verifierCircuit appends its warnings to alertes, which are returned beside the line.
  const Ligne l = verifierCircuit(k, r, alertes);
  Json a = Json::array();
  for (const Alerte& x : alertes) a.push_back(Json{{"niveau", x.niveau}, {"txt", x.txt}});
  return Json{{"ligne", ecrireLigne(k, l)}, {"alertes", std::move(a)}};
}

Json peThermique(const Arguments& args) {
  // Only the exact text PVC selects PVC insulation; the default PR and any other text do not.
  return sectionPEThermique(args.nombre(0), args.texte(1) == "PVC");
}

Json terreEntree(const Arguments& args) { return ecrireTerre(terre(reglages(args, 0))); }

Json ecrireSource(const Source& s) {
  Json j{{"nom", s.nom}, {"type", s.type}};
  // Sources flagged courant report a null impedance; the others report the modulus of their
  // complex impedance z.
  j["z"] = s.courant ? Json() : Json(module(s.z));
  j["ik"] = s.ik;
  return j;
}

// Sources {reseau: bool, groupe: {kva, unites}, onduleurs: {pac, unites}, pcs: {iac, pac, armoires}} and
// the circuit {L, S, nc, pe, In}.
Json courtCircuit(const Arguments& args) {
  const Json& c = args.valeur(0);
  const Json& src = args.valeur(1);
  const Reglages r = reglages(args, 2);
  std::optional<Source> reseau, groupe;
  // The grid is included only when reseau is true.
  if (booleen(champ(src, "reseau"), false)) reseau = sourceReseau(r);
  const Json& g = champ(src, "groupe");
  // A generator or a backup source is added only when its rating is positive, with unit counts
  // defaulting to 1.
  if (nombre(champ(g, "kva"), 0) > 0)
    groupe = sourceGroupe(nombre(champ(g, "kva"), 0), static_cast<int>(entier(champ(g, "unites"), 1)), r);
  std::vector<Source> secours;
  const Json& o = champ(src, "onduleurs");
  if (nombre(champ(o, "pac"), 0) > 0)
    secours.push_back(sourceOnduleurs("Onduleurs", nombre(champ(o, "pac"), 0),
                                      static_cast<int>(entier(champ(o, "unites"), 1)), r));
  const Json& k = champ(src, "pcs");
  // A PCS needs either an AC current or a power.
  if (nombre(champ(k, "iac"), 0) > 0 || nombre(champ(k, "pac"), 0) > 0)
    secours.push_back(sourcePcs("PCS", nombre(champ(k, "iac"), 0), nombre(champ(k, "pac"), 0),
                                static_cast<int>(entier(champ(k, "armoires"), 1)), r));
  const double in = nombre(champ(c, "In"), 0);
  // Length, section, conductor count, PE section and In come from the circuit record, defaulting
  // to 0, 1.5 mm², 1, 0 and 0.
  const Defaut d = courantsDefaut(reseau, groupe, secours, nombre(champ(c, "L"), 0), nombre(champ(c, "S"), 1.5),
                                  static_cast<int>(entier(champ(c, "nc"), 1)), nombre(champ(c, "pe"), 0), in,
                                  r.pvc);
  Json sources = Json::array();
  // Sources are listed grid first, then generator, then the backup sources. Absent optionals
  // become null pointers and are skipped.
  for (const auto* s : {reseau ? &*reseau : nullptr, groupe ? &*groupe : nullptr})
    if (s) sources.push_back(ecrireSource(*s));
  for (const Source& s : secours) sources.push_back(ecrireSource(s));
  Json alertes = Json::array();
  // Adds the warning alerteSecours returns, if any.
  if (const std::optional<Alerte> a = alerteSecours(d, in, r))
    alertes.push_back(Json{{"niveau", a->niveau}, {"txt", a->txt}});
  return Json{{"sources", std::move(sources)}, {"ik3", d.ik3},
              {"ik1", d.ik1},                  {"ik1Secours", d.ik1Secours},
              {"icu", d.icu},                  {"im", d.im},
              {"peThermique", d.peThermique},  {"pe", d.pe},
              {"peOk", d.peOk},                {"declenche", d.declenche},
              {"declencheSecours", d.declencheSecours}, {"alertes", std::move(alertes)}};
}

Json selectiviteEntree(const Arguments& args) {
  // Takes the upstream name with its In and Im, then the main breaker's In and Im, in the order of
  // the TSElec.selectivite registration.
  const Selectivite s = selectivite(std::string(args.texte(0)), args.nombre(1), args.nombre(2), args.nombre(3),
                                    args.nombre(4));
  return Json{{"amont", s.amont}, {"aval", s.aval}, {"rapportIr", s.rapportIr}, {"rapportIm", s.rapportIm},
              {"txt", s.txt}};
}

Json parafoudresEntree(const Arguments& args) {
  // Argument 4 is the building, read from keys L, W and H, and a missing dimension keeps the
  // Batiment default. Arguments 0 to 3 are the series count, Voc, voltage coefficient and minimum
  // temperature; argument 5 holds the settings.
  const Json& b = args.valeur(4);
  Batiment bat;
  bat.l = nombre(champ(b, "L"), bat.l);
  bat.w = nombre(champ(b, "W"), bat.w);
  bat.h = nombre(champ(b, "H"), bat.h);
  return ecrireParafoudres(parafoudres(static_cast<int>(args.entier(0)), args.nombre(1), args.nombre(2),
                                       args.nombre(3), bat, reglages(args, 5)));
}

Json localEntree(const Arguments& args) {
  const Json& j = args.valeur(0);
  EntreeLocal e;
  // Counts and powers of inverters and PCS default to 0, while efficiency, battery voltage and
  // capacity keep EntreeLocal's own defaults.
  e.pacOnduleur = nombre(champ(j, "pac"), 0);
  e.onduleurs = static_cast<int>(entier(champ(j, "onduleurs"), 0));
  e.rendement = nombre(champ(j, "rendement"), e.rendement);
  e.pacPcs = nombre(champ(j, "pacPcs"), 0);
  e.armoires = static_cast<int>(entier(champ(j, "armoires"), 0));
  // Lead chemistry is decided by estPlomb on the chimie text.
  e.plomb = estPlomb(texte(champ(j, "chimie")));
  e.uBatterie = nombre(champ(j, "u"), e.uBatterie);
  e.serie = static_cast<int>(entier(champ(j, "serie"), 1));
  e.chaines = static_cast<int>(entier(champ(j, "chaines"), 1));
  e.capacite = nombre(champ(j, "capacite"), e.capacite);
  const Local l = localTechnique(e);
  return Json{{"chaleur", l.chaleur}, {"debit", l.debit},         {"grilles", l.grilles},
              {"extracteur", l.extracteur}, {"cellules", l.cellules}, {"hydrogene", l.hydrogene},
              {"ouvertures", l.ouvertures}, {"txt", l.txt}};
}

}  // namespace

// Registers each TSElec entry with its name, description, argument specifications, result
// description and handler. The position of each argument specification is the index its handler
// reads, so reordering a list here must be matched in the handler.
void enregistrerElec(Table& table) {
  table.ajouter({"TSElec.calculer",
                 "calcul électrique des circuits du câblage : sections, chutes, PE, courts-circuits, sélectivité, "
                 "parafoudres, terre et local technique",
                 {arg::objet("P"), arg::objet("R").parDefaut(Json::object())},
                 "{lignes, sources, selectivite, parafoudres, terre, local, alertes, bloquant, param}",
                 calculerEntree});
  table.ajouter({"TSElec.par", "réglages électriques du projet avec leurs valeurs par défaut", {arg::objet("P")},
                 "{pose, isolant, tAmb [°C], tSol [°C], groupement, regime, ddr [mA], …}", par});
  // Arguments 0 to 3 map to section, settings, pose and groups in iz. The empty pose default is
  // what makes methode fall back to the settings.
  table.ajouter({"TSElec.iz", "courant admissible d'un conducteur cuivre (IEC 60364-5-52)",
                 {arg::nombre("section", "mm²").entre(0, 1000), arg::objet("reglages").parDefaut(Json::object()),
                  arg::texte("pose").parDefaut(""), arg::entier("groupes").parDefaut(1).entre(1, 1000)},
                 "{iz0 [A], kt, kg, iz [A]}", iz});
  table.ajouter({"TSElec.du", "chute de tension en % (ρ 0,0225 Ω·mm²/m, λ 0,08 mΩ/m)",
                 {arg::nombre("I", "A"), arg::nombre("L", "m"), arg::nombre("S", "mm²"), arg::nombre("U", "V"),
                  arg::nombre("b").parDefaut(2), arg::nombre("cosPhi").parDefaut(1).entre(0, 1)},
                 "nombre [%]", du});
  table.ajouter({"TSElec.pe", "section du conducteur de protection", {arg::nombre("S", "mm²")}, "nombre [mm²]",
                 pe});
  table.ajouter({"TSElec.peThermique", "section minimale du PE tenant Ik3 pendant 0,1 s",
                 {arg::nombre("ik3", "A"), arg::texte("isolant").parDefaut("PR")}, "nombre [mm²]", peThermique});
  table.ajouter({"TSElec.SECT", "sections normalisées", {}, "tableau [mm²]", sect});
  table.ajouter({"TSElec.IZ", "courants admissibles de base par mode de pose (PR, 3 conducteurs chargés)", {},
                 "{B, C, D, E, F: tableaux [A]}", tableIz});
  table.ajouter({"TSElec.circuit", "vérifie un circuit : section portée pour le courant admissible puis la chute",
                 {arg::objet("circuit"), arg::objet("reglages").parDefaut(Json::object())},
                 "{ligne, alertes}", circuit});
  table.ajouter({"TSElec.terre", "prise de terre en piquets verticaux",
                 {arg::objet("reglages").parDefaut(Json::object())},
                 "{rhoSol, L, d, r1 [Ω], n, rN [Ω], cible [Ω], ddrMax [Ω], ok}", terreEntree});
  table.ajouter({"TSElec.courtCircuit", "courants de court-circuit d'un départ AC (méthode des impédances, IEC 60909)",
                 {arg::objet("circuit"), arg::objet("sources"), arg::objet("reglages").parDefaut(Json::object())},
                 "{sources, ik3 [A], ik1 [A], ik1Secours [A], icu [kA], im [A], peThermique, pe [mm²], peOk, "
                 "declenche, declencheSecours, alertes}",
                 courtCircuit});
  table.ajouter({"TSElec.selectivite", "sélectivité entre l'arrivée d'une source et le disjoncteur général",
                 {arg::texte("amont"), arg::nombre("In", "A"), arg::nombre("Im", "A"), arg::nombre("InGeneral", "A"),
                  arg::nombre("ImGeneral", "A")},
                 "{amont, aval, rapportIr, rapportIm, txt}", selectiviteEntree});
  // Argument 4 is the building record whose L, W and H keys parafoudresEntree reads.
  table.ajouter({"TSElec.parafoudres", "parafoudres DC et AC, fréquence d'impacts directs (IEC 62305-2)",
                 {arg::entier("serie").entre(0, 1000), arg::nombre("voc", "V"), arg::nombre("gv", "%/K").parDefaut(-0.27),
                  arg::nombre("tmin", "°C").parDefaut(10), arg::objet("batiment").parDefaut(Json::object()),
                  arg::objet("reglages").parDefaut(Json::object())},
                 "{ucpv [V], ucpvStd [V], upMax [V], inMin [kA], type, ng, ad [m²], nd [/an], conclusion}",
                 parafoudresEntree});
  table.ajouter({"TSElec.local", "ventilation du local technique : chaleur et hydrogène (IEC 62485-2)",
                 {arg::objet("local")},
                 "{chaleur [W], debit [m³/h], grilles [cm²], extracteur [m³/h], cellules, hydrogene [m³/h], "
                 "ouvertures [cm²], txt}",
                 localEntree});
}

}  // namespace tessaro
