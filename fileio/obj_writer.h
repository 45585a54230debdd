#pragma once
// Meshes as Wavefront OBJ text.

#include <cstddef>
#include <string>

#include "model/mesh.h"

namespace vorpel {

// The mesh as OBJ: a comment line, then one "v x y z", "vt u v" and "vn x y z"
// line per vertex and one "f a/a/a b/b/b c/c/c" line per face in corner order,
// with 1-based indices. Floats are written with 9 significant digits, so
// every finite value reads back to the same float; a non-finite value is
// written as 0 and counted in nonFinite. Only arrays that exist are written.
std::string meshObjText(const Mesh& mesh, size_t& nonFinite);

}  // namespace vorpel
