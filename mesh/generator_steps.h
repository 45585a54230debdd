#pragma once
// Steps the sphere and quad generators share.

#include <algorithm>
#include <cstddef>
#include <cstdint>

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

// The last steps of every generator once positions, bounds and faces are
// written: vertex normals, then the mapping state (no offsets) and u, v.
void finishGeneratedMesh(Mesh& mesh, uint8_t mappingType);

}  // namespace vorpel
