#include "mesh/mesh_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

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

// Vectors with a component whose quotient by the length lies so near the
// middle between two floats that a quotient taken by a reciprocal of the
// length cannot tell which float is nearest: a path that takes that shortcut
// must notice and divide. In each, one component rounds the other way when
// taken by the reciprocal.
const Vec3 kOnFloatMidpoints[] = {
    {-0x1.047d94p+1f, 0x1.cc159cp+1f, 0x1.c6eac4p-11f},
    {0x1.e6621p-13f, 0x1.287d88p+1f, 0x1.0cc96p-2f},
    {-0x1.e66214p-13f, -0x1.287d88p+1f, -0x1.0cc96p-2f},
    {0x1.e775dcp+1f, 0x1.34cd2ep-10f, -0x1.f6479ap+1f},
    {0x1.536842p-11f, -0x1.19448p-5f, -0x1.06ccecp+1f},
    {0x1.1e782p-2f, -0x1.6ae4a8p+1f, 0x1.b95d5ep-12f},
    {-0x1.025dcp+0f, 0x1.4d43ccp-12f, 0x1.c2f926p+1f},
    {-0x1.d97edap+1f, 0x1.d0aed8p+1f, 0x1.069414p-11f},
    {0x1.1ebc76p-11f, -0x1.cfd87p+1f, -0x1.50d184p+0f},
    {-0x1.977eaap+1f, -0x1.76f878p+1f, 0x1.3454bep-12f},
    {-0x1.9252dp+0f, -0x1.7896a2p-13f, 0x1.33e338p+0f},
    {0x1.ae9a92p+1f, 0x1.a6467ap-13f, 0x1.67c44p-3f},
};

// Every vector width against normalize, one vector at a time: random
// vectors among zeros, denormals, huge and non-finite components, negative
// zeros and the midpoint vectors above (also scaled by powers of two, which
// keeps their quotients), in records of three strides and runs of every
// length up to past two full eight-lane steps, so that each path's lanes and
// tail are met.
TEST(Normalize, EveryVectorWidthGivesTheBitsOfOneAtATime) {
    const float specials[] = {0.0f, -0.0f,    1e-40f,    -1e-45f, 0x3p100f, 3.0e38f, -1.0f,
                              1.0f, INFINITY, -INFINITY, NAN,     1e-30f,   0.5f,    -7.25f};
    const int midpointScales[] = {0, 100, -100, 3};
    uint32_t state = 12345;
    auto next = [&state] {  // xorshift: every bit varies
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    auto component = [&] {
        const uint32_t pick = next() % 4;
        if (pick == 0) return specials[next() % std::size(specials)];
        return static_cast<float>(static_cast<int32_t>(next() >> 8) - (1 << 23)) / 65536.0f;
    };
    for (size_t stride : {sizeof(Vec3), sizeof(Vertex), sizeof(Face)}) {
        for (size_t count = 0; count <= 19; ++count) {
            std::vector<char> input(stride * count + 1);
            for (size_t k = 0; k < count; ++k) {
                Vec3 v = {component(), component(), component()};
                if (next() % 3 == 0) {
                    const Vec3 m = kOnFloatMidpoints[next() % std::size(kOnFloatMidpoints)];
                    const int scale = midpointScales[next() % std::size(midpointScales)];
                    v = {std::ldexp(m.x, scale), std::ldexp(m.y, scale), std::ldexp(m.z, scale)};
                }
                std::memcpy(input.data() + k * stride, &v, sizeof v);
            }
            std::vector<char> expected = input;
            for (size_t k = 0; k < count; ++k) {
                Vec3 v;
                std::memcpy(&v, expected.data() + k * stride, sizeof v);
                normalize(v);
                std::memcpy(expected.data() + k * stride, &v, sizeof v);
            }
            for (InstructionSet path : supportedInstructionSets()) {
                SCOPED_TRACE("stride " + std::to_string(stride) + " count " +
                             std::to_string(count) + " " + instructionSetName(path));
                std::vector<char> actual = input;
                normalizeEachOn(path, reinterpret_cast<Vec3*>(actual.data()), count, stride);
                // Byte for byte: the same bits, and nothing between the vectors touched.
                EXPECT_EQ(actual, expected);
            }
        }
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
