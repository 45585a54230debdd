// vorpel-texture-editor-bench: a drag of a parameter in the real Texture
// Editor over 40 positions, on a 256 x 256 texture of six operations that
// displaces the largest sphere (the largest benchmark stack, its texture
// replaced), drawn with the layers [Shaded VN, Textured, Wireframe]. Each
// position of the drag generates the texture and its step thumbnails,
// uploads it, evaluates the stack, redraws the preview and records the undo
// step. The baseline, measured in the same run and context: 40 x (generating
// that texture + evaluating the stack + the static-buffer frame). Target: the
// drag takes at most 1.2 x the baseline. The machine may be shared, so drag
// and baseline alternate position by position, over several runs, and the
// medians are compared; every run's own ratio is printed too. Needs a
// display (make bench runs it under Xvfb).

#include <QApplication>
#include <QDir>
#include <QSlider>
#include <QTest>
#include <cstdio>
#include <vector>

#include "bench/bench_objects.h"
#include "bench/window_bench_support.h"
#include "model/labels.h"
#include "model/stack_evaluation.h"
#include "render/preview_renderer.h"
#include "session/object_session.h"
#include "texture/gpu/texture_upload.h"
#include "texture/qdl_text.h"
#include "ui/control_panel.h"
#include "ui/main_window.h"
#include "ui/preview_widget.h"
#include "ui/resources.h"
#include "ui/surface_format.h"
#include "ui/texture_editor_dialog.h"

namespace vorpel::bench {
namespace {

constexpr int kDragPositions = 40;
constexpr int kRuns = 5;
constexpr double kTargetRatio = 1.2;
constexpr const char* kProgram = "vorpel-texture-editor-bench";
// The dragged parameter: the opacity of the Cells operation (op 2).
constexpr int kDraggedOp = 2;
constexpr const char* kDraggedSlider = "opacitySlider";

const char* const kSixOperations =
    "texture 256x256\n"
    "  Clouds redOctaves=5 greenOctaves=5 blueOctaves=5 redSeed=4 greenSeed=4 blueSeed=4\n"
    "  Solid blendMode=Multiply red=255 green=220 blue=180\n"
    "  Cells blendMode=Subtract opacity=90 redCellSize=24 greenCellSize=24 blueCellSize=24\n"
    "  Sharpen\n"
    "  BoxBlur\n"
    "  Emboss\n";

// The largest stack, displaced by the six-operation texture, with its three
// layers, evaluated, the texture on the GPU.
bool loadStack(CMainFrame& frame, CModelObject& object) {
    buildLargestSphereStack(object);
    TextureLibrary library;
    RecipeError error;
    if (!BuildLibraryFromText(library, kSixOperations, error)) return false;
    object.textures.texture(0) = library.texture(0);
    object.textures.texture(0).GenerateTexture();
    object.layers.clear();
    addLargestStackLayers(object);
    CControls& panel = frame.controls();
    showBenchObject(panel, object);
    panel.ObjectEdited(QStringLiteral("Benchmark object"), -1);
    return true;
}

int run() {
    ObjectSession session;
    CModelObject& object = session.object();
    CMainFrame frame(session);
    if (!showBenchWindow(frame, kProgram)) return 1;
    // Undo steps and the byte budget as in the program; no autosave question.
    frame.keepWork({QDir::tempPath() + QStringLiteral("/vorpel-texture-editor-bench"), false});
    CControls& panel = frame.controls();
    if (!loadStack(frame, object)) return 1;

    CTextureEditorDlg& editor = *panel.textureEditor();
    editor.showDialog();
    editor.move(frame.geometry().right() - editor.width(),
                frame.geometry().bottom() - editor.height());
    editor.selectTexture(0);
    editor.selectOperation(kDraggedOp);
    auto* slider = editor.findChild<QSlider*>(QString::fromLatin1(kDraggedSlider));
    if (slider == nullptr) {
        std::fprintf(stderr, "vorpel-texture-editor-bench: the form has no %s\n", kDraggedSlider);
        return 1;
    }
    CPerspective& preview = frame.preview();
    preview.makeCurrent();
    const BufferBaseline baseline(object.result);
    Texture& texture = object.textures.texture(0);
    // One position of the baseline: what the drag's step must do at least.
    const auto baselineStep = [&] {
        texture.recipe[kDraggedOp].opacity ^= 1;
        texture.GenerateTexture();
        regenerateAll(object);
        preview.makeCurrent();
        baseline.draw(texture.image.glName);
    };
    // A drag as the slider sees one: pressed, moved to a new value at every
    // position, released. Each position of the drag is followed by one of
    // the baseline, so that both see the same load of a shared machine.
    int run = 0;
    const auto interleavedDrag = [&](double& dragMs, double& baselineMs) {
        slider->setSliderDown(true);
        for (int i = 0; i < kDragPositions; ++i) {
            const int value = 40 + (run % 2 == 0 ? i : kDragPositions - i);
            dragMs += millisecondsOf([&] { slider->setValue(value); });
            baselineMs += millisecondsOf(baselineStep);
        }
        slider->setSliderDown(false);
        ++run;
    };

    double warmDrag = 0.0, warmBaseline = 0.0;
    interleavedDrag(warmDrag, warmBaseline);  // draw arrays, driver state, the history's first step
    std::vector<double> drags, baselines, ratios;
    for (int r = 0; r < kRuns; ++r) {
        const int framesBefore = preview.framesDrawn();
        double dragMs = 0.0, baselineMs = 0.0;
        interleavedDrag(dragMs, baselineMs);
        if (!drewEveryPosition(kProgram, preview, framesBefore, kDragPositions)) return 1;
        drags.push_back(dragMs);
        baselines.push_back(baselineMs);
        ratios.push_back(dragMs / baselineMs);
    }
    const double generationOnly = millisecondsOf([&] {
        for (int i = 0; i < kDragPositions; ++i) texture.GenerateTexture();
    });
    const double evaluationOnly = millisecondsOf([&] {
        for (int i = 0; i < kDragPositions; ++i) regenerateAll(object);
    });
    const double dragMs = medianOf(drags);
    const double baselineMs = medianOf(baselines);
    const double ratio = dragMs / baselineMs;
    std::printf(
        "Window/TextureParameterDrag/SixOps256/LargestSphere  %d positions  %.1f ms  (%.2f ms a "
        "position)\n",
        kDragPositions, dragMs, dragMs / kDragPositions);
    std::printf(
        "Baseline/GenerationPlusEvaluationPlusBufferFrame    %d x         %.1f ms  (generation "
        "alone %.1f ms, "
        "evaluation alone %.1f ms)\n",
        kDragPositions, baselineMs, generationOnly, evaluationOnly);
    std::printf("runs' own ratios:");
    for (const double own : ratios) std::printf(" %.3f", own);
    std::printf(
        "\npreview %d x %d, %u faces, drag and baseline steps alternating, median of %d runs\n",
        preview.width(), preview.height(), object.result.faceCount, kRuns);
    printDragRatio(ratio, kTargetRatio);
    return 0;
}

}  // namespace
}  // namespace vorpel::bench

int main(int argc, char** argv) {
    return vorpel::bench::runWindowBench(argc, argv, vorpel::bench::run);
}
