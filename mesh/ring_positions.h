#pragma once
// The positions of a run of vertices on one ring of a latitude-longitude
// surface and the bounds they add: one vertex at a time, or sixteen at a
// time in AVX-512 registers. Every path gives the bits of one vertex at a
// time.

#include <cstddef>

#include "base/instruction_sets.h"
#include "mesh/face_normals_batch.h"
#include "mesh/mesh_math.h"
#include "model/mesh.h"

namespace vorpel {

// Vertex i of out[0 .. count) gets the position (c r, s r, z) of the ring at
// the longitude terms c = terms[2i], s = terms[2i + 1], each product in
// single precision, and bounds takes each position in turn, as
// RunBounds::add does. The vertices' normals, u and v are left to the
// caller: they may be overwritten.
void writeRingPositions(Vertex* out, const float* terms, RingTerms ring, size_t count,
                        RunBounds& bounds);

// writeRingPositions in the vectors of the given instruction set, which the
// processor must have; every set gives the same bits.
void writeRingPositionsOn(InstructionSet set, Vertex* out, const float* terms, RingTerms ring,
                          size_t count, RunBounds& bounds);

}  // namespace vorpel
