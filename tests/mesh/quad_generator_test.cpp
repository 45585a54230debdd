/*
 * Checks the flat grid built by generateQuad: positions, texture coordinates, face corners,
 * normals, bounds and counts. Vertices are numbered along x first and then row by row in y, and
 * the expected tables and index picks rely on that order. Each mesh starts empty and ASSERT_TRUE
 * ends the test if generation fails, because the later reads index its arrays. Positions are
 * compared exactly, without a tolerance, so a reordered float expression can fail here.
 */
#include "mesh/quad_generator.h"

#include <gtest/gtest.h>

#include "mesh_test_support.h"

namespace vorpel {
namespace {

using testing::expectSameBits;

// columns 3, rows 2, sizes 127 (extent exactly 1.0):
//
//   3 ---- 4 ---- 5     y = +0.5
//   |      |      |
//   0 ---- 1 ---- 2     y = -0.5
//  x=-0.5  0    +0.5
TEST(QuadGenerator, ThreeByTwoVerticesFacesNormalsAndMapping) {
    Mesh mesh;
    ASSERT_TRUE(generateQuad(mesh, QuadParams{127, 127, 3, 2}));
    ASSERT_EQ(mesh.vertexCount, 6u);
    ASSERT_EQ(mesh.faceCount, 4u);

    struct ExpectedVertex {
        float x, y, u, v;
    };
    const ExpectedVertex kVertices[] = {
        {-0.5f, -0.5f, 0.0f, 0.0f}, {0.0f, -0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 1.0f, 0.0f},
        {-0.5f, 0.5f, 0.0f, 1.0f},  {0.0f, 0.5f, 0.5f, 1.0f},  {0.5f, 0.5f, 1.0f, 1.0f},
    };
    for (uint32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const Vertex& vertex = mesh.vertices[k];
        expectSameBits(vertex.position, {kVertices[k].x, kVertices[k].y, 0.0f});
        expectSameBits(vertex.normal, {0.0f, 0.0f, 1.0f});
        EXPECT_EQ(vertex.u, kVertices[k].u);
        EXPECT_EQ(vertex.v, kVertices[k].v);
    }

    // Each cell gives two triangles that share its diagonal, here 1-3 and then 2-4. The corners
    // run clockwise seen from +z, and the face normal is still expected to be +z, so swapping two
    // corners would flip it.
    const uint32_t kFaces[4][3] = {{1, 0, 3}, {3, 4, 1}, {2, 1, 4}, {4, 5, 2}};
    for (uint32_t f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(mesh.faces[f].corners[0], kFaces[f][0]);
        EXPECT_EQ(mesh.faces[f].corners[1], kFaces[f][1]);
        EXPECT_EQ(mesh.faces[f].corners[2], kFaces[f][2]);
        testing::expectSameValue(mesh.faces[f].normal, {0.0f, 0.0f, 1.0f});
    }

    expectSameBits(mesh.boundsMax, {0.5f, 0.5f, 0.0f});
    expectSameBits(mesh.boundsMin, {-0.5f, -0.5f, 0.0f});
    EXPECT_EQ(mesh.mappingType, LinearX);
    EXPECT_EQ(mesh.uOffset, 125);
    EXPECT_EQ(mesh.vOffset, 125);
}

struct QuadCountCase {
    const char* name;
    QuadParams params;
    uint32_t vertices, faces;
};

// A grid of C x R vertices has 2 * (C - 1) * (R - 1) faces: 200 x 200 gives 2 * 199 * 199 = 79202.
// Columns or rows below two count as two, so 0 x 1 becomes one cell with 4 vertices and 2 faces.
const QuadCountCase kQuadCountCases[] = {
    {"Defaults", QuadParams{}, 100, 162},
    {"Largest", {127, 127, 200, 200}, 40000, 79202},
    {"BelowTwoActsAsTwo", {127, 127, 0, 1}, 4, 2},
    {"Wide", {255, 1, 200, 2}, 400, 398},
};

TEST(QuadGenerator, Counts) {
    for (const QuadCountCase& c : kQuadCountCases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        ASSERT_TRUE(generateQuad(mesh, c.params));
        EXPECT_EQ(mesh.vertexCount, c.vertices);
        EXPECT_EQ(mesh.faceCount, c.faces);
        for (uint32_t f = 0; f < mesh.faceCount; ++f) {
            for (uint32_t corner : mesh.faces[f].corners) ASSERT_LT(corner, mesh.vertexCount);
        }
    }
}

// What a new record gives: the unit square (size 127 is an extent of exactly
// 1.0) of 10 x 10 vertices. A new sphere record is pinned by the golden QDO
// image and by the sphere generator's tests.
TEST(QuadGenerator, NewRecordGivesTheUnitSquareOfTenByTenVertices) {
    Mesh mesh;
    ASSERT_TRUE(generateQuad(mesh, QuadParams{}));
    EXPECT_EQ(mesh.vertexCount, 100u);
    EXPECT_EQ(mesh.faceCount, 162u);
    testing::expectSameValue(mesh.boundsMin, {-0.5f, -0.5f, 0.0f});
    testing::expectSameValue(mesh.boundsMax, {0.5f, 0.5f, 0.0f});
}

TEST(QuadGenerator, ExtentIsSinglePrecisionSizeStep) {
    // W = f32(255 * 0.007874016f), x = f32(f32(j * W) / (C - 1)) - f32(W * 0.5).
    Mesh mesh;
    ASSERT_TRUE(generateQuad(mesh, QuadParams{255, 3, 7, 4}));
    const float width = 255.0f * 0.007874016f;
    const float height = 3.0f * 0.007874016f;
    EXPECT_EQ(mesh.vertices[0].position.x, -(width * 0.5f));
    EXPECT_EQ(mesh.vertices[6].position.x, width - width * 0.5f);
    // The division comes before the subtraction, as in the formula above; folding both into one
    // factor could round differently and break the exact comparison.
    EXPECT_EQ(mesh.vertices[1].position.x, width / 6.0f - width * 0.5f);
    // Vertex 7 starts the second row because a row holds 7 vertices; 4 rows make 3 steps of
    // height.
    EXPECT_EQ(mesh.vertices[7].position.y, height / 3.0f - height * 0.5f);
    EXPECT_EQ(mesh.boundsMax.z, 0.0f);
    EXPECT_EQ(mesh.boundsMin.z, 0.0f);
}

}  // namespace
}  // namespace vorpel
