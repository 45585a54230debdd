/*
 * Answers the dialogs' requests in one of two modes, chosen at construction. With an offscreen
 * preview, an edit runs through evaluation, list refresh and a real draw; without one, the stack
 * is still evaluated but drawing is only counted. The model is shared by the test and the dialogs,
 * and the counters and lists record the calls in the order they came.
 */
#include "ui/support/fake_panel.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <cstdlib>

#include "model/labels.h"
#include "model/stack_evaluation.h"
#include "tests/support/object_recipes.h"

namespace vorpel::test {

// Keeps the GL side in one heap object, so a panel without a preview makes no surface or context
// and a null offscreen_ marks that mode.
struct FakePanel::Offscreen {
    PreviewRenderer preview;
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> framebuffer;
};

FakePanel::FakePanel(FakePreview preview, int width, int height) {
    if (preview == FakePreview::None) return;
    offscreen_ = std::make_unique<Offscreen>();
    Offscreen& gl = *offscreen_;
    gl.surface.create();
    if (!gl.context.create() || !gl.context.makeCurrent(&gl.surface)) {
        ADD_FAILURE() << "no GL context for the preview";
        return;
    }
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    gl.framebuffer = std::make_unique<QOpenGLFramebufferObject>(width, height, format);
    gl.framebuffer->bind();
    // The loader captures by reference; gl refers to the heap object in offscreen_, which keeps
    // its address for the panel's life.
    setup = gl.preview.init([&gl](const char* name) {
        return reinterpret_cast<void*>(gl.context.getProcAddress(name));
    });
    gl.preview.resize(width, height, false);
    model.addLayer(Layer(&model.textures));
    RefreshDescriptions(model);
    RefreshLists();
}

FakePanel::~FakePanel() {
    if (offscreen_ && offscreen_->context.makeCurrent(&offscreen_->surface)) {
        offscreen_->preview.releaseLibrary(model.textures);
        offscreen_->framebuffer.reset();
        offscreen_->context.doneCurrent();
    }
}

PreviewRenderer& FakePanel::renderer() {
    if (offscreen_) return offscreen_->preview;
    ADD_FAILURE() << "a mesh dialog asked for the preview engine";
    // A reference must be returned and none exists, so the process ends once the failure is
    // recorded.
    std::abort();
}

void FakePanel::RegenerateAndRedraw() {
    ++regenerations;
    regenerateAll(model);
    // In this mode the lists are left alone, so listedDescriptions grows only when RefreshLists is
    // called directly.
    if (!offscreen_) {
        ++repaints;
        return;
    }
    MakePreviewCurrent();
    offscreen_->preview.meshChanged();
    RefreshLists();
    RepaintPreview();
}

void FakePanel::RefreshLists() {
    ++listRefreshes;
    layerList.clear();
    for (const Layer& layer : model.layers) layerList.push_back(QString::fromStdString(layer.name));
    std::vector<std::string> rows;
    for (const MeshEntry& entry : model.meshStack) rows.push_back(entry.description);
    listedDescriptions.push_back(std::move(rows));
}

void FakePanel::RepaintPreview() {
    if (offscreen_) {
        MakePreviewCurrent();
        offscreen_->preview.drawFrame(model);
    }
    ++repaints;
}

void FakePanel::MakePreviewCurrent() {
    if (!offscreen_) return;
    offscreen_->context.makeCurrent(&offscreen_->surface);
    if (offscreen_->framebuffer) offscreen_->framebuffer->bind();
}

QImage FakePanel::frame() {
    MakePreviewCurrent();
    return offscreen_ && offscreen_->framebuffer ? offscreen_->framebuffer->toImage() : QImage();
}

void FakePanel::loadTextures(uint32_t count, uint16_t size) {
    MakePreviewCurrent();
    // Without a preview, renderer() ends the process here, before the library is touched.
    PreviewRenderer& preview = renderer();
    preview.releaseLibrary(model.textures);
    model.textures.textures.clear();
    recipes::addBlankTextures(model.textures, count, size);
    preview.uploadLibrary(model.textures);
}

void FakePanel::generateSphere() {
    model.meshStack.clear();
    model.addEntry(recipes::sphereEntry());
    RefreshDescriptions(model);
    RegenerateAndRedraw();
}

}  // namespace vorpel::test
