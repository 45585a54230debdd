/*
 * Checks the spheres and superellipsoids that generateSphere builds, from single bit patterns up
 * to whole-surface properties. Vertices are ordered as one pole at negative z, then the inner
 * rings of segments vertices each, then the other pole, which gives segments * (rings - 1) + 2
 * vertices and 2 * segments * (rings - 1) faces. The helpers judge a finished mesh by its winding
 * and outward normals, while a plain second form of the recipe supplies reference positions for
 * several shapes. The remaining tests cover degenerate counts, the texture mapping, the bounds and
 * the failure path.
 */
#include "mesh/sphere_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "mesh/mesh_math.h"
#include "mesh/texture_mapping.h"
#include "mesh_test_support.h"

namespace vorpel {
namespace {

using testing::expectSameBits;
using testing::expectVertexSameBits;
using testing::floatFromBits;

// The defaults describe the plain unit sphere: 50 * 0.02 is an exponent of 1 and 10000 * 0.0001 a
// period of 1. The values fill SphereParams by position, so their order has to follow its fields.
SphereParams sphereParams(uint16_t segments, uint16_t rings, uint8_t n1 = 50, uint8_t n2 = 50,
                          uint16_t sinPeriod = 10000, uint16_t cosPeriod = 10000) {
    return {segments, rings, n1, n2, sinPeriod, cosPeriod};
}

float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The mean of the three corners serves as the outward direction of a face, which works because the
// shapes are centred on the origin.
Vec3 centroid(const Mesh& mesh, const Face& face) {
    const Vec3& a = mesh.vertices[face.corners[0]].position;
    const Vec3& b = mesh.vertices[face.corners[1]].position;
    const Vec3& c = mesh.vertices[face.corners[2]].position;
    return {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
}

// A normal that points away from the origin has a positive dot product with the face's centroid. A
// degenerate face has a zero normal, gives 0 and fails, so this suits only meshes without such
// faces.
void expectOutwardFaceNormals(const Mesh& mesh) {
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face& face = mesh.faces[f];
        EXPECT_GT(dot(face.normal, centroid(mesh, face)), 0.0f) << "face " << f;
    }
}

// Every directed edge once and its reverse once: closed and consistently wound.
void expectClosedConsistentlyWound(const Mesh& mesh) {
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const uint32_t* c = mesh.faces[f].corners;
        // The remainder closes the triangle: corners a, b, c count the edges a->b, b->c and c->a.
        for (int k = 0; k < 3; ++k) ++edges[{c[k], c[(k + 1) % 3]}];
    }
    for (const auto& [edge, count] : edges) {
        // Two neighbours wound in opposite senses both run along their shared edge in the same
        // direction, which shows up as a count of 2.
        EXPECT_EQ(count, 1) << edge.first << "->" << edge.second;
        const auto reverse = edges.find({edge.second, edge.first});
        // An edge without its reverse borders a hole. The assertion leaves only this helper; the
        // calling test goes on.
        ASSERT_NE(reverse, edges.end()) << edge.first << "->" << edge.second;
        EXPECT_EQ(reverse->second, 1);
    }
}

// The octahedron of 4 segments and 2 rings, seen from +z:
//
//            4 (0, 1, 0)
//            |
//  1 (-1,0,0)+--- 3 (1, 0, 0)     0 at z = -1 below, 5 at z = +1 above
//            |
//            2 (0, -1, 0)
//
// Bit patterns from an independent evaluation of the recipe; the off-axis
// residues are cos(-pi) and sin(-pi) of the single-precision pi.
TEST(SphereGenerator, OctahedronVerticesFacesAndNormals) {
    Mesh mesh;
    ASSERT_TRUE(generateSphere(mesh, sphereParams(4, 2)));
    ASSERT_EQ(mesh.vertexCount, 6u);
    ASSERT_EQ(mesh.faceCount, 8u);

    const uint32_t kPositionBits[6][3] = {
        {0x333BBD2E, 0xA789ADED, 0xBF800000}, {0xBF800000, 0x33BBBD2E, 0x00000000},
        {0xB33BBD2E, 0xBF800000, 0x00000000}, {0x3F800000, 0x00000000, 0x00000000},
        {0xB33BBD2E, 0x3F800000, 0x00000000}, {0x333BBD2E, 0xA789ADED, 0x3F800000},
    };
    for (uint32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        expectSameBits(mesh.vertices[k].position,
                       {floatFromBits(kPositionBits[k][0]), floatFromBits(kPositionBits[k][1]),
                        floatFromBits(kPositionBits[k][2])});
        // On the unit octahedron a vertex normal points along its position.
        const Vec3& p = mesh.vertices[k].position;
        // Four faces meet at each corner and the sideways parts of their normals cancel. At vertex
        // 5 the four vectors (+-1, +-1, 1) / sqrt(3) add up to a multiple of (0, 0, 1).
        const Vec3& n = mesh.vertices[k].normal;
        EXPECT_NEAR(n.x, p.x, 1e-6);
        EXPECT_NEAR(n.y, p.y, 1e-6);
        EXPECT_NEAR(n.z, p.z, 1e-6);
    }

    // The first four faces fan around pole 0 and the last four around pole 5. Corners run
    // clockwise seen from outside, the same convention as in the quad's faces, and the stored
    // normals still point outward.
    const uint32_t kFaces[8][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1},
                                   {2, 1, 5}, {3, 2, 5}, {4, 3, 5}, {1, 4, 5}};
    for (uint32_t f = 0; f < 8; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(mesh.faces[f].corners[0], kFaces[f][0]);
        EXPECT_EQ(mesh.faces[f].corners[1], kFaces[f][1]);
        EXPECT_EQ(mesh.faces[f].corners[2], kFaces[f][2]);
        // Each face is tilted equally to the three axes, so its normal is (+-1, +-1, +-1) /
        // sqrt(3). The absolute value is needed because z is negative on the lower four.
        EXPECT_NEAR(std::fabs(mesh.faces[f].normal.z), 1.0f / std::sqrt(3.0f), 1e-6);
    }
    expectOutwardFaceNormals(mesh);
    expectClosedConsistentlyWound(mesh);
}

TEST(SphereGenerator, OneRingGivesTwoPolesAndNoFaces) {
    Mesh mesh;
    // With one ring there are no inner rings, so the 8 segments add nothing: 8 * 0 + 2 = 2
    // vertices.
    ASSERT_TRUE(generateSphere(mesh, sphereParams(8, 1)));
    EXPECT_EQ(mesh.vertexCount, 2u);
    EXPECT_EQ(mesh.faceCount, 0u);
    EXPECT_NEAR(mesh.vertices[0].position.z, -1.0f, 1e-7);
    EXPECT_NEAR(mesh.vertices[1].position.z, 1.0f, 1e-7);
    // No face touches the poles, so their normals stay zero.
    expectSameBits(mesh.vertices[0].normal, {0.0f, 0.0f, 0.0f});
}

TEST(SphereGenerator, OneSegmentGivesDegenerateFacesInRange) {
    Mesh mesh;
    ASSERT_TRUE(generateSphere(mesh, sphereParams(1, 4)));
    EXPECT_EQ(mesh.vertexCount, 5u);
    EXPECT_EQ(mesh.faceCount, 6u);
    // With a single segment a vertex is its own neighbour around the ring, so each of the 2 * 1 *
    // 3 = 6 triangles repeats a corner. The indices must still stay inside the vertex array.
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const uint32_t* c = mesh.faces[f].corners;
        for (int k = 0; k < 3; ++k) EXPECT_LT(c[k], mesh.vertexCount) << "face " << f;
        EXPECT_TRUE(c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) << "face " << f;
    }
}

// The recipe divides by both counts to get its angle steps, so zero needs a replacement; the
// result must match a 1 x 1 sphere bit for bit.
TEST(SphereGenerator, ZeroSegmentsOrRingsActAsOne) {
    Mesh zero;
    Mesh one;
    ASSERT_TRUE(generateSphere(zero, sphereParams(0, 0)));
    ASSERT_TRUE(generateSphere(one, sphereParams(1, 1)));
    ASSERT_EQ(zero.vertexCount, one.vertexCount);
    ASSERT_EQ(zero.faceCount, 0u);
    for (uint32_t k = 0; k < one.vertexCount; ++k) {
        expectVertexSameBits(zero.vertices[k], one.vertices[k]);
    }
}

TEST(SphereGenerator, DefaultsGiveClosedOutwardUnitSphere) {
    Mesh mesh;
    ASSERT_TRUE(generateSphere(mesh, SphereParams{}));
    // 50 * 49 + 2 = 2452 vertices and 2 * 50 * 49 = 4900 faces, for the default 50 segments and 50
    // rings.
    EXPECT_EQ(mesh.vertexCount, 2452u);
    EXPECT_EQ(mesh.faceCount, 4900u);
    expectClosedConsistentlyWound(mesh);
    expectOutwardFaceNormals(mesh);
    for (uint32_t k = 0; k < mesh.vertexCount; ++k) {
        const Vec3& p = mesh.vertices[k].position;
        EXPECT_NEAR(std::sqrt(dot(p, p)), 1.0f, 1e-6) << "vertex " << k;
    }
    EXPECT_NEAR(mesh.boundsMax.z, 1.0f, 1e-7);
    EXPECT_NEAR(mesh.boundsMin.z, -1.0f, 1e-7);
}

// With N1 = N2 every vertex lies on |x|^p + |y|^p + |z|^p = 1, p = 2 / (N x 0.02):
// a sphere at 50, a near-cube at 10 (corners out to 1.55, faces near 1), an
// octahedron at 100 and a body pinched towards its axes at 200. The length
// ranges are those of the 40 x 30 sampling of each surface.
struct ExponentShapeCase {
    const char* name;
    uint8_t n;
    double p;
    float shortestLength, longestLength;  // Euclidean, over all vertices
    // On the diagonal all three coordinates equal 3^(-1/p), the lowest the largest one can be: 1/3
    // for p = 1 and 1/9 for p = 0.5. The bounds sit close to that value for each shape.
    float leastLargestCoordinate;         // the smallest max(|x|, |y|, |z|) of a vertex
};

const ExponentShapeCase kExponentShapes[] = {
    {"UnitSphere", 50, 2.0, 1.0f, 1.0f, 0.58f},
    {"NearCube", 10, 10.0, 1.0f, 1.5518f, 0.89f},
    {"Octahedron", 100, 1.0, 0.5775f, 1.0f, 0.34f},
    {"PinchedTowardsAxes", 200, 0.5, 0.1928f, 1.0f, 0.11f},
};

TEST(SphereGenerator, EqualExponentsGiveTheSuperellipsoid) {
    for (const ExponentShapeCase& c : kExponentShapes) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        ASSERT_TRUE(generateSphere(mesh, sphereParams(40, 30, c.n, c.n)));
        // The start values lie outside the possible range: no coordinate exceeds about 1, so a
        // length stays near or below sqrt(3).
        float shortest = 9.0f;
        float longest = 0.0f;
        float leastLargest = 9.0f;
        for (uint32_t k = 0; k < mesh.vertexCount; ++k) {
            const Vec3& q = mesh.vertices[k].position;
            // The absolute values matter: pow of a negative base with a fractional exponent such
            // as 0.5 is NaN.
            const double sum = std::pow(std::fabs(q.x), c.p) + std::pow(std::fabs(q.y), c.p) +
                               std::pow(std::fabs(q.z), c.p);
            EXPECT_NEAR(sum, 1.0, 2e-6) << "vertex " << k;
            const float length = std::sqrt(dot(q, q));
            shortest = std::min(shortest, length);
            longest = std::max(longest, length);
            leastLargest =
                std::min(leastLargest, std::max({std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)}));
        }
        // 1e-3: at exponent 0.2 the residue cos(-pi/2) = -4.4e-8 of the
        // single-precision angle becomes r = -0.034, so the poles sit off the axis.
        EXPECT_NEAR(shortest, c.shortestLength, 1e-3);
        EXPECT_NEAR(longest, c.longestLength, 1e-3);
        EXPECT_GE(leastLargest, c.leastLargestCoordinate);
    }
}

TEST(SphereGenerator, LargestAcceptedSphereCounts) {
    Mesh mesh;
    ASSERT_TRUE(generateSphere(mesh, sphereParams(499, 499)));
    // 499 * 498 + 2 vertices and 2 * 499 * 498 faces.
    EXPECT_EQ(mesh.vertexCount, 248504u);
    EXPECT_EQ(mesh.faceCount, 497004u);
}

// Bit patterns from an independent evaluation of the recipe for
// segments 7, rings 5, N1 13, N2 130, sinPeriod 7000, cosPeriod 12345.
TEST(SphereGenerator, OddShapeMatchesReferenceBits) {
    Mesh mesh;
    ASSERT_TRUE(generateSphere(mesh, sphereParams(7, 5, 13, 130, 7000, 12345)));
    ASSERT_EQ(mesh.vertexCount, 30u);
    struct Expected {
        uint32_t index;
        uint32_t x, y, z;
    };
    // Index 0 and 29 are the poles, 1 and 5 lie on the first inner ring, and 9 and 16 are the
    // second vertices of rings 2 and 3. Those two rings mirror each other about z = 0, so x and y
    // agree and only the sign of z differs.
    const Expected kExpected[] = {
        {0, 0xBF3A356F, 0x20BF025E, 0xBF7021B3},  {1, 0xBF6B402C, 0x20F150C5, 0xBF7E50C4},
        {5, 0x3F336185, 0x3DD6AE1B, 0xBF7E50C4},  {9, 0xBE94A353, 0xBF05DB20, 0xBF4E0AE9},
        {16, 0xBE94A353, 0xBF05DB20, 0x3F4E0AE9}, {29, 0xBF3A356F, 0x20BF025E, 0x3F7021B3},
    };
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.index);
        expectSameBits(mesh.vertices[e.index].position,
                       {floatFromBits(e.x), floatFromBits(e.y), floatFromBits(e.z)});
    }
}

// The recipe written out plainly, every longitude recomputed per ring, to show
// that the generator's shared longitude table changes no bit.
float plainSignedPower(float t, float e) {
    // The power is taken of the magnitude and the sign is put back afterwards, so t = -0.25 with e
    // = 0.5 gives -0.5 and not NaN. The work is done in double and rounded to float once, at the
    // end.
    const double m = std::pow(std::fabs(static_cast<double>(t)), static_cast<double>(e));
    return static_cast<float>(t < 0.0f ? -m : m);
}

// Returns the positions in the generator's vertex order. Unlike the generator it does not raise
// zero counts to one, so segments, rings and both periods must be at least 1 here.
std::vector<Vec3> plainSpherePositions(const SphereParams& p) {
    const float e1 = static_cast<float>(p.N1) * 0.02f;
    const float e2 = static_cast<float>(p.N2) * 0.02f;
    const float ps = static_cast<float>(p.sinPeriod) * 0.0001f;
    const float pc = static_cast<float>(p.cosPeriod) * 0.0001f;
    const float dPhi = 3.1415927f / static_cast<float>(p.rings);
    const float dTheta = 6.2831855f / static_cast<float>(p.segments);
    std::vector<Vec3> out;
    float phi = -1.5707964f;
    for (uint32_t n = 0; n <= p.rings; ++n) {
        const float c = static_cast<float>(std::cos(static_cast<double>(phi / pc)));
        const float s = static_cast<float>(std::sin(static_cast<double>(phi / ps)));
        const float r = plainSignedPower(c, e1);
        const float z = plainSignedPower(s, e1);
        // Takes a double so that the pole's literal and the ring's widened float go through the
        // same cosine and sine.
        auto point = [&](double theta) {
            const float ct = static_cast<float>(std::cos(theta));
            const float st = static_cast<float>(std::sin(theta));
            return Vec3{plainSignedPower(ct, e2) * r, plainSignedPower(st, e2) * r, z};
        };
        if (n == 0 || n == p.rings) {
            // A pole is written once, at the longitude where each ring starts: the literal is the
            // double value of the float 3.1415927f.
            out.push_back(point(-3.1415927410125732));
        } else {
            // The angle restarts on each ring and grows by repeated float addition, so every ring
            // sees the same rounded longitudes. That is what allows one table to serve them all; k
            // * dTheta could round differently.
            float theta = -3.1415927f;
            for (uint32_t k = 0; k < p.segments; ++k) {
                out.push_back(point(theta));
                theta += dTheta;
            }
        }
        // The latitude is accumulated in the same way, so the last ring carries the rounding of
        // all the steps before it.
        phi += dPhi;
    }
    return out;
}

TEST(SphereGenerator, SharedLongitudesMatchPlainRecipe) {
    // The shapes vary the exponents and periods widely. In the last one cosPeriod 1 gives a
    // divisor of 0.0001, which stretches the latitude of about 1.5708 to some 15708 radians, where
    // a small change of the angle shows clearly in the cosine.
    const SphereParams kShapes[] = {
        sphereParams(50, 50),
        sphereParams(37, 23, 10, 10),
        sphereParams(64, 31, 200, 3, 3000, 25000),
        sphereParams(499, 7, 1, 200, 60000, 1),
    };
    for (const SphereParams& params : kShapes) {
        SCOPED_TRACE(::testing::Message() << params.segments << "x" << params.rings);
        Mesh mesh;
        ASSERT_TRUE(generateSphere(mesh, params));
        const std::vector<Vec3> expected = plainSpherePositions(params);
        ASSERT_EQ(mesh.vertexCount, expected.size());
        uint32_t mismatches = 0;
        for (uint32_t k = 0; k < mesh.vertexCount; ++k) {
            const Vec3& a = mesh.vertices[k].position;
            const Vec3& b = expected[k];
            // Bits are compared instead of values because == would accept 0 for -0.
            if (testing::bitsOf(a.x) != testing::bitsOf(b.x) ||
                testing::bitsOf(a.y) != testing::bitsOf(b.y) ||
                testing::bitsOf(a.z) != testing::bitsOf(b.z)) {
                ADD_FAILURE() << "vertex " << k;
                // After the sixth differing vertex the loop stops, to keep the output short; the
                // next shape is still checked.
                if (++mismatches > 5) break;
            }
        }
    }
}

TEST(SphereGenerator, SetsSphereMappingFromItsNormals) {
    Mesh mesh;
    // These differ from the expected 125 and SphereMapping, so the checks below hold only if the
    // generator sets the fields itself.
    mesh.mappingType = LinearZ;
    mesh.uOffset = 3;
    ASSERT_TRUE(generateSphere(mesh, sphereParams(12, 9)));
    EXPECT_EQ(mesh.mappingType, SphereMapping);
    EXPECT_EQ(mesh.uOffset, 125);
    EXPECT_EQ(mesh.vOffset, 125);
    // The same coordinates a TextureMapping modifier would compute.
    Mesh remapped;
    ASSERT_TRUE(copyGeometry(remapped, mesh));
    // The copied u values are overwritten first, so the comparison depends on applyMapping really
    // computing them again.
    for (uint32_t k = 0; k < remapped.vertexCount; ++k) remapped.writableVertices()[k].u = -1.0f;
    applyMapping(remapped);
    for (uint32_t k = 0; k < mesh.vertexCount; ++k) {
        EXPECT_EQ(testing::bitsOf(mesh.vertices[k].u), testing::bitsOf(remapped.vertices[k].u));
    }
    // Bounds come from the positions.
    Mesh rebounded;
    ASSERT_TRUE(copyGeometry(rebounded, mesh));
    updateBounds(rebounded);
    expectSameBits(mesh.boundsMax, rebounded.boundsMax);
    expectSameBits(mesh.boundsMin, rebounded.boundsMin);
}

TEST(SphereGenerator, CountsBeyondThirtyTwoBitsFailAndLeaveMeshEmpty) {
    // Only a foreign file can carry these; 2 x 65535 x 65534 faces overflow.
    Mesh mesh;
    // The mesh is filled first, so that the failing call has 6 vertices and 8 faces to discard.
    ASSERT_TRUE(generateSphere(mesh, sphereParams(4, 2)));
    // The vertex count, 4294770692, would still fit in 32 bits; the face count, 8589541380, does
    // not.
    EXPECT_FALSE(generateSphere(mesh, sphereParams(65535, 65535)));
    EXPECT_EQ(mesh.vertexCount, 0u);
    EXPECT_EQ(mesh.faceCount, 0u);
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.faces, nullptr);
}

}  // namespace
}  // namespace vorpel
