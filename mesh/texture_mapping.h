#pragma once

#include "model/mesh.h"

namespace vorpel {

// Recomputes u, v of every vertex from the mesh's mapping state
// (mappingType, uOffset, vOffset): sphere mapping from the normals, linear
// mappings from the positions and the current bounds. Other mapping types
// leave u, v unchanged. A flat axis gives NaN or infinite coordinates.
// Offsets: 0..250, 125 adds nothing, 0 subtracts 1, 250 adds 1.
void applyMapping(Mesh& mesh);

}  // namespace vorpel
