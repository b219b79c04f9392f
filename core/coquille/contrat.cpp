/*
 * Checks a results object R against a JSON schema and lists its departures as readable paths, such
 * as "R.liste[1].q : nombre attendu, booleen trouvé". verifier resolves "@nom" references through
 * the types table and dispatches leaves, arrays and objects, the last to verifierObjet, which
 * recurses back into verifier. A Contexte carries the types and the shared departure list through
 * the recursion. Two separate walks list the optional members a value fills (remplir) and those
 * the schema declares (optionnels), so the two lists can be compared.
 */
#include "coquille/contrat.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace tessaro::coquille {

namespace {

// find returns npos when there is no space, and substr then keeps the whole leaf. Example: "nombre
// kWc" gives "nombre".
std::string_view typeDeFeuille(std::string_view feuille) { return feuille.substr(0, feuille.find(' ')); }

// Any kind not matched above is named "objet".
const char* nomDuType(const Json& v) {
  if (v.is_null()) return "null";
  if (v.is_boolean()) return "booleen";
  if (v.is_number()) return "nombre";
  if (v.is_string()) return "texte";
  if (v.is_array()) return "tableau";
  return "objet";
}

// An unknown first word accepts no value, so a misspelt leaf reports every value it meets.
bool accepte(std::string_view type, const Json& v) {
  if (type == "tout") return true;
  if (type == "nombre") return v.is_number();
  if (type == "texte") return v.is_string();
  if (type == "booleen") return v.is_boolean();
  if (type == "tableau") return v.is_array();
  if (type == "objet") return v.is_object();
  return false;
}

bool estCommentaire(const std::string& cle) { return !cle.empty() && cle[0] == '_'; }
bool estOptionnel(const std::string& cle) { return !cle.empty() && cle.back() == '?'; }
// Example: "kg?" gives "kg", and "id" stays "id".
std::string nomDuMembre(const std::string& cle) { return estOptionnel(cle) ? cle.substr(0, cle.size() - 1) : cle; }

struct Contexte {
  const Json& types;
  std::vector<std::string>& ecarts;
};

// A leaf "@nom" stands for the schema types.nom.
const Json& resoudre(const Json& schema, const Json& types) {
  if (schema.is_string()) {
    const std::string& t = schema.get_ref<const std::string&>();
    // Example: "@piece" resolves to types.piece.
    if (!t.empty() && t[0] == '@') return champ(types, std::string_view(t).substr(1));
  }
  return schema;
}

void verifier(const Json& schema, const Json& v, const std::string& chemin, Contexte& c);

void verifierObjet(const Json& schema, const Json& v, const std::string& chemin, Contexte& c) {
  std::vector<std::string>& ecarts = c.ecarts;
  if (!v.is_object()) {
    ecarts.push_back(chemin + " : objet attendu, " + nomDuType(v) + " trouvé");
    return;
  }
  // Without "*", every member of the value must appear in the schema, under its plain name or with
  // "?". Otherwise it is reported as absent from the contract.
  if (!schema.contains("*")) {
    for (auto m = v.begin(); m != v.end(); ++m)
      if (!schema.contains(m.key()) && !schema.contains(m.key() + "?"))
        ecarts.push_back(chemin + "." + m.key() + " : membre absent du contrat");
  }
  for (auto it = schema.begin(); it != schema.end(); ++it) {
    if (estCommentaire(it.key())) continue;
    // "*" applies its schema to every member of the value, whatever its key.
    if (it.key() == "*") {
      for (auto m = v.begin(); m != v.end(); ++m) verifier(it.value(), m.value(), chemin + "." + m.key(), c);
      continue;
    }
    const std::string nom = nomDuMembre(it.key());
    const Json& membre = champ(v, nom);
    // A missing member and a null one are treated alike. Only a mandatory one is reported.
    if (membre.is_null()) {
      if (!estOptionnel(it.key())) ecarts.push_back(chemin + "." + nom + " : absent");
      continue;
    }
    verifier(it.value(), membre, chemin + "." + nom, c);
  }
}

void verifier(const Json& schemaBrut, const Json& v, const std::string& chemin, Contexte& c) {
  const Json& schema = resoudre(schemaBrut, c.types);
  std::vector<std::string>& ecarts = c.ecarts;
  if (schema.is_string()) {
    const std::string_view type = typeDeFeuille(schema.get_ref<const std::string&>());
    if (!accepte(type, v)) ecarts.push_back(chemin + " : " + std::string(type) + " attendu, " + nomDuType(v) + " trouvé");
    // Beyond the type, number leaves reject infinities and NaN. Only float values can hold them,
    // so integers skip the check.
    if (type == "nombre" && v.is_number_float() && !std::isfinite(v.get<double>()))
      ecarts.push_back(chemin + " : nombre non fini");
    return;
  }
  if (schema.is_array()) {
    if (!v.is_array()) {
      ecarts.push_back(chemin + " : tableau attendu, " + nomDuType(v) + " trouvé");
      return;
    }
    // An empty array schema checks only that the value is an array.
    if (schema.empty()) return;
    // The single element schema applies to each index. Example: the path of element 1 of R.liste
    // is "R.liste[1]".
    for (std::size_t i = 0; i < v.size(); ++i) verifier(schema[0], v[i], chemin + "[" + std::to_string(i) + "]", c);
    return;
  }
  if (schema.is_object()) verifierObjet(schema, v, chemin, c);
  // A null schema is reported. Schemas of other kinds (numbers, booleans) check nothing.
  if (schema.is_null()) ecarts.push_back(chemin + " : type inconnu du contrat");
}

}  // namespace

std::vector<std::string> ecartsAuContrat(const Json& document, const Json& valeur) {
  std::vector<std::string> ecarts;
  Contexte c{champ(document, "types"), ecarts};
  // The walk starts at the document's R schema, with the path "R".
  verifier(champ(document, "R"), valeur, "R", c);
  return ecarts;
}

namespace {

// The name of the type a leaf "@nom" refers to, else empty.
std::string_view nomDeType(const Json& schema) {
  if (!schema.is_string()) return {};
  const std::string& t = schema.get_ref<const std::string&>();
  return !t.empty() && t[0] == '@' ? std::string_view(t).substr(1) : std::string_view();
}

// Members reached through a type are named from the type ("@onduleur.ubat"), wherever the type is used.
void remplir(const Json& schemaBrut, const Json& types, const Json& valeur, std::string chemin,
             std::vector<std::string>& remplis) {
  // Below a reference the path restarts at the type's name, so a member of type piece reads
  // "@piece.kg" wherever piece is used.
  if (!nomDeType(schemaBrut).empty()) chemin = "@" + std::string(nomDeType(schemaBrut));
  const Json& schema = resoudre(schemaBrut, types);
  if (schema.is_array() && !schema.empty() && valeur.is_array()) {
    // Elements share the suffix "[]" with no index, so all elements of an array report the same
    // path.
    for (const Json& e : valeur) remplir(schema[0], types, e, chemin + "[]", remplis);
    return;
  }
  // Leaves and shape mismatches stop the walk. "*" maps are skipped too.
  if (!schema.is_object() || !valeur.is_object()) return;
  for (auto it = schema.begin(); it != schema.end(); ++it) {
    if (estCommentaire(it.key()) || it.key() == "*") continue;
    const std::string nom = nomDuMembre(it.key());
    const Json& membre = champ(valeur, nom);
    if (membre.is_null()) continue;
    // Only optional members are recorded, but mandatory ones are still descended into, so optional
    // members nested in them are found as well.
    if (estOptionnel(it.key())) remplis.push_back(chemin + "." + nom);
    remplir(it.value(), types, membre, chemin + "." + nom, remplis);
  }
}

// Members of a type (library records, whose fields vary from record to record) and members of unknown
// shape ("tout") are not listed: no project is expected to fill them.
void optionnels(const Json& schema, const std::string& chemin, std::vector<std::string>& chemins) {
  // A leaf "@nom" is a string, not an object, so the walk stops there and members of types are
  // never listed.
  if (schema.is_array() && !schema.empty()) return optionnels(schema[0], chemin + "[]", chemins);
  if (!schema.is_object()) return;
  for (auto it = schema.begin(); it != schema.end(); ++it) {
    if (estCommentaire(it.key()) || it.key() == "*") continue;
    const std::string sous = chemin + "." + nomDuMembre(it.key());
    // Example: "libre?": "tout" is skipped, while "t?": "texte" is listed as R.t.
    const bool inconnu = it.value().is_string() && typeDeFeuille(it.value().get_ref<const std::string&>()) == "tout";
    if (estOptionnel(it.key()) && !inconnu) chemins.push_back(sous);
    optionnels(it.value(), sous, chemins);
  }
}

}  // namespace

void membresRemplis(const Json& document, const Json& valeur, std::vector<std::string>& remplis) {
  remplir(champ(document, "R"), champ(document, "types"), valeur, "R", remplis);
}

std::vector<std::string> membresOptionnels(const Json& document) {
  std::vector<std::string> chemins;
  optionnels(champ(document, "R"), "R", chemins);
  return chemins;
}

}  // namespace tessaro::coquille
