// Entries of the file exchanges: TSEchanges (zip, XLSX).

#include "appel/modules.h"
#include "data/classeur.h"
#include "echanges/xlsx.h"
#include "echanges/zip.h"

namespace tessaro {

namespace {

using namespace echanges;

// {annee, mois, jour, heure, minute, seconde} of the local clock; 1980-01-01 when missing.
DateDos dateDe(const Json& d) {
  return dateDos(static_cast<int>(entier(champ(d, "annee"), 0)), static_cast<int>(entier(champ(d, "mois"), 0)),
                 static_cast<int>(entier(champ(d, "jour"), 0)), static_cast<int>(entier(champ(d, "heure"), 0)),
                 static_cast<int>(entier(champ(d, "minute"), 0)), static_cast<int>(entier(champ(d, "seconde"), 0)));
}

Json fichier(std::string_view type, const std::string& octets) {
  return Json::object({{"type", type}, {"base64", classeur::encoderBase64(octets)}, {"taille", octets.size()}});
}

Json zipEcrire(const Arguments& args) {
  std::vector<EntreeZip> entrees;
  for (const Json& e : args.valeur(0)) {
    EntreeZip entree{std::string(texte(champ(e, "nom"))), {}, Compression::Deflate};
    const Json& base64 = champ(e, "base64");
    if (base64.is_string()) {
      const auto octets = classeur::decoderBase64(texte(base64));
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

Json xlsx(const Arguments& args) {
  return fichier("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                 ecrireXlsx(args.valeur(0), args.texte(1), dateDe(args.valeur(2))));
}

Argument date() { return arg::objet("date").parDefaut(Json::object()); }

}  // namespace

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
}

}  // namespace tessaro
