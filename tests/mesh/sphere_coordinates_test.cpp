#include "mesh/sphere_coordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "mesh/mesh_math.h"
#include "mesh/texture_mapping.h"
#include "mesh_test_support.h"
#include "model/mesh_entry.h"

namespace vorpel {
namespace {

using testing::bitsOf;
using testing::expectVertexSameBits;
using testing::floatFromBits;

// Where the bracket decides little or nothing: the ends of the range (near
// 0 after the -1 offset the floats are fine enough that the C library must
// decide), the switch of formula at 0.5, zeros, denormals, and inputs
// outside [-1, 1] that give NaN.
const float kSpecialNormals[] = {
    0.0f,
    -0.0f,
    1.0f,
    -1.0f,
    floatFromBits(0x3F7FFFFF),  // just below 1
    floatFromBits(0xBF7FFFFF),
    floatFromBits(0x3F800001),  // just above 1
    floatFromBits(0xBF800001),
    0.5f,
    -0.5f,
    floatFromBits(0x3EFFFFFF),
    floatFromBits(0x3F000001),
    floatFromBits(0x00000001),  // the smallest denormal
    floatFromBits(0x807FFFFF),  // the largest denormal, negative
    floatFromBits(0x00800000),  // the smallest normal
    2.0f,
    std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(),
    std::numeric_limits<float>::quiet_NaN(),
    -std::numeric_limits<float>::quiet_NaN(),
    floatFromBits(0x7F800001),  // a signalling NaN
};

// The offsets the mapping makes of its bytes 0..250.
std::vector<float> everyMappingOffset() {
    std::vector<float> offsets;
    for (int step = kMappingOffset.minimum; step <= kMappingOffset.maximum; ++step) {
        offsets.push_back(
            static_cast<float>(static_cast<float>(step) * kMappingOffset.factor - 1.0));
    }
    return offsets;
}

// Vertices whose normals are unit vectors of a fixed pseudo-random sequence,
// with every special value placed in x and in z at different lanes.
std::vector<Vertex> testVertices(size_t count) {
    uint32_t state = 0x9E3779B9u;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    };
    std::vector<Vertex> vertices(count);
    for (size_t k = 0; k < count; ++k) {
        Vertex& vertex = vertices[k];
        vertex.position = {next(), next(), next()};
        vertex.normal = {next(), next(), next()};
        normalize(vertex.normal);
        vertex.u = floatFromBits(0x7FC01234);
        vertex.v = floatFromBits(0xFFC04321);
    }
    constexpr size_t kSpecialCount = std::size(kSpecialNormals);
    for (size_t k = 0; k < kSpecialCount && k < count; ++k) {
        vertices[(3 * k) % count].normal.x = kSpecialNormals[k];
        vertices[(5 * k + 1) % count].normal.z = kSpecialNormals[kSpecialCount - 1 - k];
    }
    return vertices;
}

// The block [1, 1 + count) of `input` mapped by the defining form, one
// vertex at a time; the guard vertices around it as they were.
std::vector<Vertex> mappedOneByOne(std::vector<Vertex> input, size_t count, float uOffset,
                                   float vOffset) {
    for (size_t k = 1; k <= count; ++k) {
        input[k].u = sphereCoordinate(input[k].normal.x, uOffset);
        input[k].v = sphereCoordinate(input[k].normal.z, vOffset);
    }
    return input;
}

void expectSameVertices(const std::vector<Vertex>& actual, const std::vector<Vertex>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < actual.size(); ++k) {
        SCOPED_TRACE("vertex " + std::to_string(k));
        expectVertexSameBits(actual[k], expected[k]);
        if (::testing::Test::HasFailure()) return;  // one vertex names the fault
    }
}

TEST(SphereCoordinates, EveryPathGivesTheDefiningBitsForEveryOffset) {
    // 203 = 25 eights and 3: every group width and a tail, with a guard
    // vertex before and after the block.
    constexpr size_t kBlock = 203;
    const std::vector<Vertex> input = testVertices(kBlock + 2);
    const std::vector<float> offsets = everyMappingOffset();
    for (InstructionSet path : supportedInstructionSets()) {
        SCOPED_TRACE(instructionSetName(path));
        for (size_t step = 0; step < offsets.size(); ++step) {
            SCOPED_TRACE("u offset " + std::to_string(step));
            const float uOffset = offsets[step];
            const float vOffset = offsets[offsets.size() - 1 - step];
            std::vector<Vertex> actual = input;
            setSphereCoordinatesOn(path, &actual[1], kBlock, uOffset, vOffset);
            expectSameVertices(actual, mappedOneByOne(input, kBlock, uOffset, vOffset));
            if (HasFailure()) return;
        }
    }
}

TEST(SphereCoordinates, EveryBlockLengthTouchesOnlyItsOwnCoordinates) {
    const std::vector<float> offsets = {-1.0f, 0.0f, 1.0f};
    for (InstructionSet path : supportedInstructionSets()) {
        for (size_t count = 0; count <= 19; ++count) {
            SCOPED_TRACE(std::string(instructionSetName(path)) + " count " + std::to_string(count));
            const std::vector<Vertex> input = testVertices(count + 2);
            for (float offset : offsets) {
                std::vector<Vertex> actual = input;
                setSphereCoordinatesOn(path, &actual[1], count, offset, -offset);
                expectSameVertices(actual, mappedOneByOne(input, count, offset, -offset));
            }
        }
    }
}

// The mapping of a whole mesh, block by block, against the mapping of one
// vertex, with the mesh's own offset bytes.
TEST(SphereCoordinates, ApplyToBlockMatchesApplyOfEachVertex) {
    Mesh mesh;
    const std::vector<Vertex> vertices = testVertices(1000);
    ASSERT_TRUE(mesh.allocate(static_cast<uint32_t>(vertices.size()), 0));
    mesh.mappingType = SphereMapping;
    for (const uint8_t offset : {uint8_t{0}, uint8_t{77}, uint8_t{125}, uint8_t{250}}) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        mesh.uOffset = offset;
        mesh.vOffset = static_cast<uint8_t>(250 - offset);
        std::copy(vertices.begin(), vertices.end(), mesh.writableVertices());
        applyMapping(mesh);
        std::vector<Vertex> expected = vertices;
        const VertexMapping mapping(mesh);
        for (Vertex& vertex : expected) mapping.apply(vertex);
        expectSameVertices({mesh.vertices.get(), mesh.vertices.get() + vertices.size()}, expected);
    }
}

// Tiny inputs: the bracket collapses onto n itself, which is what the C
// library returns there.
TEST(AsinBrackets, HoldNAndAreTightWhereAsinIsN) {
    const float tiny[] = {floatFromBits(0x00000001), floatFromBits(0x80000001), 1e-20f, -1e-30f};
    for (InstructionSet path : supportedInstructionSets()) {
        SCOPED_TRACE(instructionSetName(path));
        std::vector<float> n(16);
        for (size_t k = 0; k < n.size(); ++k) n[k] = tiny[k % std::size(tiny)];
        std::vector<double> lo(n.size()), hi(n.size());
        asinBracketsOn(path, lo.data(), hi.data(), n.data(), n.size());
        for (size_t k = 0; k < n.size(); ++k) {
            EXPECT_LE(lo[k], static_cast<double>(n[k])) << k;
            EXPECT_GE(hi[k], static_cast<double>(n[k])) << k;
            EXPECT_LE(hi[k] - lo[k], std::fabs(static_cast<double>(n[k])) * 1e-11) << k;
        }
    }
}

}  // namespace
}  // namespace vorpel
