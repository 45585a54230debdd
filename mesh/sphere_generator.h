#pragma once

#include <cstdint>

#include "mesh/chunk_follower.h"
#include "model/mesh.h"
#include "model/mesh_entry.h"

namespace vorpel {

// Replaces the mesh's arrays with a latitude-longitude superellipsoid and sets
// its bounds, normals and sphere-mapped texture coordinates.
// Counts: segments x (rings - 1) + 2 vertices, 2 x segments x (rings - 1) faces.
// params.segments, params.rings: 1..499 (0 is treated as 1). Faces are wound
// clockwise seen from outside. Returns false, leaving the mesh empty (counts
// 0, no arrays), when the arrays cannot be allocated or the counts of values
// from a foreign file do not fit 32 bits.
// A follower, when not null, is handed the mesh chunk by chunk as it is
// written, when the mesh is written in its kept chunks (see ChunkFollower).
bool generateSphere(Mesh& mesh, const SphereParams& params, ChunkFollower* follower = nullptr);

// The counts generateSphere gives for params; false when they do not fit 32
// bits (generateSphere then allocates nothing and fails).
bool sphereMeshCounts(const SphereParams& params, uint32_t& vertexCount, uint32_t& faceCount);

// The bytes generateSphere allocates beside the mesh's arrays and frees
// before it returns: its longitude and latitude tables.
uint64_t sphereGeneratorScratchBytes(const SphereParams& params);

}  // namespace vorpel
