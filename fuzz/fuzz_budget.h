#pragma once
// Limits that keep one fuzz input fast: the readers accept recipes whose
// evaluation takes seconds (255 textures of 512 x 512 texels, spheres of a
// quarter of a million vertices copied through 255 stages). Such inputs are
// still read and written back in full; only generating them is skipped.

#include <cstdint>

#include "model/memory_budget.h"
#include "model/model_object.h"
#include "texture/texture_library.h"

namespace vorpel::fuzz {

inline constexpr uint64_t kMaxTexelOperations = 128u * 1024u;
inline constexpr uint64_t kMaxStackVertices = 50000;

// The memory budget of the targets' loads: recipes beyond it are refused by
// the loader itself, as they would be on a small machine, before any of
// their buffers exist. The fast targets read within the smaller one.
inline constexpr uint64_t kLoadBudgetBytes = uint64_t{256} << 20;
inline constexpr uint64_t kReadBudgetBytes = uint64_t{1} << 20;

// Texels times operations over the library: the cost of GenerateAll.
inline bool libraryIsCheap(const TextureLibrary& library) {
    uint64_t cost = 0;
    for (const Texture& texture : library.textures) {
        const uint64_t texels = uint64_t{texture.image.width} * texture.image.height;
        cost += texels * (texture.recipe.size() + 1);
    }
    return cost <= kMaxTexelOperations;
}

// Vertices of the largest generated mesh times the number of stages each
// copy goes through. A foreign file may put base entries anywhere.
inline bool stackIsCheap(const CModelObject& object) {
    uint64_t vertices = 0;
    for (const MeshEntry& entry : object.meshStack) {
        uint64_t generated = 0;
        if (entry.kind == BaseSphere) {
            generated =
                (uint64_t{entry.sphere.segments} + 1) * (uint64_t{entry.sphere.rings} + 1) + 2;
        } else if (entry.kind == BaseQuad) {
            generated = (uint64_t{entry.quad.columns} + 2) * (uint64_t{entry.quad.rows} + 2);
        }
        if (generated > vertices) vertices = generated;
    }
    return vertices * (object.meshStack.size() + 1) <= kMaxStackVertices;
}

}  // namespace vorpel::fuzz
