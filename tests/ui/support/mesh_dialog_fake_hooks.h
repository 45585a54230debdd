#pragma once
// A control panel stand-in for the mesh dialog tests: it owns the object,
// evaluates the stack with the core's regenerateAll and records what the
// dialogs ask of it.

#include <QString>
#include <string>
#include <vector>

#include "model/model_object.h"
#include "ui/panel_hooks.h"

namespace vorpel::test {

class MeshDialogFakeHooks : public PanelHooks {
  public:
    struct Edit {
        QString what;
        int mergeKey;
    };

    CModelObject& object() override { return model; }
    // The mesh dialogs never reach the preview engine: a call fails the test.
    PreviewRenderer& renderer() override;
    void RegenerateAndRedraw() override;
    // Records the entries' descriptions as the panel would list them.
    void RefreshLists() override;
    void RepaintPreview() override { ++repaints; }
    void MakePreviewCurrent() override {}
    void ObjectEdited(const QString& what, int mergeKey) override {
        edits.push_back({what, mergeKey});
    }

    CModelObject model;
    int regenerations = 0;
    int repaints = 0;
    std::vector<std::vector<std::string>> listedDescriptions;  // one per RefreshLists
    std::vector<Edit> edits;
};

// Appends `count` textures of 8 x 8 texels to the library; texture t has
// every byte of its pixels set to 40 * (t + 1) + 3 * (row + column), so each
// texture displaces by a different amount and no row repeats another.
void addPatternTextures(TextureLibrary& library, int count);

// Positions of every vertex of the mesh, for comparisons that name the index.
std::vector<Vec3> positionsOf(const Mesh& mesh);

}  // namespace vorpel::test
