/*
 * Builds the list of check points of a project from the project document P and the results R. Each
 * check function reads what it needs through a shared Contexte and appends points with ajouter. A
 * point carries a group, a state ("ok", "att" or "err"), a text, an optional correction or tab
 * code, and a mandatory flag. verifs calls the checks in a fixed order, and that order is the
 * order of the result. When results are missing, most checks add nothing instead of failing.
 * peutDossier blocks only on mandatory points in error, and only the protection check marks points
 * mandatory.
 */
#include "verifs/verifs.h"

#include <algorithm>
#include <cmath>

#include "cab3d/cab3d.h"
#include "cablage/materiel.h"
#include "commun/js.h"
#include "data/donnees.h"
#include "verifs/charges.h"
#include "verifs/protections.h"

namespace tessaro::verifs {

namespace {

std::string fr(double x, int decimales = 0) { return js::nombreFr(x, decimales); }
std::string frCourt(double x, int decimales) { return js::nombreFrCourt(x, decimales); }

// Holds references, so it must not outlive the project, results and list given to verifs.
struct Contexte {
  const Json& P;
  const Json& R;
  std::vector<Point>& points;
  // By default a point has no correction and is not mandatory.
  void ajouter(std::string g, std::string e, std::string t, std::string fix = {}, bool obl = false) {
    points.push_back({std::move(g), std::move(e), std::move(t), std::move(fix), obl});
  }
  const Json& r(std::string_view cle) const { return champ(R, cle); }
  std::string_view systeme() const { return texte(champ(P, "systeme")); }
};

// An empty object counts as absent, like a missing member.
bool estObjet(const Json& v) { return v.is_object() && !v.empty(); }

// ---- equipment ----------------------------------------------------------------------------------------

void materiel(Contexte& c) {
  const Json& ond = c.r("ond");
  const Json& bat = c.r("bat");
  // Skipped unless both an inverter and a battery are chosen.
  if (!estObjet(ond) || !estObjet(bat)) return;
  const bool pcs = cablage::estArmoirePcs(bat);
  // A grid inverter has no battery input, so this is an error unless the battery is a cabinet with
  // its own PCS.
  if (cablage::estOnduleurReseau(ond) && !pcs)
    c.ajouter("Matériel", "err",
              "Onduleur " + std::string(texte(champ(ond, "mod"))) +
                  " : onduleur réseau sans entrée batterie. Choisissez un onduleur hybride, ou des armoires de "
                  "stockage avec PCS (couplage AC, onglet Matériel).",
              "tab:materiel");
  const bool couplageAC = texte(champ(champ(c.P, "materiel"), "couplage")) == "ac";
  // A PCS cabinet with a non-grid inverter gets a warning until the project's coupling is "ac".
  if (pcs && !cablage::estOnduleurReseau(ond) && !couplageAC)
    c.ajouter("Matériel", "att",
              std::string(texte(champ(bat, "mod"))) +
                  " a son propre PCS : choisissez « Couplage AC » dans l'onglet Matériel (onduleurs PV réseau + "
                  "armoires raccordées au TGBT).",
              "tab:materiel");
}

// Felicity batteries (low-voltage packs) talk only to the inverter makers of the library's list.
void felicity(Contexte& c) {
  const Json& bat = c.r("bat");
  const Json& ond = c.r("ond");
  // Runs only when the battery maker contains the matched name and the battery has no `hv` flag.
  if (texte(champ(bat, "fab")).find("Felicity") == std::string_view::npos || booleen(champ(bat, "hv"), false)) return;
  if (!estObjet(ond)) return;
  const std::string fab(texte(champ(ond, "fab")));
  const Json& liste = champ(donnees::integrees(), "COMPAT_FELICITY");
  // The inverter maker must equal a list entry exactly. A missing list makes every maker
  // incompatible.
  const bool compatible = liste.is_array() && std::any_of(liste.begin(), liste.end(), [&](const Json& m) { return texte(m) == fab; });
  if (compatible)
    c.ajouter("Matériel", "ok",
              "Batterie Felicity et onduleur " + fab +
                  " : couple compatible selon la liste officielle Felicity (communication CAN/RS485).");
  else
    c.ajouter("Matériel", "att",
              "Batterie Felicity avec un onduleur " + fab +
                  " : cette marque n'est pas dans la liste de compatibilité Felicity. Vérifiez la communication "
                  "BMS (CAN/RS485) avec le fabricant, ou choisissez un onduleur de la liste.",
              "tab:materiel");
}

// A pumping drive smaller than its pump.
void variateur(Contexte& c) {
  const Json& pomp = c.r("pomp");
  // The pumping result's own flag decides. The text only reports powers in kW, the inverter's as
  // `pac` ÷ 1000.
  if (!booleen(champ(pomp, "variateurPetit"), false)) return;
  const Json& ond = c.r("ond");
  const double kwPompe = nombre(champ(champ(pomp, "pompe"), "kw"), 0);
  c.ajouter("Matériel", "err",
            std::string(texte(champ(ond, "mod"))) + " (" + frCourt(nombre(champ(ond, "pac"), 0) / 1000, 2) +
                " kW) plus petit que la pompe (" + frCourt(kwPompe, 2) + " kW) : ajoutez la fiche d'un variateur d'au "
                "moins " + frCourt(kwPompe, 2) + " kW (Mon catalogue) et choisissez-le.",
            "tab:materiel");
}

void meteo(Contexte& c) {
  const Json& m = champ(c.P, "meteo");
  // A missing weather record and demo data are both errors, and then no other weather point is
  // added.
  if (!m.is_object() || texte(champ(m, "source")) == "demo") {
    c.ajouter("Site et météo", "err",
              "Météo de démonstration : téléchargez NASA POWER ou PVGIS, ou reprenez un site enregistré.", "tab:site");
    return;
  }
  c.ajouter("Site et météo", "ok", "Météo : " + std::string(texte(champ(m, "nom"), "sans nom")) + ".");
}

void besoins(Contexte& c) {
  // Pumping and street-light systems are not checked for appliances.
  if (c.systeme() == "pompage" || c.systeme() == "lampadaire") return;
  const Json& b = champ(c.P, "besoins");
  if (!b.is_array() || b.empty()) {
    c.ajouter("Besoins", "err", "Aucun appareil saisi.", "tab:besoins");
    return;
  }
  c.ajouter("Besoins", "ok", std::to_string(b.size()) + " appareil(s) saisi(s).");
}

void chaines(Contexte& c) {
  const Json& ch = c.r("chaines");
  const Json& erreurs = champ(ch, "erreurs");
  // Each chain error becomes its own point with the "auto" correction, which corrigerTout applies
  // only once. When errors exist, no ok point follows.
  if (erreurs.is_array() && !erreurs.empty()) {
    for (const Json& e : erreurs) {
      const std::string t(e.is_string() ? texte(e) : texte(champ(e, "txt")));
      c.ajouter("Panneaux et chaînes", "err", t, "auto");
    }
    return;
  }
  const double nStr = nombre(champ(ch, "nStr"), 0);
  if (nStr > 0)
    c.ajouter("Panneaux et chaînes", "ok",
              fr(nStr) + " chaîne(s) de " + fr(nombre(champ(ch, "ns"), 0)) +
                  " panneaux : tensions dans les limites de l'onduleur.");
}

void ombrage(Contexte& c) {
  // Shading is checked only once strings exist.
  if (!estObjet(c.r("chaines")) || nombre(champ(c.r("chaines"), "nStr"), 0) <= 0) return;
  const Json& perte = champ(c.r("etude"), "perteOmbre");
  if (!perte.is_number()) {
    c.ajouter("Ombrage", "att", "Ombrage pas encore calculé.", "tab:champ");
    return;
  }
  const double x = nombre(perte, 0);
  const std::string debut = "Pertes d'ombrage : " + fr(x, 1) + " % sur l'année";
  if (x > 5)
    c.ajouter("Ombrage", x > 10 ? "err" : "att",
              debut + " : déplacez les panneaux rouges ou élaguez (objectif < 5 %).", "tab:champ");
  else
    c.ajouter("Ombrage", "ok", debut + ".");
}

void onduleur(Contexte& c) {
  const Json& ond = c.r("ond");
  const double simultane = nombre(champ(c.r("B"), "Psimult"), 0);
  if (!estObjet(ond) || simultane <= 0) return;
  const double k = nombre(champ(c.r("prop"), "kTemp"), 1);
  const bool derate = k > 0 && k < 1;
  // Required power is the simultaneous load × 1.25, divided by the temperature factor k when 0 < k
  // < 1. For example, 4000 W with k = 0.9 gives 5000 ÷ 0.9 ≈ 5556 W.
  const double demande = simultane * 1.25 / (derate ? k : 1);
  const double pac = nombre(champ(ond, "pac"), 0);
  const std::string local = derate ? ", local à " + fr(nombre(champ(c.r("prop"), "tLocal"), 0)) + " °C" : "";
  c.ajouter("Onduleur", pac >= demande - 1e-9 ? "ok" : "err",
            "Puissance " + fr(pac) + " W pour " + fr(demande) + " W demandés (simultané × 1,25" + local + ").",
            pac >= demande - 1e-9 ? "" : "ondN");
  const double pointe = nombre(champ(c.r("B"), "pic"), 0);
  if (pointe <= 0) return;
  // The admitted peak defaults to `pac` when the record gives none. A shortfall points to the
  // "auto" correction.
  const double admis = nombre(champ(ond, "pic"), pac);
  c.ajouter("Onduleur", admis >= pointe - 1e-9 ? "ok" : "err",
            "Pointe de démarrage : " + fr(pointe) + " W pour " + fr(admis) + " W admis.",
            admis >= pointe - 1e-9 ? "" : "auto");
}

void local(Contexte& c) {
  const double t = nombre(champ(c.r("prop"), "tLocal"), 0);
  if (t > 40)
    c.ajouter("Local technique", "att",
              "Local à " + fr(t) + " °C : ventilez (entrée d'air basse, sortie haute) ; les batteries vieillissent vite "
                                   "au-dessus de 30 °C.");
}

// ---- storage and cables -------------------------------------------------------------------------------

bool bmsVictronSansOnduleurVictron(const Contexte& c) {
  return booleen(champ(c.r("bat"), "bmsVictron"), false) &&
         texte(champ(c.r("ond"), "fab")).find("Victron") == std::string_view::npos;
}

void batteries(Contexte& c) {
  const Json& bat = c.r("bat");
  if (!estObjet(bat)) return;
  const Json& m = champ(c.P, "materiel");
  const int nbS = static_cast<int>(entier(champ(m, "nbS"), 1));
  const int nbP = static_cast<int>(entier(champ(m, "nbP"), 1));
  if (bmsVictronSansOnduleurVictron(c))
    c.ajouter("Batteries", "att",
              std::string(texte(champ(bat, "mod"))) + " avec un onduleur " + std::string(texte(champ(c.r("ond"), "fab"))) +
                  " : un BMS Victron (VE.Bus BMS V2 ou Lynx Smart BMS) doit pouvoir couper la charge et la décharge ; "
                  "vérifiez la commande de l'onduleur par ses contacts.",
              "tab:materiel");
  const bool lfp12 = texte(champ(bat, "chimie")) == "LFP" && nombre(champ(bat, "u"), 0) < 14;
  // LFP units under 14 V allow at most 4 in series.
  if (lfp12 && nbS > 4)
    c.ajouter("Batteries", "err", std::to_string(nbS) + " batteries 12,8 V en série : 4 au plus (règle Victron).", "auto");
  const Json& limite = champ(bat, "parallele");
  // Same limit as the battery correction: the record's positive `parallele`, else 10.
  const int maxP = limite.is_number() && nombre(limite, 0) > 0 ? static_cast<int>(nombre(limite, 0)) : 10;
  if (nbP > maxP) {
    c.ajouter("Batteries", "err",
              std::to_string(nbP) + " batteries (ou chaînes) en parallèle : " + std::to_string(maxP) +
                  " au plus pour ce modèle " + (limite.is_number() ? "(fiche du fabricant)." : "(règle Victron).") +
                  " Correction : des batteries plus grosses, sinon couplage AC avec armoires de stockage (BESS).",
              "batGros");
  } else if (nbP > 1) {
    c.ajouter("Batteries", "ok",
              cablage::estArmoirePcs(bat)
                  ? std::to_string(nbP) + " armoires : un disjoncteur de sectionnement par armoire au TGBT."
                  : "Un fusible par chaîne de batteries au coffret batterie (prévu).");
  }
  const double autonomie = nombre(champ(c.P, "autonomie"), 0);
  // Below half a day the point is only a warning, linked to the needs tab.
  c.ajouter("Batteries", autonomie >= 0.5 ? "ok" : "att",
            "Autonomie demandée : " + frCourt(autonomie, 1) + " jour(s)" +
                (autonomie >= 0.5 ? "." : " : moins d'une demi-journée, les coupures longues ne seront pas couvertes."),
            autonomie >= 0.5 ? "" : "tab:besoins");
}

void cables(Contexte& c) {
  const Json& cab = c.r("cables");
  const Json& dc = champ(cab, "dc");
  if (estObjet(dc)) {
    const double du = nombre(champ(dc, "du"), 0);
    // The PV voltage drop must stay at or below 1.5 %.
    const bool ok = du <= 1.5 + 1e-9;
    c.ajouter("Câbles", ok ? "ok" : "err",
              "Câbles PV " + frCourt(nombre(champ(dc, "S"), 0), 1) + " mm² : chute " + fr(du, 2) + " % (≤ 1,5 %).",
              ok ? "" : "tab:cablage");
  }
  const Json& bat = champ(cab, "bat");
  // No battery cable point for a PCS cabinet.
  if (estObjet(bat) && !cablage::estArmoirePcs(c.r("bat")))
    c.ajouter("Câbles", "ok",
              "Câble batterie " + frCourt(nombre(champ(bat, "S"), 0), 1) + " mm², fusible " +
                  fr(nombre(champ(bat, "fusible"), 0)) + " A au plus près des batteries.");
  const Json& ess = champ(cab, "ess");
  if (estObjet(ess))
    c.ajouter("Câbles", "ok",
              "Armoires de stockage : câble AC " + frCourt(nombre(champ(ess, "S"), 0), 1) + " mm², disjoncteur " +
                  fr(nombre(champ(ess, "calibre"), 0)) + " A au TGBT.");
}

void protectionsObligatoires(Contexte& c) {
  for (const Protection& p : protections(c.P, c.R)) {
    const std::string t(p.texte);
    // Every protection point is mandatory. A missing protection carries its "protect:<key>" code
    // so the correction can mark it provided.
    if (p.fournie) c.ajouter("Protections et incendie", "ok", t, "", true);
    else c.ajouter("Protections et incendie", "err", t + " : obligatoire.", "protect:" + std::string(p.cle), true);
  }
}

void delestage(Contexte& c) {
  if (!booleen(champ(champ(c.P, "archi"), "delestage"), false)) return;
  // Counts the loads of class `non`. If shedding is chosen and there are none, the point is a
  // warning.
  const int n = chargesDu(c.P).nombre(Classe::non);
  if (n > 0)
    c.ajouter("Délestage", "ok",
              std::to_string(n) + " appareil(s) délesté(s), branchés derrière KMD (schéma de commande, folio 1).");
  else
    c.ajouter("Délestage", "att",
              "Délestage choisi mais aucun appareil délestable : décochez « Prioritaire » pour les gros "
              "consommateurs (climatisation, chauffe-eau, pompe) dans l'onglet Besoins.",
              "tab:besoins");
}

void coffretDistribution(Contexte& c) {
  const Json& k = c.r("coffret");
  const Json& tac = champ(k, "tac");
  const Json& tdc = champ(k, "tdc");
  if (!tac.is_object() && !tdc.is_object()) return;
  std::string t;
  // Counts the AC rows. For a main switchboard, the module count shown is `tac.modules`, the used
  // count without the reserve.
  const int nAc = champ(k, "ac").is_array() ? static_cast<int>(champ(k, "ac").size()) : 0;
  if (booleen(champ(k, "tgbt"), false)) {
    t = "TGBT en armoire (" + fr(nombre(champ(tac, "modules"), 0)) + " modules + 20 % de réserve) : " +
        std::to_string(nAc) + " appareils";
  } else if (tac.is_object()) {
    t = "Coffret AC " + fr(nombre(champ(tac, "coffret"), 0)) + " modules (" + fr(nombre(champ(tac, "modules"), 0)) +
        " utilisés + " + fr(nombre(champ(tac, "reserve"), 0)) + " de réserve)";
  }
  // The DC part is appended to the AC text, or starts the text when there is no AC box.
  if (tdc.is_object())
    t += std::string(t.empty() ? "Coffret" : " ; coffret") + " DC " + fr(nombre(champ(tdc, "coffret"), 0)) +
         " modules IP65 (" + fr(nombre(champ(tdc, "modules"), 0)) + " utilisés)";
  c.ajouter("Coffret de distribution", "ok", t + ".");
}

// The wiring workshop, once the user has made connections: how many match the proposed ones.
void atelier(Contexte& c) {
  const Json& faits = champ(champ(c.P, "cab3d"), "faits");
  if (!faits.is_array() || faits.empty()) return;
  // Compares the user's connections with the model built from the project and results. `manque`
  // lists the missing ones.
  const Json b = cab3d::bilan(cab3d::modele(c.P, c.R), faits);
  const std::size_t manque = champ(b, "manque").size();
  std::string t = "Atelier : " + std::to_string(entier(champ(b, "ok"), 0)) + " / " + std::to_string(entier(champ(b, "total"), 0)) +
                  " raccordements justes";
  // Only the missing count decides the state. The ok/total figures are just shown.
  if (manque == 0) return c.ajouter("Câblage 3D", "ok", t + ".");
  c.ajouter("Câblage 3D", "att", t + " (" + std::to_string(manque) + " manquent).", "tab:cab3d");
}

// The battery support: a rack level above 600 kg is to review.
void supportsBatteries(Contexte& c) {
  const Json& s = c.r("supports");
  if (!estObjet(c.r("bat")) || !s.is_object()) return;
  std::string t = std::string(texte(champ(s, "titre"))) + " : " + std::string(texte(champ(s, "dimensions"))) + ", " +
                  std::to_string(entier(champ(s, "n"), 0)) + " batteries";
  const double charge = nombre(champ(s, "chargeNiveau"), 0);
  if (champ(s, "corniere").is_object())
    t += ", " + frCourt(charge, 1) + " kg par niveau (cornière " + std::string(texte(champ(champ(s, "corniere"), "nom"))) + ")";
  // Above 600 kg per level the point is a warning with no correction code.
  if (charge > 600)
    return c.ajouter("Supports des batteries", "att",
                     t + " : plus de 600 kg par niveau, répartir les batteries ou prendre une armoire du fabricant.");
  c.ajouter("Supports des batteries", "ok", t + ".");
}

}  // namespace

std::vector<Point> verifs(const Json& projet, const Json& R) {
  std::vector<Point> points;
  Contexte c{projet, R, points};
  felicity(c);
  materiel(c);
  variateur(c);
  meteo(c);
  besoins(c);
  chaines(c);
  ombrage(c);
  onduleur(c);
  local(c);
  batteries(c);
  cables(c);
  protectionsObligatoires(c);
  delestage(c);
  coffretDistribution(c);
  atelier(c);
  supportsBatteries(c);
  return points;
}

Json versJson(const std::vector<Point>& points) {
  Json r = Json::array();
  // Each point becomes an object with keys g, e, t, fix and obl.
  for (const Point& p : points) r.push_back({{"g", p.g}, {"e", p.e}, {"t", p.t}, {"fix", p.fix}, {"obl", p.obl}});
  return r;
}

bool peutDossier(const std::vector<Point>& points) {
  // Warnings and non-mandatory errors never block. Only a mandatory point in error does.
  return std::none_of(points.begin(), points.end(), [](const Point& p) { return p.obl && p.e == "err"; });
}

}  // namespace tessaro::verifs
