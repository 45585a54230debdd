#include "mesh/normal_recalculation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mesh/quad_generator.h"
#include "mesh_test_support.h"

namespace vorpel {
namespace {

using testing::expectSameBits;
using testing::expectVertexSameBits;

void setFace(Face& face, uint32_t a, uint32_t b, uint32_t c) {
    face.corners[0] = a;
    face.corners[1] = b;
    face.corners[2] = c;
}

// Two triangles folded along the edge 0-1, one facing +z and one facing +y:
//
//   2 (0, 1, 0)
//   |  .
//   0 -- 1 (1, 0, 0)     3 = (0, 0, 1) above 0
//
// The shared corners get the normalized sum; a degenerate face adds zero.
TEST(RecalculateNormals, SumsFaceNormalsPerCorner) {
    Mesh mesh;
    ASSERT_TRUE(mesh.allocate(4, 3));
    Vertex* vertices = mesh.writableVertices();
    vertices[0].position = {0, 0, 0};
    vertices[1].position = {1, 0, 0};
    vertices[2].position = {0, 1, 0};
    vertices[3].position = {0, 0, 1};
    for (uint32_t k = 0; k < 4; ++k) vertices[k].normal = {5, 5, 5};
    Face* faces = mesh.writableFaces();
    setFace(faces[0], 0, 2, 1);  // +z
    setFace(faces[1], 0, 1, 3);  // +y
    setFace(faces[2], 2, 2, 3);  // degenerate: zero normal, no effect

    recalculateNormals(mesh);

    expectSameBits(mesh.faces[0].normal, {0.0f, 0.0f, 1.0f});
    expectSameBits(mesh.faces[1].normal, {0.0f, 1.0f, 0.0f});
    expectSameBits(mesh.faces[2].normal, {0.0f, 0.0f, 0.0f});
    const float diagonal = static_cast<float>(1.0 / std::sqrt(2.0));
    expectSameBits(mesh.vertices[0].normal, {0.0f, diagonal, diagonal});
    expectSameBits(mesh.vertices[1].normal, {0.0f, diagonal, diagonal});
    expectSameBits(mesh.vertices[2].normal, {0.0f, 0.0f, 1.0f});
    expectSameBits(mesh.vertices[3].normal, {0.0f, 1.0f, 0.0f});
}

TEST(RecalculateNormals, DependsOnlyOnPositionsAndFaces) {
    // A quad with its centre raised, recalculated from stale and from zero
    // normals, gives the same bits; positions and u, v are left alone.
    Mesh stale;
    ASSERT_TRUE(generateQuad(stale, QuadParams{127, 127, 3, 3}));
    stale.writableVertices()[4].position.z = 0.75f;
    Mesh fresh;
    ASSERT_TRUE(copyGeometry(fresh, stale));
    for (uint32_t k = 0; k < fresh.vertexCount; ++k) fresh.writableVertices()[k].normal = {0, 0, 0};

    recalculateNormals(stale);
    recalculateNormals(fresh);

    for (uint32_t k = 0; k < stale.vertexCount; ++k) {
        SCOPED_TRACE(k);
        expectVertexSameBits(stale.vertices[k], fresh.vertices[k]);
    }
    EXPECT_EQ(stale.vertices[4].position.z, 0.75f);
    EXPECT_EQ(stale.vertices[8].u, 1.0f);
    // The raised centre's neighbours now lean away from it.
    EXPECT_LT(stale.vertices[3].normal.x, 0.0f);
    EXPECT_GT(stale.vertices[5].normal.x, 0.0f);
}

TEST(RecalculateNormals, EmptyMeshIsFine) {
    Mesh mesh;
    recalculateNormals(mesh);
    EXPECT_EQ(mesh.vertexCount, 0u);
}

}  // namespace
}  // namespace vorpel
