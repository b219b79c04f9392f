/*
 * Turns a JSON array of meshes into OBJ text with its material library, binary STL bytes and GLB
 * bytes. Every writer reads its meshes through sommetsDe, which keeps only whole triangles, makes
 * each normal a unit vector (falling back to the face normal) and clamps colours into 0–1. objDe
 * writes each non-empty mesh as its own object, with per-vertex colours and one material holding
 * the mesh's mean colour. stlDe rotates the scene to Z up and writes face normals, and glbDe
 * merges all meshes into a single primitive. The functions keep no state between calls.
 */
#include "echanges/maillages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "commun/js.h"

namespace tessaro::echanges {

namespace {

using Vec = std::array<float, 3>;

// Parallel arrays of equal length: index k is one vertex, and vertices 3t, 3t+1 and 3t+2 form
// triangle t.
struct Sommets {
  std::vector<Vec> pos, nor, col;
};

// Reads vertex i from the flat array at 3i, 3i+1 and 3i+2; a non-finite result is replaced by
// defaut, so NaN or infinity never reaches an output.
Vec lireVec(const Json& tableau, std::size_t i, float defaut) {
  Vec v{};
  for (std::size_t k = 0; k < 3; ++k) {
    const double x = nombre(element(tableau, 3 * i + k), defaut);
    v[k] = std::isfinite(x) ? static_cast<float>(x) : defaut;
  }
  return v;
}

Vec moins(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec vectoriel(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// The unit vector, or `repli` when it has no length.
Vec unitaire(const Vec& v, const Vec& repli) {
  const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // Written as !(n > 1e-12f) so that a NaN length also takes the fallback.
  if (!(n > 1e-12f) || !std::isfinite(n)) return repli;
  return {v[0] / n, v[1] / n, v[2] / n};
}
Vec normaleDeFace(const Vec& a, const Vec& b, const Vec& c) {
  // Right-hand cross product of the edges b−a and c−a, with +Y for a degenerate triangle. Example:
  // (0,1,0), (0,1,2), (3,1,0) gives (0,0,2)×(3,0,0) = (0,6,0), hence (0,1,0).
  return unitaire(vectoriel(moins(b, a), moins(c, a)), {0, 1, 0});
}

// The whole triangles of one mesh (a trailing partial triangle is left out).
Sommets sommetsDe(const Json& m) {
  const Json& pos = champ(m, "pos");
  const Json& nor = champ(m, "nor");
  const Json& col = champ(m, "col");
  Sommets s;
  // Rounds the number count down to whole triangles: 10 numbers give 10/9×3 = 3 vertices and the
  // trailing value is ignored. n is therefore a multiple of 3, which the triangle loop below
  // relies on; a non-array pos gives no vertex.
  const std::size_t n = pos.is_array() ? pos.size() / 9 * 3 : 0;
  s.pos.reserve(n);
  s.nor.reserve(n);
  s.col.reserve(n);
  for (std::size_t i = 0; i < n; ++i) s.pos.push_back(lireVec(pos, i, 0));
  for (std::size_t i = 0; i < n; i += 3) {
    // All positions are read first because each face normal needs its triangle's three vertices.
    const Vec face = normaleDeFace(s.pos[i], s.pos[i + 1], s.pos[i + 2]);
    for (std::size_t k = i; k < i + 3; ++k) {
      // A given normal is rescaled, so (0,2,0) becomes (0,1,0); a missing or zero one, read as
      // (0,0,0), takes the face normal instead.
      s.nor.push_back(unitaire(lireVec(nor, k, 0), face));
      // Colours absent from the array default to 0.8 on each channel.
      Vec c = lireVec(col, k, 0.8f);
      for (float& x : c) x = std::clamp(x, 0.0f, 1.0f);
      s.col.push_back(c);
    }
  }
  return s;
}

void ajouterFlottant(std::string& sortie, float x) {
  char o[4];
  std::memcpy(o, &x, 4);  // IEEE 754 single, little-endian on every target we build
  sortie.append(o, 4);
}
void ajouterU32(std::string& sortie, std::uint32_t v) {
  // Least significant byte first, the same order as the floats.
  for (int k = 0; k < 4; ++k) sortie += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// Four decimals through js::toFixed, for OBJ and MTL numbers alike.
void nombre6(std::string& t, float x) { t += js::toFixed(x, 4); }

// Bytes up to and including space become '_', so the name stays one token of the "o" line: "toit
// nord" gives "toit_nord". An empty name gives objet_ followed by the 1-based mesh index.
std::string nomPropre(const Json& m, std::size_t i) {
  std::string nom(texte(champ(m, "nom")));
  for (char& c : nom)
    if (static_cast<unsigned char>(c) <= ' ') c = '_';
  return nom.empty() ? "objet_" + std::to_string(i + 1) : nom;
}

}  // namespace

Obj objDe(const Json& maillages, std::string_view nom) {
  Obj r;
  r.obj = "# Tessaro 3D Solar - export OBJ (metres, Y vers le haut)\nmtllib " + std::string(nom) + ".mtl\n";
  r.mtl = "# Tessaro 3D Solar - materiaux\n";
  // OBJ indices are 1-based and count vertices across the whole file, so base is the number of the
  // current mesh's first vertex: a 6-vertex mesh uses 1–6 and the next mesh starts at 7.
  std::size_t base = 1;
  for (std::size_t i = 0; i < maillages.size(); ++i) {
    const Sommets s = sommetsDe(maillages[i]);
    // A skipped mesh writes nothing but still uses up its index, so material numbers and default
    // names follow the input position.
    if (s.pos.empty()) continue;
    const std::string materiau = "m" + std::to_string(i + 1);
    r.obj += "o " + nomPropre(maillages[i], i) + "\nusemtl " + materiau + "\n";
    Vec moyenne{0, 0, 0};
    for (std::size_t k = 0; k < s.pos.size(); ++k) {
      // Each vertex line carries the position, then the colour: "v x y z r g b".
      r.obj += "v ";
      for (int a = 0; a < 3; ++a) {
        nombre6(r.obj, s.pos[k][a]);
        r.obj += ' ';
      }
      for (int a = 0; a < 3; ++a) {
        nombre6(r.obj, s.col[k][a]);
        r.obj += a < 2 ? ' ' : '\n';
        // Running mean over the mesh's vertices: three red and three blue vertices give Kd 0.5000
        // 0.0000 0.5000.
        moyenne[a] += s.col[k][a] / static_cast<float>(s.pos.size());
      }
    }
    for (std::size_t k = 0; k < s.pos.size(); k += 3) {
      r.obj += "f " + std::to_string(base + k) + ' ' + std::to_string(base + k + 1) + ' ' + std::to_string(base + k + 2) + '\n';
    }
    base += s.pos.size();
    r.mtl += "newmtl " + materiau + "\nKd ";
    for (int a = 0; a < 3; ++a) {
      nombre6(r.mtl, moyenne[a]);
      r.mtl += a < 2 ? ' ' : '\n';
    }
    r.mtl += "Ka 0.0000 0.0000 0.0000\nKs 0.0000 0.0000 0.0000\nd 1.0\nillum 1\n";
  }
  return r;
}

std::string stlDe(const Json& maillages) {
  std::vector<Sommets> tous;
  std::size_t triangles = 0;
  for (const Json& m : maillages) {
    tous.push_back(sommetsDe(m));
    // The total triangle count must be known before writing, because the header's count word comes
    // first.
    triangles += tous.back().pos.size() / 3;
  }
  std::string stl = "Tessaro 3D Solar - STL binaire, metres, Z vers le haut";
  // Pads or cuts the header to exactly 80 bytes, so the count lands at offset 80.
  stl.resize(80, ' ');
  stl.reserve(84 + 50 * triangles);
  ajouterU32(stl, static_cast<std::uint32_t>(triangles));
  // Maps the Y-up scene frame to Z up, (x, y, z) to (x, −z, y), so (0,1,2) becomes (0,−2,1). This
  // is a rotation, so triangle winding and face normals keep their sense.
  auto zHaut = [](const Vec& v) { return Vec{v[0], -v[2], v[1]}; };
  for (const Sommets& s : tous) {
    for (std::size_t i = 0; i < s.pos.size(); i += 3) {
      const Vec a = zHaut(s.pos[i]), b = zHaut(s.pos[i + 1]), c = zHaut(s.pos[i + 2]);
      // The normal is recomputed from the rotated triangle; the mesh's own normals are not written
      // to STL.
      for (float x : normaleDeFace(a, b, c)) ajouterFlottant(stl, x);
      for (const Vec* v : {&a, &b, &c})
        for (float x : *v) ajouterFlottant(stl, x);
      stl += std::string(2, '\0');  // attribute byte count
    }
  }
  return stl;
}

std::string glbDe(const Json& maillages) {
  Sommets tout;
  for (const Json& m : maillages) {
    Sommets s = sommetsDe(m);
    tout.pos.insert(tout.pos.end(), s.pos.begin(), s.pos.end());
    tout.nor.insert(tout.nor.end(), s.nor.begin(), s.nor.end());
    tout.col.insert(tout.col.end(), s.col.begin(), s.col.end());
  }
  const std::size_t n = tout.pos.size();
  Vec bas{0, 0, 0}, haut{0, 0, 0};
  // Bounds start from the first vertex; with no vertex at all they stay (0,0,0).
  if (n > 0) {
    bas = haut = tout.pos[0];
    for (const Vec& p : tout.pos)
      for (int a = 0; a < 3; ++a) bas[a] = std::min(bas[a], p[a]), haut[a] = std::max(haut[a], p[a]);
  }
  std::string bin;
  bin.reserve(36 * n);
  // Buffer layout: all positions, then all normals, then all colours, with 12 bytes per vertex in
  // each block.
  for (const auto* liste : {&tout.pos, &tout.nor, &tout.col})
    for (const Vec& v : *liste)
      for (float x : v) ajouterFlottant(bin, x);
  // Byte length of one block: 9 vertices give 108 bytes, at offsets 0, 108 and 216.
  const std::size_t vue = 12 * n;

  auto vec3 = [](const Vec& v) { return Json::array({v[0], v[1], v[2]}); };
  Json accesseurs = Json::array();
  Json vues = Json::array();
  for (std::size_t k = 0; k < 3; ++k) {
    vues.push_back({{"buffer", 0}, {"byteOffset", k * vue}, {"byteLength", vue}, {"target", 34962}});
    Json a = {{"bufferView", k}, {"componentType", 5126}, {"count", n}, {"type", "VEC3"}};
    // Only the position accessor carries min and max.
    if (k == 0) a["min"] = vec3(bas), a["max"] = vec3(haut);
    accesseurs.push_back(std::move(a));
  }
  const Json gltf = {
      {"asset", {{"version", "2.0"}, {"generator", "Tessaro 3D Solar"}}},
      {"scene", 0},
      {"scenes", Json::array({{{"nodes", Json::array({0})}}})},
      {"nodes", Json::array({{{"mesh", 0}, {"name", "Scene"}}})},
      {"meshes", Json::array({{{"primitives", Json::array({{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"COLOR_0", 2}}},
                                                            {"material", 0},
                                                            {"mode", 4}}})}}})},
      {"materials", Json::array({{{"doubleSided", true},
                                  {"pbrMetallicRoughness",
                                   {{"baseColorFactor", Json::array({1, 1, 1, 1})}, {"metallicFactor", 0}, {"roughnessFactor", 0.8}}}}})},
      {"accessors", accesseurs},
      {"bufferViews", vues},
      {"buffers", Json::array({{{"byteLength", bin.size()}}})},
  };
  // Both chunk lengths must be multiples of 4. JSON is padded with spaces and the binary data with
  // zero bytes; the binary data is already aligned, since it holds only 4-byte floats.
  std::string json = js::stringify(gltf);
  while (json.size() % 4) json += ' ';
  while (bin.size() % 4) bin += '\0';
  std::string glb = "glTF";
  ajouterU32(glb, 2);
  // Total length: the 12-byte file header, then an 8-byte chunk header plus the JSON, then an
  // 8-byte chunk header plus the binary data.
  ajouterU32(glb, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
  ajouterU32(glb, static_cast<std::uint32_t>(json.size()));
  glb += "JSON";
  glb += json;
  ajouterU32(glb, static_cast<std::uint32_t>(bin.size()));
  glb += std::string("BIN\0", 4);
  glb += bin;
  return glb;
}

}  // namespace tessaro::echanges
