#pragma once

#include <cstddef>
#include <cstdint>

#include "model/mesh.h"

namespace vorpel {

// Recomputes every face normal from its corners, then every vertex normal as
// the normalized sum of the normals of the faces using it (in face order,
// corners first to third). Positions, u, v and bounds are not touched.
void recalculateNormals(Mesh& mesh);

// The most recalculateNormals allocates for a mesh of faceCount faces on
// `threads` threads (parallelThreadCount() in this process), freed before it
// returns: the per-chunk lists of shared corners when it sums in parallel.
uint64_t normalRecalculationScratchBytes(uint32_t faceCount, size_t threads);

}  // namespace vorpel
