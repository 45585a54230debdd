#pragma once
// Where a mesh's faces lie along a row of a grid of quads of two faces (a
// sphere's band, a row of a quad): there each face's corners are those of the
// face two before it, plus one, so the corners of thirty-two faces are six
// runs of sixteen vertices in a row and their normals need no corner index
// (see faceNormalsOf). Found once for a mesh's corners, with the faces around
// its vertices (VertexFaces), and kept as long as those.

#include <cstddef>
#include <cstdint>

#include "model/mesh.h"

namespace vorpel {

// Block b is faces [32 b, 32 b + 32) of the mesh; it is a row block when each
// of its faces from the third on has the corners of the face two before it,
// plus one: bit b % 64 of blocks[b / 64]. A pass over faces of the mesh sees
// them from its first face on, which is the mesh's face `face`. No blocks:
// none is a row block.
struct FaceRows {
    static constexpr uint32_t kBlockFaces = 32;

    const uint64_t* blocks = nullptr;
    uint32_t face = 0;

    FaceRows at(size_t i) const { return {blocks, face + static_cast<uint32_t>(i)}; }
    // The pass's faces before the first whole block.
    size_t beforeFirstBlock() const { return (kBlockFaces - face % kBlockFaces) % kBlockFaces; }
    // Whether the pass's faces [i, i + 32) are a row block; face + i must be
    // a multiple of 32.
    bool isRowBlock(size_t i) const {
        const uint32_t block = (face + static_cast<uint32_t>(i)) / kBlockFaces;
        return blocks && (blocks[block / 64] >> (block % 64) & 1) != 0;
    }
};

// Whether faces [0, 32) make a row block.
inline bool makeRowBlock(const Face* faces) {
    for (uint32_t f = 2; f < FaceRows::kBlockFaces; ++f) {
        for (int j = 0; j < 3; ++j) {
            if (uint64_t{faces[f].corners[j]} != uint64_t{faces[f - 2].corners[j]} + 1)
                return false;
        }
    }
    return true;
}

}  // namespace vorpel
