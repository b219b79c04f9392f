// Entries of the Word document writer (TSDocxNatif).

#include "appel/modules.h"
#include "data/classeur.h"
#include "docx/docx.h"

namespace tessaro {

namespace {

// {type, base64, taille, nonPlaces}: the .docx of the HTML, and the pictures that could not be placed.
Json creerEntree(const Arguments& a) {
  const Json& o = a.valeur(1);
  docx::Options options;
  options.titre = std::string(texte(champ(o, "titre")));
  options.brouillon = booleen(champ(o, "brouillon"), false);
  options.date = std::string(texte(champ(o, "date"), "1980-01-01T00:00:00Z"));
  const docx::Document d = docx::parties(a.texte(0), options);
  const std::string octets = docx::ecrire(d, options.date);
  return {{"type", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
          {"base64", classeur::encoderBase64(octets)},
          {"taille", octets.size()},
          {"nonPlaces", d.nonPlaces}};
}

}  // namespace

void enregistrerDocx(Table& t) {
  t.ajouter({"TSDocxNatif.creer",
             "document Word (.docx) d'un document HTML : titres navigables, tableaux, images PNG/JPEG, page de garde, "
             "sections paysage des planches A3, pied de page numéroté, mode brouillon",
             {arg::texte("html"), arg::objet("options").parDefaut(Json::object())},
             "{type, base64, taille, nonPlaces [texte]} ; options {titre?, brouillon?, date \"AAAA-MM-JJThh:mm:ssZ\"}",
             creerEntree});
}

}  // namespace tessaro
