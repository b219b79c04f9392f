/*
 * Builds the site's energy sources. The project's `sources` list is normalised when present,
 * otherwise a default list is derived from the system, generator and PV settings. The list is then
 * stably sorted by priority, and the solar entries are removed to give the switch inputs S1, S2, …
 * in that order.
 */
#include "sources/liste.h"

#include <algorithm>

#include "sources/archi.h"
#include "sources/site.h"

namespace tessaro::sources {

namespace {

// Any other priority text ranks with "secours".
int rang(const std::string& prio) {
  if (prio == "principale") return 0;
  if (prio == "secondaire") return 1;
  return 2;
}

}  // namespace

std::vector<Source> parDefaut(const Json& projet) {
  std::vector<Source> l;
  const std::string_view systeme = texte(champ(projet, "systeme"));
  if (avecReseau(systeme)) l.push_back({"reseau", "Réseau " + nomDuReseau(projet), 0, "principale"});
  const double kvaGE = nombre(champ(champ(projet, "groupe"), "kva"), 0);
  // A generator becomes the main source only when there is no grid before it.
  if (kvaGE > 0) l.push_back({"groupe", "Groupe électrogène", kvaGE, l.empty() ? "principale" : "secours"});
  // Solar is left out only for a grid-only system whose `avecPV` is explicitly false.
  if (!(systeme == "reseau" && !booleen(champ(projet, "avecPV"), true)))
    l.push_back({"solaire", "Solaire", 0, l.empty() ? "principale" : "secondaire"});
  return l;
}

std::vector<Source> depuisJson(const Json& liste) {
  std::vector<Source> l;
  if (!liste.is_array()) return l;
  for (const Json& s : liste) {
    Source x;
    x.type = std::string(texte(champ(s, "type"), "reseau"));
    // Normalises each entry: unknown types become "reseau", empty names get a type default,
    // negative ratings become 0, and unknown priorities become "secours".
    if (x.type != "groupe" && x.type != "solaire") x.type = "reseau";
    x.nom = std::string(texte(champ(s, "nom")));
    if (x.nom.empty()) x.nom = x.type == "groupe" ? "GE" : x.type == "solaire" ? "Solaire" : "Réseau";
    x.kva = std::max(0.0, nombre(champ(s, "kva"), 0));
    x.prio = std::string(texte(champ(s, "prio"), "secours"));
    if (x.prio != "principale" && x.prio != "secondaire") x.prio = "secours";
    l.push_back(std::move(x));
  }
  return l;
}

std::vector<Source> lire(const Json& projet) {
  const Json& s = champ(projet, "sources");
  // An empty `sources` array counts as absent, so the default list is used.
  return s.is_array() && !s.empty() ? depuisJson(s) : parDefaut(projet);
}

std::vector<Source> ordre(std::vector<Source> liste) {
  // Stable sorting keeps the input order among equal priorities, for example two backup
  // generators.
  std::stable_sort(liste.begin(), liste.end(),
                   [](const Source& a, const Source& b) { return rang(a.prio) < rang(b.prio); });
  return liste;
}

std::vector<Source> ordonnees(const Json& projet) { return ordre(lire(projet)); }

std::vector<Source> nonSolaires(const Json& projet) {
  std::vector<Source> l = ordonnees(projet);
  l.erase(std::remove_if(l.begin(), l.end(), [](const Source& s) { return s.type == "solaire"; }), l.end());
  return l;
}

Json versJson(const std::vector<Source>& liste) {
  Json r = Json::array();
  for (const Source& s : liste) r.push_back({{"type", s.type}, {"nom", s.nom}, {"kva", s.kva}, {"prio", s.prio}});
  return r;
}

}  // namespace tessaro::sources
