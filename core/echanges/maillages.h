#pragma once
// 3D exports of the meshes a 3D viewer shows: Wavefront OBJ with its material library, binary STL and
// glTF 2.0 binary (GLB).
//
// A mesh is {nom, pos, nor, col}: flat arrays of triangles, three vertices per triangle and three
// numbers per vertex; positions [m] in the scene's frame (x east, y up, z south), colours 0–1.

#include <string>
#include <string_view>

#include "commun/json.h"

namespace tessaro::echanges {

struct Obj {
  std::string obj;  // names its library with "mtllib <nom>.mtl"
  std::string mtl;  // one material per mesh, its mean colour
};
Obj objDe(const Json& maillages, std::string_view nom);

// Binary STL, Z up: (x, −z, y); 80-byte header, the count, 50 bytes per triangle (normal, three
// vertices, a zero attribute word): 84 + 50 × n bytes.
std::string stlDe(const Json& maillages);

// GLB: one node, one mesh, one double-sided material; positions (with their bounds), unit normals and
// colours in one binary buffer.
std::string glbDe(const Json& maillages);

}  // namespace tessaro::echanges
