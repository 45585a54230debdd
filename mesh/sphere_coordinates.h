#pragma once
// The sphere mapping's texture coordinates, exactly as the C library's asin
// makes them, several vertices at a time.
//
// The defining form is f32(asin(n) * 0.31830987f + 0.5 + offset) in double.
// The vector paths replace asin by a short polynomial a(n) and its proven
// error bound: the C library's asin(n) lies in [lo, hi] around a(n). The
// chain after asin is monotone in its input, so where lo and hi round to the
// same float the library's value rounds to it too; the other lanes (and NaN
// or |n| > 1) take the defining form.

#include <cstddef>

#include "base/instruction_sets.h"
#include "model/mesh.h"

namespace vorpel {

// f32(asin(double(n)) * double(0.31830987f) + 0.5 + double(offset)), with the
// C library's asin and one rounding at the end.
float sphereCoordinate(float n, float offset);

// u = sphereCoordinate(normal.x, uOffset), v = sphereCoordinate(normal.z,
// vOffset) of vertices [0, count); nothing else of them, or beyond them, is
// written. count may be 0.
void setSphereCoordinates(Vertex* vertices, size_t count, float uOffset, float vOffset);

// The same in the vectors of the given instruction set, which the processor
// must have (one, four or eight lanes): every path gives the same bits.
void setSphereCoordinatesOn(InstructionSet set, Vertex* vertices, size_t count, float uOffset,
                            float vOffset);

// The interval [lo[k], hi[k]] that the path's coordinates rely on to hold the
// C library's asin(n[k]), for count floats n in [-1, 1] (outside that range
// and for NaN the values mean nothing): what the tests prove for every float.
void asinBracketsOn(InstructionSet set, double* lo, double* hi, const float* n, size_t count);

}  // namespace vorpel
