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
#include "bench/window_bench_support.h"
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

constexpr int kDragPositions = 50;
constexpr int kRuns = 3;
constexpr double kTargetRatio = 1.2;
constexpr const char* kProgram = "vorpel-window-bench";

// The largest stack with its three layers, evaluated, its texture on the GPU.
void loadLargestStack(CMainFrame& frame, CModelObject& object) {
    buildLargestSphereStack(object);
    object.layers.clear();
    addLargestStackLayers(object);
    showBenchObject(frame.controls(), object);
}

int run() {
    ObjectSession session;
    CModelObject& object = session.object();
    CMainFrame frame(session);
    if (!showBenchWindow(frame, kProgram)) return 1;
    CControls& panel = frame.controls();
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
        for (int i = 0; i < kDragPositions; ++i)
            amount->setValue(40 + (step++ % 2 == 0 ? i : kDragPositions - i));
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
        if (!drewEveryPosition(kProgram, preview, framesBefore, kDragPositions)) return 1;
        baselines.push_back(millisecondsOf(evaluateAndDrawBaseline));
        evaluations.push_back(millisecondsOf(evaluate));
        engine.push_back(millisecondsOf(evaluateAndDrawEngine));
    }
    evaluationOnly = medianOf(evaluations);
    const double dragMs = medianOf(drags);
    const double baselineMs = medianOf(baselines);
    const double ratio = dragMs / baselineMs;
    std::printf(
        "Window/DisplaceAmountDrag/LargestSphere  %d positions  %.1f ms  (%.2f ms a position)\n",
        kDragPositions, dragMs, dragMs / kDragPositions);
    std::printf(
        "Baseline/EvaluationPlusBufferFrame      %d x         %.1f ms  (evaluation alone %.1f "
        "ms)\n",
        kDragPositions, baselineMs, evaluationOnly);
    std::printf(
        "Engine/EvaluationPlusFrame               %d x         %.1f ms  (without the window's "
        "repaint)\n",
        kDragPositions, medianOf(engine));
    std::printf("preview %d x %d, %u faces, median of %d runs\n", preview.width(), preview.height(),
                object.result.faceCount, kRuns);
    printDragRatio(ratio, kTargetRatio);
    return 0;
}

}  // namespace
}  // namespace vorpel::bench

int main(int argc, char** argv) {
    return vorpel::bench::runWindowBench(argc, argv, vorpel::bench::run);
}
