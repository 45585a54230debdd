#pragma once
// Steps the sphere and quad generators share.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/parallel_for.h"
#include "mesh/normal_recalculation.h"
#include "model/mesh.h"

namespace vorpel {

// Rows a parallel chunk takes so that it holds about 8192 items when a row
// has itemsPerRow of them: enough work to outweigh handing out the chunk.
inline size_t rowGrain(size_t itemsPerRow) {
    constexpr size_t kGrainItems = 8192;
    return std::max<size_t>(1, kGrainItems / std::max<size_t>(1, itemsPerRow));
}

// A face with the given corners and every other field of a new face: the
// generators allocate their face arrays uninitialised and write them whole.
inline Face makeFace(uint32_t first, uint32_t second, uint32_t third) {
    Face face;
    face.corners[0] = first;
    face.corners[1] = second;
    face.corners[2] = third;
    return face;
}

// Topology keys: the generator in the top bits, then the two counts that fix
// every corner it writes.
inline uint64_t topologyKeyOf(uint64_t generator, uint32_t first, uint32_t second) {
    return generator << 60 | uint64_t{first} << 30 | second;
}
inline constexpr uint64_t kSphereTopology = 1;
inline constexpr uint64_t kQuadTopology = 2;

// Mesh::allocateForOverwrite for a generator about to write the corners of
// `key`: the faces around each vertex the mesh kept for that same key stay
// with it. False when the arrays could not be had (the mesh is then empty).
bool allocateGeneratedMesh(Mesh& mesh, uint64_t key, uint32_t vertexCount, uint32_t faceCount);

// The last steps of every generator once positions, bounds, faces and face
// normals are written: the mapping state (no offsets), then vertex normals
// and u, v in one pass.
void finishGeneratedMesh(Mesh& mesh, uint8_t mappingType);

// The mapping state, then writeFacesAndSumNormals (see there): false, with
// the faces not written, when the generator must write them and call
// finishGeneratedMesh.
bool finishGeneratedMeshWritingFaces(Mesh& mesh, uint8_t mappingType, FaceChunkWriter writeFaces,
                                     FaceNormalsWriter laterNormals,
                                     ChunkFollower* follower = nullptr);

}  // namespace vorpel
