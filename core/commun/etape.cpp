#include "commun/etape.h"

namespace tessaro {

Json versJson(Etape&& e) {
  Json d = Json::array();
  for (auto& l : e.donnees) d.push_back(Json::array({std::move(l[0]), std::move(l[1]), std::move(l[2])}));
  Json j = Json::object();
  if (!e.id.empty()) j["id"] = std::move(e.id);
  j["titre"] = std::move(e.titre);
  j["donnees"] = std::move(d);
  j["formule"] = std::move(e.formule);
  j["an"] = std::move(e.an);
  j["res"] = std::move(e.res);
  j["verif"] = e.verifiee ? Json{{"txt", std::move(e.verif)}, {"ok", e.ok}} : Json();
  j["ref"] = std::move(e.ref);
  return j;
}

}  // namespace tessaro
