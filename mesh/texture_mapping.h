#pragma once

#include "model/mesh.h"

namespace vorpel {

// Recomputes u, v of every vertex from the mesh's mapping state
// (mappingType, uOffset, vOffset): sphere mapping from the normals, linear
// mappings from the positions and the current bounds. Other mapping types
// leave u, v unchanged. A flat axis gives NaN or infinite coordinates.
void applyMapping(Mesh& mesh);

}  // namespace vorpel
