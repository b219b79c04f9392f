// Entries of the file exchanges: TSEchanges (zip, XLSX, CSV, appliance lists, PVsyst files, 3D exports).

#include <algorithm>

#include "appel/modules.h"
#include "data/classeur.h"
#include "echanges/besoins.h"
#include "echanges/maillages.h"
#include "echanges/pvsyst.h"
#include "echanges/xlsx.h"
#include "echanges/zip.h"

namespace tessaro {

namespace {

using namespace echanges;

// {annee, mois, jour, heure, minute, seconde} of the local clock; 1980-01-01 when missing.
DateDos dateDe(const Json& d) {
  // Each field is read on its own with 0 as its default and cast to int, so an object with only
  // some fields still reaches dateDos, with zeros for the others.
  return dateDos(static_cast<int>(entier(champ(d, "annee"), 0)), static_cast<int>(entier(champ(d, "mois"), 0)),
                 static_cast<int>(entier(champ(d, "jour"), 0)), static_cast<int>(entier(champ(d, "heure"), 0)),
                 static_cast<int>(entier(champ(d, "minute"), 0)), static_cast<int>(entier(champ(d, "seconde"), 0)));
}

// Wraps bytes in the result shape shared by zipEcrire, xlsx, stl and glb. taille is the byte count
// before base64 encoding: 3 bytes give taille 3 and a 4-character base64 text.
Json fichier(std::string_view type, const std::string& octets) {
  return Json::object({{"type", type}, {"base64", classeur::encoderBase64(octets)}, {"taille", octets.size()}});
}

// Builds one entry per element of argument 0, in order, and hands them all to ecrireZip with the
// single date read from argument 1. A string base64 field wins over data; otherwise data is stored
// as its text.
Json zipEcrire(const Arguments& args) {
  std::vector<EntreeZip> entrees;
  for (const Json& e : args.valeur(0)) {
    // Every entry starts as Deflate; only stocke set to true switches it to Stockee below.
    EntreeZip entree{std::string(texte(champ(e, "nom"))), {}, Compression::Deflate};
    const Json& base64 = champ(e, "base64");
    if (base64.is_string()) {
      const auto octets = classeur::decoderBase64(texte(base64));
      // The first undecodable entry aborts the whole call. The entries already built are dropped,
      // and the result is an {erreur} naming that entry instead of a file.
      if (!octets) return Json::object({{"erreur", "Contenu base64 illisible : " + entree.nom}});
      entree.data = *octets;
    } else {
      entree.data = std::string(texte(champ(e, "data")));
    }
    if (booleen(champ(e, "stocke"), false)) entree.compression = Compression::Stockee;
    entrees.push_back(std::move(entree));
  }
  return fichier("application/zip", ecrireZip(entrees, dateDe(args.valeur(1))));
}

// Argument 0 is the sheet list, 1 the title and 2 the date object. The result has the same {type,
// base64, taille} shape as the zip.
Json xlsx(const Arguments& args) {
  return fichier("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                 ecrireXlsx(args.valeur(0), args.texte(1), dateDe(args.valeur(2))));
}

// The failure shape used by zipLire and lireXlsx; zipEcrire builds the same shape inline.
Json erreur(std::string texte) { return Json::object({{"erreur", std::move(texte)}}); }

// Failures come from two stages, each reported as {erreur}: base64 that does not decode, then an
// error from the archive reader. On success each member becomes a key holding its bytes re-encoded
// in base64. A name met twice keeps the last member's bytes.
Json zipLire(const Arguments& args) {
  const auto octets = classeur::decoderBase64(args.texte(0));
  if (!octets) return erreur("Fichier ZIP / XLSX illisible");
  const classeur::Archive lu = classeur::lireZip(*octets);
  if (!lu.erreur.empty()) return erreur(lu.erreur);
  Json membres = Json::object();
  for (const auto& [nom, data] : lu.membres) membres[nom] = classeur::encoderBase64(data);
  return membres;
}

Json lireXlsx(const Arguments& args) {
  const auto octets = classeur::decoderBase64(args.texte(0));
  // Undecodable base64 becomes a Lecture with no rows and the same message zipLire gives. Both
  // failure paths then end in the single erreur check below.
  const classeur::Lecture lu =
      octets ? classeur::lireXlsx(*octets) : classeur::Lecture{Json::array(), "Fichier ZIP / XLSX illisible"};
  return lu.erreur.empty() ? lu.lignes : erreur(lu.erreur);
}

// Rows of a CSV text; rows whose cells are all blank are left out.
Json lireCsv(const Arguments& args) {
  Json lignes = Json::array();
  for (Json& ligne : classeur::lireCsv(args.texte(0))) {
    // A row is blank when the text of every cell holds only spaces and tabs. An empty row counts
    // as blank too, since all_of is true when there are no cells. For example, the line " , "
    // gives two one-space cells and is dropped.
    const bool vide = std::all_of(ligne.begin(), ligne.end(), [](const Json& c) {
      return texte(c).find_first_not_of(" \t") == std::string_view::npos;
    });
    if (!vide) lignes.push_back(std::move(ligne));
  }
  return lignes;
}

// These adapters only pass their arguments by position to the echanges functions of the same name
// and return that JSON unchanged.
Json besoinsDepuisLignes(const Arguments& args) { return echanges::besoinsDepuisLignes(args.valeur(0)); }
Json depuisTelec(const Arguments& args) { return echanges::depuisTelec(args.valeur(0)); }
Json panDepuisPvsyst(const Arguments& args) { return echanges::panDepuisPvsyst(args.texte(0), args.texte(1)); }
Json ondDepuisPvsyst(const Arguments& args) { return echanges::ondDepuisPvsyst(args.texte(0), args.texte(1)); }
Json siteDepuisPvsyst(const Arguments& args) { return echanges::siteDepuisPvsyst(args.texte(0)); }
Json panVersPvsyst(const Arguments& args) { return echanges::panVersPvsyst(args.valeur(0)); }
Json ondVersPvsyst(const Arguments& args) { return echanges::ondVersPvsyst(args.valeur(0)); }
Json besoinsPvsyst(const Arguments& args) { return echanges::besoinsPvsyst(args.valeur(0)); }

// The OBJ text and its material library are returned side by side as two texts, not as base64
// files. Argument 1 is the name handed to objDe.
Json obj(const Arguments& args) {
  const Obj o = objDe(args.valeur(0), args.texte(1));
  return Json::object({{"obj", o.obj}, {"mtl", o.mtl}});
}
Json stl(const Arguments& args) { return fichier("model/stl", stlDe(args.valeur(0))); }
Json glb(const Arguments& args) { return fichier("model/gltf-binary", glbDe(args.valeur(0))); }

// Shared optional date argument. Its default is an empty object, which dateDe reads as all zeros.
Argument date() { return arg::objet("date").parDefaut(Json::object()); }

}  // namespace

// Each registration gives the call name, a description, the argument list, a description of the
// result and the handler. The order of the argument list is the index order in which the handler
// reads Arguments, so reordering one without the other shifts the values.
void enregistrerEchanges(Table& table) {
  table.ajouter({"TSEchanges.zipEcrire",
                 "archive zip (membres compressés quand ils y gagnent)",
                 {arg::tableau("entrees"), date()},
                 "{type: \"application/zip\", base64, taille} ; entrée {nom, data (texte) | base64, stocke?}",
                 zipEcrire});
  table.ajouter({"TSEchanges.xlsx",
                 "classeur XLSX : feuilles {nom, lignes, larg, entete?}, formules {f, v}, styles {v, s}",
                 {arg::tableau("feuilles"), arg::texte("titre").parDefaut(""), date()},
                 "{type, base64, taille}",
                 xlsx});
  table.ajouter({"TSEchanges.zipLire",
                 "membres d'une archive zip (plafonds : 256 Mo décompressés, 10 000 fichiers)",
                 {arg::texte("base64")},
                 "{nom: base64}, ou {erreur}",
                 zipLire});
  table.ajouter({"TSEchanges.lireXlsx", "lignes de la première feuille d'un classeur", {arg::texte("base64")},
                 "tableau de lignes, ou {erreur}", lireXlsx});
  table.ajouter({"TSEchanges.lireCsv", "lignes d'un texte CSV (lignes vides omises)", {arg::texte("texte")},
                 "tableau de lignes de textes", lireCsv});
  table.ajouter({"TSEchanges.besoinsDepuisLignes",
                 "appareils tirés des lignes d'un tableur (en-tête parmi les 15 premières lignes)",
                 {arg::tableau("lignes")},
                 "{besoins: [{nom, w [W], qte, h [h/j], nuit, pic}]}, ou {erreur}",
                 besoinsDepuisLignes});
  table.ajouter({"TSEchanges.depuisTelec", "nom, client, adresse et besoins d'un projet .telec", {arg::objet("projet")},
                 "{nom, client, adresse, besoins}", depuisTelec});
  table.ajouter({"TSEchanges.panDepuisPvsyst", "fiche panneau d'un fichier .PAN",
                 {arg::texte("texte"), arg::texte("nomFichier").parDefaut("")}, "fiche, ou {erreur}", panDepuisPvsyst});
  table.ajouter({"TSEchanges.ondDepuisPvsyst", "fiche onduleur réseau d'un fichier .OND",
                 {arg::texte("texte"), arg::texte("nomFichier").parDefaut("")}, "fiche, ou {erreur}", ondDepuisPvsyst});
  table.ajouter({"TSEchanges.siteDepuisPvsyst", "site d'un fichier .SIT / .PRJ", {arg::texte("texte")},
                 "{lat [°], lon [°], alt [m], nom}, ou {erreur}", siteDepuisPvsyst});
  table.ajouter({"TSEchanges.panVersPvsyst", "texte .PAN d'une fiche panneau", {arg::objet("panneau")},
                 "texte (lignes CR LF)", panVersPvsyst});
  table.ajouter({"TSEchanges.ondVersPvsyst", "texte .OND d'une fiche onduleur", {arg::objet("onduleur")},
                 "texte (lignes CR LF)", ondVersPvsyst});
  table.ajouter({"TSEchanges.besoinsPvsyst", "besoins horaires au format CSV de PVsyst",
                 {arg::tableau("profil")}, "texte ; profil de 24 puissances [W]", besoinsPvsyst});
  table.ajouter({"TSEchanges.obj", "export OBJ des maillages {nom, pos, nor, col}, avec sa bibliothèque .mtl",
                 {arg::tableau("maillages"), arg::texte("nom").parDefaut("scene")}, "{obj, mtl}", obj});
  table.ajouter({"TSEchanges.stl", "export STL binaire (Z vers le haut)", {arg::tableau("maillages")},
                 "{type, base64, taille}", stl});
  table.ajouter({"TSEchanges.glb", "export glTF binaire (GLB)", {arg::tableau("maillages")},
                 "{type, base64, taille}", glb});
}

}  // namespace tessaro
