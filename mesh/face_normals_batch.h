#pragma once
// Face normals (faceNormal of the corners' positions) in the vector registers of the widest
// instruction set the processor has: a face's three axes in one register, or sixteen faces in the
// lanes of sixteen-float registers. Every path gives the bits of one face at a time.

#include <cstddef>
#include <cstdint>

#include "base/instruction_sets.h"
#include "mesh/face_rows.h"
#include "mesh/normals_by_axis.h"
#include "model/mesh.h"

namespace vorpel {

// out[f] becomes from[f] with faceNormal of its corners' positions in
// vertices as its normal, for f in [0, count), the normals also into sink.
// Corners index vertices. out is either from itself or an array apart from it.
// rows: where from's faces lie along rows, which must be true of them; the
// faces of row blocks take a quicker path with the same bits.
void faceNormalsOf(Face* out, const Face* from, size_t count, const Vertex* vertices,
                   NormalsByAxisSink sink = {}, FaceRows rows = {});

// The same in place: each face's corners and colour are kept.
inline void faceNormalsOf(Face* faces, size_t count, const Vertex* vertices,
                          NormalsByAxisSink sink = {}, FaceRows rows = {}) {
    faceNormalsOf(faces, faces, count, vertices, sink, rows);
}

// faceNormalsOf in the vectors of the given instruction set, which the
// processor must have; every set gives the same bits.
void faceNormalsOn(InstructionSet set, Face* out, const Face* from, size_t count,
                   const Vertex* vertices, NormalsByAxisSink sink = {}, FaceRows rows = {});

// A ring of a latitude-longitude surface: its point at the longitude terms
// (c, s) is (c r, s r, z), each product in single precision.
struct RingTerms {
    float r;
    float z;
};

// The faces between two neighbouring rings, two a quad, by their index i in
// the band: corner j of face i is vertex firstVertex + offsets[j][i], its
// point the one at longitude terms cosines[j][i], sines[j][i] on its ring.
// Corner 0 lies on the upper ring, corner 1 on the lower, corner 2 on the
// lower for even i and on the upper for odd i.
struct BandFaces {
    const float* cosines[3];
    const float* sines[3];
    const uint32_t* offsets[3];
    RingTerms upper;
    RingTerms lower;
    uint32_t firstVertex;
};

// Faces [begin, end) of the band into out[0 .. end - begin], whole: corners,
// faceNormal of their points as the normal, white; the normals also into
// sink, out[0]'s as its face.
void writeBandFaces(Face* out, const BandFaces& band, size_t begin, size_t end,
                    NormalsByAxisSink sink = {});

// writeBandFaces in the vectors of the given instruction set, which the
// processor must have; every set gives the same bits.
void writeBandFacesOn(InstructionSet set, Face* out, const BandFaces& band, size_t begin,
                      size_t end, NormalsByAxisSink sink = {});

}  // namespace vorpel
