/*
 * Sizes the earthing and surge protection of a PV project and builds a results object with traced
 * calculation steps, assumptions, missing data and bill-of-materials lines. calcul merges the
 * saved settings through defauts and lire, then runs the steps in a fixed order on one shared
 * Calcul: resistivity, maximum resistance, electrode, conductors, critical length, DC and AC surge
 * protectors, and lightning rod. Each later step reads what earlier ones stored (rho, r1, Rmax,
 * Ng, Ldc, oblDC). resultat turns the Calcul into Json with a bill of materials built from it.
 * appliquer stores that result under R["terre"] and splices its lines into R's existing bill of
 * materials in place of the "Terre" lines.
 */
#include "terre/terre.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "cablage/cables.h"
#include "cablage/nomenclature.h"
#include "commun/etape.h"
#include "commun/js.h"
#include "data/parametres.h"
#include "elec/elec.h"
#include "terre/piquet.h"

namespace tessaro::terre {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double UL = 50;           // conventional touch voltage limit [V]
// Also the upper bound lire clamps nPiquets to, and the count of rod candidates candidats puts
// first, which choisir indexes by n − 1.
constexpr int MAX_PIQUETS = 8;      // rods in line considered
constexpr double L_DC_DEFAUT = 20;  // DC run when neither the cabling nor the project gives one [m]

std::string fr(double x, int decimales = 0) { return js::nombreFr(x, decimales); }
std::string court(double x, int decimales = 2) { return js::nombreFrCourt(x, decimales); }

// The settings as the calculation reads them.
struct Reglages {
  std::string regime, sol, solution, classeLPS;
  double rho = 0;  // measured resistivity, 0 when not measured
  double Lpiquet = 2, Ng = 0, idn = 300, dMET = 5;
  int nPiquets = 0;
  bool paratonnerre = false, fondFouille = false;
};

// Fallbacks here match defauts. rho, Ng and dMET are floored at 0 and nPiquets is clamped to
// 0..MAX_PIQUETS; Lpiquet and idn are not checked here: calcul rejects a Lpiquet outside (0, 100],
// and resistanceMaximale ignores an idn that is not positive.
Reglages lire(const Json& T) {
  Reglages r;
  r.regime = std::string(texte(champ(T, "regime"), "TT"));
  r.sol = std::string(texte(champ(T, "sol"), "argile"));
  r.solution = std::string(texte(champ(T, "solution"), "auto"));
  r.classeLPS = std::string(texte(champ(T, "classeLPS"), "III"));
  r.rho = std::max(0.0, nombre(champ(T, "rho"), 0));
  r.Lpiquet = nombre(champ(T, "Lpiquet"), 2);
  r.Ng = std::max(0.0, nombre(champ(T, "Ng"), 0));
  r.idn = nombre(champ(T, "idn"), 300);
  r.dMET = std::max(0.0, nombre(champ(T, "dMET"), 5));
  r.nPiquets = static_cast<int>(std::clamp<std::int64_t>(entier(champ(T, "nPiquets"), 0), 0, MAX_PIQUETS));
  r.paratonnerre = booleen(champ(T, "paratonnerre"), false);
  r.fondFouille = booleen(champ(T, "fondFouille"), false);
  return r;
}

// A candidate electrode.
struct Electrode {
  std::string type;  // "piquet", "piquets", "boucle", "boucle+piquets"
  int n = 0;         // rods
  double P = 0;      // loop perimeter [m]
  double R = 0;      // [Ω]
  // Filled only for the chosen electrode, by electrode, after choisir.
  std::string txt;
};

// The building as the earthing reads it (defaults 10 × 8 × 3 m).
struct Batiment {
  double L = 10, l = 8, h = 3;
};

// Each dimension keeps the Batiment default when the project gives none; calcul then rejects a
// non-positive length or width and a negative height.
Batiment batiment(const Json& projet) {
  const Json& b = champ(projet, "batiment");
  Batiment x;
  x.L = nombre(champ(b, "L"), x.L);
  x.l = nombre(champ(b, "l"), x.l);
  x.h = nombre(champ(b, "h"), x.h);
  return x;
}

// Everything the steps share.
struct Calcul {
  Calcul(const Json& p, const Json& r, Reglages t, Batiment b) : projet(p), R(r), T(std::move(t)), bat(b) {}
  // projet and R are held by reference, so both Json objects must outlive the Calcul; in calcul
  // they are its own arguments.
  const Json& projet;
  const Json& R;
  Reglages T;
  Batiment bat;
  std::vector<Etape> etapes;
  // hyp gathers assumptions and warnings, manq missing inputs; resultat moves both into the
  // output.
  Json hyp = Json::array();
  Json manq = Json::array();
  // results
  double rho = 0, Rmax = 0, r1 = 0, Spe = 0, Seq = 0, Ng = 0, coef = 0, Lcrit = 0, Ldc = 0, Uc = 0, sep = 0, Nd = 0;
  double Ucpv = 0;  // 0: strings unknown
  Electrode sol;
  bool okR = false, oblDC = false, oblAC = false;
  std::string typeDC, typeAC;
};

// An unknown soil code falls back to the first SOLS entry, for both the label and rho, so rho is
// always set.
std::string libelleSol(const std::string& code, double& rho) {
  for (const param::Sol& s : param::SOLS) {
    if (s.code == code) {
      rho = s.rho;
      return std::string(s.libelle);
    }
  }
  rho = param::SOLS[0].rho;
  return std::string(param::SOLS[0].libelle);
}

void resistivite(Calcul& c) {
  Etape e{"t1", "Résistivité du sol"};
  double rhoSol = 0;
  const std::string libelle = libelleSol(c.T.sol, rhoSol);
  e.donnees.push_back({"Nature du sol", libelle, "paramètres de terre du projet"});
  // A measured resistivity above 0 wins; otherwise the soil table value is used and also recorded
  // in hyp as an assumption to confirm.
  if (c.T.rho > 0) {
    c.rho = c.T.rho;
    e.donnees.push_back({"Résistivité mesurée", court(c.rho) + " Ω·m", "mesure sur site"});
  } else {
    c.rho = rhoSol;
    e.donnees.push_back({"Résistivité", court(c.rho) + " Ω·m",
                         "hypothèse « " + libelle + " » – à confirmer par mesure (méthode de Wenner)"});
    c.hyp.push_back("Résistivité du sol : hypothèse " + court(c.rho) + " Ω·m (" + libelle +
                    "), à confirmer par mesure.");
  }
  e.formule = "ρ";
  e.an = "ρ = " + court(c.rho) + " Ω·m";
  e.res = e.an;
  e.ref = "NF C 15-100 partie 5-54, annexe";
  c.etapes.push_back(std::move(e));
}

void resistanceMaximale(Calcul& c) {
  Etape e{"t2", "Résistance maximale de la prise de terre"};
  const bool tt = c.T.regime == "TT";
  e.donnees.push_back({"Schéma des liaisons à la terre", c.T.regime, "paramètres de terre du projet"});
  e.donnees.push_back({"Résistance visée", court(param::R_TERRE_MAX) + " Ω", "UTE C 15-712-1, IEC 62305-3"});
  // Only a TT system with a positive IΔn adds the touch-voltage limit; any other regime keeps the
  // fixed target alone.
  if (tt && c.T.idn > 0) {
    e.donnees.push_back({"IΔn du dispositif différentiel de tête", court(c.T.idn) + " mA", "paramètres de terre du projet"});
    // idn is in mA, hence ÷ 1000: 300 mA gives 50 ÷ 0.3 ≈ 166.7 Ω, and Rmax is the smaller of that
    // and R_TERRE_MAX.
    const double limite = UL / (c.T.idn / 1000);
    c.Rmax = std::min(param::R_TERRE_MAX, limite);
    e.an = "min(" + court(param::R_TERRE_MAX) + " ; 50 ÷ " + court(c.T.idn / 1000, 3) + ") = min(" +
           court(param::R_TERRE_MAX) + " ; " + fr(limite, 0) + ") = " + court(c.Rmax) + " Ω";
  } else {
    c.Rmax = param::R_TERRE_MAX;
    e.an = "Rmax = " + court(c.Rmax) + " Ω";
  }
  e.formule = "RA × IΔn ≤ UL (UL = 50 V) et RA ≤ 10 Ω";
  e.res = "Rmax = " + court(c.Rmax) + " Ω";
  e.ref = "IEC 60364-4-41 § 411.5, UTE C 15-712-1, IEC 62305-3 (moins de 10 Ω avec paratonnerre)";
  c.etapes.push_back(std::move(e));
}

std::string texteL(double L) { return court(L); }

// Entry n − 1 holds n rods for n = 1..MAX_PIQUETS, so rods always come first. A plain loop follows
// when fondFouille is set or the solution is "boucle"; loop plus 2 to 4 rods follow only with
// fondFouille.
std::vector<Electrode> candidats(Calcul& c) {
  std::vector<Electrode> v;
  v.reserve(MAX_PIQUETS + 4);
  for (int n = 1; n <= MAX_PIQUETS; ++n) v.push_back({n == 1 ? "piquet" : "piquets", n, 0, resistancePiquets(c.r1, n), ""});
  if (!c.T.fondFouille && c.T.solution != "boucle") return v;
  const double P = 2 * (c.bat.L + c.bat.l);
  // Example: the default 10 × 8 m building gives P = 36 m; with ρ = 100 Ω·m, Rb = 200 ÷ 36 ≈ 5.6
  // Ω.
  const double rb = 2 * c.rho / P;
  v.push_back({"boucle", 0, P, rb, ""});
  if (!c.T.fondFouille) return v;
  // Loop and rods are combined as parallel conductances, then raised by 1.15: with Rb = 5.6, R1 =
  // 40 and n = 2, 1 ÷ (0.18 + 2 × 0.9 ÷ 40) ≈ 4.4 Ω, × 1.15 ≈ 5.1 Ω.
  for (int n = 2; n <= 4; ++n) v.push_back({"boucle+piquets", n, P, 1.15 / (1 / rb + n * coefficientPiquets(n) / c.r1), ""});
  return v;
}

// The electrode as the documents name it.
std::string texteElectrode(const Electrode& e, double L) {
  // Any type other than these three, that is "boucle+piquets", falls through to the last line.
  if (e.type == "piquet") return "1 piquet de " + texteL(L) + " m";
  if (e.type == "piquets")
    return std::to_string(e.n) + " piquets de " + texteL(L) + " m en ligne, espacés d'au moins " + texteL(2 * L) + " m";
  if (e.type == "boucle") return "boucle à fond de fouille de " + court(e.P, 1) + " m (cuivre nu 25 mm²)";
  return "boucle à fond de fouille + " + std::to_string(e.n) + " piquets de " + texteL(L) + " m";
}

Electrode choisir(const Calcul& c, const std::vector<Electrode>& v) {
  // Because candidats lists rods by increasing count before any loop, "auto" picks the fewest rods
  // that meet Rmax, and a loop only when no rod count does; if nothing meets Rmax, the lowest R
  // wins.
  if (c.T.solution == "auto") {
    for (const Electrode& e : v)
      if (e.R <= c.Rmax) return e;
    return *std::min_element(v.begin(), v.end(), [](const Electrode& a, const Electrode& b) { return a.R < b.R; });
  }
  if (c.T.solution == "piquets") {
    const int n = c.T.nPiquets >= 2 ? c.T.nPiquets : 2;
    // n is between 2 and MAX_PIQUETS after lire's clamp, so n − 1 always indexes a rod candidate.
    return v[static_cast<std::size_t>(n - 1)];
  }
  // Other solutions are matched by type; a type candidats did not build (such as "boucle+piquets"
  // without fondFouille) falls back to the single rod.
  for (const Electrode& e : v)
    if (e.type == c.T.solution) return e;
  return v.front();
}

void electrode(Calcul& c) {
  const double L = c.T.Lpiquet, d = D_PIQUET;
  // r1 must be set before candidats, which derives every rod and loop-plus-rods candidate from it.
  c.r1 = resistancePiquet(c.rho, L, d);
  Etape e{"t3", "Résistance d'un piquet vertical"};
  e.donnees.push_back({"Résistivité ρ", court(c.rho) + " Ω·m", "étape t1"});
  e.donnees.push_back({"Longueur du piquet L", texteL(L) + " m", "paramètres de terre du projet"});
  e.donnees.push_back({"Diamètre d", "16 mm", "piquet acier cuivré"});
  e.formule = "R1 = ρ ÷ (2π L) × (ln(8L ÷ d) − 1)";
  e.an = "R1 = " + court(c.rho) + " ÷ (2π × " + texteL(L) + ") × (ln(8 × " + texteL(L) + " ÷ 0,016) − 1) = " +
         fr(c.r1, 1) + " Ω";
  e.res = "R1 = " + fr(c.r1, 1) + " Ω";
  e.ref = "Dwight (1936) ; NF C 15-100 partie 5-54";
  c.etapes.push_back(std::move(e));

  const std::vector<Electrode> v = candidats(c);
  c.sol = choisir(c, v);
  c.sol.txt = texteElectrode(c.sol, L);
  // okR is kept even when nothing meets Rmax, so the result and step t4 can show the shortfall.
  c.okR = c.sol.R <= c.Rmax;
  const int n = c.sol.n;
  // The parallel-rod step appears for any solution with two or more rods, including loop plus
  // rods.
  if (n >= 2) {
    Etape p{"t3b", "Piquets en parallèle"};
    p.donnees.push_back({"Nombre de piquets n", std::to_string(n), "solution retenue"});
    p.donnees.push_back({"Coefficient d'utilisation η", court(coefficientPiquets(n)),
                         "piquets en ligne espacés d'au moins 2L"});
    p.formule = "Rn = R1 ÷ (n × η)";
    const double rn = resistancePiquets(c.r1, n);
    p.an = "Rn = " + fr(c.r1, 1) + " ÷ (" + std::to_string(n) + " × " + court(coefficientPiquets(n)) + ") = " +
           fr(rn, 1) + " Ω";
    p.res = "Rn = " + fr(rn, 1) + " Ω";
    p.ref = "NF C 15-100 partie 5-54";
    c.etapes.push_back(std::move(p));
  }
  // The loop step appears whenever the solution has a perimeter; for loop plus rods, the combined
  // resistance is appended to its working.
  if (c.sol.P > 0) {
    Etape b{"t3c", "Boucle à fond de fouille"};
    b.donnees.push_back({"Périmètre P", court(c.sol.P, 1) + " m", "2 × (longueur + largeur du bâtiment)"});
    b.formule = "Rb ≈ 2ρ ÷ P";
    const double rb = 2 * c.rho / c.sol.P;
    b.an = "Rb = 2 × " + court(c.rho) + " ÷ " + court(c.sol.P, 1) + " = " + fr(rb, 1) + " Ω";
    if (n >= 2) b.an += " ; avec les piquets : R = 1,15 ÷ (1 ÷ Rb + n × η ÷ R1) = " + fr(c.sol.R, 1) + " Ω";
    b.res = "Rb = " + fr(rb, 1) + " Ω";
    b.ref = "NF C 15-100 partie 5-54 ; UTE C 15-712-1";
    c.etapes.push_back(std::move(b));
  }
  Etape r{"t4", "Solution retenue"};
  r.donnees.push_back({"Choix", c.T.solution == "auto" ? "automatique" : c.T.solution, "paramètres de terre du projet"});
  r.formule = "R ≤ Rmax";
  r.an = c.sol.txt + " : R = " + fr(c.sol.R, 1) + " Ω";
  r.res = c.sol.txt;
  r.verifiee = true;
  r.ok = c.okR;
  r.verif = "R = " + fr(c.sol.R, 1) + " Ω " + (c.okR ? "≤" : ">") + " Rmax = " + court(c.Rmax) + " Ω";
  r.ref = "IEC 60364-4-41 § 411.5";
  c.etapes.push_back(std::move(r));
  if (!c.okR)
    c.hyp.push_back("La résistance visée n'est pas atteinte avec " + c.sol.txt +
                    " : ajouter des piquets, une boucle à fond de fouille ou un amendement du sol (bentonite) ; "
                    "vérifier par mesure.");
}

// The largest AC phase section of the cables [mm²], 0 without AC cable.
double sectionPhaseAC(const Json& cables) {
  // Takes the largest of ac.S, ac.ST and ess.S, each counting as 0 when absent.
  const Json& ac = champ(cables, "ac");
  return std::max({nombre(champ(ac, "S"), 0), nombre(champ(ac, "ST"), 0), nombre(champ(champ(cables, "ess"), "S"), 0)});
}

void conducteurs(Calcul& c) {
  const double S = sectionPhaseAC(champ(c.R, "cables"));
  // Without any AC section a 6 mm² phase is assumed, so SPE and the PE line in the bill still get
  // a value.
  const double s = S > 0 ? S : 6;
  c.Spe = elec::sectionPE(s);
  Etape pe{"t5", "Section du conducteur de protection PE"};
  pe.donnees.push_back({"Plus grande section de phase AC S", court(s) + " mm²",
                        S > 0 ? "câbles de l'installation" : "aucun câble AC : 6 mm²"});
  pe.formule = "SPE = S jusqu'à 16 mm² ; 16 mm² jusqu'à 35 mm² ; au-delà, section normalisée ≥ S ÷ 2";
  pe.an = "S = " + court(s) + " mm² → SPE = " + court(c.Spe) + " mm²";
  pe.res = "SPE = " + court(c.Spe) + " mm²";
  pe.ref = "IEC 60364-5-54 tableau 54.2";
  c.etapes.push_back(std::move(pe));

  c.Seq = c.T.paratonnerre ? 16 : 6;
  Etape eq{"t6", "Liaisons équipotentielles des masses PV"};
  eq.donnees.push_back({"Paratonnerre", c.T.paratonnerre ? "oui" : "non", "paramètres de terre du projet"});
  eq.formule = "16 mm² avec paratonnerre, sinon 6 mm²";
  eq.an = "Seq = " + court(c.Seq) + " mm²";
  eq.res = eq.an + " (cadres, rails et structure)";
  eq.ref = "UTE C 15-712-1 § 11";
  c.etapes.push_back(std::move(eq));

  // This step only restates dMET; the distance itself is used for the bare copper length in
  // nomenclature.
  Etape t{"t7", "Conducteur de terre (MET → prise de terre)"};
  t.donnees.push_back({"Distance MET → prise de terre", court(c.T.dMET) + " m", "paramètres de terre du projet"});
  t.formule = "cuivre nu 25 mm² enterré (ou 16 mm² isolé et protégé)";
  t.an = "25 mm² cuivre nu, barrette de coupure accessible";
  t.res = "Conducteur de terre 25 mm² cuivre nu";
  t.ref = "IEC 60364-5-54 tableau 54.1";
  c.etapes.push_back(std::move(t));
}

// Ground-mounted when either the field's pose or the building's roof is "sol"; this selects the
// 450 m coefficient in longueurCritique.
bool estAuSol(const Json& projet) {
  return texte(champ(champ(projet, "champ"), "pose")) == "sol" || texte(champ(champ(projet, "batiment"), "toit")) == "sol";
}

void longueurCritique(Calcul& c) {
  // saisi only changes the stated source and the hyp note; the Ng used always comes from
  // param::ngDuProjet.
  const bool saisi = c.T.Ng > 0;
  c.Ng = param::ngDuProjet(c.projet);
  const std::string pays(param::paysDuProjet(c.projet));
  const std::string origineNg = saisi ? "valeur saisie" : "table des pays (" + pays + ") ou latitude du site";
  if (!saisi)
    c.hyp.push_back("Densité de foudroiement Ng = " + court(c.Ng) + " impacts/km²/an (" + pays +
                    ") : à confirmer avec la carte de foudroiement du pays.");
  std::string usage;
  if (estAuSol(c.projet)) {
    c.coef = 450, usage = "champ au sol";
  } else if (texte(champ(c.projet, "typeBat")) == "habitat" || texte(champ(c.projet, "systeme")) == "autonome") {
    c.coef = 115, usage = "habitat ou site autonome";
  } else {
    c.coef = 200, usage = "bâtiment tertiaire ou industriel";
  }
  // Example: habitat with Ng = 1.2 gives Lcrit = 115 ÷ 1.2 ≈ 95.8 m.
  c.Lcrit = c.coef / c.Ng;
  const double lCables = nombre(champ(champ(champ(c.R, "cables"), "dc"), "L"), 0);
  const double dpv = nombre(champ(c.projet, "dpv"), 0);
  // The DC length comes from the cabling, else the project's dpv, else 20 m; step t8 names which
  // source was used.
  c.Ldc = lCables > 0 ? lCables : dpv > 0 ? dpv : L_DC_DEFAUT;
  // A lightning rod makes the DC protector mandatory whatever the run length.
  c.oblDC = c.Ldc >= c.Lcrit || c.T.paratonnerre;

  Etape e{"t8", "Longueur critique côté DC"};
  e.donnees.push_back({"Densité de foudroiement Ng", court(c.Ng) + " impacts/km²/an", origineNg});
  e.donnees.push_back({"Coefficient", court(c.coef) + " m", usage});
  e.donnees.push_back({"Longueur des câbles DC L", court(c.Ldc, 1) + " m",
                       lCables > 0 ? "câblage" : dpv > 0 ? "distance saisie" : "valeur par défaut"});
  e.formule = "Lcrit = coefficient ÷ Ng ; parafoudre DC obligatoire si L ≥ Lcrit ou avec paratonnerre";
  e.an = "Lcrit = " + court(c.coef) + " ÷ " + court(c.Ng) + " = " + fr(c.Lcrit, 1) + " m";
  e.res = "Lcrit = " + fr(c.Lcrit, 1) + " m ; parafoudre DC " + (c.oblDC ? "obligatoire" : "conseillé");
  e.verifiee = true;
  e.verif = "L = " + court(c.Ldc, 1) + " m " + (c.Ldc >= c.Lcrit ? "≥" : "<") + " Lcrit = " + fr(c.Lcrit, 1) +
            " m" + (c.T.paratonnerre ? " ; paratonnerre présent" : "");
  e.ref = "UTE C 15-712-1 § 12.2";
  c.etapes.push_back(std::move(e));
}

void parafoudreDC(Calcul& c) {
  const Json& ch = champ(c.R, "chaines");
  const double voc = nombre(champ(ch, "voc"), 0), vocMax = nombre(champ(ch, "vocMax"), 0);
  c.typeDC = c.T.paratonnerre ? "type 1 + 2" : "type 2";
  Etape e{"t9", "Parafoudre DC"};
  e.formule = "Ucpv ≥ max(1,2 × Voc STC ; Voc à Tmin), arrondi aux 50 V supérieurs ; In ≥ 5 kA ; Up ≤ 2,5 kV";
  // Without a string Voc, Ucpv stays 0, the gap goes to manq, and resultat writes Ucpv as null.
  if (voc > 0) {
    // Rounds up to a multiple of 50 V, the −1e-9 keeping exact multiples in place: Voc = 400 V and
    // Voc at Tmin = 460 V give max(480, 460) = 480, so 500 V.
    c.Ucpv = std::ceil(std::max(1.2 * voc, vocMax) / 50 - 1e-9) * 50;
    e.donnees.push_back({"Voc de la chaîne (STC)", court(voc, 1) + " V", "chaînes"});
    if (vocMax > 0) e.donnees.push_back({"Voc de la chaîne à Tmin", court(vocMax, 1) + " V", "chaînes"});
    e.an = "max(1,2 × " + court(voc, 1) + " ; " + court(vocMax, 1) + ") = " + fr(std::max(1.2 * voc, vocMax), 1) +
           " V → Ucpv ≥ " + fr(c.Ucpv) + " V";
  } else {
    c.manq.push_back("Panneaux ou chaînes non définis : la tension Ucpv du parafoudre DC reste à préciser.");
    e.an = "Ucpv à préciser (panneaux ou chaînes non définis)";
  }
  // A DC run over 10 m adds the advice of a second protector on the array side.
  const bool loin = c.Ldc > 10;
  e.res = "Parafoudre DC " + c.typeDC + (c.Ucpv > 0 ? ", Ucpv ≥ " + fr(c.Ucpv) + " V" : std::string()) +
          ", In ≥ 5 kA, Up ≤ 2,5 kV" + (c.T.paratonnerre ? ", Iimp ≥ 6,25 kA par pôle" : "") +
          (loin ? " ; un second côté champ (L > 10 m)" : "") + " – " + (c.oblDC ? "obligatoire" : "conseillé");
  e.ref = "IEC 61643-31, IEC 61643-32, UTE C 15-712-1";
  c.etapes.push_back(std::move(e));
}

void parafoudreAC(Calcul& c) {
  const double uo = cablage::reseau(c.projet).mono;
  // Example: Uo = 120 V gives 132 V, which ucNormalise raises to 150 V.
  c.Uc = ucNormalise(1.1 * uo);
  // Reads c.Ng, so longueurCritique must have run first; Ng above 2.5 or a lightning rod makes the
  // AC protector mandatory.
  c.oblAC = c.T.paratonnerre || c.Ng > 2.5;
  c.typeAC = c.T.paratonnerre ? "type 1 + 2" : "type 2";
  Etape e{"t10", "Parafoudre AC (tableau)"};
  e.donnees.push_back({"Tension simple Uo", court(uo) + " V", "réseau du pays"});
  e.donnees.push_back({"Densité de foudroiement Ng", court(c.Ng) + " impacts/km²/an", "étape t8"});
  e.formule = "obligatoire avec paratonnerre ou si Ng > 2,5 ; Uc ≥ 1,1 × Uo ; Up ≤ 1,5 kV";
  e.an = "Uc ≥ 1,1 × " + court(uo) + " = " + fr(1.1 * uo, 1) + " V → Uc ≥ " + fr(c.Uc) + " V";
  const double lAC = nombre(champ(champ(champ(c.R, "cables"), "ac"), "L"), 0);
  e.res = "Parafoudre AC " + c.typeAC + ", Uc ≥ " + fr(c.Uc) + " V, Up ≤ 1,5 kV, " +
          (c.T.paratonnerre ? "Iimp ≥ 12,5 kA" : "In ≥ 20 kA") +
          (lAC > 10 ? " ; un second près de l'onduleur (plus de 10 m du tableau)" : "") + " – " +
          (c.oblAC ? "obligatoire" : "conseillé");
  e.ref = "IEC 60364-4-44 § 443, IEC 61643-11, UTE C 15-443";
  c.etapes.push_back(std::move(e));
}

// Separation distance (IEC 62305-3 § 6.3) and direct strikes on the building (IEC 62305-2 annex A),
// computed for every building; traced only with a lightning rod.
void paratonnerre(Calcul& c) {
  const std::string& k = c.T.classeLPS;
  // Class "I" gives 0.08, "II" 0.06, and any other class, known or not, 0.04.
  const double ki = k == "I" ? 0.08 : k == "II" ? 0.06 : 0.04;
  const double l = c.bat.h + 1;
  // kc and km are both 1, so s = ki × l: class III with h = 3 m gives 0.04 × 4 = 0.16 m.
  c.sep = ki * 1 / 1 * l;
  const double L = c.bat.L, W = c.bat.l, H = c.bat.h;
  // Default 10 × 8 × 3 m building: 80 + 6 × 3 × 18 + 9π × 9 ≈ 658.5 m²; with Ng = 1.2, Nd ≈ 0.0004
  // per year.
  const double ae = L * W + 6 * H * (L + W) + 9 * PI * H * H;
  c.Nd = c.Ng * ae * 0.5e-6;
  // sep and Nd are stored before this return, so the result carries them for every building; only
  // the traced steps need a lightning rod.
  if (!c.T.paratonnerre) return;
  Etape s{"t11", "Distance de séparation du paratonnerre"};
  s.donnees.push_back({"Classe du système de protection", k, "paramètres de terre du projet"});
  s.donnees.push_back({"ki", court(ki), "IEC 62305-3 tableau 10"});
  s.donnees.push_back({"Longueur l (hauteur + 1 m)", court(l, 1) + " m", "bâtiment"});
  s.formule = "s = ki × kc ÷ km × l (kc = 1, km = 1)";
  s.an = "s = " + court(ki) + " × 1 ÷ 1 × " + court(l, 1) + " = " + fr(c.sep, 2) + " m";
  s.res = "s = " + fr(c.sep, 2) + " m entre le paratonnerre et les parties du champ PV";
  s.ref = "IEC 62305-3 § 6.3";
  c.etapes.push_back(std::move(s));
  Etape n{"t12", "Fréquence des coups de foudre directs"};
  n.donnees.push_back({"Bâtiment L × l × H", court(L, 1) + " × " + court(W, 1) + " × " + court(H, 1) + " m", "bâtiment"});
  n.donnees.push_back({"Ng", court(c.Ng) + " impacts/km²/an", "étape t8"});
  n.formule = "Nd = Ng × Ae × 0,5 × 10⁻⁶ ; Ae = L × W + 6H(L + W) + 9πH²";
  n.an = "Ae = " + fr(ae, 0) + " m² ; Nd = " + court(c.Ng) + " × " + fr(ae, 0) + " × 0,5 × 10⁻⁶ = " + fr(c.Nd, 5);
  n.res = "Nd = " + fr(c.Nd, 5) + " par an, soit 1 coup tous les " + fr(c.Nd > 0 ? 1 / c.Nd : 0) + " ans";
  n.ref = "IEC 62305-2 annexe A";
  c.etapes.push_back(std::move(n));
}

// The design's own lines of category "Terre" (numbers in names without grouping: a name keys the prices).
class Lignes {
 public:
  void ajouter(std::string nom, double q, std::string_view u, std::string dim) {
    // The quantity is rounded for its unit first, and a line that is not positive after rounding
    // is dropped, such as zero rods for a loop-only electrode.
    q = cablage::arrondirQuantite(q, u);
    if (!(q > 0)) return;
    lignes_.push_back({{"cat", "Terre"}, {"nom", std::move(nom)}, {"q", q}, {"u", u}, {"dim", std::move(dim)}});
  }
  // Moves the array out rather than copying it; nomenclature calls it once, last.
  Json fin() { return std::move(lignes_); }

 private:
  Json lignes_ = Json::array();
};

Json nomenclature(const Calcul& c) {
  Lignes L;
  const int rods = c.sol.n;
  const double lp = c.T.Lpiquet;
  L.ajouter("Piquet de terre acier cuivré Ø16 mm, " + texteL(lp) + " m", rods, "pce", "avec raccord");
  // dMET, plus 2L between neighbouring rods, plus the loop perimeter, plus 2 m: 3 rods of 2 m with
  // dMET = 5 m and no loop give 5 + 8 + 0 + 2 = 15 m.
  L.ajouter("Câble cuivre nu 25 mm² (conducteur de terre)",
            c.T.dMET + (rods > 1 ? (rods - 1) * 2 * lp : 0) + c.sol.P + 2, "m", "MET → prise de terre");
  L.ajouter("Barrette de coupure et de mesure", 1, "pce", "accessible");
  // One inspection pit per rod, and still one for a loop without rods.
  L.ajouter("Regard de visite pour prise de terre", std::max(1, rods), "pce", "");
  L.ajouter("Barrette principale de terre (MET)", 1, "pce", "");
  const Json& calepinage = champ(c.R, "calepinage");
  const int rangees = static_cast<int>(std::max<std::int64_t>(0, entier(champ(calepinage, "rangees"), 0)));
  const bool avecCalepinage = champ(calepinage, "panneaux").is_array() && !champ(calepinage, "panneaux").empty();
  // 4 m per panel row plus 10 m, so 10 m when the layout gives no rows.
  L.ajouter("Conducteur vert-jaune " + court(c.Seq) + " mm² (équipotentialité des cadres et structures)",
            rangees * 4.0 + 10, "m", "4 m par rangée + 10 m");
  L.ajouter("Conducteur vert-jaune " + court(c.Spe) + " mm² (PE)", 15, "m", "vers la barrette principale de terre");
  L.ajouter("Borne de mise à la terre pour rail / cadre", avecCalepinage ? rangees * 2.0 : 2.0, "pce", "2 par rangée");
  L.ajouter("Cosses et connecteurs de terre (lot)", 1, "lot", "");

  // The inverter's built-in DC protection (one unit of an inverter group); unknown counts as none.
  const Json& ond = champ(c.R, "ond");
  const bool integres = booleen(champ(champ(ond, "unite").is_object() ? champ(ond, "unite") : ond, "spdDC"), false);
  // A DC protector is listed when the inverter has none built in, and also, on the array side,
  // when there is a lightning rod or a mandatory run over 10 m.
  if (!integres || c.T.paratonnerre || (c.Ldc > 10 && c.oblDC)) {
    const Json& ch = champ(c.R, "chaines");
    const bool chaines = entier(champ(ch, "nStr"), 0) > 0;
    // One per MPPT input when strings exist, at least 1; otherwise 1.
    const double trackers = chaines ? std::max<std::int64_t>(1, entier(champ(champ(ch, "mppt"), "n"), 1)) : 1;
    const std::string tension = c.Ucpv > 0 ? " Ucpv ≥ " + js::nombreEnTexte(c.Ucpv) + " V" : " (Ucpv à préciser)";
    L.ajouter("Parafoudre DC " + c.typeDC + tension +
                  (integres ? " (côté champ, en complément des parafoudres intégrés)" : ""),
              trackers, "pce", c.oblDC ? "obligatoire" : "conseillé");
  }
  // The AC protector is always listed, with "conseillé" when not mandatory.
  L.ajouter("Parafoudre AC " + c.typeAC + " Uc ≥ " + js::nombreEnTexte(c.Uc) + " V", 1, "pce", c.oblAC ? "obligatoire" : "conseillé");
  return L.fin();
}

Json electrodeEnJson(const Electrode& e, double L) {
  return {{"type", e.type}, {"n", e.n}, {"L", L}, {"P", e.P}, {"R", e.R}, {"txt", e.txt}};
}

Json resultat(Calcul& c, Json T) {
  // The bill is built first; the moves below empty c.etapes, hyp and manq, which nomenclature does
  // not read.
  Json n = nomenclature(c);
  Json etapes = Json::array();
  for (Etape& e : c.etapes) etapes.push_back(versJson(std::move(e)));
  // Ucpv is written as null when it stayed 0, that is when string voltages are unknown.
  return {{"T", std::move(T)},
          {"rho", c.rho},
          {"rhoMes", c.T.rho > 0},
          {"Rmax", c.Rmax},
          {"R1", c.r1},
          {"sol", electrodeEnJson(c.sol, c.T.Lpiquet)},
          {"okR", c.okR},
          {"Spe", c.Spe},
          {"Seq", c.Seq},
          {"Ng", c.Ng},
          {"coef", c.coef},
          {"Lcrit", c.Lcrit},
          {"Ldc", c.Ldc},
          {"oblDC", c.oblDC},
          {"oblAC", c.oblAC},
          {"typeDC", c.typeDC},
          {"typeAC", c.typeAC},
          {"Ucpv", c.Ucpv > 0 ? Json(c.Ucpv) : Json()},
          {"Uc", c.Uc},
          {"sep", c.sep},
          {"Nd", c.Nd},
          {"etapes", std::move(etapes)},
          {"hyp", std::move(c.hyp)},
          {"manq", std::move(c.manq)},
          {"nomenclature", std::move(n)}};
}

// appliquer recognises a failed calculation by this single "erreur" key.
Json erreur(const std::string& texte) { return {{"erreur", texte}}; }

bool estLigneTerre(const Json& l) { return texte(champ(l, "cat")) == "Terre"; }

// The bill of materials with the design's lines in place of the "Terre" lines (where the first of
// them stood), and without the generic DC surge protector when the design lists its own.
Json remplacerLignes(const Json& avant, const Json& lignes) {
  bool dcPropre = false;
  // rfind at position 0 tests a prefix: any new line whose name starts with "Parafoudre DC"
  // counts.
  for (const Json& l : lignes) dcPropre = dcPropre || texte(champ(l, "nom")).rfind("Parafoudre DC", 0) == 0;
  Json apres = Json::array();
  bool place = false;
  for (const Json& l : avant) {
    // Every old "Terre" line is dropped, and the new lines go in once, where the first of them
    // stood.
    if (estLigneTerre(l)) {
      if (!place) {
        for (const Json& t : lignes) apres.push_back(t);
        place = true;
      }
      continue;
    }
    // The generic DC protector under "Protections" is removed only when the new lines carry their
    // own.
    if (dcPropre && texte(champ(l, "cat")) == "Protections" && texte(champ(l, "nom")) == "Parafoudre DC type 2") continue;
    apres.push_back(l);
  }
  // With no "Terre" line before, the new lines are appended at the end.
  if (!place)
    for (const Json& t : lignes) apres.push_back(t);
  return apres;
}

}  // namespace

Json defauts(const Json& projet) {
  Json T = {{"regime", "TT"},   {"sol", "argile"},     {"rho", ""},      {"solution", "auto"},
            {"Lpiquet", 2},     {"paratonnerre", false}, {"Ng", ""},     {"fondFouille", false},
            {"idn", 300},       {"dMET", 5},           {"classeLPS", "III"}, {"nPiquets", ""}};
  const Json& saisi = champ(projet, "terre");
  // A project without a saved "terre" object gets every default.
  if (!saisi.is_object()) return T;
  for (auto it = T.begin(); it != T.end(); ++it) {
    const Json& v = champ(saisi, it.key());
    // A saved value replaces the default when it is not null and has the same type, or is any
    // number where the default is numeric or a string; so 2.5 may replace Lpiquet's 2, while "3"
    // as text is ignored for Lpiquet.
    if (!v.is_null() && (v.type() == it.value().type() || (v.is_number() && it.value().is_number()) ||
                         (v.is_number() && it.value().is_string())))
      it.value() = v;
  }
  return T;
}

Json sols() {
  Json s = Json::array();
  // One [code, label, ρ] row per entry, in SOLS order.
  for (const param::Sol& x : param::SOLS) s.push_back({std::string(x.code), std::string(x.libelle), x.rho});
  return s;
}

double ucNormalise(double uo) {
  static constexpr double UC[] = {150, 275, 320, 385, 440, 600};
  for (double u : UC)
    if (u >= uo - 1e-9) return u;
  // Above 600 V the value is rounded up to the next hundred: 640 V gives 700 V.
  return std::ceil(uo / 100 - 1e-9) * 100;
}

Json calcul(const Json& projet, const Json& R) {
  if (!projet.is_object()) return erreur("Projet absent : données incomplètes.");
  Json T = defauts(projet);
  Calcul c(projet, R, lire(T), batiment(projet));
  // Written with a negation so a NaN length is rejected as well.
  if (!(c.T.Lpiquet > 0) || c.T.Lpiquet > 100) return erreur("Longueur de piquet invalide : données incomplètes.");
  if (!(c.bat.L > 0) || !(c.bat.l > 0) || c.bat.h < 0) return erreur("Dimensions du bâtiment invalides : données incomplètes.");
  // At most 14 steps are pushed (t1 to t12 plus t3b and t3c).
  c.etapes.reserve(16);
  // The order matters: electrode needs rho and Rmax, parafoudreDC needs Ldc and oblDC from
  // longueurCritique, and parafoudreAC and paratonnerre read Ng.
  resistivite(c);
  resistanceMaximale(c);
  electrode(c);
  conducteurs(c);
  longueurCritique(c);
  parafoudreDC(c);
  parafoudreAC(c);
  paratonnerre(c);
  return resultat(c, std::move(T));
}

void appliquer(const Json& projet, Json& R) {
  Json t = calcul(projet, R);
  // On failure, terre is set to null and a note is added, leaving the existing bill of materials
  // untouched.
  if (t.contains("erreur")) {
    R["terre"] = nullptr;
    if (!R["notes"].is_array()) R["notes"] = Json::array();
    R["notes"].push_back("Terre et parafoudres : calcul impossible (" + std::string(texte(t["erreur"])) +
                         ") ; le parafoudre AC reste dans la nomenclature, à vérifier.");
    return;
  }
  const Json& avant = champ(R, "nomenclature");
  // Lines are replaced only in a non-empty existing bill; otherwise R["terre"] still carries its
  // own nomenclature.
  if (avant.is_array() && !avant.empty()) R["nomenclature"] = remplacerLignes(avant, t["nomenclature"]);
  // t is moved last, after remplacerLignes has read its nomenclature.
  R["terre"] = std::move(t);
}

}  // namespace tessaro::terre
