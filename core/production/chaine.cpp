/*
 * Builds the per-simulation `Chaine` from the system, settings and transformer, then evaluates one
 * hour stage by stage. The stages run from the sky split, through plane irradiance with horizon
 * and shading and then the irradiance at the cells front and rear, to cell temperature, DC power
 * after module and cable losses, inverter input after start-up and the MPPT window, and AC output
 * after clipping, cable, transformer and availability. The anonymous-namespace helpers fill
 * `Chaine` once, and each stage reads it plus the previous stage's result. `iamDiffusRetenu` keeps
 * one static cache shared by every call. `continu` updates `Amorces` so each hour's MPP search
 * starts where the last lit hour ended.
 */
#include "production/chaine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "commun/maths.h"
#include "irradiance/decomposition.h"
#include "irradiance/horizon.h"
#include "soleil/angles.h"

namespace tessaro::production {

namespace {

constexpr double infini = std::numeric_limits<double>::infinity();
constexpr double nuitParDefaut = 5;  // inverter night consumption [W]

// Compares every model field the cached averages depend on, so any change in type, glass, b0 or
// profile forces a new sphere scan.
bool memeModeleIam(const irradiance::ModeleIam& a, const irradiance::ModeleIam& b) {
  return a.type == b.type && a.verre.n == b.verre.n && a.verre.K == b.verre.K && a.verre.L == b.verre.L &&
         a.b0 == b.b0 && a.profil.a == b.profil.a && a.profil.v == b.profil.v;
}

// The sky and ground averages of the modifier: a scan of the sphere, kept for the last model and tilt
// (a project recalculates with the same ones).
irradiance::IamDiffus iamDiffusRetenu(const irradiance::ModeleIam& modele, double incl) {
  struct Memoire {
    bool pleine = false;
    irradiance::ModeleIam modele;
    double incl = 0;
    irradiance::IamDiffus valeur;
  };
  static Memoire derniere;
  // Recomputed when the cache is empty or when the tilt or model differs; the tilt is compared
  // exactly.
  if (!derniere.pleine || derniere.incl != incl || !memeModeleIam(derniere.modele, modele)) {
    derniere = {true, modele, incl, irradiance::iamDiffus(modele, incl)};
  }
  return derniere.valeur;
}

// The inverter's window [min, max] from its `mppt` pair.
void fenetreMppt(const Json& ond, Conversion& c) {
  const Json& mppt = champ(ond, "mppt");
  // A missing or negative lower limit becomes 0 V, and a missing upper limit becomes infinite.
  c.mpptMin = std::max(0.0, nombre(element(mppt, 0), 0));
  c.mpptMax = nombre(element(mppt, 1), infini);
  // The negated test also catches NaN: an inverted pair such as [500, 200] becomes [500, ∞)
  // instead of a window nothing fits.
  if (!(c.mpptMax > c.mpptMin)) c.mpptMax = infini;
}

Conversion conversionDe(const Systeme& sys, bool dc, double pStc) {
  Conversion c;
  c.dc = dc;
  c.mpptMax = infini;
  const Json& ond = sys.ond;
  // Without inverter data, the rated power assumes a DC/AC ratio of 1.15, e.g. 11 500 W peak gives
  // 10 kW.
  if (dc || !ond.is_object()) {
    c.pacN = pStc / 1000 / 1.15;
    if (dc) {
      // A non-positive charger limit means no AC ceiling.
      c.pacMax = sys.mpptDC > 0 ? sys.mpptDC : infini;
      c.courbe = courbeOnduleur(0.988, 0.985);
    } else {
      c.pacMax = c.pacN;
      c.courbe = courbeOnduleur(0.97, 0);
      c.nuit = nuitParDefaut * sys.nOnd / 1000;
    }
    return c;
  }
  // `pac` is per unit in W, e.g. 5000 W × 2 inverters gives 10 kW.
  const double pac = nombre(champ(ond, "pac"), 0);
  c.pacN = pac * sys.nOnd / 1000;
  const double pacMax = nombre(champ(ond, "pacMax"), 0);
  // An absent or zero `pacMax` falls back to `pac`.
  c.pacMax = (pacMax > 0 ? pacMax : pac) * sys.nOnd / 1000;
  c.courbe = courbeOnduleur(nombre(champ(ond, "rend"), 0) / 100, nombre(champ(ond, "euro"), 0) / 100);
  c.derating = true;
  // The full-power temperature defaults to 45 °C for kind "reseau" and 40 °C otherwise.
  c.tPleine = nombre(champ(ond, "tPleine"), texte(champ(ond, "kind")) == "reseau" ? 45 : 40);
  fenetreMppt(ond, c);
  // The start-up default uses `mpptMin`, so `fenetreMppt` must run first.
  c.vdem = nombre(champ(ond, "vdem"), 0.8 * c.mpptMin);
  c.nuit = nombre(champ(ond, "nuit"), nuitParDefaut) * sys.nOnd / 1000;
  return c;
}

void preparerRangees(const Systeme& sys, const Reglages& r, Chaine& c) {
  if (!sys.rangees || !r.ombreRangees) return;
  const RangeesChamp& g = *sys.rangees;
  // A single row, or a non-positive pitch or width, gives no mutual shading.
  if (g.n <= 1 || !(g.pitch > 0) || !(g.w > 0)) return;
  c.rangees = true;
  c.geometrieRangees = {sys.az, sys.incl, g.w, g.pitch};
  // The front row is never shaded, so only (n − 1)/n of the array is, e.g. 0.75 for 4 rows.
  c.partRangees = (g.n - 1.0) / g.n;
  // The mask angle from tilt and w/pitch gives the sky-diffuse loss, scaled by the shaded share.
  c.kDif = irradiance::perteDiffusPassias(irradiance::masquePassias(sys.incl, g.w / g.pitch)) * c.partRangees;
}

void preparerChamp(const Systeme& sys, const module::ParametresReference& ref, Chaine& c) {
  c.nPan = sys.nPan;
  c.ns = sys.ns;
  c.ref = ref;
  // Without a rated module power, the reference model's pmp is used.
  const double p = nombre(champ(sys.pan, "p"), ref.pmp);
  c.pStc = p * sys.nPan;
  double aireModule = nombre(champ(sys.pan, "L"), 0) * nombre(champ(sys.pan, "l"), 0) / 1e6;
  if (!(aireModule > 0)) aireModule = p / 200;  // without dimensions: a 20 % module
  c.aire = aireModule * sys.nPan;
  // STC efficiency is power over area × 1000 W/m², e.g. 400 W on 2 m² gives 0.2.
  c.etaStc = p / (aireModule * 1000);
}

}  // namespace

double puissanceDisponible(const Conversion& c, double ta) {
  const double t = ta + 5;
  if (!c.derating || !(t > c.tPleine)) return c.pacMax;
  // E.g. ta 45 °C and tPleine 40 °C give t = 50 °C and 0.75 × pacMax; the 0.5 floor is reached 20
  // °C above tPleine.
  return c.pacMax * std::max(0.5, 1 - 0.025 * (t - c.tPleine));
}

Chaine preparerChaine(const Systeme& sys, const Reglages& r, const module::ParametresReference& ref, bool dc,
                      const Transformateur& transfo, const std::vector<double>& horizon,
                      const irradiance::TableOmbre* ombre) {
  Chaine c;
  // Must come first: `pStc` feeds the DC cable resistance and the default inverter sizing below.
  preparerChamp(sys, ref, c);
  c.incl = sys.incl;
  c.az = sys.az;
  c.cosB = cosDeg(sys.incl);
  c.transposition = r.transposition;
  c.iam = r.iam;
  c.iamDiffus = iamDiffusRetenu(r.iam, sys.incl);
  c.horizon = horizon;
  c.cielHorizon = irradiance::cielVisibleHorizon(horizon);
  c.ombre = ombre;
  preparerRangees(sys, r, c);
  // Percent losses become multiplying factors, e.g. quality 1 % gives 0.99.
  c.kQ = 1 - r.qualite / 100;
  c.kL = 1 - r.lid / 100;
  c.kM = 1 - r.desadapt / 100;
  c.optimiseurs = r.optimiseurs;
  c.bif = std::max(0.0, nombre(champ(sys.pan, "bif"), 0));
  // Rear ground factor: 0.45 + 0.3 × mounting height, capped at 0.85 and cut to 60 % when
  // `sys.sol` is false, e.g. height 1 gives 0.75.
  c.kH = std::min(0.85, 0.45 + 0.3 * r.hauteurBif) * (sys.sol ? 1 : 0.6);
  // Rear-side view factors of the ground and of the sky for tilt B, used by `capteurs`.
  c.vfG = (1 + c.cosB) / 2;
  c.vfS = (1 - c.cosB) / 2;
  c.gcr = r.gcr;
  c.faiman = r.faiman;
  c.u = r.u;
  // Array current at STC is the module's imp times the number of parallel strings, nPan/ns.
  const double imStc = nombre(champ(sys.pan, "imp"), 0) * sys.nPan / sys.ns;
  // Resistance set so that rDC·I² equals `cablesDC` % of pStc at STC, e.g. 2 % of 10 kW at 20 A
  // gives 0.0005 kW/A²; zero current disables it.
  c.rDC = imStc > 0 ? r.cablesDC / 100 * c.pStc / 1000 / (imStc * imStc) : 0;
  c.conversion = conversionDe(sys, dc, c.pStc);
  c.cablesAC = r.cablesAC;
  c.fer = transfo.fer;
  c.cuivre = transfo.cuivre;
  c.dispo = r.dispo;
  c.albedo = r.albedo;
  c.salissure = r.salissure;
  return c;
}

Ciel ciel(const soleil::PositionSoleil& sol, double ghi, double dhi, double dni, double facteurDiffus, int jour) {
  Ciel s;
  s.ghi = ghi;
  s.zenith = sol.zenithApp;
  s.azimut = sol.azimut;
  s.elevation = sol.elevation;
  s.i0 = soleil::i0(jour);
  // With the sun below the horizon, all GHI counts as diffuse and DNI stays 0.
  if (s.zenith >= 90) {
    s.dhi = ghi;
    return s;
  }
  // A measured pair is used as given only when both values are non-negative.
  if (dhi >= 0 && dni >= 0) {
    s.dhi = dhi;
    s.dni = dni;
    return s;
  }
  const double cosZ = cosDeg(s.zenith);
  const irradiance::FaisceauEtDiffus e = irradiance::erbs(ghi, cosZ, s.i0);
  s.dhi = e.dhi;
  s.dni = e.dni;
  // The monthly factor scales the Erbs diffuse, capped at GHI. Beam is rebuilt from the remainder,
  // with cosZ floored at 0.065 and beam zeroed beyond 87°.
  if (facteurDiffus > 0) {
    s.dhi = std::min(ghi, e.dhi * facteurDiffus);
    s.dni = s.zenith > 87 ? 0 : std::max(0.0, (ghi - s.dhi) / std::max(cosZ, 0.065));
  }
  return s;
}

Plan plan(const Chaine& c, const Ciel& s, double albedo) {
  Plan p;
  p.cosTheta = irradiance::cosIncidence(s.zenith, s.azimut, c.incl, c.az);
  const irradiance::CielEtSoleil cs{s.dhi, s.dni, s.i0, s.zenith, p.cosTheta};
  const irradiance::DiffusPlan d = irradiance::diffusSurPlan(c.transposition, cs, c.incl);
  double faisceau = s.zenith < 90 ? s.dni * std::max(0.0, p.cosTheta) : 0;
  double circum = d.circumsolaire;
  double isotrope = d.isotrope;
  p.bande = d.horizon;
  // Ground reflection seen by the front through the (1 − cosB)/2 view factor.
  p.reflechi = s.ghi * albedo * (1 - c.cosB) / 2;
  // The unshaded sum; poaH and poaS below recombine the same terms after each loss.
  p.poa = (faisceau + circum) + isotrope + p.bande + p.reflechi;

  // Far horizon: the sun behind it loses beam and circumsolar; the horizon hides part of the dome.
  if (!c.horizon.empty() && s.elevation < irradiance::horizonA(c.horizon, s.azimut)) faisceau = circum = 0;
  // The horizon cuts only the isotropic dome; band and reflected terms keep their value.
  isotrope *= c.cielHorizon;
  p.poaH = (faisceau + circum) + isotrope + p.bande + p.reflechi;

  // Near shading from the precomputed table, then the row in front.
  if (c.ombre != nullptr && s.elevation > 0) {
    const irradiance::OmbreLue o = irradiance::lireOmbre(*c.ombre, s.elevation, s.azimut);
    p.fo = o.lin;
    p.foE = o.elec;
  }
  if (c.rangees) {
    const double fr = irradiance::ombreRangee(s.elevation, s.azimut, c.geometrieRangees) * c.partRangees;
    if (fr > 0) {
      // Independent fractions combine as 1 − (1 − a)(1 − b), e.g. near 0.2 and row 0.5 give 0.6.
      p.fo = 1 - (1 - p.fo) * (1 - fr);
      // The electrical effect is at least 1.4 × the row fraction, capped at 1.
      p.foE = std::min(1.0, std::max(p.foE, 1.4 * fr));
    }
    // Applied after poaH, so only poaS carries the rows' diffuse loss.
    isotrope *= 1 - c.kDif;
  }
  // Shading removes only beam and circumsolar, not the diffuse terms.
  p.faisceau = (faisceau + circum) * (1 - p.fo);
  p.isotrope = isotrope;
  p.poaS = p.faisceau + isotrope + p.bande + p.reflechi;
  return p;
}

Capteurs capteurs(const Chaine& c, const Ciel& s, const Plan& p, double albedo, double salissure) {
  Capteurs g;
  // cosTheta is clamped at 1 before acos; incidence from behind gives a zero beam modifier.
  const double iamFaisceau =
      p.cosTheta > 0 ? irradiance::iam(c.iam, enDegres(maths::acos(std::min(1.0, p.cosTheta)))) : 0;
  // The horizon band takes the sky average and reflected light takes the ground average.
  g.gIam = p.faisceau * iamFaisceau + (p.isotrope + p.bande) * c.iamDiffus.ciel + p.reflechi * c.iamDiffus.sol;
  g.geff = g.gIam * (1 - salissure / 100);
  g.gTot = g.geff;
  if (c.bif > 0) {
    // 0.92: the structure's shade and the rear mismatch.
    g.rear = (s.ghi * albedo * (1 - c.gcr) * c.vfG * c.kH + s.dhi * c.vfS) * 0.92 * (1 - salissure / 200);
    // The rear counts through the bifaciality factor; its soiling is half the front's.
    g.gTot += c.bif * g.rear;
  }
  return g;
}

double tCellule(const Chaine& c, double ta, double poa, double vent) {
  const module::Ambiance air{ta, poa, vent};
  return c.faiman ? module::tCelluleFaiman(air) : module::tCellulePvsyst(air, c.etaStc, c.u);
}

namespace {
// Zero when Voc is not positive, which the next search reads as its default start.
double fractionDeVoc(const module::PointFonctionnement& m) { return m.voc > 0 ? m.v / m.voc : 0; }
}  // namespace

Continu continu(const Chaine& c, double gTot, double tc, const Plan& p, Amorces& amorces) {
  Continu d;
  // The nominal energy is set even in the dark, before the early return.
  d.eNom = c.pStc / 1000 * gTot / 1000;
  // Returning here leaves `amorces` untouched, so the next lit hour starts from the last lit one.
  if (!(gTot > 0)) return d;
  const double kW = c.nPan / 1000.0;
  // The same irradiance at 25 °C isolates the temperature loss as p25 − pT.
  const module::PointFonctionnement a25 = module::mpp(module::conditions(c.ref, gTot, 25), amorces.a25);
  amorces.a25 = fractionDeVoc(a25);
  d.p25 = a25.p * kW;
  d.diode = module::conditions(c.ref, gTot, tc);
  d.mpp = module::mpp(d.diode, amorces.aT);
  amorces.aT = fractionDeVoc(d.mpp);
  d.pT = d.mpp.p * kW;
  d.pq = d.pT * c.kQ;
  d.pl = d.pq * c.kL;
  // A partial shadow costs electrically more than the light it cuts (bypass diodes): half of its
  // electrical effect on the lit share, unless optimisers hold every module at its own point.
  const double ombreElectrique = c.optimiseurs ? 1 : 1 - p.foE * 0.5 * std::max(0.0, 1 - p.fo);
  d.pm = d.pl * c.kM * ombreElectrique;
  // Array current is the module current times the parallel strings, reduced by the module-loss
  // ratio pm/pT.
  const double courant = d.pT > 0 ? d.mpp.i * c.nPan / c.ns * (d.pm / d.pT) : 0;
  const double perte = c.rDC * courant * courant;
  // The loss is capped at pm, so parr never goes negative.
  d.ohm = std::min(d.pm, perte);
  d.parr = std::max(0.0, d.pm - perte);
  return d;
}

Entree entree(const Chaine& c, const Continu& d) {
  Entree e;
  e.puissance = d.parr;
  const Conversion& v = c.conversion;
  if (v.dc || !(d.parr > 0)) return e;
  // Start-up is tested on the string's open-circuit voltage; below vdem, all power is booked as
  // `seuil`.
  if (d.mpp.voc * c.ns < v.vdem) {
    e.seuil = d.parr;
    e.puissance = 0;
    return e;
  }
  const double vmp = d.mpp.v * c.ns;
  if (vmp >= v.mpptMin && vmp <= v.mpptMax) return e;
  // Outside the window the inverter holds the string at the nearer limit.
  const double vModule = std::clamp(vmp, v.mpptMin, v.mpptMax) / c.ns;
  // The module current at the clamped voltage comes from the hour's diode parameters.
  const double i = module::courant(vModule, d.diode);
  // The same module-loss factors as in `continu` are applied again at that point.
  const double pModules = (i > 0 ? vModule * i : 0) * c.nPan / 1000 * c.kQ * c.kL * c.kM;
  const double perteCable = d.pm - d.parr;
  // The cable loss from `continu` is subtracted, and the clamp keeps the window from ever adding
  // power.
  e.puissance = std::clamp(pModules - perteCable, 0.0, d.parr);
  e.fenetre = d.parr - e.puissance;
  e.diodeEvaluee = true;
  return e;
}

Alternatif alternatif(const Chaine& c, double puissance, double ta) {
  Alternatif a;
  if (!(puissance > 0)) return a;
  const Conversion& v = c.conversion;
  // The curve works per unit of pacN in both directions.
  a.sortie = sortieOnduleur(v.courbe, puissance / v.pacN) * v.pacN;
  const double disponible = puissanceDisponible(v, ta);
  if (a.sortie > disponible) {
    // Clipping is the input beyond what the inverse curve needs to produce exactly the available
    // power.
    a.ecretage = puissance - v.pacN * entreeOnduleur(v.courbe, disponible / v.pacN);
    a.sortie = disponible;
  }
  // The conversion loss is the remainder, so conversion + clipping + output equals the input.
  a.conversion = puissance - a.ecretage - a.sortie;
  const double x = a.sortie / v.pacN;
  // AC cable loss grows with the square of load, e.g. half load gives a quarter of `cablesAC` % of
  // pacN.
  a.cable = std::min(a.sortie, c.cablesAC / 100 * v.pacN * x * x);
  // Iron loss is constant and copper loss quadratic, capped at what is left after the cable.
  if (a.sortie > 0) a.transfo = std::min(a.sortie - a.cable, (c.fer + c.cuivre * x * x) / 100 * v.pacN);
  const double reseau = a.sortie - a.cable - a.transfo;
  // Only `dispo` % of the grid energy is delivered; the rest is booked as unavailability.
  a.livre = reseau * c.dispo / 100;
  a.indispo = reseau - a.livre;
  return a;
}

}  // namespace tessaro::production
