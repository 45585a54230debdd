// Preview frames drawn offscreen at 800 x 600, each beside the drawing it is
// judged against, measured in the same run: the same triangles and lines
// from static buffer objects with glDrawElements (uploaded once), and the
// immediate-mode definition of the layers, one glBegin/glEnd block a layer.

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_names.h"
#include "bench/bench_objects.h"
#include "bench/bench_registry.h"
#include "bench/comparisons.h"
#include "bench/interleaved_comparison.h"
#include "fileio/object_file.h"
#include "model/stack_evaluation.h"
#include "render/offscreen/offscreen_context.h"
#include "render/preview_renderer.h"
#include "texture/gpu/texture_upload.h"

namespace vorpel::bench {

namespace {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;

// ---- The preview engine ----------------------------------------------------

// Each drawing path has a context of its own, so that no GL state one leaves
// (bound buffers, client arrays, texture units) reaches another.
struct RendererScene {
    std::unique_ptr<OffscreenContext> context;
    PreviewRenderer renderer;
    CModelObject object;
    std::string error;  // why the scene cannot draw, or empty
};

void setUpRenderer(RendererScene& scene) {
    scene.context = OffscreenContext::create(kFrameWidth, kFrameHeight, scene.error);
    if (!scene.context) return;
    const OffscreenContext& context = *scene.context;
    const GlSetupReport report =
        scene.renderer.init([&context](const char* name) { return context.procAddress(name); });
    if (!report.ok) {
        scene.error = "the preview engine cannot be set up: " +
                      (report.messages.empty() ? std::string("?") : report.messages[0].text);
        return;
    }
    scene.renderer.resize(kFrameWidth, kFrameHeight, false);
    scene.renderer.uploadLibrary(scene.object.textures);
    scene.renderer.meshChanged();
}

// Fills an empty object, evaluated; false with the reason in error.
using SceneBuilder = bool (*)(CModelObject& object, std::string& error);

bool buildLargestStackScene(CModelObject& object, std::string& error) {
    buildLargestSphereStack(object);
    addLargestStackLayers(object);
    if (regenerateAll(object)) return true;
    error = "the stack cannot be evaluated";
    return false;
}

// What `make run` opens: one Shaded VN layer over an empty mesh stack, so
// the frame is the light marker on black.
bool buildStartUpScene(CModelObject& object, std::string&) {
    object.addLayer(Layer());
    return true;
}

// The example `make run FILE=examples/rock.qdo` opens.
bool buildRockExampleScene(CModelObject& object, std::string& error) {
    ObjectFile file(std::string(VORPEL_EXAMPLES_DIR) + "/rock.qdo", object);
    if (file.loadFile() != kQdoRead) {
        error = "examples/rock.qdo does not read: " + file.errorMessage();
        return false;
    }
    if (regenerateAll(object)) return true;
    error = "the rock cannot be evaluated";
    return false;
}

std::unique_ptr<RendererScene> makeRendererScene(SceneBuilder build) {
    auto scene = std::make_unique<RendererScene>();
    if (build(scene->object, scene->error)) setUpRenderer(*scene);
    return scene;
}

// Built on first use and kept for the whole run: the evaluation and the
// texture uploads are not what the cases time.
RendererScene& largestStackScene() {
    static const std::unique_ptr<RendererScene> scene = makeRendererScene(buildLargestStackScene);
    return *scene;
}

RendererScene& startUpScene() {
    static const std::unique_ptr<RendererScene> scene = makeRendererScene(buildStartUpScene);
    return *scene;
}

RendererScene& rockExampleScene() {
    static const std::unique_ptr<RendererScene> scene = makeRendererScene(buildRockExampleScene);
    return *scene;
}

// Pixels the last frame covered: the drawings compared must all show the object.
double coveredPixels(const OffscreenContext& context) {
    const std::vector<uint8_t> rgb = context.readPixels(OffscreenContext::RowOrder::BottomFirst);
    size_t covered = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        covered += (rgb[i] | rgb[i + 1] | rgb[i + 2]) != 0;
    return static_cast<double>(covered);
}

bool skipWithoutScene(benchmark::State& state, const RendererScene& scene) {
    if (scene.error.empty()) return false;
    state.SkipWithError(scene.error.c_str());
    return true;
}

void previewFrame(benchmark::State& state, RendererScene& (*sceneOf)()) {
    RendererScene& scene = sceneOf();
    if (skipWithoutScene(state, scene)) return;
    scene.context->makeCurrent();
    // Untimed: the first frame builds the draw arrays and the driver's shaders.
    scene.renderer.drawFrame(scene.object);
    for (auto _ : state) scene.renderer.drawFrame(scene.object);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["faces"] = static_cast<double>(scene.object.result.faceCount);
    state.counters["covered_pixels"] = coveredPixels(*scene.context);
}

// What one step of a parameter slider costs on the largest stack: the
// evaluation, the draw arrays rebuilt from the new result, one frame.
void parameterChange(benchmark::State& state) {
    RendererScene& scene = largestStackScene();
    if (skipWithoutScene(state, scene)) return;
    scene.context->makeCurrent();
    MeshEntry& displace = scene.object.meshStack[1];
    const uint8_t amount = displace.displace.amount;
    for (auto _ : state) {
        displace.displace.amount ^= 1;  // a real change every step, as a slider makes
        regenerateAll(scene.object);
        scene.renderer.meshChanged();
        scene.renderer.drawFrame(scene.object);
    }
    displace.displace.amount = amount;
    regenerateAll(scene.object);
    scene.renderer.meshChanged();
}

// ---- The reference drawings ------------------------------------------------

struct BufferFunctions {
    PFNGLGENBUFFERSPROC genBuffers = nullptr;
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAPROC bufferData = nullptr;
    PFNGLMULTITEXCOORD2FARBPROC multiTexCoord2f = nullptr;

    bool complete() const { return genBuffers && bindBuffer && bufferData && multiTexCoord2f; }
};

struct ReferenceScene {
    std::unique_ptr<OffscreenContext> context;
    BufferFunctions gl;
    CModelObject object;  // the largest stack, evaluated
    Texture texture;      // a copy of its texture, uploaded to this context
    GLuint vertexBuffer = 0;
    GLuint triangleBuffer = 0;
    GLuint lineBuffer = 0;
    GLsizei triangleIndices = 0;
    GLsizei lineIndices = 0;
    std::string error;
};

template <typename Function>
void fetch(Function& function, const OffscreenContext& context, const char* name) {
    function = reinterpret_cast<Function>(context.procAddress(name));
}

// The state the preview's set-up leaves and its layers set, given once: depth
// test, light 0 at (1, 1, 1) with w = 0, blending (ONE, ZERO), no culling, the
// 45-degree projection.
void setBaseState() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    const GLfloat diffuse[4] = {200.0f / 256.0f, 200.0f / 256.0f, 200.0f / 256.0f, 1.0f};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glViewport(0, 0, kFrameWidth, kFrameHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(kFrameWidth) / kFrameHeight, 0.01f, 1000.0);
    glMatrixMode(GL_MODELVIEW);
}

// Static buffers: the vertex array as it is (position, normal, u, v: 32
// bytes a vertex), the face corners as triangles, and the same corners read
// in pairs as lines, as the wireframe pairs its vertex stream.
void uploadBuffers(ReferenceScene& scene) {
    const Mesh& mesh = scene.object.result;
    std::vector<GLuint> corners;
    corners.reserve(size_t{3} * mesh.faceCount);
    for (uint32_t f = 0; f < mesh.faceCount; ++f)
        corners.insert(corners.end(), mesh.faces[f].corners, mesh.faces[f].corners + 3);
    scene.triangleIndices = static_cast<GLsizei>(corners.size());
    scene.lineIndices = static_cast<GLsizei>(corners.size() / 2 * 2);

    GLuint buffers[3] = {0, 0, 0};
    scene.gl.genBuffers(3, buffers);
    scene.vertexBuffer = buffers[0];
    scene.triangleBuffer = buffers[1];
    scene.lineBuffer = buffers[2];
    scene.gl.bindBuffer(GL_ARRAY_BUFFER, scene.vertexBuffer);
    scene.gl.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex) * mesh.vertexCount),
                        mesh.vertices.get(), GL_STATIC_DRAW);
    scene.gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.triangleBuffer);
    scene.gl.bufferData(GL_ELEMENT_ARRAY_BUFFER,
                        static_cast<GLsizeiptr>(sizeof(GLuint) * corners.size()), corners.data(),
                        GL_STATIC_DRAW);
    scene.gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.lineBuffer);
    scene.gl.bufferData(GL_ELEMENT_ARRAY_BUFFER,
                        static_cast<GLsizeiptr>(sizeof(GLuint) * scene.lineIndices), corners.data(),
                        GL_STATIC_DRAW);
    scene.gl.bindBuffer(GL_ARRAY_BUFFER, 0);
    scene.gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

bool evaluateReference(ReferenceScene& scene) {
    buildLargestSphereStack(scene.object);
    if (!regenerateAll(scene.object)) {
        scene.error = "the stack cannot be evaluated";
        return false;
    }
    scene.texture = scene.object.textures.texture(0);
    return true;
}

void setUpReference(ReferenceScene& scene) {
    scene.context = OffscreenContext::create(kFrameWidth, kFrameHeight, scene.error);
    if (!scene.context) return;
    fetch(scene.gl.genBuffers, *scene.context, "glGenBuffers");
    fetch(scene.gl.bindBuffer, *scene.context, "glBindBuffer");
    fetch(scene.gl.bufferData, *scene.context, "glBufferData");
    fetch(scene.gl.multiTexCoord2f, *scene.context, "glMultiTexCoord2fARB");
    if (!scene.gl.complete()) {
        scene.error = "the driver lacks buffer objects or multitexturing";
        return;
    }
    setBaseState();
    UploadTexture(scene.texture.image);
    glDisable(GL_TEXTURE_2D);
    uploadBuffers(scene);
}

ReferenceScene& referenceScene() {
    static const std::unique_ptr<ReferenceScene> scene = [] {
        auto built = std::make_unique<ReferenceScene>();
        if (!evaluateReference(*built)) return built;
        setUpReference(*built);
        return built;
    }();
    return *scene;
}

// The camera of a default view and the light given again under it.
void startFrame() {
    glDisable(GL_BLEND);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -3.0f);
    const GLfloat lightPosition[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEnable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glColor4ub(200, 200, 200, 255);
}

void bindTexture(const ReferenceScene& scene) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, scene.texture.image.glName);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void drawBufferFrame(const ReferenceScene& scene) {
    startFrame();
    const auto offset = [](size_t bytes) { return reinterpret_cast<const void*>(bytes); };
    scene.gl.bindBuffer(GL_ARRAY_BUFFER, scene.vertexBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), offset(offsetof(Vertex, position)));
    glNormalPointer(GL_FLOAT, sizeof(Vertex), offset(offsetof(Vertex, normal)));
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), offset(offsetof(Vertex, u)));
    scene.gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.triangleBuffer);

    glDisable(GL_TEXTURE_2D);  // Shaded VN
    glDrawElements(GL_TRIANGLES, scene.triangleIndices, GL_UNSIGNED_INT, nullptr);

    bindTexture(scene);  // Textured
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDrawElements(GL_TRIANGLES, scene.triangleIndices, GL_UNSIGNED_INT, nullptr);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);

    glLineWidth(2.0f);  // Wireframe
    glColor4ub(200, 200, 200, 255);
    scene.gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.lineBuffer);
    glDrawElements(GL_LINES, scene.lineIndices, GL_UNSIGNED_INT, nullptr);

    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    scene.gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    scene.gl.bindBuffer(GL_ARRAY_BUFFER, 0);
    glFinish();
}

// The layers' immediate-mode definition: Shaded VN gives each corner its
// normal and position; Textured adds the face colour and the corner's
// coordinates on unit 0; Wireframe gives the face normal, then the three
// positions, which GL pairs into lines across faces.
void drawImmediateFrame(const ReferenceScene& scene) {
    startFrame();
    const Mesh& mesh = scene.object.result;
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_TRIANGLES);
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        for (uint32_t corner : mesh.faces[f].corners) {
            glNormal3fv(&mesh.vertices[corner].normal.x);
            glVertex3fv(&mesh.vertices[corner].position.x);
        }
    }
    glEnd();

    bindTexture(scene);
    glBegin(GL_TRIANGLES);
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        glColor4fv(mesh.faces[f].colour);
        for (uint32_t corner : mesh.faces[f].corners) {
            const Vertex& vertex = mesh.vertices[corner];
            scene.gl.multiTexCoord2f(GL_TEXTURE0_ARB, vertex.u, vertex.v);
            glNormal3fv(&vertex.normal.x);
            glVertex3fv(&vertex.position.x);
        }
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);

    glLineWidth(2.0f);
    glColor4ub(200, 200, 200, 255);
    glBegin(GL_LINES);
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        glNormal3fv(&mesh.faces[f].normal.x);
        for (uint32_t corner : mesh.faces[f].corners)
            glVertex3fv(&mesh.vertices[corner].position.x);
    }
    glEnd();
    glFinish();
}

void referenceFrame(benchmark::State& state, void (*draw)(const ReferenceScene&)) {
    ReferenceScene& scene = referenceScene();
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    scene.context->makeCurrent();
    draw(scene);  // untimed, as the preview's first frame
    for (auto _ : state) draw(scene);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["covered_pixels"] = coveredPixels(*scene.context);
}

bool referenceFrames(int iterations) {
    ReferenceScene& scene = referenceScene();
    if (!scene.error.empty()) return false;
    scene.context->makeCurrent();
    for (int i = 0; i < iterations; ++i) drawBufferFrame(scene);
    return true;
}

bool previewFrames(int iterations) {
    RendererScene& scene = largestStackScene();
    if (!scene.error.empty()) return false;
    scene.context->makeCurrent();
    for (int i = 0; i < iterations; ++i) scene.renderer.drawFrame(scene.object);
    return true;
}

bool parameterSteps(int iterations) {
    RendererScene& scene = largestStackScene();
    if (!scene.error.empty()) return false;
    scene.context->makeCurrent();
    MeshEntry& displace = scene.object.meshStack[1];
    for (int i = 0; i < iterations; ++i) {
        displace.displace.amount ^= 1;  // a real change every step, as a slider makes
        regenerateAll(scene.object);
        scene.renderer.meshChanged();
        scene.renderer.drawFrame(scene.object);
    }
    return true;
}

}  // namespace

void addRenderBaselineCase(InterleavedGroup& group) {
    group.add({kLargestStackBufferFrameName, referenceFrames, referenceScene().error});
}

void addRenderCases(InterleavedGroup& group) {
    group.add({kLargestStackFrameName, previewFrames, largestStackScene().error});
    group.add({kLargestStackParameterChangeName, parameterSteps, largestStackScene().error});
}

// A frame of the largest stack takes a few hundred milliseconds in a
// software rasteriser: half a second a repetition gives each median several.
constexpr double kLargestStackMinSeconds = 0.5;

void registerRenderBenchmarks() {
    benchmark::RegisterBenchmark(kLargestStackBufferFrameName, referenceFrame, drawBufferFrame)
        ->MinTime(kLargestStackMinSeconds)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(kLargestStackImmediateFrameName, referenceFrame,
                                 drawImmediateFrame)
        ->MinTime(kLargestStackMinSeconds)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(kLargestStackFrameName, previewFrame, largestStackScene)
        ->MinTime(kLargestStackMinSeconds)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(kLargestStackParameterChangeName, parameterChange)
        ->MinTime(kLargestStackMinSeconds)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(kStartUpFrameName, previewFrame, startUpScene)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kRockExampleFrameName, previewFrame, rockExampleScene)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace vorpel::bench
