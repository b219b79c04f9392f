// The room model: devices at their place with their terminals, and the proposed connections.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cab3d/cab3d.h"
#include "cab3d/interne.h"
#include "commun/js.h"
#include "sources/site.h"

namespace tessaro::cab3d {

namespace {

// Exit directions written to each port's `dir`: down for terminals under a device, up for
// terminals on its top face.
constexpr double SORTIE_BAS[3] = {0, -1, 0};
constexpr double SORTIE_HAUT[3] = {0, 1, 0};

// A terminal before placement: `cle` is appended to "device id:" to form the port id, `pol` is one
// of + − L N PE, and `dom` is one of pv bat ac pe.
struct Borne {
  std::string cle, nom, pol, dom;
};

// Sections of the project's cables [mm²], with the room's defaults.
struct Sections {
  double pv = 6, bat = 35, ac = 2.5;
};

// Reads R.cables.dc/bat/ac.S. Any missing entry keeps the room default through nombre's fallback.
Sections lireSections(const Json& R) {
  const Json& c = champ(R, "cables");
  Sections s;
  s.pv = nombre(champ(champ(c, "dc"), "S"), 6);
  s.bat = nombre(champ(champ(c, "bat"), "S"), 35);
  s.ac = nombre(champ(champ(c, "ac"), "S"), 2.5);
  return s;
}

Json point(double x, double y, double z) { return Json::array({x, y, z}); }
Json direction(const double (&d)[3]) { return Json::array({d[0], d[1], d[2]}); }

// Collects devices, ports, links and notes while the placers run. Ports are appended in creation
// order, which placerBarrette scans. Links are appended in route order k.
class Local {
 public:
  Json E = Json::array(), ports = Json::array(), liens = Json::array(), notes = Json::array();

  // A device centred at x with its bottom face at height y, standing at depth z (its centre).
  Json& appareil(const std::string& id, const std::string& type, const std::string& nom, const std::string& court,
                 double x, double y, double z, double w, double h, double d) {
    // The returned reference points into E. A later appareil call may reallocate E, so each placer
    // finishes one device's terminals before creating the next device.
    E.push_back({{"id", id}, {"type", type}, {"nom", nom}, {"court", court}, {"pos", point(x, y, z)},
                 {"w", w}, {"h", h}, {"d", d}, {"bornes", Json::array()}});
    return E.back();
  }

  // Terminals in a row along the underside (or the top) of a device, spaced min(45 mm, (w − 40 mm) ÷ n).
  void bornes(Json& app, const std::vector<Borne>& liste, bool dessus = false) {
    // No terminals: nothing to place, and no division by zero in the spacing.
    if (liste.empty()) return;
    const double w = nombre(app["w"], 0.3);
    // Example: a 0.33 m inverter with 13 terminals gives (0.33 − 0.04) ÷ 13 ≈ 22.3 mm. Two
    // terminals would give 145 mm, capped at 45 mm.
    const double pas = std::min(0.045, (w - 0.04) / liste.size());
    // The row is centred on the device: the first terminal sits (n − 1) × pitch ÷ 2 left of the
    // centre.
    const double x0 = nombre(app["pos"][0], 0) - pas * (liste.size() - 1) / 2;
    // Underside terminals sit at the bottom face (pos.y). Top terminals sit at pos.y + h.
    const double y = nombre(app["pos"][1], 0) + (dessus ? nombre(app["h"], 0) : 0);
    const double z = nombre(app["pos"][2], 0);
    for (std::size_t i = 0; i < liste.size(); ++i) {
      const Borne& b = liste[i];
      // The port id is "device:key", for example "ond:BAT+". Links and the workshop refer to
      // terminals by this id.
      const std::string id = texte(app["id"]).data() + std::string(":") + b.cle;
      ports.push_back({{"id", id}, {"app", app["id"]}, {"appNom", app["nom"]}, {"nom", b.nom},
                       {"lib", std::string(texte(app["court"])) + " " + b.nom}, {"pol", b.pol}, {"dom", b.dom},
                       {"pos", point(x0 + i * pas, y, z)}, {"dir", direction(dessus ? SORTIE_HAUT : SORTIE_BAS)}});
      app["bornes"].push_back(id);
    }
  }

  void lien(const std::string& a, const std::string& b, const std::string& dom, double S, const std::string& rem = "") {
    liens.push_back({{"a", a}, {"b", b}, {"dom", dom}, {"S", S}, {"rem", rem}});
  }

  // User displacements: device id → [dx, dy, dz]; "bats" moves every battery.
  void deplacer(const Json& dep) {
    // Anything other than an object means no displacement.
    if (!dep.is_object()) return;
    for (Json& app : E) {
      const std::string id(texte(app["id"]));
      // A battery takes its own entry when dep has an array under its id, else the shared "bats"
      // offset. Other devices use their id only.
      const Json& d = app["type"] == "batterie" && !champ(dep, id).is_array() ? champ(dep, "bats") : champ(dep, id);
      if (!d.is_array()) continue;
      // Missing components count as 0, so [0.5] moves along X only.
      const double dx[3] = {nombre(element(d, 0), 0), nombre(element(d, 1), 0), nombre(element(d, 2), 0)};
      for (int i = 0; i < 3; ++i) app["pos"][i] = nombre(app["pos"][i], 0) + dx[i];
      // The device's ports move by the same offset, so routes computed later still start at the
      // displaced terminals.
      for (Json& p : ports)
        if (p["app"] == app["id"])
          for (int i = 0; i < 3; ++i) p["pos"][i] = nombre(p["pos"][i], 0) + dx[i];
    }
  }
};

// Example: paire("PV1", "PV1", "pv") gives PV1+ "PV1 +" and PV1- "PV1 -".
std::vector<Borne> paire(const std::string& cle, const std::string& nom, const std::string& dom) {
  return {{cle + "+", nom + " +", "+", dom}, {cle + "-", nom + " -", "-", dom}};
}
void ajouter(std::vector<Borne>& a, const std::vector<Borne>& b) { a.insert(a.end(), b.begin(), b.end()); }
// Phase and neutral are in the ac domain. The protective earth is in the pe domain.
std::vector<Borne> phaseNeutreTerre(const std::string& cle, const std::string& nom) {
  return {{cle + "L", nom + " L", "L", "ac"}, {cle + "N", nom + " N", "N", "ac"}, {cle + "PE", nom + " PE", "PE", "pe"}};
}

struct Onduleur {
  std::string kind;
  bool mppt = false, batterie = false, entreeAC = false;
  int nMppt = 0;
};

// kind defaults to hybride. Chargers and pumps have no MPPT. nMppt is clamped to [1, shown
// strings], so nmppt 2 with 4 strings gives 2, and nmppt 3 with 1 string gives 1. Only grid-tie
// inverters lack battery terminals.
Onduleur lireOnduleur(const Json& projet, const Json& ond, int chaines) {
  Onduleur o;
  o.kind = texte(champ(ond, "kind"), "hybride");
  o.mppt = o.kind != "chargeur" && o.kind != "pompe";
  o.nMppt = o.mppt ? std::max(1, std::min(static_cast<int>(nombre(champ(ond, "nmppt"), 1)), chaines)) : 0;
  o.batterie = o.kind != "reseau";
  const bool ats = booleen(champ(champ(projet, "archi"), "ats"), false);
  o.entreeAC = o.kind == "hybride" || o.kind == "chargeur" || (o.kind == "autonome" && ats);
  return o;
}

void placerOnduleur(Local& l, const Json& ond, const Onduleur& o) {
  // Record sizes are in mm: L → width, l → height, e → depth, with defaults of 330 × 470 × 140.
  const double w = nombre(champ(ond, "L"), 330) / 1000, h = nombre(champ(ond, "l"), 470) / 1000,
               d = nombre(champ(ond, "e"), 140) / 1000;
  // When fab and mod give a lone space, the device is simply named "Onduleur".
  const std::string nom = std::string(texte(champ(ond, "fab"))) + " " + std::string(texte(champ(ond, "mod")));
  // The inverter is centred at x = 0, its bottom is at 1.0 m, and z = d ÷ 2 puts its back on the
  // wall.
  Json& app = l.appareil("ond", "onduleur", nom == " " ? "Onduleur" : nom, "Onduleur", 0, 1.0, d / 2, w, h, d);
  app["x"] = ond;
  std::vector<Borne> b;
  // Terminal order along the underside: PV pairs, BAT, AC IN, the output, then the chassis earth.
  for (int m = 1; m <= o.nMppt; ++m)
    ajouter(b, paire("PV" + std::to_string(m), "PV" + std::to_string(m), "pv"));
  if (o.batterie) ajouter(b, paire("BAT", "BAT", "bat"));
  if (o.entreeAC) ajouter(b, phaseNeutreTerre("ACIN", "AC IN"));
  // Grid-tie output keys stay ACOUTL/N/PE, so placerAC's "ond:ACOUT…" links and the earth-bar
  // exclusion still find them under the RÉSEAU names.
  if (o.kind == "reseau")
    ajouter(b, {{"ACOUTL", "RÉSEAU L", "L", "ac"}, {"ACOUTN", "RÉSEAU N", "N", "ac"}, {"ACOUTPE", "RÉSEAU PE", "PE", "pe"}});
  else
    ajouter(b, phaseNeutreTerre("ACOUT", "AC OUT"));
  b.push_back({"TERRE", "Terre châssis", "PE", "pe"});
  l.bornes(app, b);
}

// The controller has a fixed place and size left of the DC box, with PV, BAT and earth terminals
// underneath.
void placerRegulateur(Local& l, const Json& reg) {
  Json& app = l.appareil("reg", "regulateur", "Régulateur de charge " + std::string(texte(champ(reg, "mod"))), "Régulateur",
                         -0.82, 1.15, 0.05, 0.19, 0.26, 0.10);
  app["x"] = reg;
  std::vector<Borne> b = paire("PV", "PV", "pv");
  ajouter(b, paire("BAT", "BAT", "bat"));
  b.push_back({"TERRE", "Terre", "PE", "pe"});
  l.bornes(app, b);
}

// Roof entry, DC box and the PV cables: strings → box inputs, box outputs → inverter MPPT inputs (or the
// controller's single PV input).
void placerChaines(Local& l, int chaines, int nMppt, bool regulateur, double S) {
  // The roof entry sits high on the left of the wall, 2.72 m up, with one +/− pair per shown
  // string.
  Json& trav = l.appareil("trav", "traversee", "Traversée de toiture (arrivée des chaînes)", "Traversée", -1.45, 2.72, 0.05,
                          0.3, 0.1, 0.1);
  std::vector<Borne> arrivee, entrees, sorties;
  for (int s = 1; s <= chaines; ++s) {
    ajouter(arrivee, paire("C" + std::to_string(s), "Chaîne " + std::to_string(s), "pv"));
    ajouter(entrees, paire("E" + std::to_string(s), "Entrée chaîne " + std::to_string(s), "pv"));
  }
  l.bornes(trav, arrivee);
  Json& cdc = l.appareil("cdc", "coffret", "Coffret DC (boîte de jonction PV)", "Coffret DC", -0.45, 1.55, 0.07, 0.36, 0.42, 0.14);
  cdc["sous"] = "dc";
  // The string inputs go on the DC box's top face and the outputs underneath. Two bornes calls on
  // one device give two rows at different heights.
  l.bornes(cdc, entrees, true);
  // With a controller, a single output pair feeds reg:PV. Otherwise there is one output pair per
  // MPPT input.
  const int paires = regulateur ? 1 : nMppt;
  for (int m = 1; m <= paires; ++m)
    ajouter(sorties, paire("S" + std::to_string(m), regulateur ? "Sortie" : "Sortie MPPT " + std::to_string(m), "pv"));
  sorties.push_back({"TERRE", "Terre", "PE", "pe"});
  l.bornes(cdc, sorties);
  // Each string's + and − run from the roof entry to the matching DC box input.
  for (int s = 1; s <= chaines; ++s)
    for (const char* p : {"+", "-"}) l.lien("trav:C" + std::to_string(s) + p, "cdc:E" + std::to_string(s) + p, "pv", S);
  for (int m = 1; m <= paires; ++m)
    for (const char* p : {"+", "-"}) {
      const std::string vers = regulateur ? std::string("reg:PV") + p : "ond:PV" + std::to_string(m) + p;
      l.lien("cdc:S" + std::to_string(m) + p, vers, "pv", S);
    }
}

// The battery box, the batteries on their support, the series links and the box's links.
void placerBatteries(Local& l, const Json& projet, const Json& R, bool versOnduleur, bool regulateur, double S) {
  const int nS = enSerie(projet, R), nP = enParallele(projet, R);
  const Batterie b = lireBatterie(champ(R, "bat"));
  // At most 8 in series and 4 in parallel are drawn. For example, 12 × 6 = 72 batteries show 8 × 4
  // = 32, and a note says so.
  const int sM = std::min(8, nS), pM = std::min(4, nP), n = nS * nP, montres = sM * pM;
  if (n > montres)
    l.notes.push_back("Parc de " + std::to_string(n) + " batteries : la 3D en montre " + std::to_string(montres) +
                      " (même principe de câblage).");
  if (b.typiques) l.notes.push_back(noteDimensions(b));
  // The support type chooses the layout below: wall rows, rack levels, or rows on the floor or
  // plinth.
  const std::string type = typeSupport(projet, champ(R, "bat"), n);

  Json& cbat = l.appareil("cbat", "coffret", "Coffret batterie (fusibles, sectionneur, jeux de barres)", "Coffret batterie",
                          0.78, 1.0, 0.1, 0.34, 0.34, 0.2);
  cbat["sous"] = "bat";
  std::vector<Borne> bb;
  // Box terminals: to the inverter when it has battery terminals, to the controller when there is
  // one, then one pair per shown string, then earth.
  if (versOnduleur) ajouter(bb, paire("OND", "Vers onduleur", "bat"));
  if (regulateur) ajouter(bb, paire("REG", "Vers régulateur", "bat"));
  for (int p = 1; p <= pM; ++p) ajouter(bb, paire("CH" + std::to_string(p), "Chaîne " + std::to_string(p), "bat"));
  bb.push_back({"TERRE", "Terre", "PE", "pe"});
  l.bornes(cbat, bb);
  if (versOnduleur)
    for (const char* p : {"+", "-"}) l.lien(std::string("cbat:OND") + p, std::string("ond:BAT") + p, "bat", S);
  if (regulateur)
    for (const char* p : {"+", "-"}) l.lien(std::string("cbat:REG") + p, std::string("reg:BAT") + p, "bat", S);

  // Batteries per row for this support, at a pitch of battery width plus a 6 cm gap.
  const int rangee = parRangee(type, b.w);
  const double pas = b.w + 0.06;
  for (int p = 1; p <= pM; ++p)
    for (int i = 1; i <= sM; ++i) {
      // Fill order is string by string. With rangee 3 and sM 2, battery 2.1 has j = 2 (row 0,
      // column 2) and battery 2.2 has j = 3 (row 1, column 0).
      const int j = (p - 1) * sM + (i - 1), rang = j / rangee, col = j % rangee;
      // The last row may be partial. For example, 4 shown batteries at 3 per row leave 1 in row 1,
      // and that row is centred on its own.
      const int dansRangee = std::min(rangee, montres - rang * rangee);
      // Each row is centred on the battery box's x = 0.78: the row starts half its length to the
      // left, plus a half gap of 3 cm, plus whole pitches, plus half a battery.
      const double xCentre = 0.78 - dansRangee * pas / 2 + 0.03 + col * pas + b.w / 2;
      double x = xCentre, y = 0, z = 0.25 + b.d / 2;
      // Wall rows start at x = −1.75 and stack upward from 0.3 m with 12 cm between rows. The
      // batteries stand against the wall.
      if (type == "mur") {
        x = -1.75 + col * pas + b.w / 2;
        y = 0.3 + rang * (b.h + 0.12);
        z = b.d / 2;
      } else if (type == "rack") {
        // Rack levels stack from 0.16 m with 17 cm of clearance above each battery.
        y = 0.16 + rang * (b.h + 0.17);
      } else {
        // The plinth raises the batteries 10 cm. Otherwise they stand on the floor. Successive
        // rows go further into the room by depth + 0.35 m.
        y = type == "socle" ? 0.10 : 0;
        z = 0.25 + b.d / 2 + rang * (b.d + 0.35);
      }
      const std::string id = "bat" + std::to_string(p) + "." + std::to_string(i);
      Json& app = l.appareil(id, "batterie", "Batterie " + std::to_string(p) + "." + std::to_string(i), "Batterie " +
                             std::to_string(p) + "." + std::to_string(i), x, y, z, b.w, b.h, b.d);
      app["x"] = champ(R, "bat");
      app["chaine"] = p;
      app["rang"] = i;
      // Terminals go on top, except on the wall support, where they go underneath.
      l.bornes(app, {{"+", "+", "+", "bat"}, {"-", "-", "-", "bat"}}, type != "mur");
      // Series link from the previous battery's + to this one's −, for example bat1.1:+ →
      // bat1.2:-.
      if (i > 1)
        l.lien("bat" + std::to_string(p) + "." + std::to_string(i - 1) + ":+", id + ":-", "bat", S, "liaison série");
    }
  // Each shown string closes on its box pair: the first battery's − and the last battery's +.
  for (int p = 1; p <= pM; ++p) {
    const std::string s = "bat" + std::to_string(p) + ".";
    l.lien(s + "1:-", "cbat:CH" + std::to_string(p) + "-", "bat", S);
    l.lien(s + std::to_string(sM) + ":+", "cbat:CH" + std::to_string(p) + "+", "bat", S);
  }
}

// AC box, the house board and, for an inverter with an AC input, the grid or generator entry.
void placerAC(Local& l, const Json& projet, const Onduleur& o, double S) {
  const bool reseau = o.kind == "reseau";
  Json& cac = l.appareil("cac", "coffret",
                         std::string("Coffret AC de sortie (disjoncteur, différentiel 30 mA, parafoudre)") + (reseau ? " – injection" : ""),
                         "Coffret AC", 0.78, 1.55, 0.06, 0.36, 0.3, 0.12);
  cac["sous"] = "ac";
  // Box terminals: entry L/N/PE, departure L/N/PE, and the surge protector's earth.
  std::vector<Borne> b = phaseNeutreTerre("E", "Entrée");
  ajouter(b, phaseNeutreTerre("D", "Départ"));
  b.push_back({"SPD", "Terre parafoudre", "PE", "pe"});
  l.bornes(cac, b);
  Json& maison = l.appareil("maison", "tableau",
                            reseau ? "Départ vers le tableau / compteur" : "Départ vers le tableau de la maison", "Tableau",
                            1.95, 1.5, 0.05, 0.3, 0.4, 0.1);
  // The empty key gives the board the ids maison:L, maison:N and maison:PE.
  l.bornes(maison, phaseNeutreTerre("", ""));
  // Every kind of inverter has ACOUT keys (grid-tie ones too), so this output always exists.
  const char* sortie = "ond:ACOUT";
  // Each conductor gets two links, inverter → box entry and box departure → house board. The earth
  // uses the pe domain.
  for (const char* p : {"L", "N", "PE"}) {
    const std::string dom = std::string(p) == "PE" ? "pe" : "ac";
    l.lien(std::string(sortie) + p, std::string("cac:E") + p, dom, S);
    l.lien(std::string("cac:D") + p, std::string("maison:") + p, dom, S);
  }
  // Without an AC input there is no grid or generator entry device.
  if (!o.entreeAC) return;
  const std::string operateur = sources::nomDuReseau(projet);
  const bool ats = booleen(champ(champ(projet, "archi"), "ats"), false);
  Json& entree = l.appareil("ats", "ats",
                            ats ? "Inverseur de source " + operateur + " / groupe (ATS)" : "Arrivée " + operateur + " (ou groupe)",
                            ats ? "Inverseur" : "Arrivée", 1.95, 0.95, 0.075, 0.3, 0.4, 0.15);
  // The entry device has only phase and neutral terminals, which feed AC IN L and N.
  l.bornes(entree, {{"L", "Sortie L", "L", "ac"}, {"N", "Sortie N", "N", "ac"}});
  l.lien("ats:L", "ond:ACINL", "ac", S);
  l.lien("ats:N", "ond:ACINN", "ac", S);
}

// The main earth bar: one terminal per earth terminal of the devices, except the AC box's three-wire
// earths and the inverter's AC output earth, which run with their phase and neutral.
void placerBarrette(Local& l) {
  // Runs after all other devices are placed, because it collects the earth terminals from l.ports
  // as they stand.
  std::vector<std::string> terres;
  for (const Json& p : l.ports) {
    const std::string id(texte(p["id"]));
    if (p["pol"] != "PE") continue;
    // These earths are wired with their phase and neutral in placerAC, so they get no bar
    // terminal.
    if (id == "cac:EPE" || id == "cac:DPE" || id == "maison:PE" || id == "ond:ACOUTPE") continue;
    terres.push_back(id);
  }
  Json& bar = l.appareil("barrette", "barrette", "Barrette principale de terre (vers piquet)", "Barrette de terre", 1.5, 0.55,
                         0.03, 0.34, 0.05, 0.05);
  std::vector<Borne> b;
  for (std::size_t i = 0; i < terres.size(); ++i) {
    std::string court;
    // Each bar terminal is named after the earth it receives, for example "vers Onduleur Terre
    // châssis".
    for (const Json& p : l.ports)
      if (p["id"] == terres[i]) court = std::string(texte(p["lib"]));
    b.push_back({"T" + std::to_string(i + 1), "vers " + court, "PE", "pe"});
  }
  l.bornes(bar, b, true);
  for (std::size_t i = 0; i < terres.size(); ++i)
    l.lien(terres[i], "barrette:T" + std::to_string(i + 1), "pe", terres[i] == "ond:TERRE" ? 16 : 6);
}

// No room is modelled without an inverter record, for pumping or street-light systems, or for a
// pump-kind inverter.
bool sansLocal(const Json& projet, const Json& R) {
  const std::string systeme(texte(champ(projet, "systeme")));
  return !champ(R, "ond").is_object() || systeme == "pompage" || systeme == "lampadaire" ||
         texte(champ(champ(R, "ond"), "kind")) == "pompe";
}

// Moves the collected lists into the result, which leaves the Local empty.
Json resultat(Json m, Local& l, Json bats, Json support) {
  m["E"] = std::move(l.E);
  m["ports"] = std::move(l.ports);
  m["liens"] = std::move(l.liens);
  m["notes"] = std::move(l.notes);
  m["bats"] = std::move(bats);
  m["support"] = std::move(support);
  return m;
}

}  // namespace

Json modele(const Json& projet, const Json& R) {
  Local l;
  Json m = {{"local", false}};
  // Without a room the result keeps local false, empty device, port and link lists, one note, and
  // null bats and support.
  if (sansLocal(projet, R)) {
    l.notes.push_back("Pas de local technique à câbler : le système n'a pas d'onduleur (pompage, éclairage ou projet sans matériel).");
    return resultat(m, l, nullptr, nullptr);
  }
  const Json& ond = champ(R, "ond");
  const Json& reg = champ(R, "reg");
  const Sections S = lireSections(R);
  const int nStr = static_cast<int>(nombre(champ(champ(R, "chaines"), "nStr"), 0));
  // Shown strings are clamped to 0…4. The real count only appears in the note.
  const int chaines = std::min(4, std::max(0, nStr));
  if (nStr > 4)
    l.notes.push_back(std::to_string(nStr) + " chaînes : la 3D en montre 4, le coffret DC réel en reçoit " +
                      std::to_string(nStr) + ".");
  // The inverter reads the shown string count, so nMppt never exceeds it.
  const Onduleur o = lireOnduleur(projet, ond, chaines);
  placerOnduleur(l, ond, o);
  const bool regulateur = reg.is_object();
  if (regulateur) placerRegulateur(l, reg);
  // PV devices appear only with at least one string and something to take them: MPPT inputs or a
  // controller.
  if (chaines > 0 && (o.mppt || regulateur)) placerChaines(l, chaines, o.nMppt, regulateur, S.pv);
  // Batteries need a battery record and a bank of at least one battery.
  const bool batteries = champ(R, "bat").is_object() && enSerie(projet, R) * enParallele(projet, R) > 0;
  if (batteries) placerBatteries(l, projet, R, o.batterie, regulateur, S.bat);
  placerAC(l, projet, o, S.ac);
  // The earth bar comes after every other device. Displacements come last, so they also move the
  // bar and its ports.
  placerBarrette(l);
  l.deplacer(champ(champ(projet, "cab3d"), "dep"));

  Json bats = nullptr, support = nullptr;
  if (batteries) {
    const Batterie b = lireBatterie(champ(R, "bat"));
    const int nS = enSerie(projet, R), nP = enParallele(projet, R);
    const std::string type = typeSupport(projet, champ(R, "bat"), nS * nP);
    // The same figures placerBatteries used: total, series and parallel counts, shown counts
    // capped at 8 and 4, size, mass and chemistry.
    bats = {{"n", nS * nP}, {"nS", nS}, {"nP", nP}, {"montres", std::min(8, nS) * std::min(4, nP)},
            {"nSMontres", std::min(8, nS)}, {"nPMontres", std::min(4, nP)}, {"w", b.w}, {"h", b.h}, {"d", b.d},
            {"kg", b.kg}, {"chimie", b.chimie}, {"typiques", b.typiques}};
    // A built-in battery gives an empty support type, and support stays null.
    if (!type.empty()) support = {{"type", type}, {"parRangee", parRangee(type, b.w)}};
  }
  m["local"] = true;
  return resultat(m, l, std::move(bats), std::move(support));
}

}  // namespace tessaro::cab3d
