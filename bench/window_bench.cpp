// vorpel-window-bench: a drag of the "Displace texture" dialog's amount slider
// over 50 positions in the real window, on the largest benchmark stack drawn
// with the layers [Shaded VN, Textured, Wireframe], against 50 x (one
// evaluation of the stack + the baseline frame) measured in the same run and
// the same GL context: the baseline draws the same triangles and lines from
// static buffer objects with glDrawElements, uploaded once. Target: the drag
// takes at most 1.2 x the baseline. Needs a display (make bench runs it
// under Xvfb); prints the median of several runs of each.

#include <GL/gl.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/bench_objects.h"
#include "model/labels.h"
#include "model/stack_evaluation.h"
#include "render/preview_renderer.h"
#include "session/object_session.h"
#include "ui/control_panel.h"
#include "ui/displace_dialog.h"
#include "ui/main_window.h"
#include "ui/preview_widget.h"
#include "ui/resources.h"
#include "ui/surface_format.h"

namespace vorpel::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDragPositions = 50;
constexpr int kRuns = 3;
constexpr double kTargetRatio = 1.2;
constexpr uint8_t kLayers[] = {ShadedVN, Textured, Wireframe};

double millisecondsOf(const std::function<void()>& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The same triangles and lines as the layers draw, from static buffers in
// the preview's own context: vertices as stored (32 bytes each), the face
// corners as triangles and, read in pairs, as lines.
class BufferBaseline {
public:
    explicit BufferBaseline(const Mesh& mesh) {
        QOpenGLFunctions& gl = *QOpenGLContext::currentContext()->functions();
        std::vector<GLuint> corners;
        corners.reserve(size_t{3} * mesh.faceCount);
        for (uint32_t f = 0; f < mesh.faceCount; ++f)
            corners.insert(corners.end(), mesh.faces[f].corners, mesh.faces[f].corners + 3);
        triangleIndices_ = static_cast<GLsizei>(corners.size());
        lineIndices_ = triangleIndices_ / 2 * 2;
        gl.glGenBuffers(2, buffers_);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex) * mesh.vertexCount),
                        mesh.vertices.get(), GL_STATIC_DRAW);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLuint) * corners.size()),
                        corners.data(), GL_STATIC_DRAW);
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    // One frame: Shaded VN lit, Textured with texture 0 replacing, Wireframe.
    void draw(GLuint texture) const {
        QOpenGLFunctions& gl = *QOpenGLContext::currentContext()->functions();
        const auto offset = [](size_t bytes) { return reinterpret_cast<const void*>(bytes); };
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -3.0f);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), offset(offsetof(Vertex, position)));
        glNormalPointer(GL_FLOAT, sizeof(Vertex), offset(offsetof(Vertex, normal)));
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), offset(offsetof(Vertex, u)));
        glEnable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDrawElements(GL_TRIANGLES, triangleIndices_, GL_UNSIGNED_INT, nullptr);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDrawElements(GL_TRIANGLES, triangleIndices_, GL_UNSIGNED_INT, nullptr);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
        glDrawElements(GL_LINES, lineIndices_, GL_UNSIGNED_INT, nullptr);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        glFinish();
    }

private:
    GLuint buffers_[2] = {0, 0};
    GLsizei triangleIndices_ = 0;
    GLsizei lineIndices_ = 0;
};

// The largest stack with its three layers, evaluated, its texture on the GPU.
void loadLargestStack(CMainFrame& frame, CModelObject& object) {
    object.layers.clear();
    buildLargestSphereStack(object);
    for (uint8_t mode : kLayers) {
        Layer layer;
        layer.renderMode = mode;
        object.addLayer(layer);
    }
    CControls& panel = frame.controls();
    panel.MakePreviewCurrent();
    panel.renderer().uploadLibrary(object.textures);
    panel.RefreshDescriptions();
    panel.RefreshLists();
    panel.RegenerateAndRedraw();
}

int run() {
    ObjectSession session;
    CModelObject& object = session.object();
    CMainFrame frame(session);
    if (!frame.create()) {
        std::fprintf(stderr, "vorpel-window-bench: the window cannot be set up\n");
        return 1;
    }
    frame.resize(1120, 880);
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame)) {
        std::fprintf(stderr, "vorpel-window-bench: the window is not shown (no display?)\n");
        return 1;
    }
    CControls& panel = frame.controls();
    panel.redrawTimer().stop();  // only the drag draws
    loadLargestStack(frame, object);

    CDisplaceDlg dialog(panel, 1, &panel);
    dialog.show();
    QSlider* amount = dialog.findChild<QSlider*>(QStringLiteral("amountSlider"));
    if (amount == nullptr) {
        std::fprintf(stderr, "vorpel-window-bench: the displace dialog has no amount slider\n");
        return 1;
    }
    CPerspective& preview = frame.preview();
    int step = 0;
    // Every position differs from the one before, as in a drag.
    const auto drag = [&] {
        for (int i = 0; i < kDragPositions; ++i) amount->setValue(40 + (step++ % 2 == 0 ? i : kDragPositions - i));
    };

    preview.makeCurrent();
    const BufferBaseline baseline(object.result);
    const GLuint texture = object.textures.texture(0).image.glName;
    const auto evaluateAndDrawBaseline = [&] {
        for (int i = 0; i < kDragPositions; ++i) {
            object.meshStack[1].displace.amount ^= 1;
            regenerateAll(object);
            preview.makeCurrent();
            baseline.draw(texture);
        }
    };
    // The engine's own step, without the window: where the drag's time goes.
    const auto evaluateAndDrawEngine = [&] {
        for (int i = 0; i < kDragPositions; ++i) {
            object.meshStack[1].displace.amount ^= 1;
            regenerateAll(object);
            preview.makeCurrent();
            panel.renderer().meshChanged();
            panel.renderer().drawFrame(object);
        }
    };
    double evaluationOnly = 0.0;
    const auto evaluate = [&] {
        for (int i = 0; i < kDragPositions; ++i) {
            object.meshStack[1].displace.amount ^= 1;
            regenerateAll(object);
        }
    };

    drag();  // warm: draw arrays and driver shaders exist afterwards
    evaluateAndDrawBaseline();
    std::vector<double> drags, baselines, evaluations, engine;
    for (int r = 0; r < kRuns; ++r) {
        const int framesBefore = preview.framesDrawn();
        drags.push_back(millisecondsOf(drag));
        if (preview.framesDrawn() - framesBefore < kDragPositions) {
            std::fprintf(stderr, "vorpel-window-bench: the drag drew %d frames for %d positions\n",
                         preview.framesDrawn() - framesBefore, kDragPositions);
            return 1;
        }
        baselines.push_back(millisecondsOf(evaluateAndDrawBaseline));
        evaluations.push_back(millisecondsOf(evaluate));
        engine.push_back(millisecondsOf(evaluateAndDrawEngine));
    }
    evaluationOnly = medianOf(evaluations);
    const double dragMs = medianOf(drags);
    const double baselineMs = medianOf(baselines);
    const double ratio = dragMs / baselineMs;
    std::printf("Window/DisplaceAmountDrag/LargestSphere  %d positions  %.1f ms  (%.2f ms a position)\n",
                kDragPositions, dragMs, dragMs / kDragPositions);
    std::printf("Baseline/EvaluationPlusBufferFrame      %d x         %.1f ms  (evaluation alone %.1f ms)\n",
                kDragPositions, baselineMs, evaluationOnly);
    std::printf("Engine/EvaluationPlusFrame               %d x         %.1f ms  (without the window's repaint)\n",
                kDragPositions, medianOf(engine));
    std::printf("preview %d x %d, %u faces, median of %d runs\n", preview.width(), preview.height(),
                object.result.faceCount, kRuns);
    std::printf("ratio drag / baseline = %.3f (target <= %.1f): %s\n", ratio, kTargetRatio,
                ratio <= kTargetRatio ? "met" : "NOT met");
    return 0;
}

}  // namespace
}  // namespace vorpel::bench

int main(int argc, char** argv) {
    vorpel::useModelerSurfaceFormat();
    QApplication app(argc, argv);
    vorpel::initModelerResources();
    return vorpel::bench::run();
}
