#pragma once
// A control panel stand-in for the dialog tests: it owns a real object and a
// real preview engine drawing into an offscreen framebuffer, and records what
// the dialogs ask of it.

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QString>
#include <memory>
#include <vector>

#include "model/model_object.h"
#include "render/preview_renderer.h"
#include "ui/panel_hooks.h"

namespace vorpel::test {

struct RecordedEdit {
    QString what;
    int mergeKey;
};

class DialogsFakePanel : public PanelHooks {
  public:
    // A current GL context with a width x height framebuffer, the preview
    // engine set up in it and one new layer in the object, as at start-up.
    explicit DialogsFakePanel(int width = 96, int height = 96);
    ~DialogsFakePanel() override;

    CModelObject& object() override { return model; }
    PreviewRenderer& renderer() override { return preview; }
    void RegenerateAndRedraw() override;
    void RefreshLists() override;
    void RepaintPreview() override;
    void MakePreviewCurrent() override;
    void ObjectEdited(const QString& what, int mergeKey) override;

    // The last drawn frame.
    QImage frame();
    // Fills the library with `count` textures of size x size texels, generated
    // from their (empty) recipes and uploaded to the GPU.
    void loadTextures(uint32_t count, uint16_t size = 32);
    // A default sphere in the stack, evaluated.
    void generateSphere();

    GlSetupReport setup;
    std::vector<QString> layerList;  // the names the panel's layer list shows
    std::vector<RecordedEdit> edits;
    int repaints = 0;
    int listRefreshes = 0;

  private:
    CModelObject model;
    PreviewRenderer preview;
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> framebuffer;
};

}  // namespace vorpel::test
