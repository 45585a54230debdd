/*
 * Checks blendMeshes, which moves every vertex value and bound from a towards b as a + (b - a) *
 * t, rounding to float at each step. Uniform meshes reduce a blend to one number, so a single
 * expected value covers positions, normals, texture coordinates and bounds. The destination
 * supplies the arrays, the counts, the faces and the mapping, and the blend leaves all but the
 * vertices and bounds as they were.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "model/mesh.h"

namespace vorpel {
namespace {

// Comparing bits is stricter than comparing floats: it tells 0.0 from -0.0 and shows a difference
// in the last place.
uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

// One vertex whose eight values are all `value`, and one face.
void makeUniformMesh(Mesh& mesh, float value, uint32_t vertexCount = 1) {
    // ASSERT_TRUE returns from the function it stands in, so this helper must return void and
    // fills a mesh passed in.
    ASSERT_TRUE(mesh.allocate(vertexCount, 1));
    for (uint32_t k = 0; k < vertexCount; ++k) {
        mesh.writableVertices()[k] = {{value, value, value}, {value, value, value}, value, value};
    }
    // The bounds are set directly, not computed; with all vertices at one point, both corners are
    // that point.
    mesh.boundsMax = {value, value, value};
    mesh.boundsMin = {value, value, value};
}

void expectUniform(const Mesh& mesh, uint32_t k, float value) {
    const Vertex& v = mesh.vertices[k];
    // The values are listed one by one so that a failure prints the decimal number, which the bits
    // alone would not show.
    for (float actual :
         {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.u, v.v}) {
        EXPECT_EQ(bitsOf(actual), bitsOf(value)) << actual << " vs " << value;
    }
}

struct BlendCase {
    const char* name;
    float a, b, t;
    uint32_t expectedBits;
};

// Each step rounds to single precision: with a = 1e8 and b = 1, b - a rounds
// to -1e8, so t = 1 gives 0, not b.
const BlendCase kBlendCases[] = {
    {"ZeroIsA", 0.3f, -0.8f, 0.0f, 0x3E99999A /*0.3*/},
    {"OneIsB", 0.3f, -0.8f, 1.0f, 0xBF4CCCCD /*-0.8*/},
    {"HalfIsMidpoint", -2.5f, 3.25f, 0.5f, 0x3EC00000 /*0.375*/},
    {"ThirdStepRounded", 0.1f, 0.7f, 0.3f, 0x3E8F5C29},
    {"DifferenceRoundsFirst", 1e8f, 1.0f, 1.0f, 0x00000000},
};

TEST(BlendMeshes, EveryValueAndBoundBlendsInSinglePrecision) {
    for (const BlendCase& c : kBlendCases) {
        SCOPED_TRACE(c.name);
        Mesh a, b, destination;
        makeUniformMesh(a, c.a);
        makeUniformMesh(b, c.b);
        // 42 is far from every expected result, so a value the blend failed to write would stand
        // out.
        makeUniformMesh(destination, 42.0f);
        blendMeshes(destination, a, b, c.t);
        expectUniform(destination, 0, std::bit_cast<float>(c.expectedBits));
        EXPECT_EQ(bitsOf(destination.boundsMax.y), c.expectedBits);
        EXPECT_EQ(bitsOf(destination.boundsMin.z), c.expectedBits);
    }
}

// Halfway between (1, 0, 0) and (0, 1, 0) lies (0.5, 0.5, 0), of length about 0.71; renormalizing
// would give about 0.71 in x and y instead. Corner 7 is only a marker, as the mesh has one vertex
// and the blend does not follow corners.
TEST(BlendMeshes, KeepsFacesCountsMappingAndDoesNotRenormalize) {
    Mesh a, b, destination;
    makeUniformMesh(a, 0.0f);
    makeUniformMesh(b, 0.0f);
    makeUniformMesh(destination, 0.0f);
    a.writableVertices()[0].normal = {1, 0, 0};
    b.writableVertices()[0].normal = {0, 1, 0};
    destination.writableFaces()[0].corners[1] = 7;
    destination.mappingType = LinearZ;
    destination.uOffset = 3;
    b.mappingType = LinearX;

    blendMeshes(destination, a, b, 0.5f);

    EXPECT_EQ(destination.vertices[0].normal.x, 0.5f);
    EXPECT_EQ(destination.vertices[0].normal.y, 0.5f);
    EXPECT_EQ(destination.faces[0].corners[1], 7u);
    EXPECT_EQ(destination.vertexCount, 1u);
    EXPECT_EQ(destination.faceCount, 1u);
    EXPECT_EQ(destination.mappingType, LinearZ);
    EXPECT_EQ(destination.uOffset, 3);
}

// The sources have three vertices and the destination two, so the destination's count must bound
// the loop. Each value is 1 + (3 - 1) * 0.5 = 2.
TEST(BlendMeshes, WritesOnlyTheDestinationsVertices) {
    Mesh a, b, destination;
    makeUniformMesh(a, 1.0f, 3);
    makeUniformMesh(b, 3.0f, 3);
    makeUniformMesh(destination, 9.0f, 2);
    blendMeshes(destination, a, b, 0.5f);
    expectUniform(destination, 0, 2.0f);
    expectUniform(destination, 1, 2.0f);

    Mesh released;
    makeUniformMesh(released, 9.0f, 2);
    // Releasing drops the arrays but leaves vertexCount at 2, so the count alone does not show
    // that there is memory to write.
    released.release();
    blendMeshes(released, a, b, 0.5f);  // no arrays: nothing to write
    EXPECT_EQ(released.vertices, nullptr);
}

}  // namespace
}  // namespace vorpel
