// Context set-up: the messages when entry points are missing, the default
// state, the projection and the resize rules.

#include <GL/gl.h>

#include <cstring>

#include "tests/render/gl_test_support.h"

namespace vorpel::test {
namespace {

// Checks what PreviewRenderer::init reports and what GL state it leaves behind. The first test
// makes its own context for each case and hides one entry point through the lookup passed to init,
// then draws a square to see whether the preview still works. The other tests build on GlTest,
// whose SetUp has already run init and a resize, so they query GL and the renderer straight away
// and then drive resize and drawFrame themselves.
struct MissingCase {
    const char* name;
    const char* missingEntryPoint;
    bool ok;
    bool vertexPrograms;
    std::vector<SetupMessage> messages;
};

// The two losses differ in weight. Without multitexturing the set-up fails, vertex programs count
// as unavailable too, and a second message marked as an error follows. Without the vertex program
// call the set-up still succeeds, with one plain message.
const MissingCase kMissingCases[] = {
    {"Nothing", "", true, true, {}},
    {"Multitexture",
     "glClientActiveTextureARB",
     false,
     false,
     {{"Vorpel needs Multitexturing support", "InitOpenGL problem", false},
      {"Error setting up OpenGL!", "Init Error!", true}}},
    {"VertexPrograms",
     "glProgramLocalParameter4fvARB",
     true,
     false,
     {{"Vorpel needs Vertex Shader 1 support", "InitShaders problem", false}}},
};

TEST(GlSetupTest, MissingEntryPointsAreReported) {
    for (const MissingCase& c : kMissingCases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The context is declared before the renderer, so it is destroyed after it and is still
        // there while the renderer cleans up.
        auto context = OffscreenContext::create(kViewSize, kViewSize, error);
        ASSERT_NE(context, nullptr) << error;
        PreviewRenderer renderer;
        // Only the named entry point is withheld; every other name gets the context's real
        // address.
        const GlSetupReport report = renderer.init([&](const char* name) -> void* {
            return std::strcmp(name, c.missingEntryPoint) == 0 ? nullptr
                                                               : context->procAddress(name);
        });
        EXPECT_EQ(report.ok, c.ok);
        EXPECT_EQ(report.vertexProgramsAvailable, c.vertexPrograms);
        EXPECT_EQ(renderer.vertexProgramsAvailable(), c.vertexPrograms);
        // The counts must agree before the loop indexes both lists.
        ASSERT_EQ(report.messages.size(), c.messages.size());
        for (size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(report.messages[i].text, c.messages[i].text);
            EXPECT_EQ(report.messages[i].caption, c.messages[i].caption);
            EXPECT_EQ(report.messages[i].error, c.messages[i].error);
        }

        // Without vertex programs the preview still draws, and "ON" changes nothing.
        CModelObject object;
        object.meshStack.emplace_back();
        makeFacingSquare(object.result, 0.5f);
        object.layers.push_back(opaqueLayer(ShadedVN));
        renderer.resize(kViewSize, kViewSize, false);
        // Vertex programs are requested exactly in the cases that lack them, so the frame below
        // shows that the request is harmless there.
        renderer.settings.vertexProgramOn = !c.vertexPrograms;
        renderer.drawFrame(object);
        const auto pixels = context->readPixels(OffscreenContext::RowOrder::TopFirst);
        // Red channel of the middle pixel: 3 * (128 * 256 + 128) = 98688. The square has half-size
        // 0.5 around the origin and covers it.
        const size_t centre = 3 * (kViewSize / 2 * kViewSize + kViewSize / 2);
        EXPECT_EQ(pixels[centre] != 0, c.ok) << "a preview that failed its set-up draws nothing";
    }
}

using DefaultStateTest = GlTest;

TEST_F(DefaultStateTest, StateLightAndProjection) {
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.0f);
    glGetFloatv(GL_POINT_SIZE, &width);
    EXPECT_EQ(width, 3.0f);

    // The light is directional: w = 0, from (1, 1, 1).
    GLfloat position[4] = {};
    // GL returns the position in eye coordinates, as transformed by the modelview matrix when it
    // was set.
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_EQ(position[3], 0.0f);
    EXPECT_EQ(position[0], 1.0f);
    EXPECT_EQ(renderer->light.enabled, 1);
    EXPECT_NE(renderer->light.markerQuadric, nullptr);

    // 45-degree field of view: f = 1 / tan(22.5 degrees); aspect 1 here.
    GLdouble projection[16] = {};
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // The matrix is stored by columns: element 5 is f and element 0 is f divided by the aspect
    // ratio.
    EXPECT_NEAR(projection[5], 2.414213562, 1e-6);
    EXPECT_NEAR(projection[0], 2.414213562, 1e-6);
}

TEST_F(DefaultStateTest, ResizeIgnoresEmptyAndMinimizedPanes) {
    renderer->resize(800, 600, false);
    EXPECT_EQ(renderer->settings.viewportWidth, 800);
    EXPECT_EQ(renderer->settings.viewportHeight, 600);
    GLdouble projection[16] = {};
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // Dividing f by f / aspect leaves the aspect ratio, 1.3333 for 800 x 600.
    EXPECT_NEAR(projection[5] / projection[0], 800.0 / 600.0, 1e-6)
        << "GL keeps the matrix in single precision";

    // Each row is width, height and the minimized flag. The last has a usable size, so only its
    // flag can cause it to be ignored.
    const int ignored[][3] = {{0, 600, 0}, {800, 0, 0}, {-5, 10, 0}, {320, 200, 1}};
    for (const auto& size : ignored) {
        renderer->resize(size[0], size[1], size[2] != 0);
        EXPECT_EQ(renderer->settings.viewportWidth, 800);
        EXPECT_EQ(renderer->settings.viewportHeight, 600);
        GLint viewport[4] = {};
        // The viewport is read back from GL as well, since the stored settings alone would not
        // show a stray glViewport call.
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 800);
        EXPECT_EQ(viewport[3], 600);
    }
}

TEST_F(DefaultStateTest, FrameAppliesResetAndAutomaticTurn) {
    renderer->camera.distance = 9.0f;
    renderer->camera.angleX = 50.0f;
    renderer->settings.resetView = true;
    renderer->settings.autoRotate = true;
    renderer->drawFrame(object);
    EXPECT_EQ(renderer->camera.distance, 3.0f);
    // A turn before the reset would leave 0, and a missing reset 50.15. Starting from 0, one step
    // is exact, so no tolerance is needed.
    EXPECT_EQ(renderer->camera.angleX, 0.15f) << "reset first, then one automatic turn";
    EXPECT_TRUE(renderer->settings.resetView) << "the caller clears the request";
    GLfloat modelview[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // Element 14 is the z translation of a matrix stored by columns, here minus the camera
    // distance.
    EXPECT_NEAR(modelview[14], -3.0f, 1e-6f) << "the origin lies 3 units in front of the eye";
}

}  // namespace
}  // namespace vorpel::test
