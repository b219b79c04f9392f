/*
 * Lists the devices of a project's DC and AC boards and sizes their enclosures in DIN modules.
 * coffret reads the site (lireSite) and the PV strings (champDC) from the project and the results.
 * It then either fills a single main switchboard (tgbt), when an inverter is present and enTgbt
 * holds, or builds a DC board from the strings and an AC board when an inverter is present. Each
 * device is a LigneCoffret holding a name, a quantity, modules per unit and its characteristics.
 * Module totals get a 20 % reserve, rounded up, and the smallest fitting enclosure. Departure
 * ratings come from load power through courantDepart and calibreDepart, capped by the main
 * breaker.
 */
#include "verifs/coffret.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "cablage/cables.h"
#include "cablage/materiel.h"
#include "commun/js.h"
#include "verifs/charges.h"
#include "verifs/protections.h"

namespace tessaro::verifs {

namespace {

// Enclosure sizes in modules, tried in order by tailleCoffret; beyond 72 the size grows in steps
// of 18.
constexpr int ENVELOPPES[] = {8, 12, 13, 18, 24, 36, 48, 72};
// Each rating list is searched in order by premierAuMoins, so it must be ascending for the first
// match to be the smallest sufficient rating.
constexpr int CALIBRES_DEPART[] = {16, 20, 25, 32, 40, 50, 63, 80, 100, 125, 160, 200, 250, 320, 400, 500, 630};
constexpr int CALIBRES_DIFFERENTIEL[] = {40, 63, 80, 100, 125};
constexpr int CALIBRES_INVERSEUR[] = {40, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600};

std::string fr(double x, int decimales = 0) { return js::nombreFr(x, decimales); }

// The 1e-9 keeps an exact multiple from jumping a hundred: 600 gives 600, while 600.1 gives 700.
double centaineSup(double v) { return std::ceil(v / 100 - 1e-9) * 100; }

// The first value of a rating list reaching x, else x rounded up to the next hundred.
template <std::size_t N>
int premierAuMoins(const int (&liste)[N], double x) {
  // The tolerance lets 39.9999999999 take 40. Past the end of the list, for example 710 on
  // CALIBRES_DEPART, the result is the next hundred, 800.
  for (int c : liste)
    if (c >= x - 1e-9) return c;
  return static_cast<int>(centaineSup(x));
}

// Sums quantity × modules over the lines; lines with 0 modules, such as the busbar or a note, add
// nothing.
int modulesDe(const std::vector<LigneCoffret>& lignes) {
  int n = 0;
  for (const LigneCoffret& l : lignes) n += l.q * l.modules;
  return n;
}

Taille tailleModulaire(const std::vector<LigneCoffret>& lignes) {
  const int n = modulesDe(lignes);
  // Gives the total, the reserve beyond it and the enclosure: 10 modules give 12 with reserve, so
  // a reserve of 2 and an enclosure of 12.
  return {n, avecReserve(n) - n, tailleCoffret(n)};
}

// What the boards read from the project and the results.
struct Site {
  bool tri = false;
  double u = 230;        // voltage of the departures: phase-to-neutral, or phase-to-phase three-phase [V]
  double uMono = 230;    // phase-to-neutral voltage [V]
  std::string poles;     // "2P" or "4P"
  int modulesPoles = 2;  // DIN modules of a breaker of those poles
  int nOnd = 0;
  double calibreOnd = 0;  // breaker of one inverter output [A], 0 unknown
  double q0 = 0;          // main breaker [A], 0 unknown
  double barre = 0;       // busbar [A]
  bool inverseur = false;     // a transfer switch between the grid and a generator
  bool delestage = false;     // load shedding chosen
  bool sansControle = false;  // the voltage controller declared absent
  bool horsReseau = false;    // off-grid with no second source: no voltage to watch
  Charges charges;
};

Site lireSite(const Json& projet, const Json& R) {
  Site s;
  const Json& ac = champ(champ(R, "cables"), "ac");
  const cablage::Reseau reseau = cablage::reseau(projet);
  // Three-phase when cables.ac.tri says so, else when the inverter reports 3 or more phases; u
  // then becomes the phase-to-phase voltage.
  s.tri = booleen(champ(ac, "tri"), nombre(champ(champ(R, "ond"), "ph"), 1) >= 3);
  s.uMono = reseau.mono;
  s.u = s.tri ? reseau.tri : reseau.mono;
  s.poles = s.tri ? "4P" : "2P";
  s.modulesPoles = s.tri ? 4 : 2;
  // The inverter count is read from cables.ac first, then from the project's materiel, then
  // defaults to 1.
  s.nOnd = static_cast<int>(entier(champ(ac, "nOnd"), entier(champ(champ(projet, "materiel"), "nOnd"), 1)));
  s.calibreOnd = nombre(champ(ac, "calibre"), 0);
  s.q0 = nombre(champ(ac, "calT"), 0);
  // The busbar rating defaults to the main breaker rating.
  s.barre = nombre(champ(ac, "barre"), s.q0);
  const Json& archi = champ(projet, "archi");
  s.horsReseau = horsReseauSansSource(projet);
  // A transfer switch is listed only when ats is chosen and the site is not off-grid without a
  // second source.
  s.inverseur = booleen(champ(archi, "ats"), false) && !s.horsReseau;
  s.delestage = booleen(champ(archi, "delestage"), false);
  // Only an explicit false removes the voltage controller; an absent or other value keeps it.
  s.sansControle = champ(champ(projet, "protect"), "ctrlTension") == Json(false);
  s.charges = chargesDu(projet);
  return s;
}

// A site whose cabling calls for a main switchboard and whose storage is AC-coupled (grid inverters,
// storage cabinets with their own converter) or absent.
bool enTgbt(const Json& projet, const Json& R) {
  // Without cables.ac.tgbt set to true, the project never gets a main switchboard, whatever its
  // inverter.
  if (!booleen(champ(champ(champ(R, "cables"), "ac"), "tgbt"), false)) return false;
  const Json& ond = champ(R, "ond");
  const bool couplageAC = texte(champ(champ(projet, "materiel"), "couplage")) == "ac";
  // A grid inverter is enough; otherwise the battery must be a PCS cabinet and the materiel
  // coupling must be exactly "ac".
  return cablage::estOnduleurReseau(ond) || (cablage::estArmoirePcs(champ(R, "bat")) && couplageAC);
}

ChampDC champDC(const Json& R) {
  const Json& ch = champ(R, "chaines");
  ChampDC c;
  c.nStr = static_cast<int>(entier(champ(ch, "nStr"), 0));
  // With no strings the remaining fields keep their defaults, and coffretDC then returns no lines.
  if (c.nStr <= 0) return c;
  // parMppt is kept at 1 or more because it divides isc and nStr below.
  c.parMppt = static_cast<int>(std::max<std::int64_t>(1, entier(champ(ch, "parMppt"), 1)));
  const int ns = static_cast<int>(entier(champ(ch, "ns"), 0));
  // Cold Voc is the larger of the string's voc and ns × the module's vocMax; for example voc 0 and
  // 20 × 49.5 give 990 V.
  c.vocFroid = std::max(nombre(champ(ch, "voc"), 0), ns * nombre(champ(ch, "vocMax"), 0));
  c.iscChaine = nombre(champ(champ(R, "pan"), "isc"), 0);
  // Without a panel Isc, the string's isc is shared among the strings of one MPPT.
  if (c.iscChaine <= 0) c.iscChaine = nombre(champ(ch, "isc"), 0) / c.parMppt;
  // Ceiling division: 7 strings at 2 per MPPT give 4 MPPTs.
  c.nMppt = (c.nStr + c.parMppt - 1) / c.parMppt;
  return c;
}

std::string tensionSectionneur(double vocFroid) {
  // Rounded up to the hundred, so 990 V gives a 1000 V rating; an unknown Voc gives 500 V.
  return fr(vocFroid > 0 ? centaineSup(vocFroid) : 500) + " V DC";
}

// ---- main switchboard ---------------------------------------------------------------------------------

std::string nomClasse(Classe c) {
  return c == Classe::critique ? "charges critiques" : "charges prioritaires";
}

void departsTgbt(const Site& s, std::vector<LigneCoffret>& ac) {
  // Critical and priority departures are listed only when their power is positive. The
  // non-priority departure and its contactor are always listed, with a note when no load is shed.
  for (Classe c : {Classe::critique, Classe::prioritaire}) {
    const double kW = s.charges.kW(c);
    if (kW <= 0) continue;
    // For example, 10 kW three-phase at 400 V gives 10000 / 0.8 / (1.732 × 400) ≈ 18.0 A, which is
    // rated 20 A.
    const double i = courantDepart(kW, s.u, s.tri);
    ac.push_back({"Disjoncteur départ " + nomClasse(c) + " " + s.poles, 1, s.modulesPoles,
                  fr(calibreDepart(i, s.q0)) + " A (" + fr(kW, 1) + " kW, Ib " + fr(i, 1) + " A)"});
  }
  const double kWNon = s.charges.kW(Classe::non);
  const double iNon = courantDepart(kWNon, s.u, s.tri);
  ac.push_back({"Disjoncteur départ charges non prioritaires (délestables) " + s.poles, 1, s.modulesPoles,
                kWNon > 0 ? fr(calibreDepart(iNon, s.q0)) + " A (" + fr(kWNon, 1) + " kW, Ib " + fr(iNon, 1) + " A)"
                          : "à préciser (aucune charge à délester saisie)"});
  ac.push_back({"Contacteur de délestage " + s.poles + " AC-1 (départ non prioritaire)", 1, s.modulesPoles,
                kWNon > 0 ? fr(calibreDepart(iNon, s.q0)) + " A AC-1, bobine pilotée par la supervision"
                          : "à préciser (aucune charge à délester saisie)"});
}

Json tgbt(const Site& s, const ChampDC& pv, bool sectionneurIntegre) {
  std::vector<LigneCoffret> dc, ac;
  // The DC switch is listed only when strings exist and the inverter has no integrated switch;
  // here it takes 4 modules, against 2 in coffretDC.
  if (pv.nStr > 0 && !sectionneurIntegre)
    dc.push_back({"Interrupteur-sectionneur DC 2P", pv.nMppt, 4, tensionSectionneur(pv.vocFroid)});
  ac.push_back({"Disjoncteur sortie onduleur " + s.poles, s.nOnd, s.modulesPoles,
                fr(s.calibreOnd) + " A, boîtier moulé (RCMU intégré à l'onduleur)"});
  // The main breaker takes twice the modules of a departure breaker of the same poles.
  ac.push_back({"Disjoncteur général Q0 " + s.poles, 1, s.modulesPoles * 2, fr(s.q0) + " A, réglable"});
  ac.push_back({"Jeu de barres TGBT (L1 L2 L3 N + PE)", 1, 0, "≥ " + fr(s.barre) + " A"});
  if (s.inverseur)
    ac.push_back({"Inverseur de sources automatique ATS1 " + s.poles, 1, 0,
                  fr(premierAuMoins(CALIBRES_INVERSEUR, s.q0)) + " A, entrées : SNEL (principale), groupe (secours)"});
  ac.push_back({"Parafoudre AC type 2 " + s.poles + " + sa protection", 1, s.modulesPoles + 2, "In 20 kA, Up ≤ 1,5 kV"});
  departsTgbt(s, ac);
  ac.push_back({"Centrale de mesure (U, I, P, kWh)", 1, 4, "Modbus"});
  ac.push_back({"Disjoncteur de commande 2 A (circuits de commande)", 1, 1, ""});
  const int n = modulesDe(ac);
  // tac counts modules with reserve but names the enclosure TGBT instead of a modular size; tdc
  // stays null when there are no DC lines.
  Json r = {{"dc", versJson(dc)}, {"ac", versJson(ac)}, {"tdc", nullptr},
            {"tac", versJson(Taille{n, avecReserve(n) - n, "TGBT"})}, {"tgbt", true}};
  if (!dc.empty()) r["tdc"] = versJson(tailleModulaire(dc));
  return r;
}

// ---- residential boards -------------------------------------------------------------------------------

void delestageResidentiel(const Site& s, std::vector<LigneCoffret>& ac) {
  const int delestees = s.charges.nombre(Classe::non);
  // With no shed load, a single note line replaces all the shedding devices.
  if (delestees == 0) {
    ac.push_back({"Délestage des charges non prioritaires", 1, 0,
                  "à préciser : aucune charge n'est marquée non prioritaire dans l'onglet Besoins"});
    return;
  }
  const double i = courantDepart(s.charges.kW(Classe::non), s.uMono, false);
  // Single-phase at uMono: 3 kW at 230 V gives about 16.3 A, rated 20 A, which is at most 25, so
  // the contactor is 25 A AC-1.
  ac.push_back({"Contacteur de délestage KMD 2P", 1, 2, calibreDepart(i, 0) <= 25 ? "25 A AC-1" : "40 A AC-1"});
  ac.push_back({"Relais temporisé KT1 (travail)", 1, 1, "2 à 5 min"});
  ac.push_back({"Commutateur S1 0 / Auto / Forcé", 1, 1, "choix du mode de délestage"});
  ac.push_back({"Voyant H1 « délestage »", 1, 1, "allumé quand les départs non prioritaires sont coupés"});
  ac.push_back({"Disjoncteurs départs délestés 1P+N", std::max(1, delestees), 1, "16 A, derrière KMD"});
}

std::vector<LigneCoffret> coffretAC(const Site& s) {
  std::vector<LigneCoffret> ac;
  // An unknown inverter breaker is taken as 32 A for every rating derived below.
  const double calibre = s.calibreOnd > 0 ? s.calibreOnd : 32;
  ac.push_back({"Disjoncteur sortie onduleur " + s.poles, s.nOnd, s.modulesPoles, fr(calibre) + " A courbe C"});
  ac.push_back({"Interrupteur différentiel 30 mA type A " + s.poles, s.nOnd, s.modulesPoles,
                fr(premierAuMoins(CALIBRES_DIFFERENTIEL, calibre)) + " A"});
  // A general breaker appears only with several inverters; without q0 it is calibre × nOnd, for
  // example 2 × 32 = 64 A.
  if (s.nOnd > 1)
    ac.push_back({"Disjoncteur général du TGBT " + s.poles, 1, s.tri ? 8 : 4,
                  fr(s.q0 > 0 ? s.q0 : calibre * s.nOnd) + " A, boîtier moulé"});
  ac.push_back({"Parafoudre AC type 2 " + s.poles + " + son disjoncteur", 1, s.modulesPoles + 2, "In 20 kA, Up ≤ 1,5 kV"});
  // The voltage controller is left out when it is declared absent or the site is off-grid without
  // a second source.
  if (!s.sansControle && !s.horsReseau) {
    const Seuils seuils = seuilsTension(s.uMono);
    ac.push_back({"Contrôleur / protecteur de tension (seuils haut et bas)", 1, 2,
                  "coupe si U < " + fr(seuils.bas) + " V ou > " + fr(seuils.haut) + " V, réarmement temporisé"});
  }
  if (s.inverseur)
    ac.push_back({"Inverseur de source automatique (ATS) " + s.poles, 1, s.tri ? 8 : 4,
                  "SNEL / groupe, ≥ " + fr(premierAuMoins(CALIBRES_INVERSEUR, calibre * s.nOnd)) + " A, verrouillage"});
  if (s.delestage) delestageResidentiel(s, ac);
  // The number of departures counts priority and critical loads together.
  ac.push_back({"Disjoncteurs départs prioritaires 1P+N", departsPrioritaires(s.charges.nombre(Classe::prioritaire) +
                                                                             s.charges.nombre(Classe::critique)),
                1, "éclairage 10 A, prises 16 A, froid 16 A"});
  // The control breaker feeds the coils needed by shedding or by the ATS, so it is listed only
  // with one of them.
  if (s.delestage || s.inverseur) ac.push_back({"Disjoncteur de commande 2 A (circuits de commande)", 1, 1, ""});
  return ac;
}

}  // namespace

// Adds 20 % and rounds up in integer arithmetic: 10 gives (120 + 9) / 10 = 12, and 11 gives 141 /
// 10 = 14.
int avecReserve(int modules) { return (12 * modules + 9) / 10; }

// 50 modules give 60 with reserve and an enclosure of 72. 70 give 84, which is past the list, so
// the size is (84 + 17) / 18 × 18 = 90.
int tailleCoffret(int modules) {
  const int r = avecReserve(modules);
  for (int taille : ENVELOPPES)
    if (taille >= r) return taille;
  return (r + 17) / 18 * 18;
}

int departsPrioritaires(int chargesPrioritaires) {
  // One departure per two loads, rounded up and kept between 2 and 12: 0 loads give 2, 5 give 3,
  // and 30 give 12.
  return std::clamp((chargesPrioritaires + 1) / 2, 2, 12);
}

double courantDepart(double kW, double u, bool triphase) {
  if (u <= 0) return 0;
  // Dividing by 0.8 turns kW into apparent power; a voltage of 0 or less returns 0 A.
  return kW * 1000 / 0.8 / (triphase ? std::sqrt(3.0) * u : u);
}

int calibreDepart(double courant, double q0) {
  // The current has a floor of 16 A and the rating is capped by q0 when it is known: 100 A with q0
  // = 63 gives 63.
  const int c = premierAuMoins(CALIBRES_DEPART, std::max(16.0, courant));
  return q0 > 0 ? std::min<int>(c, static_cast<int>(q0)) : c;
}

// In whole volts, computed as U × 85 ÷ 100 so that 110 V gives 127 V and not 1.15 × 110 = 126.4999….
Seuils seuilsTension(double uMono) { return {js::round(uMono * 85 / 100), js::round(uMono * 115 / 100)}; }

std::vector<LigneCoffret> coffretDC(const ChampDC& c) {
  std::vector<LigneCoffret> dc;
  // No strings or no MPPT gives an empty DC board, and coffret then reports no DC enclosure.
  if (c.nStr <= 0 || c.nMppt <= 0) return dc;
  dc.push_back({"Interrupteur-sectionneur DC 2P", c.nMppt, 2, tensionSectionneur(c.vocFroid)});
  // Ucpv is 1.2 × Voc rounded up to the hundred, so 990 V gives 1188 V and then 1200 V; an unknown
  // Voc gives 600 V.
  const double ucpv = c.vocFroid > 0 ? centaineSup(1.2 * c.vocFroid) : 600;
  dc.push_back({"Parafoudre DC type 2 (PV)", c.nMppt, 2, "Ucpv ≥ " + fr(ucpv) + " V"});
  // Fuse holders appear only with 3 or more strings per MPPT, one per polarity per string.
  if (c.parMppt >= 3) dc.push_back({"Porte-fusible gPV 10 × 38", 2 * c.nStr, 1, "1 par polarité et par chaîne"});
  dc.push_back({"Disjoncteur DC 2P (sortie vers onduleur)", c.nMppt, 2,
                "courant ≥ " + fr(std::ceil(1.25 * c.iscChaine * c.parMppt - 1e-9)) + " A"});
  return dc;
}

Json coffret(const Json& projet, const Json& R) {
  const Site s = lireSite(projet, R);
  const ChampDC pv = champDC(R);
  const Json& ond = champ(R, "ond");
  // An inverter counts as present only when R.ond is an object with a non-null id.
  const bool onduleur = ond.is_object() && !champ(ond, "id").is_null();
  // sectDC tells tgbt whether the inverter already integrates the DC switch.
  if (onduleur && enTgbt(projet, R)) return tgbt(s, pv, booleen(champ(ond, "sectDC"), false));
  const std::vector<LigneCoffret> dc = coffretDC(pv);
  // Without an inverter there is no AC board, and tac is null.
  const std::vector<LigneCoffret> ac = onduleur ? coffretAC(s) : std::vector<LigneCoffret>{};
  return {{"dc", versJson(dc)}, {"ac", versJson(ac)},
          {"tdc", dc.empty() ? Json() : versJson(tailleModulaire(dc))},
          {"tac", ac.empty() ? Json() : versJson(tailleModulaire(ac))}, {"tgbt", false}};
}

Json versJson(const std::vector<LigneCoffret>& lignes) {
  Json r = Json::array();
  // Each line becomes the array [nom, q, modules, carac], the order given in the coffret entry's
  // output description.
  for (const LigneCoffret& l : lignes) r.push_back(Json::array({l.nom, l.q, l.modules, l.carac}));
  return r;
}

Json versJson(const Taille& t) { return {{"modules", t.modules}, {"reserve", t.reserve}, {"coffret", t.coffret}}; }

}  // namespace tessaro::verifs
