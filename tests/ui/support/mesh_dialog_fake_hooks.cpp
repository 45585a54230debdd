/*
 * Lets mesh dialogs run without any GL: edits go to the real model, evaluation is real, and
 * drawing is reduced to a counter. The helpers below supply textures with predictable pixels and a
 * copy of the mesh positions to compare.
 */
#include "ui/support/mesh_dialog_fake_hooks.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "model/stack_evaluation.h"

namespace vorpel::test {

PreviewRenderer& MeshDialogFakeHooks::renderer() {
    ADD_FAILURE() << "a mesh dialog asked for the preview engine";
    std::abort();
}

void MeshDialogFakeHooks::RegenerateAndRedraw() {
    ++regenerations;
    regenerateAll(model);
    ++repaints;
}

void MeshDialogFakeHooks::RefreshLists() {
    std::vector<std::string> rows;
    for (const MeshEntry& entry : model.meshStack) rows.push_back(entry.description);
    listedDescriptions.push_back(std::move(rows));
}

void addPatternTextures(TextureLibrary& library, int count) {
    constexpr uint16_t kSide = 8;
    for (int t = 0; t < count; ++t) {
        Texture& texture = library.textures.emplace_back();
        texture.SetSize(kSide, kSide);
        TextureImage& image = texture.image;
        for (int row = 0; row < kSide; ++row) {
            for (int column = 0; column < kSide; ++column) {
                // For t = 1, row 2, column 3 this gives 80 + 15 = 95, written to all three bytes
                // of the texel.
                const uint8_t value = static_cast<uint8_t>(40 * (t + 1) + 3 * (row + column));
                for (int c = 0; c < 3; ++c) image.pixels[3 * (row * kSide + column) + c] = value;
            }
        }
    }
}

std::vector<Vec3> positionsOf(const Mesh& mesh) {
    std::vector<Vec3> positions;
    // The mesh's live count bounds the copy, not the size of its vertex storage.
    for (uint32_t i = 0; i < mesh.liveVertexCount(); ++i)
        positions.push_back(mesh.vertices[i].position);
    return positions;
}

}  // namespace vorpel::test
