/*
 * Simulates one year of a hybrid site hour by hour, then turns the battery's state-of-charge
 * series into cycles and a capacity fade. `annee` fills a reusable `Annee` with ten hourly series
 * and the yearly `Totaux`, keeping the state of charge and the generator's run state in an `Etat`
 * from one hour to the next. `rainflow` takes a state-of-charge series such as `Annee::soc` and
 * produces weighted cycles, which `vieillissement` turns into damage and 25 years of state of
 * health. The `ecrire…` functions only serialise the results to JSON.
 */
#include "hybride/dispatch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "commun/maths.h"
#include "commun/objet.h"
#include "meteo/tableaux.h"

namespace tessaro::hybride {

namespace {

constexpr double EPS = 1e-9;
constexpr double INFINI = std::numeric_limits<double>::infinity();

// Each of the ten series gets exactly HEURES entries. Every entry is overwritten in the hourly
// loop, so values left from an earlier run never leak into a new one.
void dimensionner(Annee& a) {
  for (std::vector<double>* v :
       {&a.pvDirect, &a.bCh, &a.bDis, &a.achat, &a.vente, &a.ge, &a.perdu, &a.ens, &a.deleste, &a.soc}) {
    v->resize(HEURES);
  }
}

// The state carried from one hour to the next.
struct Etat {
  // A fraction of the capacity, from 0 to 1; it starts at 1 with a battery and stays 0 without
  // one.
  double soc = 0;
  bool geMarche = false;
  int geHeures = 0;    // hours since the generator's start
  int autonomie = 0;   // current run of outage hours served by PV and battery alone
};

}  // namespace

// The hour steps run in order, and later steps depend on earlier ones. The PV surplus is settled
// before any discharge. The generator's stop is decided before the battery discharges, and its
// start after, so the battery's output in a start hour is undone in step 7. All inputs must hold
// at least HEURES values.
void annee(const double* pv, const double* charge, const std::uint8_t* reseau, const Batterie& b, const Groupe& g,
           const OptionsAnnee& o, Annee& a) {
  dimensionner(a);
  Totaux t;
  const double c = b.kwh;
  const bool avecBatterie = c > 0;
  // The battery power is bounded by both the converter and the C-rate: for example 10 kWh, crate
  // 0.5 and pcs 5 give 5 kW. With pcs infinite, only crate·C applies.
  const double pMaxBat = avecBatterie ? std::min(b.pcs, b.crate * c) : 0;
  // With DC coupling, PV and battery output both pass through the inverter, so every DC kWh counts
  // as etaInv kWh on the AC side.
  const double kD = o.couplage.dc ? o.couplage.etaInv : 1;
  const double limite = o.couplage.dc && o.couplage.pac > 0 ? o.couplage.pac : INFINI;
  // With DC coupling, generator charging takes an extra 0.95 factor on top of the battery's charge
  // efficiency.
  const double etaGE = b.etaCh * (o.couplage.dc ? 0.95 : 1);
  const double partGardee = o.parts.critique + o.parts.prioritaire;
  // If the critical and priority shares add up to more than 1, the non-priority share is clamped
  // to 0 rather than going negative.
  const double partNP = std::max(0.0, 1 - partGardee);
  Etat e;
  e.soc = avecBatterie ? 1 : 0;
  double pvUtileDirect = 0;

  for (int h = 0; h < HEURES; ++h) {
    const double l = std::max(0.0, charge[h]);
    const double p = std::max(0.0, pv[h]);
    const bool present = reseau[h] != 0;
    // 1. Demand, with the non-priority loads shed during an outage.
    const double nonPrio = l * partNP;
    // Shedding at the start of an outage takes the non-priority share off the demand at once. It
    // is booked as delesteCoupure and never becomes a deficit.
    const bool delestage = !present && o.delestageCoupure;
    const double demande = delestage ? l * partGardee : l;
    const double delesteCoupure = delestage ? nonPrio : 0;
    // 2. Direct use of PV.
    const double direct = std::min({p * kD, demande, limite});
    // The surplus is kept on the DC side: direct / kD is the PV that was used. Example: pv 3, kD
    // 0.9, limit 2 gives direct 2 and surplus 3 − 2/0.9 ≈ 0.78.
    const double surplus = std::max(0.0, p - direct / kD);
    double deficit = std::max(0.0, demande - direct);
    // 3. Surplus: battery, then the grid when allowed, else lost.
    double ch = avecBatterie ? std::max(0.0, std::min({surplus, pMaxBat, (1 - e.soc) * c / b.etaCh})) : 0;
    if (avecBatterie) e.soc += ch * b.etaCh / c;
    const double chPV = ch;
    const double reste = surplus - ch;
    // Export happens only when the grid is present and injection is allowed. It is converted to AC
    // through kD and capped by what the AC limit leaves after the direct use.
    const double vente = present && o.injection ? std::max(0.0, std::min(reste * kD, limite - direct)) : 0;
    double perdu = std::max(0.0, reste - vente / kD);
    // 4. Generator stop.
    if (e.geMarche) {
      // Without a battery, "enough" means the PV already covers the demand. Either way, the
      // generator stops only after dureeMin hours, unless the grid comes back, which stops it at
      // once.
      const bool assez = avecBatterie ? e.soc >= g.socArret : deficit <= EPS;
      if (present || (e.geHeures >= g.dureeMin && assez)) e.geMarche = false;
    }
    // 5. Battery discharge, then purchase.
    double dis = 0;
    if (avecBatterie && !e.geMarche) {
      const double socMin = present ? b.socMinReseau : b.socMinSecours;
      // The discharge is bounded by the deficit, the battery power on the AC side, the energy
      // above this hour's floor after losses, and the AC headroom. The floor is socMinReseau when
      // the grid is present and socMinSecours during an outage.
      dis = std::max(0.0, std::min({deficit, pMaxBat * kD, (e.soc - socMin) * c * b.etaDis * kD, limite - direct}));
      e.soc -= dis / (b.etaDis * kD) / c;
      deficit -= dis;
    }
    double achat = 0;
    if (present) {
      achat = deficit;
      deficit = 0;
    }
    // 6. Generator start, only during an outage.
    if (!present && g.kw > 0 && !e.geMarche && (deficit > EPS || (avecBatterie && e.soc <= g.socDemarrage))) {
      e.geMarche = true;
      e.geHeures = 0;
      ++t.demarrages;
    }
    // 7. Generator running: it serves instead of the battery and charges it.
    double ge = 0;
    if (e.geMarche) {
      // In a start hour the battery may already have discharged. Giving that energy back lets the
      // generator carry the load, so no hour shows both generator output and discharge.
      if (dis > 0) {
        e.soc += dis / (b.etaDis * kD) / c;
        deficit += dis;
        dis = 0;
      }
      const double sortie = std::min(g.kw, deficit);
      deficit -= sortie;
      double chGE = 0;
      if (avecBatterie) {
        const double place = std::max(0.0, (1 - e.soc) * c / etaGE);
        // "suivi" only tops the output up to the minimum load. The default strategy puts all of
        // the spare rating into the battery, within the power that PV charging left unused this
        // hour.
        const double voulu = g.strategie == "suivi" ? std::max(0.0, g.kw * g.chargeMin - sortie) : g.kw - sortie;
        chGE = std::max(0.0, std::min({voulu, place, pMaxBat - ch}));
        e.soc += chGE * etaGE / c;
        ch += chGE;
      }
      ge = sortie + chGE;
      const double minimum = g.kw * g.chargeMin;
      // Below the minimum load the generator still runs at chargeMin·kW; the excess is counted as
      // lost. Example: 1 kW asked of 10 kW with chargeMin 0.3 gives ge 3 and 2 kW lost.
      if (ge < minimum) {
        perdu += minimum - ge;
        ge = minimum;
      }
      t.litres += litres(g, ge);
      ++t.heuresGE;
      ++e.geHeures;
    }
    // 8. What is still missing: non-priority loads, then priority loads, then energy not served.
    const double delesteNP = delestage ? 0 : std::min(deficit, nonPrio);
    deficit -= delesteNP;
    const double delesteP = std::min(deficit, l * o.parts.prioritaire);
    deficit -= delesteP;
    const double ens = deficit > EPS ? deficit : 0;
    // 9. Served energy and the longest autonomy.
    const double servie = l - ens - delesteCoupure - delesteNP - delesteP;
    // A run of autonomy counts consecutive outage hours with the generator off, no unserved energy
    // and no shedding in step 8. Shedding at the start of the outage does not break the run.
    if (!present && !e.geMarche && ens <= EPS && delesteNP + delesteP <= EPS) {
      t.autonomieMax = std::max(t.autonomieMax, ++e.autonomie);
    } else {
      e.autonomie = 0;
    }
    // 10. State of charge.
    e.soc = std::clamp(e.soc, 0.0, 1.0);

    a.pvDirect[h] = direct;
    a.bCh[h] = ch;
    a.bDis[h] = dis;
    a.achat[h] = achat;
    a.vente[h] = vente;
    a.ge[h] = ge;
    a.perdu[h] = perdu;
    a.ens[h] = ens;
    a.deleste[h] = delesteCoupure + delesteNP + delesteP;
    a.soc[h] = e.soc;

    t.charge += l;
    t.servie += servie;
    t.pv += p;
    // PV counted as useful is the direct use plus its own battery charge. Generator charging is
    // excluded by taking chPV before step 7 adds to ch.
    pvUtileDirect += direct + chPV;
    t.achat += achat;
    t.vente += vente;
    t.ge += ge;
    t.perdu += perdu;
    t.ens += ens;
    t.delesteNP += delesteCoupure + delesteNP;
    t.delesteP += delesteP;
    t.bCh += ch;
    t.bDis += dis;
    if (dis > EPS) ++t.hBat;
    if (ens > EPS) ++t.hEns;
    if (!present) ++t.hCoupure;
  }
  t.pvUtile = pvUtileDirect;
  // Generator energy includes any forced minimum-load output and battery charging. The fraction is
  // clamped at 0 and is 0 when nothing was served.
  t.fractionSolaire = t.servie > 0 ? std::max(0.0, 1 - (t.achat + t.ge) / t.servie) : 0;
  // The fraction of the year's hours with unserved energy above EPS.
  t.lolp = static_cast<double>(t.hEns) / HEURES;
  t.co2 = t.litres * 2.68;
  a.t = t;
}

Json ecrireTotaux(const Totaux& t) {
  return {{"charge", t.charge},
          {"servie", t.servie},
          {"pv", t.pv},
          {"pvUtile", t.pvUtile},
          {"achat", t.achat},
          {"vente", t.vente},
          {"ge", t.ge},
          {"litres", t.litres},
          {"heuresGE", t.heuresGE},
          {"demarrages", t.demarrages},
          {"perdu", t.perdu},
          {"ens", t.ens},
          {"delesteNP", t.delesteNP},
          {"delesteP", t.delesteP},
          {"hBat", t.hBat},
          {"hEns", t.hEns},
          {"bCh", t.bCh},
          {"bDis", t.bDis},
          {"hCoupure", t.hCoupure},
          {"autonomieMax", t.autonomieMax},
          {"fractionSolaire", t.fractionSolaire},
          {"lolp", t.lolp},
          {"co2", t.co2}};
}

// Member by member: a braced list of members would copy each 8,760-value array once more.
Json ecrireFlux(const Annee& a) {
  // Only the nine flow series are written; the state of charge is not among them.
  Json j = objet(9);
  for (const auto& [cle, serie] : {std::pair{"pvDirect", &a.pvDirect}, {"bCh", &a.bCh}, {"bDis", &a.bDis},
                                   {"achat", &a.achat}, {"vente", &a.vente}, {"ge", &a.ge}, {"perdu", &a.perdu},
                                   {"ens", &a.ens}, {"deleste", &a.deleste}})
    j[cle] = meteo::tableauJson(*serie);
  return j;
}

// Two passes over the same `pile`. The first reduces the series to turning points. The second
// counts cycles with the stack held in the front of that list, which works because the write index
// s never passes the read index i.
void rainflow(const double* soc, std::size_t n, std::vector<Cycle>& cycles, std::vector<double>& pile) {
  cycles.clear();
  pile.clear();
  // Reversal points: equal successive points and points on a monotonic stretch are dropped.
  for (std::size_t i = 0; i < n; ++i) {
    const double x = soc[i];
    // When a point continues the direction of the last two, it replaces the last one. This keeps
    // only the extreme of each monotonic stretch.
    if (!pile.empty() && x == pile.back()) continue;
    if (pile.size() >= 2 && (pile.back() - pile[pile.size() - 2]) * (x - pile.back()) > 0) {
      pile.back() = x;
      continue;
    }
    pile.push_back(x);
  }
  // Three-point counting, the stack kept in place at the front of the reversal list.
  auto ajouter = [&cycles](double profondeur, double poids) {
    if (profondeur >= 0.01) cycles.push_back({profondeur, poids});
  };
  std::size_t s = 0;
  for (std::size_t i = 0; i < pile.size(); ++i) {
    pile[s++] = pile[i];
    // x is the newest range and y the one before it; y is counted once x is at least as large.
    while (s >= 3) {
      const double x = std::abs(pile[s - 1] - pile[s - 2]);
      const double y = std::abs(pile[s - 2] - pile[s - 3]);
      if (x < y) break;
      // With three points, y includes the start of the series, so it counts as a half cycle and
      // only the first point is dropped. Otherwise y's two points are removed as one full cycle.
      if (s == 3) {
        ajouter(y, 0.5);
        pile[0] = pile[1];
        pile[1] = pile[2];
        s = 2;
      } else {
        ajouter(y, 1);
        pile[s - 3] = pile[s - 1];
        s -= 2;
      }
    }
  }
  // The points still stacked form half cycles between neighbours. Trace of {0, 1, 0.4, 0.6, 0}: a
  // full cycle of 0.2, a half of 1 while counting, and a residue half of 1.
  for (std::size_t k = 0; k + 1 < s; ++k) ajouter(std::abs(pile[k + 1] - pile[k]), 0.5);
}

Vie vieillissement(const std::vector<Cycle>& cycles, const Batterie& b) {
  Vie v;
  for (const Cycle& c : cycles) {
    // A cycle at depth dodCycles costs 1/cycles, and shallower cycles cost less by the ratio
    // raised to 1.1. The depth is never 0 here because cycles under 0.01 are dropped.
    v.dommage += c.poids / (b.cycles * maths::pow(b.dodCycles / c.profondeur, 1.1));
    v.cyclesEq += c.poids * c.profondeur;
  }
  // The cycles' damage is taken as one year's share. Damage 1 means the bank has fallen to eol, so
  // it is scaled by (1 − eol), and calendar ageing in %/year is added.
  const double perte = v.dommage * (1 - b.eol) + b.calendaire / 100;
  v.perteAn = perte * 100;
  for (int y = 1; y <= 25; ++y) {
    v.soh[y - 1] = std::max(0.0, 1 - perte * y);
    // The first year whose state of health falls below eol. It stays 0 when that does not happen
    // within 25 years.
    if (v.remplacement == 0 && v.soh[y - 1] < b.eol) v.remplacement = y;
  }
  return v;
}

Json ecrireVie(const Vie& v) {
  Json soh = Json::array();
  for (double x : v.soh) soh.push_back(x);
  return {{"cyclesEq", v.cyclesEq},
          {"dommage", v.dommage},
          {"perteAn", v.perteAn},
          {"soh", std::move(soh)},
          {"remplacement", v.remplacement > 0 ? Json(v.remplacement) : Json("> 25")}};
}

}  // namespace tessaro::hybride
