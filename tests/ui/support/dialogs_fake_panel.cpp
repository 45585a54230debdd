/*
 * Runs the dialogs' requests against a real object and draws the result off screen. The
 * constructor makes the context current and binds the framebuffer before it sets up the preview
 * engine, and later drawing calls make both current again. RegenerateAndRedraw chains evaluation,
 * list refresh and repaint, while the counters and recorded edits let a test check what was asked
 * for.
 */
#include "ui/support/dialogs_fake_panel.h"

#include <gtest/gtest.h>

#include "model/labels.h"
#include "model/stack_evaluation.h"

namespace vorpel::test {

DialogsFakePanel::DialogsFakePanel(int width, int height) {
    surface.create();
    // Without a context the constructor stops here and framebuffer stays null, which is why
    // MakePreviewCurrent and frame test it.
    if (!context.create() || !context.makeCurrent(&surface)) {
        ADD_FAILURE() << "no GL context for the preview";
        return;
    }
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    framebuffer = std::make_unique<QOpenGLFramebufferObject>(width, height, format);
    framebuffer->bind();
    setup = preview.init(
        [this](const char* name) { return reinterpret_cast<void*>(context.getProcAddress(name)); });
    preview.resize(width, height, false);
    model.addLayer(Layer(&model.textures));
    RefreshDescriptions(model);
    RefreshLists();
}

DialogsFakePanel::~DialogsFakePanel() {
    // GL objects can only be freed with their context current, so the textures and the framebuffer
    // go before the members are destroyed.
    if (context.makeCurrent(&surface)) {
        preview.releaseLibrary(model.textures);
        framebuffer.reset();
        context.doneCurrent();
    }
}

void DialogsFakePanel::RegenerateAndRedraw() {
    regenerateAll(model);
    MakePreviewCurrent();
    preview.meshChanged();
    RefreshLists();
    RepaintPreview();
}

void DialogsFakePanel::RefreshLists() {
    ++listRefreshes;
    layerList.clear();
    for (const Layer& layer : model.layers) layerList.push_back(QString::fromStdString(layer.name));
}

void DialogsFakePanel::RepaintPreview() {
    MakePreviewCurrent();
    preview.drawFrame(model);
    ++repaints;
}

void DialogsFakePanel::MakePreviewCurrent() {
    context.makeCurrent(&surface);
    if (framebuffer) framebuffer->bind();
}

void DialogsFakePanel::ObjectEdited(const QString& what, int mergeKey) {
    edits.push_back({what, mergeKey});
}

QImage DialogsFakePanel::frame() {
    MakePreviewCurrent();
    return framebuffer ? framebuffer->toImage() : QImage();
}

void DialogsFakePanel::loadTextures(uint32_t count, uint16_t size) {
    MakePreviewCurrent();
    // The old textures are released while the library still lists them; assign then replaces the
    // lot.
    preview.releaseLibrary(model.textures);
    model.textures.textures.assign(count, Texture());
    for (Texture& texture : model.textures.textures) texture.SetSize(size, size);
    preview.uploadLibrary(model.textures);
}

void DialogsFakePanel::generateSphere() {
    MeshEntry sphere(&model.textures);
    sphere.kind = BaseSphere;
    model.meshStack.clear();
    model.addEntry(sphere);
    RefreshDescriptions(model);
    RegenerateAndRedraw();
}

}  // namespace vorpel::test
