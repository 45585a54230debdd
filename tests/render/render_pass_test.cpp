// Pixels of the layer render pass where the rules fix them, in the offscreen
// context with the default camera (3 units away, 45-degree view).

#include <GL/gl.h>

#include <cmath>

#include "render/vertex_program.h"
#include "tests/render/gl_test_support.h"
#include "texture/gpu/texture_upload.h"

namespace vorpel::test {
namespace {

constexpr int kCentre = kViewSize / 2;

// GL's lighting of a surface facing the eye under the default light: global
// ambient 0.2 x material ambient 0.2, plus the material diffuse (byte / 256)
// times N.L for the directional light from (1, 1, 1).
int litByte(int colourByte) {
    const double lit = 0.2 * 0.2 + colourByte / 256.0 * (1.0 / std::sqrt(3.0));
    return static_cast<int>(std::lround(lit * 255.0));
}

Rgb litColour(const Layer& layer) {
    return {litByte(layer.color[0]), litByte(layer.color[1]), litByte(layer.color[2])};
}

// GL leaves normals as the modelview matrix scales them: under a uniform
// scale s the diffuse term shrinks by 1 / s.
Rgb litColourScaled(const Layer& layer, double scale) {
    Rgb rgb;
    for (size_t i = 0; i < 3; ++i) {
        const double lit = 0.2 * 0.2 + layer.color[i] / 256.0 * (1.0 / std::sqrt(3.0)) / scale;
        rgb[i] = static_cast<int>(std::lround(lit * 255.0));
    }
    return rgb;
}

// The default vertex program takes the light position (1, 1, 1) as it is,
// so a surface facing the eye gets N.L = 1, and adds no global ambient.
Rgb programColour(const Layer& layer) {
    Rgb rgb;
    for (size_t i = 0; i < 3; ++i)
        rgb[i] = static_cast<int>(std::lround(layer.color[i] / 256.0 * 255.0));
    return rgb;
}

using RenderPassTest = GlTest;

TEST_F(RenderPassTest, StartUpFrameShowsOnlyTheLightMarkerOnBlack) {
    object.layers.push_back(Layer());  // one Shaded VN layer, empty mesh stack
    draw();
    for (size_t i = 0; i < pixels.size(); ++i) {
        ASSERT_EQ(pixels[i], 0) << "byte " << i
                                << ": the marker at (1, 1, 1) is outside the default view";
    }
    // Panned so that the marker sits on the view axis, 2 units away.
    renderer->camera.panX = -1.0f;
    renderer->camera.panY = 1.0f;
    draw();
    EXPECT_EQ(at(kCentre, kCentre), (Rgb{255, 255, 255}))
        << "the marker takes the light's diffuse colour";
    int lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 3) lit += pixels[i] != 0;
    EXPECT_GT(lit, 0);
    EXPECT_LT(lit, 16) << "the marker's radius is 0.01";
}

TEST_F(RenderPassTest, ShadedVertexNormalsShowTheLitLayerColour) {
    const Layer layer = opaqueLayer(ShadedVN, {200, 100, 50, 255});
    useSquare(0.5f, {layer});
    draw();
    EXPECT_TRUE(near(at(kCentre, kCentre), litColour(layer), 1));
    EXPECT_EQ(at(4, 4), (Rgb{0, 0, 0}));
}

TEST_F(RenderPassTest, MaterialDividesBy256) {
    const Layer layer = opaqueLayer(ShadedFN, {255, 255, 255, 255});
    useSquare(0.5f, {layer});
    draw();
    // 255 / 256 lit gives 0.6151 (157); 255 / 255 would give 0.6173 (157.4).
    EXPECT_TRUE(near(at(kCentre, kCentre), litColour(layer), 1));
}

TEST_F(RenderPassTest, LightsDisableThenShadedShowsTheFlatColourWithItsAlpha) {
    Layer flat = opaqueLayer(ShadedFN, {200, 100, 50, 128});
    flat.blendSrc = gl::kSrcAlpha;
    flat.blendDst = gl::kOneMinusSrcAlpha;
    useSquare(0.5f, {opaqueLayer(LightsDisable), flat});
    draw();
    // Blended over the black clear colour: colour x 128 / 255.
    EXPECT_TRUE(near(at(kCentre, kCentre), (Rgb{100, 50, 25}), 1));

    // The next frame starts lit again, whatever the last frame left.
    const Layer lit = opaqueLayer(ShadedFN, {200, 100, 50, 255});
    object.layers.assign({lit});
    draw();
    EXPECT_TRUE(near(at(kCentre, kCentre), litColour(lit), 1));
}

TEST_F(RenderPassTest, OutlineScalesByOutlineSizeOver127PlusOne) {
    struct Case {
        uint8_t outlineSize;
        double scale;
        float insideX, outsideX;  // object x of a column covered, and of one left black
    };
    const Case cases[] = {{127, 2.0, 0.95f, 1.1f}, {0, 1.0, 0.45f, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "outlineSize " << int{c.outlineSize});
        Layer outline = opaqueLayer(Outline);
        outline.outlineSize = c.outlineSize;
        object.meshStack.clear();
        useSquare(0.5f, {outline});
        draw();
        EXPECT_TRUE(near(at(columnOf(c.insideX), kCentre), litColourScaled(outline, c.scale), 1));
        EXPECT_EQ(at(columnOf(c.outsideX), kCentre), (Rgb{0, 0, 0}));
    }
}

TEST_F(RenderPassTest, BoundingBoxIsHiddenByOpaqueLayersInFrontOfIt) {
    renderer->settings.showBounds = true;
    useSquare(1.0f, {opaqueLayer(ShadedVN)});
    // A box reaching half a unit in front of the square and half behind it.
    object.result.boundsMin = {-0.4f, -0.4f, -0.5f};
    object.result.boundsMax = {0.4f, 0.4f, 0.5f};
    const double tanHalf = 0.41421356237309503;
    const int frontColumn = static_cast<int>(kCentre + 0.4 / 2.5 / tanHalf * kCentre);
    const int backColumn = static_cast<int>(kCentre + 0.4 / 3.5 / tanHalf * kCentre);
    auto redNear = [&](int column) {
        for (int x = column - 2; x <= column + 2; ++x) {
            if (at(x, kCentre) == Rgb{255, 0, 0}) return true;
        }
        return false;
    };

    draw();
    EXPECT_TRUE(redNear(frontColumn)) << "the front edge lies in front of the square";
    EXPECT_FALSE(redNear(backColumn)) << "the back edge lies behind the opaque square";

    object.meshStack.clear();  // no layers drawn: the whole box shows
    draw();
    EXPECT_TRUE(redNear(frontColumn));
    EXPECT_TRUE(redNear(backColumn));
}

// A 2 x 2 checker: row 0 (v = 0) black, white; row 1 white, black.
void addChecker(TextureLibrary& library, uint8_t linearFilter) {
    Texture& texture = library.textures.emplace_back();
    texture.image.width = 2;
    texture.image.height = 2;
    texture.image.pixels = {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0};
    texture.image.linearFilter = linearFilter;
}

TEST_F(RenderPassTest, TexturedDrawsNearestThenLinearFiltering) {
    addChecker(object.textures, 0);
    renderer->uploadLibrary(object.textures);
    Layer textured = opaqueLayer(Textured);
    textured.textureMode = 3;  // GL_REPLACE: the texels as they are
    useSquare(0.5f, {textured});
    const int quarter = columnOf(-0.25f);
    const int threeQuarters = columnOf(0.25f);
    const int lowerRow = kViewSize - 1 - columnOf(-0.25f);

    draw();
    EXPECT_EQ(at(quarter, lowerRow), (Rgb{0, 0, 0}));
    EXPECT_EQ(at(threeQuarters, lowerRow), (Rgb{255, 255, 255}));
    const Rgb nearestCentre = at(kCentre, kCentre);
    EXPECT_TRUE(nearestCentre == (Rgb{0, 0, 0}) || nearestCentre == (Rgb{255, 255, 255}));

    object.textures.texture(0).image.linearFilter = 1;
    renderer->applyTextureFilter(object.textures.texture(0).image);
    draw();
    EXPECT_TRUE(near(at(kCentre, kCentre), (Rgb{128, 128, 128}), 12))
        << "four texels mixed at the centre";
    EXPECT_TRUE(near(at(quarter, lowerRow), (Rgb{0, 0, 0}), 8))
        << "a texel centre stays its own colour";
}

TEST_F(RenderPassTest, TextureIdBeyondTheLibraryDrawsUntextured) {
    addChecker(object.textures, 0);
    renderer->uploadLibrary(object.textures);
    // GL_MODULATE under lighting off: an untextured layer shows its flat white.
    Layer textured = opaqueLayer(Textured);
    textured.textureMode = 0;
    textured.textureId = 1;
    useSquare(0.5f, {opaqueLayer(LightsDisable), textured});
    draw();
    EXPECT_EQ(at(columnOf(-0.25f), kViewSize - 1 - columnOf(-0.25f)), (Rgb{255, 255, 255}));
}

TEST_F(RenderPassTest, FailedVertexProgramDrawsNothingWhileOn) {
    ASSERT_TRUE(renderer->vertexProgramsAvailable());
    const Layer layer = opaqueLayer(ShadedVN);
    useSquare(0.5f, {layer});
    renderer->settings.vertexProgramOn = true;

    draw();
    EXPECT_TRUE(near(at(kCentre, kCentre), programColour(layer), 1));

    EXPECT_FALSE(renderer->compileVertexProgram("!!ARBvp1.0\r\nBOGUS;\r\nEND").ok);
    draw();
    EXPECT_EQ(at(kCentre, kCentre), (Rgb{0, 0, 0}));

    renderer->settings.vertexProgramOn = false;
    draw();
    EXPECT_TRUE(near(at(kCentre, kCentre), litColour(layer), 1));

    renderer->settings.vertexProgramOn = true;
    EXPECT_TRUE(renderer->compileVertexProgram(std::string(kDefaultVertexProgram)).ok);
    draw();
    EXPECT_TRUE(near(at(kCentre, kCentre), programColour(layer), 1));
}

TEST_F(RenderPassTest, MeshChangedRefreshesTheArrays) {
    const Layer layer = opaqueLayer(ShadedVN);
    useSquare(0.5f, {layer});
    draw();
    ASSERT_TRUE(near(at(kCentre, kCentre), litColour(layer), 1));
    // Values change in place (as a slider blend does): same arrays, same counts.
    for (uint32_t i = 0; i < 4; ++i) object.result.writableVertices()[i].position.x += 2.0f;
    draw();
    EXPECT_TRUE(near(at(kCentre, kCentre), litColour(layer), 1))
        << "no refresh without meshChanged";
    renderer->meshChanged();
    draw();
    EXPECT_EQ(at(kCentre, kCentre), (Rgb{0, 0, 0}));
}

TEST_F(RenderPassTest, UnknownModeSetsLayerStateAndDrawsNothing) {
    Layer unknown = opaqueLayer(12, {128, 64, 32, 255});
    unknown.cullFace = gl::kFront;
    unknown.blendSrc = gl::kDstColor;
    useSquare(0.5f, {unknown});
    draw();
    EXPECT_EQ(at(kCentre, kCentre), (Rgb{0, 0, 0}));
    GLfloat diffuse[4] = {};
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_EQ(diffuse[0], 0.5f);
    EXPECT_EQ(diffuse[1], 0.25f);
    EXPECT_EQ(diffuse[2], 0.125f);
    EXPECT_EQ(diffuse[3], 1.0f);
    GLint value = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_FRONT);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_DST_COLOR);
}

TEST_F(RenderPassTest, FacesNamingMissingVerticesDrawNothing) {
    useSquare(0.5f, {opaqueLayer(ShadedVN), opaqueLayer(ShadedFN), opaqueLayer(Textured),
                     opaqueLayer(Wireframe)});
    object.result.writableFaces()[1].corners[2] = 4;  // one past the last vertex
    draw();
    EXPECT_EQ(at(kCentre, kCentre), (Rgb{0, 0, 0}));
}

TEST_F(RenderPassTest, LightPositionFollowsTheObjectOnlyWhenEnabled) {
    struct Case {
        int32_t enabled;
        float eye[4];  // light 0's eye-space position after a frame turned 90 degrees about Y
    };
    // Turned about Y, (1, 1, 1) lies at (1, 1, -1) in eye space; a light not
    // given again keeps the position init gave it under the identity.
    const Case cases[] = {{1, {1.0f, 1.0f, -1.0f, 0.0f}}, {0, {1.0f, 1.0f, 1.0f, 0.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enabled);
        ASSERT_TRUE(renderer->init(lookupOf(*context)).ok);
        renderer->light.enabled = c.enabled;
        renderer->camera.angleY = 90.0f;
        draw();
        GLfloat position[4] = {};
        glGetLightfv(GL_LIGHT0, GL_POSITION, position);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(position[i], c.eye[i], 1e-5f) << i;
    }
}

TEST_F(RenderPassTest, LightCallsGiveTheSettingsToLightZero) {
    renderer->light.diffuse[0] = 0.5f;
    renderer->light.ambient[2] = 0.25f;
    renderer->light.position[1] = -3.0f;
    renderer->giveLightDiffuse();
    renderer->giveLightAmbient();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    renderer->giveLightPosition();
    GLfloat value[4] = {};
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, value);
    EXPECT_EQ(value[0], 0.5f);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, value);
    EXPECT_EQ(value[2], 0.25f);
    glGetLightfv(GL_LIGHT0, GL_POSITION, value);
    EXPECT_EQ(value[1], -3.0f);
    EXPECT_EQ(value[3], 0.0f) << "w = 0: never read past the three coordinates";
}

TEST_F(RenderPassTest, DrawTimeIsMeasured) {
    useSquare(0.5f, {opaqueLayer(ShadedVN)});
    renderer->settings.renderTimeMs = -1;
    draw();
    EXPECT_GE(renderer->settings.renderTimeMs, 0);
}

}  // namespace
}  // namespace vorpel::test
