#include "mesh/mesh_math.h"

#include <gtest/gtest.h>

#include "mesh_test_support.h"

namespace vorpel {
namespace {

using testing::expectSameBits;
using testing::makePointMesh;

struct NormalizeCase {
    const char* name;
    Vec3 input;
    Vec3 expected;
};

// The tiny and huge cases fail if the length is taken in single precision
// (the squares underflow to 0 or overflow to infinity).
const NormalizeCase kNormalizeCases[] = {
    {"ZeroStaysZero", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    {"ThreeFourFive", {3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}},
    {"NegativeAxis", {0.0f, -2.5f, 0.0f}, {0.0f, -1.0f, 0.0f}},
    {"TinyLengthInDouble", {1e-30f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    {"HugeLengthInDouble", {0x3p100f, 0.0f, 0x4p100f}, {0.6f, 0.0f, 0.8f}},
};

TEST(Normalize, Cases) {
    for (const NormalizeCase& c : kNormalizeCases) {
        SCOPED_TRACE(c.name);
        Vec3 v = c.input;
        normalize(v);
        expectSameBits(v, c.expected);
    }
}

TEST(FaceNormal, CounterClockwiseFromAbovePointsDown) {
    expectSameBits(faceNormal({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), {0.0f, 0.0f, -1.0f});
    expectSameBits(faceNormal({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), {0.0f, 0.0f, 1.0f});
}

TEST(FaceNormal, DegenerateTriangleGivesZero) {
    expectSameBits(faceNormal({1, 2, 3}, {1, 2, 3}, {4, 5, 6}), {0.0f, 0.0f, 0.0f});
}

TEST(UpdateBounds, EmptyMeshKeepsStartValues) {
    Mesh mesh;
    mesh.boundsMax = {1, 2, 3};
    mesh.boundsMin = {-1, -2, -3};
    updateBounds(mesh);
    expectSameBits(mesh.boundsMax, {-9999999.0f, -9999999.0f, -9999999.0f});
    expectSameBits(mesh.boundsMin, {9999999.0f, 9999999.0f, 9999999.0f});
}

TEST(UpdateBounds, ReleasedArraysCountAsEmpty) {
    Mesh mesh;
    makePointMesh(mesh, {{1, 1, 1}});
    mesh.release();
    updateBounds(mesh);
    expectSameBits(mesh.boundsMax, {-9999999.0f, -9999999.0f, -9999999.0f});
}

TEST(UpdateBounds, PerAxisExtremes) {
    Mesh mesh;
    makePointMesh(mesh, {{1, -2, 0}, {-3, 5, 0}, {2, 0, 0}});
    updateBounds(mesh);
    expectSameBits(mesh.boundsMax, {2.0f, 5.0f, 0.0f});
    expectSameBits(mesh.boundsMin, {-3.0f, -2.0f, 0.0f});
}

}  // namespace
}  // namespace vorpel
