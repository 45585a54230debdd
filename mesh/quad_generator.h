#pragma once

#include <cstdint>

#include "mesh/chunk_follower.h"
#include "model/mesh.h"
#include "model/mesh_entry.h"

namespace vorpel {

// Replaces the mesh's arrays with a flat grid in the z = 0 plane centred on
// the origin, with normals (0, 0, 1) and LinearX-mapped texture coordinates.
// Counts: columns x rows vertices, 2 x (columns - 1) x (rows - 1) faces.
// params.columns, params.rows: 2..200 (smaller values are treated as 2).
// Returns false, leaving the mesh empty, when the arrays cannot be allocated.
// A follower, when not null, is handed the mesh chunk by chunk as its faces
// are written, when it keeps its chunks from an earlier run (see
// ChunkFollower).
bool generateQuad(Mesh& mesh, const QuadParams& params, ChunkFollower* follower = nullptr);

// The counts generateQuad gives for params.
void quadMeshCounts(const QuadParams& params, uint32_t& vertexCount, uint32_t& faceCount);

}  // namespace vorpel
