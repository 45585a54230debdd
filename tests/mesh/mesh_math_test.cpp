#include "mesh/mesh_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ios>
#include <iterator>
#include <string>
#include <utility>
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
// must notice and divide. In the first twelve, one component rounds the other
// way when taken by the reciprocal of the length; in the others, x / length
// rounds in double to exactly a float midpoint, so that any quotient off by
// the slightest amount falls on one side of it, the wrong one for about half
// (the last six: for a quotient off by more than 2^-52 of it, as the product
// by a refined estimate of the inverse square root can be).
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
    {0x1.fab12cp+1f, 0x1.aaf2ap+1f, 0x1.802816p-10f},
    {0x1.0c126cp+1f, 0x1.fba19cp+0f, 0x1.911634p-11f},
    {0x1.9d6ee4p+1f, 0x1.2b9bd2p+1f, 0x1.a9c9fap-11f},
    {0x1.2a6f9cp+1f, 0x1.e50dc4p+0f, 0x1.803be4p-12f},
    {0x1.b87286p+0f, 0x1.bb8d9ep+0f, 0x1.619a4p-11f},
    {0x1.e6dc4ep+1f, 0x1.6bce56p-1f, 0x1.c167aep-11f},
    {0x1.d5c308p+1f, 0x1.92bb74p-1f, 0x1.7637dcp-12f},
    {0x1.994632p+0f, 0x1.b64d6p+0f, 0x1.d71026p-12f},
    {0x1.463e64p+1f, 0x1.763998p-1f, 0x1.73a0b8p-12f},
    {0x1.3c90dp+0f, 0x1.6e0ee2p+1f, 0x1.c1e172p-11f},
    {0x1.8f59e6p+1f, 0x1.620ad2p+1f, 0x1.2f0dc4p-10f},
    {0x1.fa03bap+1f, 0x1.5780e8p+1f, 0x1.4a7ab8p-12f},
    {0x1.9cd056p+0f, 0x1.88f89p+0f, 0x1.bc3ab2p-12f},
    {0x1.0122ap+1f, 0x1.ef8902p+0f, 0x1.e486e2p-11f},
    {0x1.820bc4p+1f, 0x1.6fa8cp+1f, 0x1.707126p-11f},
    {0x1.b92f0ep+1f, 0x1.8b1f0ep+1f, 0x1.de291ep-10f},
    {0x1.8e8ff2p+0f, 0x1.d05102p+0f, 0x1.e3f7e2p-12f},
    {0x1.38c01cp+1f, 0x1.49081ap+1f, 0x1.0c8744p-12f},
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

// Millions of vectors of five kinds, every path against normalize: any
// finite float bits a component (zeros, denormals, huge), one component
// dominating the others by up to 2^60, three components of a common scale
// from tiny to huge, x near a float midpoint times the length (z solved for
// it, then the axes shuffled, signs flipped and the whole scaled by a power of
// two), which the shortcut of the wider paths cannot settle, and components
// among zeros, infinities, NaN and the extreme floats.
TEST(Normalize, EveryVectorWidthGivesTheBitsOfOneAtATimeOnManyVectors) {
    uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&state] {  // xorshift64
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    auto signedUnit = [&] { return static_cast<float>(static_cast<int32_t>(next())) * 0x1p-31f; };
    auto anyFinite = [&] {
        uint32_t bits = static_cast<uint32_t>(next());
        if (((bits >> 23) & 0xFF) == 0xFF) bits ^= 1u << 30;  // no infinity, no NaN
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    };
    auto nearMidpoint = [&]() -> Vec3 {
        const float x = 0.5f + 3.5f * std::fabs(signedUnit());
        const float y = 0.5f + 3.5f * std::fabs(signedUnit());
        const double z0 = 0x1p-12 * (1.0 + 7.0 * std::fabs(signedUnit()));
        const double q = x / std::sqrt(double{x} * x + double{y} * y + z0 * z0);
        const float f = static_cast<float>(q);
        const float neighbour = std::nextafter(f, q > f ? 2.0f : 0.0f);
        const double midpoint = (double{f} + neighbour) / 2;
        const double zz = (x / midpoint) * (x / midpoint) - double{x} * x - double{y} * y;
        float c[3] = {x, y, static_cast<float>(std::sqrt(std::max(zz, 0.0)))};
        std::swap(c[0], c[next() % 3]);
        std::swap(c[1], c[1 + next() % 2]);
        const int scale = static_cast<int>(next() % 200) - 100;
        for (float& component : c)
            component = std::ldexp(next() & 1 ? -component : component, scale);
        return {c[0], c[1], c[2]};
    };
    const float specials[] = {0.0f, -0.0f, INFINITY, -INFINITY, NAN, 0x1p-149f, 0x1.fffffep127f};
    auto maybeSpecial = [&] {
        return next() % 4 == 0 ? specials[next() % std::size(specials)] : signedUnit();
    };
    // One kind a block: the wider paths settle a group of eight by a shortcut
    // only where no vector of the group needs the divisions.
    auto anyVector = [&](size_t kind) -> Vec3 {
        switch (kind) {
            case 0:
                return {anyFinite(), anyFinite(), anyFinite()};
            case 4:
                return {maybeSpecial(), maybeSpecial(), maybeSpecial()};
            case 1: {
                float c[3] = {signedUnit(), signedUnit(), signedUnit()};
                const size_t big = next() % 3;
                for (size_t axis = 0; axis < 3; ++axis) {
                    if (axis != big) c[axis] = std::ldexp(c[axis], -static_cast<int>(next() % 61));
                }
                return {c[0], c[1], c[2]};
            }
            case 2: {
                const int scale = static_cast<int>(next() % 250) - 126;
                return {std::ldexp(signedUnit(), scale), std::ldexp(signedUnit(), scale),
                        std::ldexp(signedUnit(), scale)};
            }
            default:
                return nearMidpoint();
        }
    };
    constexpr size_t kBlock = 4096;
    constexpr size_t kBlocks = 1000;
    std::vector<Vec3> input(kBlock);
    std::vector<Vec3> expected(kBlock);
    std::vector<Vec3> actual(kBlock);
    const std::vector<InstructionSet> paths = supportedInstructionSets();
    for (size_t block = 0; block < kBlocks; ++block) {
        for (Vec3& v : input) v = anyVector(block % 5);
        expected = input;
        for (Vec3& v : expected) normalize(v);
        for (InstructionSet path : paths) {
            actual = input;
            normalizeEachOn(path, actual.data(), kBlock, sizeof(Vec3));
            for (size_t k = 0; k < kBlock; ++k) {
                if (std::memcmp(&actual[k], &expected[k], sizeof(Vec3)) == 0) continue;
                ADD_FAILURE() << instructionSetName(path) << ": " << std::hexfloat << input[k].x
                              << " " << input[k].y << " " << input[k].z;
                return;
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
