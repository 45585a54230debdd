#pragma once
// Geometric helpers shared by every generator, effect and modifier.

#include <cstddef>

#include "base/instruction_sets.h"
#include "model/mesh.h"

namespace vorpel {

// Scales v to unit length; the length is computed in double precision and
// each component becomes f32(component / length). A zero vector stays zero.
void normalize(Vec3& v);

// normalize of count vectors placed strideBytes apart from first (one field
// of an array of records): the same bits as normalize on each, several at a
// time in the widest double-precision vectors the processor has.
void normalizeEach(Vec3* first, size_t count, size_t strideBytes);

// normalizeEach in the vectors of the given instruction set, which the
// processor must have (two, four or eight lanes): every width gives the same
// bits, and tests hold each to it.
void normalizeEachOn(InstructionSet set, Vec3* first, size_t count, size_t strideBytes);

// The face normal before normalize: (p1 - p2) x (p0 - p2), in single
// precision, each product rounded before the difference.
// Inline: the normal passes call it once a face.
inline Vec3 faceCross(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    const Vec3 e1 = {p1.x - p2.x, p1.y - p2.y, p1.z - p2.z};
    const Vec3 e2 = {p0.x - p2.x, p0.y - p2.y, p0.z - p2.z};
    const float yz = e1.y * e2.z;
    const float zy = e1.z * e2.y;
    const float zx = e1.z * e2.x;
    const float xz = e1.x * e2.z;
    const float xy = e1.x * e2.y;
    const float yx = e1.y * e2.x;
    return {yz - zy, zx - xz, xy - yx};
}

// Unit normal of the triangle p0, p1, p2: normalize(faceCross(p0, p1, p2)).
// Points towards the side from which the corners are seen clockwise.
Vec3 faceNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2);

// Recomputes boundsMax and boundsMin from the positions; an empty mesh gets
// the start values (-9999999 and 9999999 on every axis).
void updateBounds(Mesh& mesh);

struct RunBounds;
// The first zero (+0 or -0) on axis 0, 1 or 2 (x, y, z) of the positions of
// vertices [begin, end), which hold one. Vector passes keep the extremes of
// each lane, met in any order; where an extreme is zero, this is the one of
// the two zeros that adding the positions one after the other keeps.
float firstZeroCoordinate(const Vertex* vertices, size_t begin, size_t end, int axis);

// Sets the mesh's bounds from the bounds of consecutive runs of its
// positions, first run first.
void setBoundsFromRuns(Mesh& mesh, const RunBounds* runs, size_t count);

// The bounds of a run of positions, for passes that compute them while they
// write the positions. Strict comparisons: a NaN coordinate never becomes a
// bound, and among equal values (+0 and -0) the first one met stays; merging
// the runs of a split in index order therefore gives the bits of one pass in
// vertex order, whatever the split.
struct RunBounds {
    Vec3 maximum = {kBoundsMaxStart, kBoundsMaxStart, kBoundsMaxStart};
    Vec3 minimum = {kBoundsMinStart, kBoundsMinStart, kBoundsMinStart};

    void add(const Vec3& p) {
        raise(p);
        lower(p);
    }
    // later: the bounds of the run that follows this one.
    void merge(const RunBounds& later) {
        raise(later.maximum);
        lower(later.minimum);
    }
    void raise(const Vec3& p) {
        if (p.x > maximum.x) maximum.x = p.x;
        if (p.y > maximum.y) maximum.y = p.y;
        if (p.z > maximum.z) maximum.z = p.z;
    }
    void lower(const Vec3& p) {
        if (p.x < minimum.x) minimum.x = p.x;
        if (p.y < minimum.y) minimum.y = p.y;
        if (p.z < minimum.z) minimum.z = p.z;
    }
};

}  // namespace vorpel
