#include "coquille/recalcul.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "cab3d/cab3d.h"
#include "commun/objet.h"
#include "data/donnees.h"
#include "dim/besoins.h"
#include "dim/chaines.h"
#include "dim/equipement.h"
#include "dim/pompe.h"
#include "dim/proposition.h"
#include "cablage/etape.h"
#include "jour/etape.h"
#include "jour/rapides.h"
#include "moteur/moteur.h"
#include "scene/calepinage.h"
#include "scene/etude.h"
#include "scene/projet.h"
#include "sources/tgbt.h"
#include "structure/structure.h"
#include "terre/terre.h"
#include "verifs/etape.h"

namespace tessaro::coquille {

namespace {

constexpr std::string_view SOL = "sol";

bool estPoseDeToiture(std::string_view pose) {
  return pose.empty() || pose == "surimpose" || pose == "triangle" || pose == "facade";
}

// Copies the project's top-level sections that a stage settles, unless a stage before took them;
// false when the project lacks one of them as an object (the stage then leaves the project alone).
bool regler(const Json& projet, Recalcul& r, std::initializer_list<const char*> cles) {
  for (const char* cle : cles) {
    if (!r.sections.contains(cle) && !champ(projet, cle).is_object()) return false;
  }
  for (const char* cle : cles) {
    if (!r.sections.contains(cle)) r.sections[cle] = champ(projet, cle);
  }
  return true;
}

// A section as the stages see it: the settled copy when there is one, else the project's own.
const Json& section(const Json& projet, const Recalcul& r, const char* cle) {
  return r.sections.contains(cle) ? r.sections[cle] : champ(projet, cle);
}

void ajouterNote(Json& notes, const std::string& note) {
  if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
}

// What the sizing stages share.
struct Etat {
  const Json& tsdata;
  dim::Besoins B;
  dim::Proposition prop;
  bool propose = false;
  int nPan = 0;
};

// Stage 2: needs and sun hours.
void besoinsEtSoleil(const Json& projet, Etat& e, Recalcul& r) {
  e.B = dim::besoins(projet);
  r.R["B"] = dim::versJson(e.B);
  r.R["H"] = dim::versJson(dim::psh(champ(projet, "meteo")));
}

// Stage 3: archived equipment of an old project replaced by verified equipment.
void remplacerArchives(const Json& projet, Etat& e, Recalcul& r) {
  if (!regler(projet, r, {"materiel"})) return;
  const auto paires = dim::remplacerArchives(r.sections["materiel"], e.tsdata);
  if (paires.empty()) return;
  std::string texte = "Matériel remplacé par des équipements vérifiés : ";
  for (std::size_t i = 0; i < paires.size(); ++i)
    texte += (i ? " ; " : "") + paires[i].first + " → " + paires[i].second;
  r.R["notes"].push_back(texte);
}

void poseEtToit(const Json& projet, Recalcul& r) {
  if (!regler(projet, r, {"batiment", "champ"})) return;
  // No member is added while the two references are in use.
  accorderPoseEtToit(r.sections["batiment"], r.sections["champ"], r.toasts);
}

// Stage 5 for pumping: the pumping sizing, then its drive, panel and count (no battery) written into the
// equipment and the field. The sizing's record gains the flag of a drive smaller than the pump and, when
// the drive cannot take the whole array, the array it takes.
void dimensionnerPompage(const Json& projet, Etat& e, Recalcul& r) {
  const dim::HeuresSoleil H = dim::psh(champ(projet, "meteo"));
  const jour::Pompage sizing = jour::pompage(projet, H);
  Json pomp = jour::versJson(sizing);
  if (regler(projet, r, {"materiel", "champ"})) {
    Json& m = r.sections["materiel"];
    const dim::PropositionPompage pp =
        dim::proposerPompage({projet, m, e.tsdata, e.B, H}, sizing.kwc, nombre(champ(sizing.pompe, "kw"), 0));
    pomp["variateurPetit"] = pp.variateurPetit;
    if (pp.kwcLimite) {
      pomp["kwcLimite"] = *pp.kwcLimite;
      pomp["txt"] = std::string(texte(pomp["txt"])) + pp.texteLimite;
    }
    e.prop = pp.p;
    e.propose = true;
    e.nPan = pp.p.nPan;
    r.R["prop"] = dim::versJson(e.prop);
    const dim::Choix cPan = dim::choixDu(m, "pan"), cOnd = dim::choixDu(m, "ond");
    if (cPan != dim::Choix::Manuel) r.sections["champ"]["n"] = 0;
    if (cPan == dim::Choix::Auto && pp.p.panneau) m["panneau"] = champ(*pp.p.panneau, "id");
    if (cOnd == dim::Choix::Auto && pp.p.onduleur) m["onduleur"] = champ(*pp.p.onduleur, "id");
    if (cOnd != dim::Choix::Manuel) m["nOnd"] = 1;
    m["regulateur"] = nullptr;
    m["batterie"] = nullptr;
    m["nbS"] = 0;
    m["nbP"] = 0;
  }
  r.R["pompe"] = pomp["pompe"];
  r.R["pomp"] = std::move(pomp);
}
void dimensionnerLampadaire(const Json& projet, Recalcul& r) {
  r.R["lamp"] = jour::versJson(jour::lampadaire(projet, dim::psh(champ(projet, "meteo"))));
}

// An imposed all-in-one inverter brings its integrated battery.
void batterieIntegree(Json& materiel, const Json& tsdata, dim::Choix choixOnd) {
  if (choixOnd == dim::Choix::Auto) return;
  const Json* o = dim::trouver(tsdata, texte(champ(materiel, "onduleur")));
  if (!o || !champ(*o, "toutEnUn").is_string()) return;
  materiel["batterie"] = champ(*o, "toutEnUn");
  materiel["nbS"] = 1;
  materiel["nbP"] = std::max(1.0, dim::num(*o, "nModules", 1));
  if (!materiel["choix"].is_object()) materiel["choix"] = Json::object();
  materiel["choix"]["bat"] = "manuel";
}

Json idOuNull(const Json* record) { return record ? champ(*record, "id") : Json(); }

bool sansMppt(const Json* o) {
  return o && (!champ(*o, "mppt").is_array() || champ(*o, "mppt").size() < 2);
}

// Stage 5, step "other systems": the proposal written into the equipment and the field.
void appliquerProposition(const dim::Proposition& p, Json& m, Json& champPV, Etat& e) {
  const dim::Choix cPan = dim::choixDu(m, "pan"), cOnd = dim::choixDu(m, "ond"), cBat = dim::choixDu(m, "bat");
  e.nPan = p.nPan;
  if (cPan == dim::Choix::Manuel) {
    if (dim::num(champPV, "n") > 0) e.nPan = static_cast<int>(dim::num(champPV, "n"));
  } else {
    champPV["n"] = 0;
  }
  if (cPan == dim::Choix::Auto && p.panneau) m["panneau"] = champ(*p.panneau, "id");
  if (cOnd != dim::Choix::Manuel) {
    m["ubat"] = p.ubat;
    m["onduleur"] = idOuNull(p.onduleur);
    m["nOnd"] = p.nOnd;
    if (cOnd == dim::Choix::Auto || (p.regulateur && sansMppt(p.onduleur))) {
      m["regulateur"] = idOuNull(p.regulateur);
      m["nReg"] = p.regulateur ? p.nReg : 1;
    }
  } else {
    const Json* o = dim::trouver(e.tsdata, texte(champ(m, "onduleur")));
    if (p.regulateur && sansMppt(o) && texte(champ(m, "regulateur")).empty()) {
      m["regulateur"] = idOuNull(p.regulateur);
      m["nReg"] = p.nReg;
    }
    if (o && champ(*o, "ubat").is_number()) m["ubat"] = champ(*o, "ubat");
  }
  if (cBat != dim::Choix::Manuel) {
    m["batterie"] = idOuNull(p.batterie);
    m["nbS"] = p.batterie ? p.nbS : 0;
    m["nbP"] = p.batterie ? p.nbP : 0;
  } else if (p.batterie && texte(champ(m, "batterie")) == dim::txt(*p.batterie, "id") && dim::num(m, "nbP") <= 0) {
    m["nbS"] = p.nbS;
    m["nbP"] = p.nbP;
  }
  m["auto"] = cPan == dim::Choix::Auto && cOnd == dim::Choix::Auto && cBat == dim::Choix::Auto;
  const Json* o = dim::trouver(e.tsdata, texte(champ(m, "onduleur")));
  if (o && champ(*o, "toutEnUn").is_string() && texte(champ(m, "batterie")) == texte(champ(*o, "toutEnUn")))
    m["nbP"] = std::max(1.0, dim::num(*o, "nModules", 1)) * std::max(1.0, dim::num(m, "nOnd", 1));
}

// Nothing to size yet: no loads, no imposed peak power and no tender figure. The proposal appears once
// the needs are described.
bool rienADimensionner(const Json& projet, const dim::Besoins& B) {
  if (B.Ejour > 0 || dim::num(projet, "kwcImpose") > 0) return false;
  return !dim::cdcVal(projet, dim::CDC_CRETE) && !dim::cdcVal(projet, dim::CDC_STOCKAGE) &&
         !dim::cdcVal(projet, dim::CDC_ONDULEUR);
}

// Stage 5: sizing of the system.
void dimensionner(const Json& projet, Etat& e, Recalcul& r) {
  const std::string_view systeme = texte(champ(projet, "systeme"));
  if (systeme == "pompage") {
    dimensionnerPompage(projet, e, r);
    return;
  }
  if (systeme == "lampadaire") {
    dimensionnerLampadaire(projet, r);
    return;
  }
  if (!regler(projet, r, {"materiel", "champ"})) return;
  Json& m = r.sections["materiel"];
  batterieIntegree(m, e.tsdata, dim::choixDu(m, "ond"));
  if (rienADimensionner(projet, e.B)) {
    // The automatic choices of an earlier sizing are cleared; no proposal is shown.
    dim::Proposition rien;
    rien.nOnd = 1;
    e.propose = true;
    appliquerProposition(rien, m, r.sections["champ"], e);
    return;
  }
  // The proposal reads the equipment as settled so far (archives replaced, integrated battery).
  e.prop = dim::proposer({projet, m, e.tsdata, e.B, dim::psh(champ(projet, "meteo"))});
  e.propose = true;
  for (const std::string& n : e.prop.notes)
    if (n.find("Mon catalogue") != std::string::npos || n.find("marque éprouvée") != std::string::npos)
      ajouterNote(r.R["notes"], n);
  r.R["prop"] = dim::versJson(e.prop);
  appliquerProposition(e.prop, m, r.sections["champ"], e);
}

// Stage 6: the chosen equipment.
void equipementChoisi(const Json& projet, Etat& e, Recalcul& r) {
  const Json& m = section(projet, r, "materiel");
  r.R["ond"] = dim::onduleurDuMateriel(m, e.tsdata);
  const Json* bat = dim::trouver(e.tsdata, texte(champ(m, "batterie")));
  const Json* reg = dim::trouver(e.tsdata, texte(champ(m, "regulateur")));
  const Json* pan = dim::trouver(e.tsdata, texte(champ(m, "panneau")));
  r.R["bat"] = bat ? *bat : Json();
  r.R["reg"] = reg ? *reg : Json();
  r.R["pan"] = pan ? *pan : Json();
}

// Stage 7: the strings for the panel count.
void chaines(const Json& projet, Etat& e, Recalcul& r) {
  const Json& m = section(projet, r, "materiel");
  if (!e.propose) e.nPan = static_cast<int>(dim::num(section(projet, r, "champ"), "n"));
  const dim::ResultatChaines c = dim::chaines(projet, dim::equipementDuMateriel(m, e.tsdata), e.nPan);
  r.R["chaines"] = c.json;
}

int places(const scene::Calepinage& c) { return static_cast<int>(c.panneaux.size()); }

// Whether the building or plot grows to take the panels: `batiment.tailleAuto` "auto" (or true); unset, only
// for a ground field.
bool tailleAuto(const Json& vue) {
  const Json& b = champ(vue, "batiment");
  const Json& t = champ(b, "tailleAuto");
  if (t.is_null()) return texte(champ(b, "toit")) == "sol";
  return t.is_boolean() ? booleen(t, false) : texte(t) == "auto";
}

// The surface grows in both directions, at most 12 times while it is shorter than 500 m, by
// √(wanted ÷ placed) × 1.04 clamped to [1.05, 3], in half-metre steps; the settled building keeps the size.
scene::Calepinage agrandir(const Json& projet, Json& vue, Recalcul& r, int voulu, const Json& pan, const Json& tsdata,
                           scene::Calepinage c) {
  if (!champ(vue, "batiment").is_object()) return c;
  const scene::Batiment avant = scene::lireBatiment(vue);
  double L = avant.L, l = avant.l;
  for (int essai = 0; essai < 12 && places(c) < voulu && L < 500; ++essai) {
    const double k = std::clamp(std::sqrt(voulu / std::max(1.0, static_cast<double>(places(c)))) * 1.04, 1.05, 3.0);
    L = std::ceil(L * k * 2) / 2;
    l = std::ceil(l * k * 2) / 2;
    vue["batiment"]["L"] = L;
    vue["batiment"]["l"] = l;
    c = scene::calepinage(vue, voulu, pan, tsdata);
  }
  if (L == avant.L && l == avant.l) return c;
  if (regler(projet, r, {"batiment"})) {
    r.sections["batiment"]["L"] = L;
    r.sections["batiment"]["l"] = l;
  }
  r.R["notes"].push_back(std::string(avant.estSol() ? "Terrain agrandi" : "Surface agrandie") +
                         " automatiquement de " + dim::nfx(avant.L, 1) + " × " + dim::nfx(avant.l, 1) + " m à " +
                         dim::nfx(L, 1) + " × " + dim::nfx(l, 1) + " m pour poser les " + std::to_string(voulu) +
                         " panneaux (repassez « Taille de la surface » en Manuelle pour la fixer vous-même).");
  return c;
}

// The surface holds fewer panels than the strings wire: the strings are redone for the panels placed (never
// more), the layout follows the panels they wire, and the proposal is cut to them.
void limiterAuxPanneauxPoses(const Json& projet, const Json& vue, Etat& e, Recalcul& r, int voulu,
                             scene::Calepinage& c) {
  const int pose = places(c);
  r.R["notes"].push_back("La toiture ne reçoit que " + std::to_string(pose) + " panneaux sur " + std::to_string(voulu) +
                         " : agrandissez la surface, changez de face, posez au sol ou prenez des panneaux plus puissants.");
  const Json& m = section(projet, r, "materiel");
  r.R["chaines"] = dim::chaines(projet, dim::equipementDuMateriel(m, e.tsdata), pose, true).json;
  const int cables = static_cast<int>(dim::num(r.R["chaines"], "nPan"));
  if (cables > 0 && cables < pose) c = scene::calepinage(vue, cables, r.R["pan"], e.tsdata);
  e.nPan = std::min(pose, cables > 0 ? cables : pose);
  Json& prop = r.R["prop"];
  if (prop.is_object()) {
    prop["nPan"] = e.nPan;
    prop["kwc"] = e.nPan * dim::num(r.R["pan"], "p") / 1000;
  }
}

// Stage 7: the panel layout of the panels the strings wire (else the proposal's, else the imposed count);
// a surface too small grows when its size is automatic, else the array is cut to what it holds.
void calepinage(const Json& projet, Json& vue, Etat& e, Recalcul& r) {
  const Json& pan = r.R["pan"];
  if (!pan.is_object()) return;
  int n = static_cast<int>(dim::num(r.R["chaines"], "nPan"));
  if (n <= 0) n = e.nPan;
  if (n <= 0) return;
  scene::Calepinage c = scene::calepinage(vue, n, pan, e.tsdata);
  if (places(c) < n && tailleAuto(vue)) c = agrandir(projet, vue, r, n, pan, e.tsdata, std::move(c));
  if (places(c) < n && dim::num(r.R["chaines"], "nPan") > 0) limiterAuxPanneauxPoses(projet, vue, e, r, n, c);
  r.R["calepinage"] = scene::ecrireCalepinage(c, pan);
}

// Stage 7: cables, protections and the bill of materials, then the steel structure of a ground field and
// the earthing, which replace the bill's generic structure and earthing lines with their own, then the
// distribution boards and the lines that follow from them, and the battery supports with theirs.
void cablesEtNomenclature(const Json& vue, Recalcul& r) {
  cablage::etapeCablage(vue, r.R);
  structure::appliquer(vue, r.R);
  terre::appliquer(vue, r.R);
  verifs::etapeCoffret(vue, r.R);
  cab3d::appliquerSupports(vue, r.R);
}

// Stage 8: the yearly shading study, kept under its key between recalculations (the engine lives as
// long as the page, so does this cache).
scene::CacheEtude& cacheEtude() {
  static scene::CacheEtude cache;
  return cache;
}

// Whether stage 10 runs the hourly engine: weather, not the quick mode, and either a laid-out field wired
// in strings or a street-light sizing.
bool moteurPrevu(const Json& projet, const Recalcul& r) {
  if (!champ(projet, "meteo").is_object()) return false;
  if (texte(champ(champ(projet, "simu"), "mode")) == "rapide") return false;
  // Read through champ: a member missing from the const results must not be looked up with [].
  const bool champPose = dim::num(champ(r.R, "chaines"), "nPan") > 0 && champ(r.R, "calepinage").is_object();
  return champPose || champ(r.R, "lamp").is_object();
}

struct Ombre {
  const Json* table = nullptr;  // the engine's near-shading table in the study's cache, if any
  std::string cle;              // the key of the study it belongs to
};

Ombre etudeOmbrage(const Json& vue, const OptionsRecalcul& o, bool pourLeMoteur, Recalcul& r) {
  scene::OptionsEtude options;
  options.avecEtude = o.avecEtude || pourLeMoteur;
  options.cache = std::move(cacheEtude());  // handed over and taken back: the study is never copied
  scene::EtapeEtude etape = scene::etapeEtude(vue, r.R, options);
  cacheEtude() = std::move(etape.cache);
  const Json& t = champ(cacheEtude().ombre8760, "t");
  const bool table = !etape.cle.empty() && texte(champ(cacheEtude().ombre8760, "cle")) == etape.cle && !t.is_null();
  return {table ? &t : nullptr, std::move(etape.cle)};
}

// Stage 9: the typical days of the chosen month (else the month of lowest sun) and the yearly AC energy.
void joursTypes(const Json& vue, const OptionsRecalcul& o, Recalcul& r) { jour::etapeJourType(vue, r.R, o.mois); }
// Stage 9 (end): the sources and the main board, which read the typical days' energy exchanges.
void sourcesEtTableau(const Json& vue, Recalcul& r) { r.R["sources"] = sources::calcul(vue, r.R); }

// Stage 10: the hourly engine, when the project has weather and either a laid-out field wired in strings
// or a street-light sizing, unless the quick simulation mode is chosen. It reads the whole weather (the
// hourly series included) and the near-shading table of the study. The Monte-Carlo years are not run
// here, after every edit: the simulation screen runs them on request. The engine's yearly AC energy
// becomes the one production figure; the quick model's is kept beside it.
void moteurHoraire(const Json& projet, const Json& vue, const Ombre& ombre, const OptionsRecalcul& o, Recalcul& r) {
  if (!moteurPrevu(projet, r)) return;
  Json complet = vue;
  complet["meteo"] = champ(projet, "meteo");
  Json options = {{"monteCarlo", false}, {"date", o.date}, {"series", o.series}};
  if (ombre.table) {
    // Known by its study's key: the table itself is copied into the options only when the engine has
    // to run (a cached result is found by the key alone).
    options["cleOmbre"] = ombre.cle;
    options["ombre"] = true;
    if (!moteur::dansLeCache(moteur::cle(complet, r.R, options))) options["ombre"] = *ombre.table;
  }
  Json m = moteur::calculer(complet, r.R, options);
  if (m.is_null()) return;
  const Json& eGrid = champ(champ(m, "prod"), "eGrid");
  if (eGrid.is_number()) {
    r.R["prodRapide"] = r.R["prodAC"];
    r.R["prodAC"] = eGrid;
  }
  // The engine's own checks join the notes (the electrical alerts stay in R.moteur.elec).
  for (const Json& c : moteur::controles(m, false)) ajouterNote(r.R["notes"], std::string(texte(champ(c, "txt"))));
  r.R["moteur"] = std::move(m);
}
// Stage 11: the quick economy.
void economie(const Json& vue, Recalcul& r) { jour::etapeEconomie(vue, r.R); }

const Json& bibliotheques(const OptionsRecalcul& options) {
  return options.perso.is_array() && !options.perso.empty() ? donnees::avecPerso(options.perso)
                                                             : donnees::integrees();
}

}  // namespace

void accorderPoseEtToit(Json& batiment, Json& champ, std::vector<std::string>& toasts) {
  const std::string toit(texte(tessaro::champ(batiment, "toit"), "2pans"));
  const std::string pose(texte(tessaro::champ(champ, "pose")));
  const std::string toitPrec(texte(tessaro::champ(batiment, "_toitPrec")));

  if (toit == SOL && estPoseDeToiture(pose)) {
    champ["pose"] = SOL;
  } else if (toitPrec == SOL && toit != SOL && pose == SOL) {
    const bool plat = toit == "plat";
    champ["pose"] = plat ? "triangle" : "surimpose";
    toasts.push_back(std::string("Panneaux replacés sur la toiture (") +
                     (plat ? "triangles inclinés sur la dalle" : "surimposés sur rails") + ").");
  }
  batiment["_toitPrec"] = toit;
}

Json vueDuProjet(const Json& projet, const Json& sections) {
  Json vue = Json::object();
  if (!projet.is_object()) return vue;
  for (auto it = projet.begin(); it != projet.end(); ++it) {
    if (it.key() == "meteo" || it.key() == "rapport") continue;
    vue[it.key()] = sections.contains(it.key()) ? sections[it.key()] : it.value();
  }
  const Json& meteo = champ(projet, "meteo");
  Json mensuelle = meteo.is_object() ? Json::object() : meteo;
  if (meteo.is_object()) {
    for (auto it = meteo.begin(); it != meteo.end(); ++it)
      if (!it.value().is_array() || it.value().size() <= 12) mensuelle[it.key()] = it.value();
  }
  vue["meteo"] = std::move(mensuelle);
  return vue;
}

Recalcul recalculer(const Json& projet, const OptionsRecalcul& options) {
  Recalcul r;
  r.R = objet(64);  // R holds the engine's megabyte of results: no growth may copy it
  r.R["notes"] = Json::array();
  Etat e{bibliotheques(options), {}, {}, false, 0};
  besoinsEtSoleil(projet, e, r);
  remplacerArchives(projet, e, r);
  poseEtToit(projet, r);
  dimensionner(projet, e, r);
  equipementChoisi(projet, e, r);
  chaines(projet, e, r);
  Json vue = vueDuProjet(projet, r.sections);
  calepinage(projet, vue, e, r);
  cablesEtNomenclature(vue, r);
  const Ombre ombre = etudeOmbrage(vue, options, moteurPrevu(projet, r), r);
  joursTypes(vue, options, r);
  sourcesEtTableau(vue, r);
  moteurHoraire(projet, vue, ombre, options, r);
  economie(vue, r);
  verifs::etapeVerifs(vue, r.R);
  return r;
}

}  // namespace tessaro::coquille
