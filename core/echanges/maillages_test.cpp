#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "echanges/maillages.h"

namespace tessaro::echanges {
namespace {

// Two meshes: a horizontal square (two triangles) and one vertical triangle; the second has no
// normals, so they come from its face.
Json scene() {
  return analyserJson(R"J([
      {"nom": "toit nord", "pos": [0,1,0, 0,1,2, 3,1,0,  3,1,0, 0,1,2, 3,1,2], "nor": [0,2,0, 0,1,0, 0,1,0, 0,1,0, 0,1,0, 0,1,0],
       "col": [1,0,0, 1,0,0, 1,0,0, 0,0,1, 0,0,1, 0,0,1]},
      {"nom": "", "pos": [0,0,0, 1,0,0, 0,2,0, 9]}])J");
}

std::uint32_t u32(const std::string& o, std::size_t i) {
  std::uint32_t v;
  std::memcpy(&v, o.data() + i, 4);
  return v;
}
float f32(const std::string& o, std::size_t i) {
  float v;
  std::memcpy(&v, o.data() + i, 4);
  return v;
}

TEST(Stl, TailleAttributEtAxeZVersLeHaut) {
  const std::string stl = stlDe(scene());
  ASSERT_EQ(stl.size(), 84u + 50u * 3u);
  EXPECT_EQ(u32(stl, 80), 3u);
  // First triangle: vertex (0, 1, 2) of the scene becomes (0, −2, 1); the roof's normal points up (+Z).
  const std::size_t t0 = 84;
  EXPECT_FLOAT_EQ(f32(stl, t0 + 8), 1.0f);
  EXPECT_FLOAT_EQ(f32(stl, t0 + 12 + 12 + 4), -2.0f);
  EXPECT_FLOAT_EQ(f32(stl, t0 + 12 + 12 + 8), 1.0f);
  for (std::size_t t = 0; t < 3; ++t) EXPECT_EQ(stl.substr(84 + 50 * t + 48, 2), std::string(2, '\0'));
}

// A small reader of the OBJ subset written: the faces refer to existing vertices, each object uses a
// material the library defines.
TEST(Obj, SommetsFacesEtBibliotheque) {
  const Obj o = objDe(scene(), "plan");
  std::istringstream obj(o.obj), mtl(o.mtl);
  std::vector<std::string> materiauxDefinis, materiauxUtilises, objets;
  std::size_t sommets = 0, faces = 0;
  std::string ligne, bibliotheque;
  while (std::getline(mtl, ligne))
    if (ligne.rfind("newmtl ", 0) == 0) materiauxDefinis.push_back(ligne.substr(7));
  while (std::getline(obj, ligne)) {
    std::istringstream l(ligne);
    std::string cle;
    l >> cle;
    if (cle == "mtllib") l >> bibliotheque;
    if (cle == "o") objets.push_back(ligne.substr(2));
    if (cle == "usemtl") materiauxUtilises.push_back(ligne.substr(7));
    if (cle == "v") {
      double x[6];
      for (double& v : x) ASSERT_TRUE(static_cast<bool>(l >> v)) << ligne;
      ++sommets;
    }
    if (cle == "f") {
      for (int k = 0; k < 3; ++k) {
        std::size_t i = 0;
        ASSERT_TRUE(static_cast<bool>(l >> i));
        EXPECT_GE(i, 1u);
        EXPECT_LE(i, sommets);
      }
      ++faces;
    }
  }
  EXPECT_EQ(bibliotheque, "plan.mtl");
  EXPECT_EQ(objets, (std::vector<std::string>{"toit_nord", "objet_2"}));
  EXPECT_EQ(materiauxUtilises, materiauxDefinis);
  EXPECT_EQ(sommets, 9u);
  EXPECT_EQ(faces, 3u);
  EXPECT_NE(o.mtl.find("Kd 0.5000 0.0000 0.5000\n"), std::string::npos);  // mean colour of the roof
}

TEST(Glb, ConteneurBornesEtNormalesUnitaires) {
  const std::string glb = glbDe(scene());
  ASSERT_GE(glb.size(), 20u);
  EXPECT_EQ(u32(glb, 0), 0x46546C67u);
  EXPECT_EQ(u32(glb, 4), 2u);
  EXPECT_EQ(u32(glb, 8), glb.size());
  const std::uint32_t longueurJson = u32(glb, 12);
  EXPECT_EQ(longueurJson % 4, 0u);
  EXPECT_EQ(glb.substr(16, 4), "JSON");
  const Json gltf = analyserJson(glb.substr(20, longueurJson));
  const Json& position = champ(gltf, "accessors")[0];
  EXPECT_EQ(champ(position, "min"), analyserJson("[0, 0, 0]"));
  EXPECT_EQ(champ(position, "max"), analyserJson("[3, 2, 2]"));
  EXPECT_EQ(nombre(champ(position, "count"), 0), 9);
  const std::size_t bin = 20 + longueurJson;
  EXPECT_EQ(glb.substr(bin + 4, 4), std::string("BIN\0", 4));
  EXPECT_EQ(u32(glb, bin), 9u * 36u);
  // The first normal (0, 2, 0) is written normalised.
  EXPECT_FLOAT_EQ(f32(glb, bin + 8 + 9 * 12 + 4), 1.0f);
  EXPECT_TRUE(booleen(champ(champ(gltf, "materials")[0], "doubleSided"), false));
}

}  // namespace
}  // namespace tessaro::echanges
