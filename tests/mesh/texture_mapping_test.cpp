#include "mesh/texture_mapping.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mesh/mesh_math.h"
#include "mesh_test_support.h"

namespace vorpel {
namespace {

using testing::bitsOf;
using testing::makePointMesh;

// One vertex whose normal is n; sphere mapping reads only the normal.
void mapSphereNormal(Vec3 n, uint8_t uOffset, uint8_t vOffset, float& u, float& v) {
    Mesh mesh;
    makePointMesh(mesh, {{0, 0, 0}});
    mesh.writableVertices()[0].normal = n;
    mesh.mappingType = SphereMapping;
    mesh.uOffset = uOffset;
    mesh.vOffset = vOffset;
    applyMapping(mesh);
    u = mesh.vertices[0].u;
    v = mesh.vertices[0].v;
}

struct SphereMappingCase {
    const char* name;
    Vec3 normal;
    uint8_t uOffset, vOffset;
    uint32_t uBits, vBits;
};

// The single-precision 1/pi is slightly below 1/pi, so asin(-1) / pi + 0.5
// lands just above 0 (bits 0x32AD4490, about 2.0e-8) rather than on it.
const SphereMappingCase kSphereMappingCases[] = {
    {"PolePlusZ", {0, 0, 1}, 125, 125, 0x3F000000 /*0.5*/, 0x3F800000 /*1.0*/},
    {"MinusX", {-1, 0, 0}, 125, 125, 0x32AD4490, 0x3F000000 /*0.5*/},
    // One rounding at the end: the offset is added in double before it.
    {"PlusXOffsetZeroSubtractsOne", {1, 0, 0}, 0, 125, 0xB2AD4490, 0x3F000000},
    {"OffsetTopAddsOne", {0, 0, 0}, 250, 250, 0x3FC00000 /*1.5*/, 0x3FC00000},
};

TEST(SphereMapping, Cases) {
    for (const SphereMappingCase& c : kSphereMappingCases) {
        SCOPED_TRACE(c.name);
        float u = -7.0f, v = -7.0f;
        mapSphereNormal(c.normal, c.uOffset, c.vOffset, u, v);
        EXPECT_EQ(bitsOf(u), c.uBits) << u;
        EXPECT_EQ(bitsOf(v), c.vBits) << v;
    }
}

// Two corners of a box from (-1, -2, -3) to (1, 2, 3) and its centre.
class LinearMappingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        makePointMesh(mesh, {{-1, -2, -3}, {1, 2, 3}, {0, 0, 0}});
        updateBounds(mesh);
    }
    void map(uint8_t type, uint8_t uOffset, uint8_t vOffset) {
        mesh.mappingType = type;
        mesh.uOffset = uOffset;
        mesh.vOffset = vOffset;
        applyMapping(mesh);
    }
    Mesh mesh;
};

struct LinearCase {
    const char* name;
    uint8_t type, uOffset, vOffset;
    float minimumU, minimumV, maximumU, maximumV;
};

const LinearCase kLinearCases[] = {
    {"LinearXNoOffset", LinearX, 125, 125, 0.0f, 0.0f, 1.0f, 1.0f},
    {"LinearXOffsetTopAddsOne", LinearX, 250, 125, 1.0f, 0.0f, 2.0f, 1.0f},
    {"LinearXOffsetZeroSubtractsOne", LinearX, 0, 0, -1.0f, -1.0f, 0.0f, 0.0f},
    {"LinearY", LinearY, 125, 125, 0.0f, 0.0f, 1.0f, 1.0f},
    {"LinearZ", LinearZ, 125, 125, 0.0f, 0.0f, 1.0f, 1.0f},
};

TEST_F(LinearMappingTest, CornersMapToUnitSquarePlusOffset) {
    for (const LinearCase& c : kLinearCases) {
        SCOPED_TRACE(c.name);
        map(c.type, c.uOffset, c.vOffset);
        EXPECT_EQ(mesh.vertices[0].u, c.minimumU);
        EXPECT_EQ(mesh.vertices[0].v, c.minimumV);
        EXPECT_EQ(mesh.vertices[1].u, c.maximumU);
        EXPECT_EQ(mesh.vertices[1].v, c.maximumV);
    }
}

TEST_F(LinearMappingTest, AxesFollowTheType) {
    // Moving the centre off-centre on one axis shows which axis feeds u and v.
    mesh.writableVertices()[2].position = {0.5f, 1.0f, -1.5f};  // x 0.75, y 0.75, z 0.25 of the box
    map(LinearX, 125, 125);
    EXPECT_EQ(mesh.vertices[2].u, 0.75f);
    EXPECT_EQ(mesh.vertices[2].v, 0.75f);
    map(LinearY, 125, 125);
    EXPECT_EQ(mesh.vertices[2].u, 0.75f);
    EXPECT_EQ(mesh.vertices[2].v, 0.25f);
    map(LinearZ, 125, 125);
    EXPECT_EQ(mesh.vertices[2].u, 0.25f);
    EXPECT_EQ(mesh.vertices[2].v, 0.75f);
}

TEST_F(LinearMappingTest, OffsetOneStepIsSinglePrecision) {
    map(LinearX, 1, 249);
    // f32(f32(1 * 0.008f) - 1.0) and f32(f32(249 * 0.008f) - 1.0).
    EXPECT_EQ(bitsOf(mesh.vertices[0].u), bitsOf(-0.992f));
    EXPECT_EQ(bitsOf(mesh.vertices[0].v), 0x3F7DF3B8u);
}

TEST_F(LinearMappingTest, UnknownTypeLeavesCoordinates) {
    mesh.writableVertices()[0].u = 0.25f;
    mesh.writableVertices()[0].v = -3.0f;
    map(9, 0, 0);
    map(14, 0, 0);
    EXPECT_EQ(mesh.vertices[0].u, 0.25f);
    EXPECT_EQ(mesh.vertices[0].v, -3.0f);
}

TEST(LinearMapping, FlatAxisGivesNotANumber) {
    // All points in z = 0: LinearY's v and LinearZ's u divide 0 by 0.
    Mesh mesh;
    makePointMesh(mesh, {{-1, -1, 0}, {1, 1, 0}});
    updateBounds(mesh);
    mesh.mappingType = LinearY;
    applyMapping(mesh);
    EXPECT_EQ(mesh.vertices[1].u, 1.0f);
    EXPECT_TRUE(std::isnan(mesh.vertices[0].v));
    EXPECT_TRUE(std::isnan(mesh.vertices[1].v));
    mesh.mappingType = LinearZ;
    applyMapping(mesh);
    EXPECT_TRUE(std::isnan(mesh.vertices[0].u));
    EXPECT_EQ(mesh.vertices[1].v, 1.0f);
}

}  // namespace
}  // namespace vorpel
