#include "pompage/pompage.h"

#include <algorithm>
#include <cmath>

#include "commun/js.h"
#include "commun/maths.h"

namespace tessaro::pompage {

namespace {

constexpr double etaVariateur = 0.96;
constexpr double seuil = 0.12;        // start threshold, fraction of the rated power
constexpr double rho = 1000, g = 9.81;
constexpr double etaMotopompe = 0.55;  // equivalent diesel motor pump
constexpr double litresParKwh = 0.35;
constexpr double co2ParLitre = 2.68;  // kg CO₂ per litre of diesel
constexpr int joursMois[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

double positif(const Json& v, double defaut) {
  const double x = nombre(v, defaut);
  return x > 0 ? x : defaut;
}

std::string texteNombre(double x) { return js::nombreFrCourt(x); }

// Draw of local hour h of the day: the need over 12 hours from 6:00 or over 24 hours.
double puisage(const Entree& e, int h) {
  if (e.jour24) return e.besoin / 24;
  return h >= 6 && h < 18 ? e.besoin / 12 : 0;
}

void ajouter(Cumuls& c, double pompe, double besoin, double fourni, double deficit, double tropPlein) {
  c.pompe += pompe;
  c.besoin += besoin;
  c.fourni += fourni;
  c.deficit += deficit;
  c.tropPlein += tropPlein;
}

Json ecrireCumuls(const Cumuls& c) {
  return Json{{"pompe", c.pompe}, {"besoin", c.besoin}, {"fourni", c.fourni}, {"deficit", c.deficit},
              {"tropPlein", c.tropPlein}};
}

std::string hypothese(const Entree& e) {
  return "Rendement motopompe maxi " + texteNombre(e.rendement) + " %, seuil de démarrage " +
         texteNombre(seuil * 100) + " % de " + texteNombre(e.pompe.kw) + " kW, variateur 96 %, réservoir " +
         texteNombre(e.reservoir) + " m³, besoin " + texteNombre(e.besoin) + " m³/j puisé " +
         (e.jour24 ? "sur 24 h" : "de 6 h à 18 h");
}

}  // namespace

Entree lireEntree(const Json& projet, const Json& resultats) {
  Entree e;
  const Json& p = champ(projet, "pompage");
  e.besoin = positif(champ(p, "q"), e.besoin);
  e.hmt = positif(champ(p, "hmt"), e.hmt);
  e.rendement = positif(champ(p, "rendement"), e.rendement);
  e.reservoir = positif(champ(p, "reservoir"), e.besoin);
  e.jour24 = booleen(champ(p, "jour24"), false);
  const Json& pompe = champ(resultats, "pompe");
  e.pompe.nom = std::string(texte(champ(pompe, "nom")));
  e.pompe.kw = positif(champ(pompe, "kw"), e.pompe.kw);
  e.pompe.q = positif(champ(pompe, "q"), e.pompe.q);
  e.pompe.hmt = positif(champ(pompe, "hmt"), e.pompe.hmt);
  return e;
}

double rendementGroupe(double etaMax, double x) {
  if (!(x > seuil)) return 0;
  return etaMax * (1 - maths::exp(-(x - seuil) / 0.15));
}

double debit(double kwHydraulique, double hmt) {
  if (!(hmt > 0)) return 0;
  return kwHydraulique * 1000 / (rho * g * hmt) * 3600;
}

Resultat simuler(const Entree& e, const double* pdc, std::size_t n) {
  Resultat r;
  const double etaMax = e.rendement / 100;
  double niveau = e.reservoir / 2;
  double deficitJour = 0;
  int mois = 0, jourDuMois = 0;
  for (int k = 0; k < 8760; ++k) {
    const int h = k % 24;
    const double dc = static_cast<std::size_t>(k) < n && pdc[k] > 0 ? pdc[k] : 0;
    const double p = dc * etaVariateur;
    const double x = e.pompe.kw > 0 ? std::min(1.0, p / e.pompe.kw) : 0;
    const double hydro = std::min(p, e.pompe.kw) * rendementGroupe(etaMax, x);
    const double q = debit(hydro, e.hmt);

    niveau += q;
    const double tire = puisage(e, h);
    const double fourni = std::min(tire, niveau);
    niveau -= fourni;
    const double deficit = tire - fourni;
    const double tropPlein = std::max(0.0, niveau - e.reservoir);
    niveau -= tropPlein;

    r.eDC += dc;
    r.eHydro += hydro;
    if (q > 0) r.heures += 1;
    ajouter(r.t, q, tire, fourni, deficit, tropPlein);
    ajouter(r.mois[mois], q, tire, fourni, deficit, tropPlein);
    deficitJour += deficit;
    if (h == 23) {
      if (deficitJour > 0.01 * e.besoin) ++r.joursDeficit;
      deficitJour = 0;
      if (++jourDuMois == joursMois[mois] && mois < 11) {
        ++mois;
        jourDuMois = 0;
      }
    }
  }
  r.couverture = r.t.besoin > 0 ? r.t.fourni / r.t.besoin : 0;
  r.litresEvites = r.eHydro / etaMotopompe * litresParKwh;
  r.co2Evite = r.litresEvites * co2ParLitre;
  r.hyp = hypothese(e);
  return r;
}

Json ecrireResultat(const Resultat& r, const Entree& e) {
  Json t = ecrireCumuls(r.t);
  t["joursDeficit"] = r.joursDeficit;
  t["heures"] = r.heures;
  t["eDC"] = r.eDC;
  t["eHydro"] = r.eHydro;
  Json mois = Json::array();
  for (const Cumuls& c : r.mois) mois.push_back(ecrireCumuls(c));
  return Json{{"t", std::move(t)},
              {"hyp", r.hyp},
              {"pompe", {{"nom", e.pompe.nom}, {"kw", e.pompe.kw}, {"q", e.pompe.q}, {"hmt", e.pompe.hmt}}},
              {"couverture", r.couverture},
              {"litresEvites", r.litresEvites},
              {"co2Evite", r.co2Evite},
              {"mois", std::move(mois)}};
}

Json simuler(const Json& projet, const Json& resultats, const std::vector<double>& pdcLocal) {
  const Entree e = lireEntree(projet, resultats);
  return ecrireResultat(simuler(e, pdcLocal.data(), pdcLocal.size()), e);
}

}  // namespace tessaro::pompage
