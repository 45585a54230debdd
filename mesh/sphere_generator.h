#pragma once

#include "model/mesh.h"
#include "model/mesh_entry.h"

namespace vorpel {

// Replaces the mesh's arrays with a latitude-longitude superellipsoid and sets
// its bounds, normals and sphere-mapped texture coordinates.
// params.segments, params.rings: 1..499 (0 is treated as 1). Faces are wound
// clockwise seen from outside. Returns false, leaving the mesh empty, when the
// arrays cannot be allocated.
bool generateSphere(Mesh& mesh, const SphereParams& params);

}  // namespace vorpel
