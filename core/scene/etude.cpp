/*
 * Builds the array the shading study reads, derives one key from every input that the study and
 * the hourly shading table use, and runs or reuses the study. champEtude joins the layout's panels
 * with the obstacles, the site model's albedo and soiling, and the mounting. cleEtude puts the
 * weather, the rounded panel geometry, the panel record, the obstacles, the site values and the
 * losses into a JSON array and hashes its text. calculerEtude always computes. etapeEtude compares
 * the cached key with the current key, and it computes only on a miss, when avecEtude is set and
 * the monthly weather is present.
 */
#include "scene/etude.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "calc/jourtype.h"
#include "commun/js.h"
#include "data/donnees.h"
#include "irradiance/tableombre.h"
#include "scene/volumes.h"

namespace tessaro::scene {

namespace {

// 64-bit FNV-1a over the bytes of a text, as 16 hexadecimal digits.
std::string empreinte(std::string_view texte) {
  // The 64-bit FNV offset basis. Each byte is XORed in before the multiply by the FNV prime; that
  // order is what makes it FNV-1a.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : texte) {
    // The cast to unsigned char keeps bytes above 127 from sign-extending into the high bits of
    // the hash.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  // 16 hex digits plus the terminator. %016llx zero-pads, so the key always has 16 characters.
  char sortie[17];
  std::snprintf(sortie, sizeof sortie, "%016llx", static_cast<unsigned long long>(h));
  return sortie;
}

// A length or a unit-vector component as a whole number of `pas`: sub-step changes keep the key.
double pas(double x, double unite) { return js::round(x / unite); }

// All three components use the same step: millimetres for corners, 1e-4 for unit normals.
Json vecteur(const calc::Vecteur3& v, double unite) {
  return Json::array({pas(v.x, unite), pas(v.y, unite), pas(v.z, unite)});
}

// Copies the twelve monthly values in month order, so changing any single month changes the key.
Json douze(const std::array<double, 12>& v) {
  Json t = Json::array();
  for (const double x : v) t.push_back(x);
  return t;
}

// The latitude and the monthly arrays come from the parsed weather. The longitude is read straight
// from meteo.lon, and 0 is used when it is absent.
Json cleMeteo(const Json& P) {
  const calc::MeteoMensuelle m = calc::lireMeteoMensuelle(champ(P, "meteo"));
  return Json::array({m.lat, nombre(champ(champ(P, "meteo"), "lon"), 0), douze(m.ghi), douze(m.t), douze(m.tmax),
                      douze(m.tmin)});
}

Json clePanneaux(const calc::Champ& c) {
  // Corners are rounded to the millimetre, normals to 1e-4, tilt and azimuth to a hundredth of a
  // degree, and mounting height to the millimetre. Panels go in in c.panneaux order, so reordering
  // them changes the key.
  constexpr double mm = 0.001, dixMillieme = 1e-4, centieme = 0.01;
  Json t = Json::array();
  for (const calc::PanneauPlace& p : c.panneaux) {
    Json pts = Json::array();
    for (const calc::Vecteur3& pt : p.pts) pts.push_back(vecteur(pt, mm));
    t.push_back(Json::array({p.id, std::move(pts), vecteur(p.n, dixMillieme), pas(p.o.incl, centieme),
                             pas(p.o.az, centieme), pas(p.haut, mm)}));
  }
  return t;
}

// The id, length L and width l come from the raw record, with defaults "" and 0. Power,
// temperature coefficient, NOCT and bifaciality come from the parsed monthly panel.
Json clePanneau(const Json& pan) {
  const calc::PanneauMensuel m = calc::lirePanneauMensuel(pan);
  return Json::array({texte(champ(pan, "id")), m.p, m.gp, m.noct, m.bif, nombre(champ(pan, "L"), 0),
                      nombre(champ(pan, "l"), 0)});
}

// The study and the table of an array.
void etudier(const Json& P, const calc::Champ& c, const calc::OptionsEtude& pertes, Json& etude, Json& table) {
  // The study and the table both come from the same array c. The table becomes JSON null whenever
  // tableOmbre returns no value.
  etude = calc::ecrireEtude(calc::etude(calc::lireMeteoMensuelle(champ(P, "meteo")), c, pertes));
  const std::optional<irradiance::TableOmbre> t = irradiance::tableOmbre(c);
  table = t ? irradiance::ecrireTableOmbre(*t) : Json();
}

}  // namespace

// The model named by site.modele is looked up in the library's SITES. If the model or either field
// is missing, the defaults 0.2 and 2 are kept.
ModeleSite modeleSite(const Json& P, const Json& tsdata) {
  ModeleSite m;
  const std::string_view nom = texte(champ(champ(P, "site"), "modele"));
  const Json& s = champ(champ(tsdata, "SITES"), nom);
  m.albedo = nombre(champ(s, "albedo"), m.albedo);
  m.salissure = nombre(champ(s, "salissure"), m.salissure);
  return m;
}

// The layout's panels are wrapped in a {"panneaux": …} object for lireChamp. The building is added
// to the obstacles only when batimentFaitOmbre says it shades.
calc::Champ champEtude(const Json& P, const Json& calepinage, const Json& tsdata) {
  const Json panneaux = {{"panneaux", champ(calepinage, "panneaux")}};
  calc::Champ c = calc::lireChamp(panneaux);
  c.obstacles = obstacles(P, batimentFaitOmbre(P), tsdata);
  const ModeleSite m = modeleSite(P, tsdata);
  c.albedo = m.albedo;
  c.salissure = m.salissure;
  c.pose = std::string(texte(champ(champ(P, "champ"), "pose")));
  return c;
}

// Project fields outside this array, such as the name, the needs or the equipment place, never
// reach the hash. Changing them therefore keeps the key.
std::string cleEtude(const Json& P, const calc::Champ& c, const Json& pan, const calc::OptionsEtude& pertes) {
  const Json entrees = Json::array({cleMeteo(P), clePanneaux(c), clePanneau(pan), ecrireObstacles(c.obstacles),
                                    c.albedo, c.salissure, c.pose, pertes.mismatch, pertes.cablesDC});
  return empreinte(js::stringify(entrees));
}

// Only the type and a length of at least 12 are checked. The values themselves are not checked,
// and extra entries are accepted.
bool meteoPresente(const Json& P) {
  const Json& ghi = champ(champ(P, "meteo"), "ghi");
  return ghi.is_array() && ghi.size() >= 12;
}

// The panel record is the "pan" of the first layout panel. The study and table are always
// recomputed here; no cache is consulted.
EtudeCalculee calculerEtude(const Json& P, const Json& calepinage, const Json& tsdata,
                            const calc::OptionsEtude& pertes) {
  const calc::Champ c = champEtude(P, calepinage, tsdata);
  const Json& pan = champ(element(champ(calepinage, "panneaux"), 0), "pan");
  EtudeCalculee r;
  r.cle = cleEtude(P, c, pan, pertes);
  etudier(P, c, pertes, r.etude, r.tableOmbre);
  return r;
}

// The cache is moved into the result first, so every early return still hands back the caller's
// cache unchanged.
EtapeEtude etapeEtude(const Json& P, Json& R, OptionsEtude options) {
  EtapeEtude r;
  r.cache = std::move(options.cache);
  const Json& calepinage = champ(R, "calepinage");
  const Json& panneaux = champ(calepinage, "panneaux");
  // With no layout panels, the key stays empty and R is left without "etude".
  if (!panneaux.is_array() || panneaux.empty()) return r;

  // The key and the study use the built-in library data, not a tsdata passed by the caller.
  const Json& tsdata = donnees::integrees();
  const calc::Champ c = champEtude(P, calepinage, tsdata);
  r.cle = cleEtude(P, c, champ(panneaux[0], "pan"), options.pertes);

  // A hit needs the stored key to equal the current one and a "res" object under it.
  const bool enCache = texte(champ(r.cache.etude, "cle")) == r.cle && champ(r.cache.etude, "res").is_object();
  if (!enCache) {
    // On a miss without avecEtude or weather, R gets no study, ombre stays null, and the old cache
    // entries stay as they were.
    if (!options.avecEtude || !meteoPresente(P)) return r;
    Json etude, table;
    etudier(P, c, options.pertes, etude, table);
    // Both entries are replaced together under the same key, so a fresh computation always also
    // gives the table.
    r.cache.etude = {{"cle", r.cle}, {"res", std::move(etude)}};
    r.cache.ombre8760 = {{"cle", r.cle}, {"t", std::move(table)}};
  }
  R["etude"] = champ(r.cache.etude, "res");
  // The table is handed out only when its own key matches. After a study hit, the table entry may
  // still carry another key.
  if (texte(champ(r.cache.ombre8760, "cle")) == r.cle) r.ombre = champ(r.cache.ombre8760, "t");
  return r;
}

}  // namespace tessaro::scene
