#pragma once
// The displaced copy of a run of vertices and the bounds of its positions:
// one vertex at a time, or sixteen or eight at a time in the vector
// registers of the widest instruction set the processor has. Every path
// gives the bits of one vertex at a time.

#include <cstddef>
#include <cstdint>

#include "base/instruction_sets.h"
#include "mesh/mesh_math.h"
#include "model/mesh.h"
#include "model/mesh_entry.h"
#include "texture/texture_library.h"

namespace vorpel {

// Folds a texture coordinate by one step: t in 0..1 stays, t > 1 gives t - 1,
// -1 <= t < 0 gives t + 1, t < -1 gives t + 2. Single precision.
float wrapUnit(float t);

// Texel index along one axis of size texels: f32((size - 1) * wrapUnit(t)),
// NaN to 0, clamped to 0 .. size - 1, truncated.
uint32_t texelIndex(float t, uint16_t size);

// True when image holds three bytes for each of its texels.
bool hasRgbTexels(const TextureImage* image);

// The displaced position of one vertex, per the texel under its u, v:
// position +- f32(m * normal) per component, m = f32(f32(red + green + blue)
// * 1/384f) * scale.
struct Displacement {
    const TextureImage& image;
    float scale;
    bool subtract;

    // image must have RGB texels (hasRgbTexels).
    Displacement(const TextureImage& texture, const DisplaceParams& params);

    void apply(Vertex& vertex) const;
};

// Vertices [begin, end) of source, displaced (displacement null: as they
// are), into written[begin, end), and in bounds those of their positions as
// RunBounds::add in vertex order gives them. written may be source.
void displaceRun(Vertex* written, const Vertex* source, const Displacement* displacement,
                 size_t begin, size_t end, RunBounds& bounds);

// displaceRun in the vectors of the given instruction set, which the
// processor must have: every set gives the same bits, and tests hold each
// to it.
void displaceRunOn(InstructionSet set, Vertex* written, const Vertex* source,
                   const Displacement* displacement, size_t begin, size_t end, RunBounds& bounds);

}  // namespace vorpel
