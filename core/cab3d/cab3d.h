#pragma once
// The technical room in 3D (TSCab3D): every device of a system with an inverter at its place on the
// wall with its real terminals, the proposed connections with their sections, the battery bank on its
// support, the rules of the wiring workshop and its assessment, the cable routes in the trunking, the
// cable list, the flows of the typical day, and the battery supports with their bill of materials.
//
// Room frame, in metres: the back wall is the plane z = 0, X along the wall (left negative), Y up, Z
// into the room; floor x −2.3 to 2.4, z 0 to 2.6; wall 2.9 m high; trunking at 0.92 m, 4.5 cm from the
// wall, x −1.9 to 2.05.
//
// Shape of `modele(P, R)` (stable: members are added, never renamed):
// {
//   local: bool,                    false for systems without an inverter, pumping, street lights
//   E: [{id, type, sous?, nom, court, pos: [x, y, z], w, h, d, x?, bornes: [port id], chaine?, rang?}],
//        type "onduleur" | "regulateur" | "traversee" | "coffret" (sous "dc" | "bat" | "ac") |
//        "batterie" | "ats" | "barrette" | "tableau"; pos = centre of the device's bottom face (wall
//        devices stand on the wall: z = d ÷ 2), user displacements (P.cab3d.dep) included; w, h, d the
//        size along X, Y, Z; x the equipment record (inverter, controller, battery); court a short name.
//   ports: [{id: "<device>:<terminal>", app: device id, appNom, nom, lib, pol: "+"|"-"|"L"|"N"|"PE",
//            dom: "pv"|"bat"|"ac"|"pe", pos: [x, y, z], dir: [dx, dy, dz]}],   lib = court + " " + nom
//   liens: [{a, b, dom, S [mm²], rem}],  the proposed connections, in the order k of their routes
//   notes: [texte],
//   bats: null | {n, nS, nP, montres, nSMontres, nPMontres, w, h, d, kg, chimie, typiques},
//   support: null | {type: "rack"|"socle"|"mur", parRangee}
// }
// `chemins({modele, faits?})` → [{a, b, k, pts: [[x, y, z]…], rayon [m], coul, rayure (colour or "")}]:
// the routes of the made connections when `faits` is given, else of the proposed ones.

#include <string>
#include <string_view>

#include "commun/json.h"

namespace tessaro::cab3d {

// Conductor colours by polarity, and the yellow stripe of the earth conductor.
Json couleurs();
// The unordered key of a pair of terminals.
std::string cle(std::string_view a, std::string_view b);

Json modele(const Json& projet, const Json& R);

// Workshop rule for connecting `a` to `b` with the connections already made: {ok, msg}.
Json controler(const Json& m, std::string_view a, std::string_view b, const Json& faits);
// Made connections against the proposed ones: {ok, total, manque, trop, note (score /20 or "—")}.
Json bilan(const Json& m, const Json& faits);

// Route of connection k between two terminals, and its cable radius [m] for a section [mm²].
Json trace(const Json& m, std::string_view a, std::string_view b, int k);
double rayonCable(double S);
Json chemins(const Json& m, const Json& faits);
// One row per made connection (or per proposed one when none is made): {de, vers, cable, S, coul, L, rem}.
Json listeCables(const Json& m, const Json& faits);

// Flows of the typical day at an hour: PV, house, battery, grid and generator, with the particles of
// each kind of cable.
Json flux(const Json& projet, const Json& R, double heure);

// Battery supports.
Json cornieres();
std::string typeSupport(const Json& projet, const Json& batterie, int n);
Json supports(const Json& projet, const Json& R);
// The technical sheet of the supports (HTML); for the dossier without its card and download button.
std::string fiche(const Json& s, bool pourDossier);
// The quote of the supports as workbook sheets for the XLSX writer.
Json devis(const Json& s);
// Stores R.supports and adds its lines to the bill of materials.
void appliquerSupports(const Json& projet, Json& R);

}  // namespace tessaro::cab3d
