// Entries of the sizing: TSDim (needs, sun hours, proposal, storage balance, strings) and TSDimB (exact
// string and inverter sizing).

#include <string>
#include <vector>

#include "appel/modules.h"
#include "data/donnees.h"
#include "dim/besoins.h"
#include "dim/chaines.h"
#include "dim/equipement.h"
#include "dim/exact.h"
#include "dim/proposition.h"
#include "dim/stockage.h"

namespace tessaro {

namespace {

using namespace dim;

const Json& bibliotheques(const Arguments& args, std::size_t i) {
  const Json& perso = args.valeur(i);
  return perso.is_array() && !perso.empty() ? donnees::avecPerso(perso) : donnees::integrees();
}

Argument perso() { return arg::tableau("perso").parDefaut(Json::array()); }

// A sheet given as a normalised sheet (it has `vdc`) or as a library record.
FicheOnduleur lireFicheOnduleur(const Json& j) {
  if (!champ(j, "vdc").is_number()) return ficheOnduleur(j);
  FicheOnduleur f = ficheOnduleur(Json::object());
  f.manque.clear();
  f.id = txt(j, "id");
  f.nom = txt(j, "nom");
  f.fab = txt(j, "fab");
  f.kind = txt(j, "kind");
  f.pac = num(j, "pac");
  f.vdc = num(j, "vdc");
  f.mpptMin = num(j, "mpptMin");
  f.mpptMax = num(j, "mpptMax");
  f.vstart = num(j, "vstart", f.mpptMin);
  f.vnom = num(j, "vnom", std::min((f.mpptMin + f.mpptMax) / 2, 0.65 * f.vdc));
  f.imppt = num(j, "imppt");
  f.iscMppt = num(j, "iscMppt");
  f.entrees = static_cast<int>(num(j, "entrees", 2));
  f.iEntree = num(j, "iEntree");
  f.nMppt = static_cast<int>(num(j, "nMppt", 1));
  f.pdcMax = num(j, "pdcMax");
  return f;
}

FicheModule lireFicheModule(const Json& j) {
  if (!champ(j, "bVoc").is_number()) return ficheModule(j);
  FicheModule f;
  f.id = txt(j, "id");
  f.nom = txt(j, "nom");
  f.p = num(j, "p");
  f.voc = num(j, "voc");
  f.vmp = num(j, "vmp");
  f.isc = num(j, "isc");
  f.imp = num(j, "imp", 0.94 * f.isc);
  f.bVoc = num(j, "bVoc", f.bVoc);
  f.bVmp = num(j, "bVmp", f.bVmp);
  f.aIsc = num(j, "aIsc", f.aIsc);
  f.bif = num(j, "bif");
  f.gainBif = num(j, "gainBif");
  f.fusMax = num(j, "fusMax");
  return f;
}

Temperatures lireTemperatures(const Json& j) {
  Temperatures t;
  t.tmin = num(j, "tmin", t.tmin);
  t.tcmax = num(j, "tcmax", t.tcmax);
  if (champ(j, "src").is_string()) t.src = txt(j, "src");
  return t;
}

Json besoinsEntree(const Arguments& a) { return versJson(besoins(a.valeur(0))); }
Json pshEntree(const Arguments& a) { return versJson(psh(a.valeur(0))); }
Json deraterEntree(const Arguments& a) { return derate(a.nombre(0)); }
Json choixEntree(const Arguments& a) { return std::string(nomChoix(choix(a.valeur(0), a.texte(1)))); }
Json fiableEntree(const Arguments& a) { return fiable(a.valeur(0)); }
Json marquesEntree(const Arguments& a) { return marques(a.valeur(0), a.texte(1)); }
Json mqOkEntree(const Arguments& a) { return mqOk(a.texte(0), marques(a.valeur(1), a.texte(2))); }

Json cdcValEntree(const Arguments& a) {
  std::vector<std::string> parts;
  const std::string motif(a.texte(1));
  std::size_t debut = 0;
  while (debut <= motif.size()) {
    const std::size_t fin = std::min(motif.find('|', debut), motif.size());
    if (fin > debut) parts.push_back(motif.substr(debut, fin - debut));
    debut = fin + 1;
  }
  const std::vector<std::string_view> vues(parts.begin(), parts.end());
  const std::optional<double> v = cdcVal(a.valeur(0), vues);
  return v ? Json(*v) : Json();
}

Json trouverEntree(const Arguments& a) {
  const Json* r = trouver(bibliotheques(a, 1), a.texte(0));
  return r ? *r : Json();
}

Json onduleurDeEntree(const Arguments& a) { return onduleurDe(a.valeur(0), bibliotheques(a, 1)); }

Json proposerEntree(const Arguments& a) {
  return versJson(proposer(demandesDu(a.valeur(0), bibliotheques(a, 1))));
}

Json remplacerEntree(const Arguments& a) {
  Json materiel = champ(a.valeur(0), "materiel");
  Json paires = Json::array();
  for (const auto& [ancien, nouveau] : remplacerArchives(materiel, bibliotheques(a, 1)))
    paires.push_back(Json::array({ancien, nouveau}));
  return {{"materiel", std::move(materiel)}, {"paires", std::move(paires)}};
}

Json stockageBilanEntree(const Arguments& a) {
  const Json& P = a.valeur(0);
  const Json& R = a.valeur(1);
  const Json& m = champ(P, "materiel");
  Besoins b = besoins(P);
  if (champ(R, "B").is_object()) {
    const Json& j = champ(R, "B");
    b.Ejour = num(j, "Ejour", b.Ejour);
    b.Enuit = num(j, "Enuit", b.Enuit);
    b.Psimult = num(j, "Psimult", b.Psimult);
    b.Eprio = num(j, "Eprio", b.Eprio);
  }
  const Json* trouve = trouver(bibliotheques(a, 2), texte(champ(m, "batterie")));
  const Json& bat = champ(R, "bat").is_object() ? champ(R, "bat") : trouve ? *trouve : champ(R, "bat");
  return stockageBilan(P, b, bat, static_cast<int>(num(m, "nbS", 1)), static_cast<int>(num(m, "nbP", 1)));
}

Json chainesEntree(const Arguments& a) {
  return chaines(a.valeur(0), bibliotheques(a, 2), static_cast<int>(a.entier(1)));
}

Json ficheModuleEntree(const Arguments& a) { return versJson(ficheModule(a.valeur(0))); }
Json ficheOnduleurEntree(const Arguments& a) { return versJson(ficheOnduleur(a.valeur(0))); }
Json temperaturesEntree(const Arguments& a) {
  const Temperatures t = temperatures(a.valeur(0));
  return {{"tmin", t.tmin}, {"tcmax", t.tcmax}, {"src", t.src}};
}
Json serieEntree(const Arguments& a) {
  return versJson(serie(lireFicheOnduleur(a.valeur(0)), lireFicheModule(a.valeur(1)), lireTemperatures(a.valeur(2))));
}
Json parMpptEntree(const Arguments& a) {
  return versJson(parMppt(lireFicheOnduleur(a.valeur(0)), lireFicheModule(a.valeur(1)), a.booleen(2)));
}
Json fusiblesEntree(const Arguments& a) {
  return versJson(fusibles(static_cast<int>(a.entier(0)), lireFicheModule(a.valeur(1))));
}
Json capaciteEntree(const Arguments& a) {
  const std::optional<Capacite> c = capacite(a.valeur(0), a.valeur(1), a.valeur(2));
  if (!c) return Json();
  return {{"serie", versJson(c->s)}, {"parMppt", versJson(c->pm)}, {"chaines", c->chaines}, {"kwcMax", c->kwcMax}};
}
Json choisirEntree(const Arguments& a) {
  const Json& o = a.valeur(0);
  OptionsChoix opt;
  opt.kwc = num(o, "kwc");
  opt.cible = num(o, "cible");
  opt.rMin = num(o, "rMin", 1.1);
  opt.rMax = num(o, "rMax", 1.3);
  opt.ecrMax = num(o, "ecrMax", 2);
  opt.liste = &champ(o, "liste");
  opt.pan = &champ(o, "pan");
  opt.projet = &champ(o, "P");
  return versJson(choisir(opt));
}
Json repartitionEntree(const Arguments& a) {
  const Json& f = a.valeur(2);
  const int trackers = f.is_number() ? static_cast<int>(nombre(f, 1)) : lireFicheOnduleur(f).nMppt;
  return versJson(repartition(static_cast<int>(a.entier(0)), static_cast<int>(a.entier(1)), trackers,
                              static_cast<int>(a.entier(3))));
}
Json ecretageEntree(const Arguments& a) { return ecretage(a.valeur(0), a.nombre(1), a.nombre(2)); }
Json calFus(const Arguments&) {
  Json j = Json::array();
  for (double c : CAL_FUS) j.push_back(c);
  return j;
}

}  // namespace

void enregistrerDim(Table& t) {
  const Argument P = arg::objet("P");
  t.ajouter({"TSDim.besoins", "énergie et puissance des charges", {P},
             "{Ejour [Wh/j], Enuit [Wh/j], Pmax [W], simult, Psimult [W], pic [W], Edc, Eprio [Wh/j], Pprio [W]}",
             besoinsEntree});
  t.ajouter({"TSDim.psh", "heures de soleil crête des 12 mois", {arg::valeur("meteo")},
             "{min, moy, max} [kWh/m²/j]", pshEntree});
  t.ajouter({"TSDim.derate", "part de la puissance d'un onduleur dans un local à t", {arg::nombre("t", "°C")},
             "nombre [–]", deraterEntree});
  t.ajouter({"TSDim.choix", "mode de choix d'un type d'équipement", {P, arg::texte("k")},
             "\"auto\", \"modele\" ou \"manuel\"", choixEntree});
  t.ajouter({"TSDim.fiable", "rang de fiabilité d'un équipement", {arg::valeur("x")}, "0, 1 ou 2", fiableEntree});
  t.ajouter({"TSDim.marques", "marques préférées d'une catégorie", {P, arg::texte("cat")}, "tableau de textes",
             marquesEntree});
  t.ajouter({"TSDim.mqOk", "le fabricant est-il d'une marque préférée", {arg::texte("fab"), P, arg::texte("cat")},
             "booléen", mqOkEntree});
  t.ajouter({"TSDim.cdcVal", "valeur numérique du cahier des charges (motifs séparés par |)",
             {P, arg::texte("motif")}, "nombre ou null", cdcValEntree});
  t.ajouter({"TSDim.trouver", "équipement par identifiant (archive comprise)", {arg::texte("id"), perso()},
             "objet ou null", trouverEntree});
  t.ajouter({"TSDim.onduleurDe", "onduleur choisi (groupe de n appareils identiques)", {P, perso()},
             "objet ou null", onduleurDeEntree});
  t.ajouter({"TSDim.proposer", "proposition de matériel avec la boucle de correction des chaînes", {P, perso()},
             "{kwc, panneau, nPan, ubat, onduleur, nOnd, regulateur, nReg, batterie, nbS, nbP, Ebat [Wh], notes…}",
             proposerEntree});
  t.ajouter({"TSDim.remplacerArchives", "remplace les équipements archivés du projet", {P, perso()},
             "{materiel, paires: [[ancien, nouveau]]}", remplacerEntree});
  t.ajouter({"TSDim.stockageBilan", "bilan du stockage : C ≥ E / (DoD × η)",
             {P, arg::objet("R").parDefaut(Json::object()), perso()},
             "{Edem [Wh], dod, eta, Cmin [Wh], inst [Wh], Eutile [Wh], marge [%], ok, srcE, formule, an…}",
             stockageBilanEntree});
  t.ajouter({"TSDim.chaines", "chaînes du champ sur les MPPT (ou les régulateurs)",
             {P, arg::entier("nPan").entre(0, 1000000), perso()}, "résultat des chaînes ou null", chainesEntree});
  t.ajouter({"TSDimB.ficheModule", "fiche normalisée d'un module", {arg::objet("panneau")}, "objet",
             ficheModuleEntree});
  t.ajouter({"TSDimB.ficheOnduleur", "fiche normalisée d'un onduleur", {arg::objet("onduleur")}, "objet",
             ficheOnduleurEntree});
  t.ajouter({"TSDimB.temperatures", "températures de dimensionnement (B0)", {P}, "{tmin [°C], tcmax [°C], src}",
             temperaturesEntree});
  t.ajouter({"TSDimB.serie", "longueur de chaîne (B1–B4)",
             {arg::objet("onduleur"), arg::objet("module"), arg::objet("temperatures")},
             "{vocTmin, vmpTc, vmpTmin, vmp45 [V], nmin, nmax, n, b3, cible, ok, v45, vocChaine, alertes}", serieEntree});
  t.ajouter({"TSDimB.parMppt", "chaînes par MPPT (B5)",
             {arg::objet("onduleur"), arg::objet("module"), arg::booleen("connecteursY").parDefaut(false)},
             "{np, limite, limites}", parMpptEntree});
  t.ajouter({"TSDimB.fusibles", "fusibles de chaîne selon l'IEC 62548 (B6)",
             {arg::entier("chaines").entre(0, 10000), arg::objet("module")}, "{requis, In [A], mini, maxi, texte}",
             fusiblesEntree});
  t.ajouter({"TSDimB.capacite", "champ qu'un onduleur peut recevoir d'un module",
             {arg::objet("onduleur"), arg::objet("panneau"), P}, "{serie, parMppt, chaines, kwcMax [kWc]} ou null",
             capaciteEntree});
  t.ajouter({"TSDimB.choisir", "modèle et nombre d'onduleurs réseau (B7)", {arg::objet("options")},
             "{meilleure, solutions, rejets, cible, rMin, rMax, ecrMax}", choisirEntree});
  t.ajouter({"TSDimB.repartition", "répartition égale des chaînes (B8)",
             {arg::entier("chaines").entre(0, 100000), arg::entier("onduleurs").entre(1, 1000),
              arg::valeur("onduleur"), arg::entier("modules").entre(0, 10000)},
             "{lignes: [{ond, mppt, chaines, modules}], parOnd, egal}", repartitionEntree});
  t.ajouter({"TSDimB.ecretage", "écrêtage estimé", {P, arg::nombre("kwc", "kWc"), arg::nombre("kwac", "kW")},
             "nombre [%]", ecretageEntree});
  t.ajouter({"TSDimB.CAL_FUS", "calibres normalisés des fusibles de chaîne", {}, "tableau [A]", calFus});
}

}  // namespace tessaro
