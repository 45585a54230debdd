#pragma once
// Face normals (faceNormal of the corners' positions) in the vector registers of the widest
// instruction set the processor has: a face's three axes in one register, or sixteen faces in the
// lanes of sixteen-float registers. Every path gives the bits of one face at a time.

#include <cstddef>
#include <cstdint>

#include "base/instruction_sets.h"
#include "model/mesh.h"

namespace vorpel {

// Each face's normal becomes faceNormal of its corners' positions in
// vertices; its corners and colour are kept. Corners index vertices.
void faceNormalsOf(Face* faces, size_t count, const Vertex* vertices);

// faceNormalsOf in the vectors of the given instruction set, which the
// processor must have; every set gives the same bits.
void faceNormalsOn(InstructionSet set, Face* faces, size_t count, const Vertex* vertices);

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
// faceNormal of their points as the normal, white.
void writeBandFaces(Face* out, const BandFaces& band, size_t begin, size_t end);

// writeBandFaces in the vectors of the given instruction set, which the
// processor must have; every set gives the same bits.
void writeBandFacesOn(InstructionSet set, Face* out, const BandFaces& band, size_t begin,
                      size_t end);

}  // namespace vorpel
