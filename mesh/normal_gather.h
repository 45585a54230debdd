#pragma once
// The sum of the normals of the faces around each vertex, its three
// components in one vector register: per vertex the additions of one pass
// over its faces in order, so the same bits on every path.

#include <cstddef>
#include <cstdint>

#include "base/instruction_sets.h"
#include "mesh/normals_by_axis.h"
#include "mesh/vertex_faces.h"
#include "model/mesh.h"

namespace vorpel {

// sum += n, component by component in single precision.
inline void addNormal(Vec3& sum, const Vec3& n) {
    sum.x += n.x;
    sum.y += n.y;
    sum.z += n.z;
}

// Where the sums find the normals of the faces from `first` on: in a copy of
// them, face f at copy[f - first] (none: every face is read from the mesh's).
struct LaterNormals {
    const Face* copy = nullptr;
    uint32_t first = UINT32_MAX;
};

// Replaces vertices[k].normal, for k in [begin, end), with +0 plus the normals
// of the faces around k in the order `around` lists them (a face once for each
// of its corners that names k; no face: +0), each component in single precision,
// in the vectors of the given instruction set, which the processor must have:
// every path gives the same bits, and tests hold each to it. faces: those
// `around` was built from; later as above.
void sumFaceNormalsOn(InstructionSet set, Vertex* vertices, const VertexFaces& around,
                      const Face* faces, size_t begin, size_t end, LaterNormals later = {});

// sumFaceNormalsOn, then normalize of each sum: vertices[k].normal for k in
// [begin, end) becomes the unit normal of the vertex (see normalize). The
// sums are normalized before they are stored where the processor's vectors
// allow it.
// Where lanes holds the normals that faces and later give (none: nullptr),
// the index's runs (VertexFaces::runs) take their terms from it, sixteen
// vertices a load.
void sumAndNormalize(Vertex* vertices, const VertexFaces& around, const Face* faces, size_t begin,
                     size_t end, LaterNormals later = {}, const NormalsByAxis* lanes = nullptr);

// sumAndNormalize in the vectors of the given instruction set, which the
// processor must have; every path gives the same bits.
void sumAndNormalizeOn(InstructionSet set, Vertex* vertices, const VertexFaces& around,
                       const Face* faces, size_t begin, size_t end, LaterNormals later = {},
                       const NormalsByAxis* lanes = nullptr);

}  // namespace vorpel
