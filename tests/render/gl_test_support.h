#pragma once
// An offscreen GL context with a set-up preview renderer, hand-built meshes
// and pixel probes for the GL tests.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/model_object.h"
#include "render/offscreen/offscreen_context.h"
#include "render/preview_renderer.h"

namespace vorpel::test {

using Rgb = std::array<int, 3>;

inline GlProcLookup lookupOf(const OffscreenContext& context) {
    return [&context](const char* name) { return context.procAddress(name); };
}

// A square of half-size `half` in the z = 0 plane facing the camera (+Z):
// vertices counter-clockwise from (-half, -half), u and v from 0 to 1, two
// faces, every normal (0, 0, 1).
//
//   3 ---- 2
//   |   /  |
//   0 ---- 1
inline void makeFacingSquare(Mesh& mesh, float half) {
    ASSERT_TRUE(mesh.allocate(4, 2));
    const float corners[4][4] = {
        {-half, -half, 0, 0}, {half, -half, 1, 0}, {half, half, 1, 1}, {-half, half, 0, 1}};
    Vertex* vertices = mesh.writableVertices();
    Face* faces = mesh.writableFaces();
    for (int i = 0; i < 4; ++i) {
        vertices[i] = {
            {corners[i][0], corners[i][1], 0.0f}, {0.0f, 0.0f, 1.0f}, corners[i][2], corners[i][3]};
    }
    faces[0].corners[0] = 0, faces[0].corners[1] = 1, faces[0].corners[2] = 2;
    faces[1].corners[0] = 0, faces[1].corners[1] = 2, faces[1].corners[2] = 3;
    faces[0].normal = faces[1].normal = {0.0f, 0.0f, 1.0f};
    mesh.boundsMin = {-half, -half, 0.0f};
    mesh.boundsMax = {half, half, 0.0f};
}

// An opaque single-pass layer: blend (ONE, ZERO), no culling.
inline Layer opaqueLayer(uint8_t mode, std::array<uint8_t, 4> colour = {200, 100, 50, 255}) {
    Layer layer;
    layer.renderMode = mode;
    for (int i = 0; i < 4; ++i) layer.color[i] = colour[static_cast<size_t>(i)];
    layer.blendSrc = gl::kOne;
    layer.blendDst = gl::kZero;
    layer.cullFace = 0;
    return layer;
}

inline constexpr int kViewSize = 256;

class GlTest : public ::testing::Test {
  protected:
    static constexpr int kSize = kViewSize;

    void SetUp() override {
        std::string error;
        context = OffscreenContext::create(kSize, kSize, error);
        ASSERT_NE(context, nullptr) << "no offscreen OpenGL: " << error;
        renderer = std::make_unique<PreviewRenderer>();
        report = renderer->init(lookupOf(*context));
        ASSERT_TRUE(report.ok);
        renderer->resize(kSize, kSize, false);
    }

    void TearDown() override { renderer.reset(); }

    // The object holds one stack entry (the pass draws layers only then) and
    // a facing square as its result.
    void useSquare(float half, std::vector<Layer> layers) {
        object.meshStack.emplace_back();
        makeFacingSquare(object.result, half);
        object.layers.assign(layers.begin(), layers.end());
        renderer->meshChanged();
    }

    void draw() {
        renderer->drawFrame(object);
        pixels = context->readPixels(OffscreenContext::RowOrder::TopFirst);
    }

    // Pixel (x, y) of the last frame read, y counted from the top.
    Rgb at(int x, int y) const {
        const size_t i = 3 * (static_cast<size_t>(y) * kSize + static_cast<size_t>(x));
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    // The column of a point at object x (z = 0, default camera): 45-degree
    // field of view, 3 units away.
    static int columnOf(float x) {
        const double tanHalf = 0.41421356237309503;
        return static_cast<int>(kSize / 2 + x / 3.0 / tanHalf * (kSize / 2));
    }

    std::unique_ptr<OffscreenContext> context;
    std::unique_ptr<PreviewRenderer> renderer;
    GlSetupReport report;
    CModelObject object;
    std::vector<uint8_t> pixels;
};

// Each channel within tolerance of the expected value.
inline ::testing::AssertionResult near(const Rgb& actual, const Rgb& expected, int tolerance) {
    for (size_t i = 0; i < 3; ++i) {
        if (std::abs(actual[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "(" << actual[0] << ", " << actual[1] << ", " << actual[2]
                   << ") is not within " << tolerance << " of (" << expected[0] << ", "
                   << expected[1] << ", " << expected[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace vorpel::test
