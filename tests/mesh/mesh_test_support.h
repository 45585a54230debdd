#pragma once
// Helpers shared by the mesh tests: exact comparisons and tiny hand-built meshes.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>

#include "model/mesh.h"

namespace vorpel::testing {

inline uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

// xorshift from a test's own seed: every bit varies.
struct XorshiftBits {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};
inline float floatFromBits(uint32_t bits) { return std::bit_cast<float>(bits); }

// Compares bit patterns, so -0 differs from +0 and NaN equals the same NaN.
inline void expectSameBits(const Vec3& actual, const Vec3& expected) {
    EXPECT_EQ(bitsOf(actual.x), bitsOf(expected.x)) << actual.x << " vs " << expected.x;
    EXPECT_EQ(bitsOf(actual.y), bitsOf(expected.y)) << actual.y << " vs " << expected.y;
    EXPECT_EQ(bitsOf(actual.z), bitsOf(expected.z)) << actual.z << " vs " << expected.z;
}

// Value equality, where the sign of a zero component carries no meaning.
inline void expectSameValue(const Vec3& actual, const Vec3& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

inline void expectVertexSameBits(const Vertex& actual, const Vertex& expected) {
    expectSameBits(actual.position, expected.position);
    expectSameBits(actual.normal, expected.normal);
    EXPECT_EQ(bitsOf(actual.u), bitsOf(expected.u));
    EXPECT_EQ(bitsOf(actual.v), bitsOf(expected.v));
}

// A mesh with the given positions, zero normals, u = v = 0 and no faces.
inline void makePointMesh(Mesh& mesh, std::initializer_list<Vec3> positions) {
    ASSERT_TRUE(mesh.allocate(static_cast<uint32_t>(positions.size()), 0));
    uint32_t k = 0;
    for (const Vec3& p : positions)
        mesh.writableVertices()[k++] = {p, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f};
}

}  // namespace vorpel::testing
