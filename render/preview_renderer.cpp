/*
 * Drives a fixed-function OpenGL preview: default state and entry points are set up once, then a
 * frame runs through camera, layers and glFinish. init fills Impl, whose ready flag and arrays
 * pointer decide what later calls may do; without them a frame is just a clear. drawFrame hands
 * the renderer's own arrays to drawFrameWith, while setStateOfFrame sends a drawer that emits no
 * mesh along the same path. resize sets the projection and keeps the viewport size in settings,
 * where fitObject finds its aspect ratio.
 */
#include "render/preview_renderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <chrono>

#include "model/model_object.h"
#include "render/gl_functions.h"
#include "render/layer_pass.h"
#include "render/light_gl.h"
#include "render/mesh_arrays.h"
#include "render/stream_end_state.h"
#include "render/vertex_program_compiler.h"
#include "texture/gpu/texture_upload.h"

namespace vorpel {

namespace {

constexpr double kFieldOfViewDegrees = 45.0;
constexpr float kNearPlane = 0.01f;  // widened to double for GLU
constexpr double kFarPlane = 1000.0;

// The state every later frame relies on, set once per context.
void setDefaultState(LightSettings& light) {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets a later layer pass at the depth of the surface already drawn; with GL's
    // default GL_LESS, a second pass over identical geometry would be rejected.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glLineWidth(2.0f);
    glPointSize(3.0f);
    InitLights(light);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Sphere mapping is only selected here: coordinates are generated once GL_TEXTURE_GEN_S and
    // GL_TEXTURE_GEN_T are enabled, and the mode belongs to the texture unit active at this
    // moment.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
}

// GL multiplies each call onto the right of the matrix, so a vertex is turned about Z first, then
// X, then Y, and moved last. With distance 5 and no pan, the model's origin therefore stays at z =
// -5 in eye space whatever the angles are. Expects the identity matrix to be loaded.
void applyCamera(Camera& camera, const PreviewSettings& settings) {
    glTranslatef(camera.panX, -camera.panY, -camera.distance);
    if (settings.autoRotate) {
        AutoRotateStep(camera);
    }
    glRotatef(camera.angleY, 0.0f, 1.0f, 0.0f);
    glRotatef(camera.angleX, 1.0f, 0.0f, 0.0f);
    glRotatef(camera.angleZ, 0.0f, 0.0f, 1.0f);
}

}  // namespace

struct PreviewRenderer::Impl {
    GlFunctions gl;
    bool ready = false;  // init ran and multitexturing is there
    uint32_t vertexProgramId = 0;
    float materialDiffuse[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // Null until init finds multitexturing; drawFrame and meshChanged test it. Declared after gl,
    // from which it is built, so it is destroyed first.
    std::unique_ptr<MeshArrays> arrays;
    ScreenshotResult lastScreenshot;
};

PreviewRenderer::PreviewRenderer() : impl_(std::make_unique<Impl>()) {}

PreviewRenderer::~PreviewRenderer() {
    impl_->arrays.reset();
    if (light.markerQuadric != nullptr) {
        gluDeleteQuadric(light.markerQuadric);
    }
}

GlSetupReport PreviewRenderer::init(const GlProcLookup& lookup) {
    GlSetupReport report;
    setDefaultState(light);
    impl_->gl = LoadGlFunctions(lookup);
    const GlFunctions& gl = impl_->gl;
    if (!gl.multitexture) {
        report.messages.push_back(
            {"Vorpel needs Multitexturing support", "InitOpenGL problem", false});
        report.messages.push_back({"Error setting up OpenGL!", "Init Error!", true});
        return report;
    }
    impl_->arrays = std::make_unique<MeshArrays>(impl_->gl);
    impl_->ready = true;
    // From here on the preview can run: missing vertex programs or a rejected default program add
    // a message but leave ok true.
    report.ok = true;
    if (!gl.vertexPrograms) {
        report.messages.push_back(
            {"Vorpel needs Vertex Shader 1 support", "InitShaders problem", false});
        return report;
    }
    report.vertexProgramsAvailable = true;
    const VertexProgramCompile compiled =
        CompileVertexProgramText(gl, impl_->vertexProgramId, kDefaultVertexProgram);
    if (!compiled.ok) {
        report.messages.push_back({compiled.text, compiled.caption, false});
    }
    return report;
}

void PreviewRenderer::resize(int width, int height, bool minimized) {
    // Also keeps a zero height out of the division below; the previous viewport and projection
    // stay in force.
    if (width <= 0 || height <= 0 || minimized) {
        return;
    }
    settings.viewportWidth = width;
    settings.viewportHeight = height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfViewDegrees, static_cast<double>(width) / static_cast<double>(height),
                   static_cast<double>(kNearPlane), kFarPlane);
    glMatrixMode(GL_MODELVIEW);
}

void PreviewRenderer::drawFrame(const CModelObject& object) {
    if (impl_->arrays) {
        drawFrameWith(object, *impl_->arrays);
        return;
    }
    // Not set up: the frame is only cleared.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
}

void PreviewRenderer::drawFrameWith(const CModelObject& object, MeshDrawer& drawer) {
    const auto start = std::chrono::steady_clock::now();
    if (settings.resetView) {
        ResetCamera(camera);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without multitexturing neither the camera nor RenderLayers is reached, so the drawer passed
    // in is not called.
    if (impl_->ready) {
        applyCamera(camera, settings);
        LayerPassContext context{settings,
                                 light,
                                 impl_->gl,
                                 impl_->vertexProgramId,
                                 impl_->materialDiffuse,
                                 drawer,
                                 impl_->lastScreenshot};
        RenderLayers(object, context);
    }
    // GL queues commands, so the clock is read only after glFinish; otherwise the time could cover
    // little more than submission. The cast drops fractions: 16.9 ms is stored as 16.
    glFinish();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    settings.renderTimeMs = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Runs the full frame path, so it also clears the framebuffer, steps an active automatic turn and
// overwrites renderTimeMs.
void PreviewRenderer::setStateOfFrame(const CModelObject& object) {
    StateOnlyDrawer stateOnly(impl_->gl);
    drawFrameWith(object, stateOnly);
}

const ScreenshotResult& PreviewRenderer::lastScreenshot() const { return impl_->lastScreenshot; }

bool PreviewRenderer::mouseMove(const MouseState& mouse, int x, int y, const CModelObject& object) {
    return ApplyMouseMove(camera, mouse, x, y, DistanceScale(object.result));
}

void PreviewRenderer::wheel(float notches, const CModelObject& object) {
    ApplyWheel(camera, notches, DistanceScale(object.result));
}

void PreviewRenderer::fitObject(const CModelObject& object) {
    // Until resize has accepted a size the height is 0 and a square view is assumed; 800 x 600
    // gives 1.333.
    const double aspect = settings.viewportHeight > 0
                              ? static_cast<double>(settings.viewportWidth) /
                                    static_cast<double>(settings.viewportHeight)
                              : 1.0;
    FitCamera(camera, object.result, aspect);
}

void PreviewRenderer::meshChanged() {
    if (impl_->arrays) {
        impl_->arrays->invalidate();
    }
}

void PreviewRenderer::uploadLibrary(TextureLibrary& library) { UploadLibrary(library); }
void PreviewRenderer::releaseLibrary(TextureLibrary& library) { ReleaseLibrary(library); }
void PreviewRenderer::applyTextureFilter(TextureImage& image) { ApplyTextureFilter(image); }

VertexProgramCompile PreviewRenderer::compileVertexProgram(const std::string& textCrLf) {
    // Also covers calls made before init: the driver is not asked and the current program id stays
    // as it was.
    if (!vertexProgramsAvailable()) {
        return {false, "Vorpel needs Vertex Shader 1 support", "InitShaders problem"};
    }
    return CompileVertexProgramText(impl_->gl, impl_->vertexProgramId, textCrLf);
}

bool PreviewRenderer::vertexProgramsAvailable() const {
    return impl_->ready && impl_->gl.vertexPrograms;
}

void PreviewRenderer::giveLightPosition() { GiveLightPosition(light); }
void PreviewRenderer::giveLightDiffuse() { GiveLightDiffuse(light); }
void PreviewRenderer::giveLightAmbient() { GiveLightAmbient(light); }

}  // namespace vorpel
