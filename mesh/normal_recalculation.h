#pragma once

#include "model/mesh.h"

namespace vorpel {

// Recomputes every face normal from its corners, then every vertex normal as
// the normalized sum of the normals of the faces using it (in face order,
// corners first to third). Positions, u, v and bounds are not touched.
void recalculateNormals(Mesh& mesh);

}  // namespace vorpel
