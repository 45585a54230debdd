/*
 * Checks how a mesh is displaced along its vertex normals by the brightness of a texture. Solid
 * images on a flat quad fix the size and sign of the push; single-point meshes then isolate
 * rounding and the choice of texel. The mesh is changed in place, so a test that displaces twice
 * from the same start must generate the quad again. Bounds are checked with the positions, because
 * they have to be recomputed even when no vertex moves.
 */
#include "mesh/displacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mesh/quad_generator.h"
#include "mesh/texture_mapping.h"
#include "mesh_test_support.h"

namespace vorpel {
namespace {

using testing::bitsOf;
using testing::expectSameBits;
using testing::floatFromBits;
using testing::makePointMesh;

// Equal to 255 / 128, which a float holds exactly, so the tests can compare with plain equality.
constexpr float kWhitePush = 1.9921875f;  // 765 / 384 at amount 255
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Three bytes per texel, all set to the same value, so a texel's channel sum is 3 * value: 765 for
// white, 0 for black.
TextureImage solidImage(uint16_t width, uint16_t height, uint8_t value) {
    TextureImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t{3} * width * height, value);
    return image;
}

DisplaceParams displaceParams(uint8_t operation, uint8_t amount) { return {operation, 0, amount}; }

struct WrapCase {
    const char* name;
    float t;
    float expected;
};

const WrapCase kWrapCases[] = {
    {"Zero", 0.0f, 0.0f},        {"One", 1.0f, 1.0f},
    {"Inside", 0.25f, 0.25f},    {"AboveOne", 1.5f, 0.5f},
    {"OneStepOnly", 2.5f, 1.5f}, {"BelowZero", -0.25f, 0.75f},
    {"MinusOne", -1.0f, 0.0f},   {"BelowMinusOne", -1.5f, 0.5f},
    {"FarBelow", -2.5f, -0.5f},
};

TEST(WrapUnit, FoldsOneStep) {
    for (const WrapCase& c : kWrapCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrapUnit(c.t), c.expected);
    }
    // NaN compares unequal to itself, so it can't be a row of the table.
    EXPECT_TRUE(std::isnan(wrapUnit(kNaN)));
}

// The 3 x 2 quad of the quad generator, all normals (0, 0, 1).
class QuadDisplacementTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running on a mesh that was not generated.
    void SetUp() override { ASSERT_TRUE(generateQuad(mesh, QuadParams{127, 127, 3, 2})); }
    // Normals are compared by bits, so even a change from 0 to -0 fails, while z uses ordinary
    // equality and accepts either zero. The quad is flat, so both z bounds must equal the one
    // height.
    void expectAllZ(float z) {
        for (uint32_t k = 0; k < mesh.vertexCount; ++k) {
            EXPECT_EQ(mesh.vertices[k].position.z, z) << "vertex " << k;
            expectSameBits(mesh.vertices[k].normal, {0.0f, 0.0f, 1.0f});
        }
        EXPECT_EQ(mesh.boundsMax.z, z);
        EXPECT_EQ(mesh.boundsMin.z, z);
    }
    Mesh mesh;
};

TEST_F(QuadDisplacementTest, WhiteTextureAddsFullPush) {
    const TextureImage white = solidImage(16, 16, 255);
    displaceMesh(mesh, &white, displaceParams(0, 255));
    expectAllZ(kWhitePush);
    EXPECT_EQ(mesh.vertices[5].u, 1.0f);  // texture coordinates stay
}

TEST_F(QuadDisplacementTest, NonZeroOperationSubtracts) {
    const TextureImage white = solidImage(16, 16, 255);
    displaceMesh(mesh, &white, displaceParams(1, 255));
    expectAllZ(-kWhitePush);
    // Start again from z = 0; a second subtraction on the displaced mesh would add up to twice the
    // push.
    ASSERT_TRUE(generateQuad(mesh, QuadParams{127, 127, 3, 2}));
    displaceMesh(mesh, &white, displaceParams(7, 255));
    expectAllZ(-kWhitePush);
}

TEST_F(QuadDisplacementTest, AmountZeroOrBlackMovesNothingButBoundsUpdate) {
    const TextureImage white = solidImage(16, 16, 255);
    const TextureImage black = solidImage(16, 16, 0);
    // Deliberately stale bounds: they only come right if the call recomputes them although no
    // vertex moves.
    mesh.boundsMax = {9, 9, 9};
    displaceMesh(mesh, &white, displaceParams(0, 0));
    expectAllZ(0.0f);
    mesh.boundsMin = {-9, -9, -9};
    displaceMesh(mesh, &black, displaceParams(0, 255));
    expectAllZ(0.0f);
    EXPECT_EQ(mesh.boundsMin.x, -0.5f);
}

TEST_F(QuadDisplacementTest, NoUsableImageMovesNothingButBoundsUpdate) {
    TextureImage empty;  // 0 x 0
    // Claims 4 x 4 texels but holds no bytes, so checking the dimensions alone would lead to reads
    // outside the pixel array.
    TextureImage sizedWithoutPixels;
    sizedWithoutPixels.width = 4;
    sizedWithoutPixels.height = 4;
    const TextureImage* kImages[] = {nullptr, &empty, &sizedWithoutPixels};
    for (const TextureImage* image : kImages) {
        mesh.boundsMax = {9, 9, 9};
        displaceMesh(mesh, image, displaceParams(0, 255));
        expectAllZ(0.0f);
        EXPECT_EQ(mesh.boundsMax.x, 0.5f);
    }
}

TEST(Displacement, RoundsEveryStepToSinglePrecision) {
    // Texel sum 60, amount 100, normal (0.6, 0, 0.8): bits from an independent
    // evaluation of f32(p +- f32(f32(f32(60 / 384f) * f32(100 / 255f)) * n)).
    TextureImage image = solidImage(1, 1, 0);
    // The push is 60 / 384 * 100 / 255, about 0.06127; times the normal's 0.6 and 0.8 it moves x
    // by about 0.03676 and z by about 0.04902. The normal's y is 0, so y stays 1.
    image.pixels = {10, 20, 30};
    for (uint8_t operation : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(operation));
        Mesh mesh;
        makePointMesh(mesh, {{1, 1, 1}});
        mesh.writableVertices()[0].normal = {0.6f, 0.0f, 0.8f};
        displaceMesh(mesh, &image, displaceParams(operation, 100));
        const Vec3 expected =
            operation == 0 ? Vec3{floatFromBits(0x3F84B4B5), 1.0f, floatFromBits(0x3F864646)}
                           : Vec3{floatFromBits(0x3F769696), 1.0f, floatFromBits(0x3F737373)};
        expectSameBits(mesh.vertices[0].position, expected);
        // With a single vertex the bounds collapse onto its position.
        expectSameBits(mesh.boundsMax, expected);
    }
}

// The expected texel is the folded and clamped coordinate times (size - 1), truncated. For width
// 128, u = -0.25 folds to 0.75, and 0.75 * 127 = 95.25 gives column 95; u = 2.5 folds to 1.5,
// clamps to 1 and gives column 127.
struct SampleCase {
    const char* name;
    uint16_t width, height;
    float u, v;
    uint32_t column, row;
};

// Each case lights only the expected texel, so a full push proves it was read.
const SampleCase kSampleCases[] = {
    {"UOneIsLastColumn", 128, 64, 1.0f, 0.0f, 127, 0},
    {"UOneAndAHalfIsColumnOfHalf", 128, 64, 1.5f, 0.0f, 63, 0},
    {"UHalf", 128, 64, 0.5f, 0.0f, 63, 0},
    {"UMinusQuarterIsColumnOfThreeQuarters", 128, 64, -0.25f, 0.0f, 95, 0},
    {"UThreeQuarters", 128, 64, 0.75f, 0.0f, 95, 0},
    {"CornerIsLastPixel", 128, 64, 1.0f, 1.0f, 127, 63},
    {"VHalfTruncates", 128, 64, 0.0f, 0.5f, 0, 31},
    {"NaNIsZero", 128, 64, kNaN, kNaN, 0, 0},
    {"BeyondTwoClampsHigh", 128, 64, 2.5f, 3.0f, 127, 63},
    {"BelowMinusTwoClampsLow", 128, 64, -3.0f, -2.75f, 0, 0},
    {"InfinityClampsHigh", 128, 64, kInfinity, kInfinity, 127, 63},
    {"MinusInfinityClampsLow", 128, 64, -kInfinity, -kInfinity, 0, 0},
    {"SingleTexelWithInfinity", 1, 1, kInfinity, -kInfinity, 0, 0},
};

TEST(Displacement, SamplesWrappedClampedTexel) {
    for (const SampleCase& c : kSampleCases) {
        SCOPED_TRACE(c.name);
        TextureImage image = solidImage(c.width, c.height, 0);
        // Rows are stored one after another without padding, three bytes to a texel.
        const size_t offset = (size_t{c.row} * c.width + c.column) * 3;
        image.pixels[offset] = image.pixels[offset + 1] = image.pixels[offset + 2] = 255;
        Mesh mesh;
        makePointMesh(mesh, {{0, 0, 0}});
        mesh.writableVertices()[0].normal = {0, 0, 1};
        mesh.writableVertices()[0].u = c.u;
        mesh.writableVertices()[0].v = c.v;
        displaceMesh(mesh, &image, displaceParams(0, 255));
        // Reading another texel would give black and leave z at 0; only the 1 x 1 case has no
        // other texel to hit.
        EXPECT_EQ(mesh.vertices[0].position.z, kWhitePush);
    }
}

TEST(Displacement, CornerTexelOfWideImageIsLastBytes) {
    TextureImage image = solidImage(128, 64, 0);
    ASSERT_EQ(image.pixels.size(), size_t{(63 * 128 + 127) * 3 + 3});
    // The channel sum is 255 instead of 765, so the push is a third of the white one, about 0.664.
    // It can only appear if the very last byte of the buffer, at index 24575, is read.
    image.pixels.back() = 255;  // blue of the last texel only
    Mesh mesh;
    makePointMesh(mesh, {{0, 0, 0}});
    mesh.writableVertices()[0].normal = {0, 0, 1};
    mesh.writableVertices()[0].u = 1.0f;
    mesh.writableVertices()[0].v = 1.0f;
    displaceMesh(mesh, &image, displaceParams(0, 255));
    EXPECT_EQ(mesh.vertices[0].position.z, 255.0f * 0.0026041667f);
}

TEST(Displacement, FlatAxisMappingSamplesRowZero) {
    // LinearY on the flat quad gives v = 0 / 0 for every vertex.
    Mesh mesh;
    ASSERT_TRUE(generateQuad(mesh, QuadParams{127, 127, 4, 3}));
    mesh.mappingType = LinearY;
    applyMapping(mesh);
    // Guards the premise: an ordinary v of 0 would also pick row 0, and the test would pass
    // without a NaN being sampled.
    ASSERT_TRUE(std::isnan(mesh.vertices[0].v));
    TextureImage image = solidImage(8, 8, 0);
    // The whole row is lit because u differs between vertices; only the row is under test.
    for (size_t k = 0; k < 8 * 3; ++k) image.pixels[k] = 255;  // row 0 white
    displaceMesh(mesh, &image, displaceParams(0, 255));
    for (uint32_t k = 0; k < mesh.vertexCount; ++k) {
        EXPECT_EQ(mesh.vertices[k].position.z, kWhitePush) << "vertex " << k;
    }
    EXPECT_EQ(bitsOf(mesh.boundsMax.z), bitsOf(kWhitePush));
}

}  // namespace
}  // namespace vorpel
