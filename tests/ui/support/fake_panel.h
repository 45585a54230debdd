#pragma once
// A control panel stand-in for the dialog tests: it owns a real object,
// evaluates the stack with the core's regenerateAll and records what the
// dialogs ask of it. With FakePreview::Offscreen it also holds a real preview
// engine drawing into an offscreen framebuffer; without, asking for the
// preview engine fails the test (the mesh dialogs never reach it).

#include <QImage>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "model/model_object.h"
#include "render/preview_renderer.h"
#include "ui/panel_hooks.h"

namespace vorpel::test {

enum class FakePreview { None, Offscreen };

class FakePanel : public PanelHooks {
  public:
    struct Edit {
        QString what;
        int mergeKey;
    };

    // Offscreen: a current GL context with a width x height framebuffer, the
    // preview engine set up in it and one new layer in the object, as at
    // start-up. None: no GL and an empty object.
    explicit FakePanel(FakePreview preview = FakePreview::None, int width = 96, int height = 96);
    ~FakePanel() override;

    CModelObject& object() override { return model; }
    PreviewRenderer& renderer() override;
    // Evaluates the stack; with a preview also refreshes the lists and draws.
    void RegenerateAndRedraw() override;
    // Records the layer names and the entries' descriptions as the panel lists them.
    void RefreshLists() override;
    void RepaintPreview() override;
    void MakePreviewCurrent() override;
    void ObjectEdited(const QString& what, int mergeKey) override {
        edits.push_back({what, mergeKey});
    }

    // The last drawn frame (offscreen preview only).
    QImage frame();
    // Fills the library with `count` textures of size x size texels, generated
    // from their (empty) recipes and uploaded to the GPU (offscreen preview only).
    void loadTextures(uint32_t count, uint16_t size = 32);
    // A default sphere in the stack, evaluated.
    void generateSphere();

    CModelObject model;
    GlSetupReport setup;
    std::vector<Edit> edits;
    int regenerations = 0;
    int repaints = 0;
    int listRefreshes = 0;
    std::vector<QString> layerList;                            // after the last RefreshLists
    std::vector<std::vector<std::string>> listedDescriptions;  // one per RefreshLists

  private:
    struct Offscreen;
    std::unique_ptr<Offscreen> offscreen_;
};

}  // namespace vorpel::test
