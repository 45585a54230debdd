// The edit history without a window: every kind of edit undone and redone to
// the exact QDO bytes, one step per drag, the library regenerated only when it
// changed, and the memory cap.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cstring>
#include <functional>
#include <vector>

#include "fileio/object_file.h"
#include "model/labels.h"
#include "model/stack_evaluation.h"
#include "tests/support/encoded_bytes.h"
#include "tests/support/object_recipes.h"
#include "ui/edit_history.h"

namespace vorpel {
namespace {

using Bytes = std::vector<uint8_t>;
using test::qdoOf;

// The restored object's geometry equals that of the same recipe loaded and
// evaluated afresh, although the restore hands the old arrays back for reuse.
void expectFreshGeometry(CModelObject& object) {
    const Bytes image = qdoOf(object);
    CModelObject fresh;
    ObjectFile reader("", fresh);
    ASSERT_EQ(reader.loadImage(image.data(), image.size()), kQdoRead);
    regenerateAll(fresh);
    ASSERT_EQ(object.result.liveVertexCount(), fresh.result.liveVertexCount());
    ASSERT_EQ(object.result.liveFaceCount(), fresh.result.liveFaceCount());
    if (fresh.result.liveVertexCount() == 0) return;
    EXPECT_EQ(0, std::memcmp(object.result.vertices.get(), fresh.result.vertices.get(),
                             sizeof(Vertex) * fresh.result.vertexCount));
    EXPECT_EQ(0, std::memcmp(object.result.faces.get(), fresh.result.faces.get(),
                             sizeof(Face) * fresh.result.faceCount));
}

// The GPU side of the session and the window's applier of its changes.
struct CountingHooks : LibraryGpu {
    int released = 0, generated = 0, replaced = 0, restored = 0;
    void releaseLibrary(TextureLibrary&) override { ++released; }
    void generateLibrary(TextureLibrary& library) override {
        ++generated;
        library.GenerateAll();
    }
    void uploadLibrary(TextureLibrary&) override { ++replaced; }
    EditHistory::ChangeApplier applier() {
        return [this](const SessionChange&) { ++restored; };
    }
};

Texture solidTexture(uint8_t red) {
    TextureOp op(Solid);
    op.solid = {red, 0, 0};
    return recipes::textureOf(32, 32, {op});
}

struct Edit {
    const char* what;
    std::function<void(CModelObject&)> apply;
};

// One of each kind of change the window makes to the object.
const std::vector<Edit>& mixedEdits() {
    static const std::vector<Edit> edits = {
        {"Generate Sphere",
         [](CModelObject& o) {
             o.meshStack.clear();
             o.addEntry(recipes::sphereEntry(12, 8));
         }},
        {"Import QDL",
         [](CModelObject& o) {
             o.textures.textures = {solidTexture(200), solidTexture(50)};
             o.textures.GenerateAll();
         }},
        {"Displace", [](CModelObject& o) { o.addEntry(recipes::displaceEntry(1, 90)); }},
        {"Texture Mapping",
         [](CModelObject& o) {
             o.meshStack[1].addModifier({TextureMapping, LinearY, 100, 140});
         }},
        {"Add Layer",
         [](CModelObject& o) {
             Layer wire(&o.textures);
             wire.renderMode = Wireframe;
             wire.wireSize = 3;
             o.addLayer(wire);
         }},
        {"Layer colour", [](CModelObject& o) { o.layers[0].color[1] = 17; }},
        {"Outline size",
         [](CModelObject& o) {
             o.layers[1].renderMode = Outline;
             o.layers[1].outlineSize = 40;  // not in the QDO image, still undone
         }},
        {"Clone Last Mesh", [](CModelObject& o) { o.addEntry(recipes::cloneEntry()); }},
        {"Delete Mesh", [](CModelObject& o) { o.removeEntry(1); }},
        {"New",
         [](CModelObject& o) {
             o.clear();
             o.textures.clear();
         }},
    };
    return edits;
}

// A session holding an object of one new layer, its GPU side counted, and
// the edit history over it.
class EditHistoryTest : public ::testing::Test {
  protected:
    ObjectSession session;
    CModelObject& object = session.object();
    CountingHooks hooks;

  private:
    // Runs before the history is made, which records the object as it starts.
    bool startObject() {
        object.addLayer(Layer(&object.textures));
        RefreshDescriptions(object);
        session.setLibraryGpu(&hooks);
        return true;
    }
    const bool started_ = startObject();

  protected:
    EditHistory history{session, hooks.applier()};
};

TEST_F(EditHistoryTest, UndoingEveryEditGivesEachEarlierObjectBackExactly) {
    std::vector<Bytes> states = {qdoOf(object)};
    for (const Edit& edit : mixedEdits()) {
        edit.apply(object);
        regenerateAll(object);
        ASSERT_TRUE(history.recordEdit(edit.what)) << edit.what;
        states.push_back(qdoOf(object));
    }
    ASSERT_EQ(history.stepCount(), int(mixedEdits().size()));
    EXPECT_EQ(history.undoStack().undoText(), "New");

    for (size_t i = states.size() - 1; i > 0; --i) {
        SCOPED_TRACE(mixedEdits()[i - 1].what);
        history.undo();
        EXPECT_EQ(qdoOf(object), states[i - 1]);
        expectFreshGeometry(object);
        if (i - 1 == 7) {  // before "Clone Last Mesh"
            EXPECT_EQ(object.layers[1].outlineSize, 40);
        }
    }
    EXPECT_FALSE(history.canUndo());
    EXPECT_TRUE(object.meshStack.empty());
    EXPECT_EQ(object.textures.count(), 0u);

    for (size_t i = 1; i < states.size(); ++i) {
        SCOPED_TRACE(mixedEdits()[i - 1].what);
        history.redo();
        EXPECT_EQ(qdoOf(object), states[i]);
        expectFreshGeometry(object);
        // The stack is evaluated again: the result is the last entry's mesh.
        if (!object.meshStack.empty()) {
            EXPECT_EQ(object.result.vertexCount, object.meshStack.back().mesh.vertexCount);
            EXPECT_GT(object.result.vertexCount, 0u);
        }
    }
    // "New" redone clears the library even though its image has no library section.
    EXPECT_EQ(object.textures.count(), 0u);
}

TEST_F(EditHistoryTest, LibraryIsRegeneratedOnlyWhenItsBytesChange) {
    object.textures.textures = {solidTexture(200)};
    object.textures.GenerateAll();
    history.recordEdit("Import QDL");
    object.layers[0].color[0] = 1;
    history.recordEdit("Layer colour");

    const uint8_t* pixels = object.textures.texture(0).image.pixels.data();
    history.undo();  // colour: the library stays, pixels and all
    EXPECT_EQ(hooks.generated, 0);
    EXPECT_EQ(hooks.released, 0);
    EXPECT_EQ(hooks.restored, 1);
    EXPECT_EQ(object.textures.texture(0).image.pixels.data(), pixels);

    history.undo();  // the import: the library goes
    EXPECT_EQ(hooks.released, 1);
    EXPECT_EQ(hooks.generated, 1);
    EXPECT_EQ(hooks.replaced, 1);
    EXPECT_EQ(object.textures.count(), 0u);

    history.redo();  // back again, with generated pixels
    EXPECT_EQ(hooks.generated, 2);
    ASSERT_EQ(object.textures.count(), 1u);
    ASSERT_TRUE(object.textures.texture(0).image.hasPixels());
    EXPECT_EQ(object.textures.texture(0).image.pixels[0], 200);
}

TEST_F(EditHistoryTest, OneControlChangedManyTimesIsOneStep) {
    const Bytes start = qdoOf(object);

    for (uint8_t value = 10; value <= 100; value += 10) {  // one slider drag
        object.layers[0].color[0] = value;
        history.recordEdit("Red", 1021);
    }
    object.layers[0].color[1] = 5;  // another control ends the run
    history.recordEdit("Green", 1022);
    object.layers[0].color[1] = 6;
    history.recordEdit("Green", 1022);
    EXPECT_EQ(history.stepCount(), 2);
    EXPECT_EQ(history.undoStack().undoText(), "Green");

    history.undo();
    EXPECT_EQ(object.layers[0].color[1], 200);
    EXPECT_EQ(object.layers[0].color[0], 100);
    history.undo();
    EXPECT_EQ(qdoOf(object), start);

    // Unchanged objects push nothing; a drag back to where it began leaves no step.
    history.redo();
    history.redo();
    const int steps = history.stepCount();
    EXPECT_FALSE(history.recordEdit("Nothing"));
    object.layers[0].color[2] = 9;
    history.recordEdit("Blue", 1023);
    object.layers[0].color[2] = 200;
    history.recordEdit("Blue", 1023);
    EXPECT_EQ(history.stepCount(), steps);
}

TEST_F(EditHistoryTest, ModifiedFollowsTheSavedBytesThroughUndo) {
    QSignalSpy modified(&history, &EditHistory::modifiedChanged);
    EXPECT_FALSE(history.isModified());

    object.layers[0].color[0] = 3;
    history.recordEdit("Red");
    EXPECT_TRUE(history.isModified());
    history.markSaved();
    EXPECT_FALSE(history.isModified());
    history.undo();
    EXPECT_TRUE(history.isModified());
    history.redo();
    EXPECT_FALSE(history.isModified());
    ASSERT_EQ(modified.count(), 4);
    EXPECT_EQ(modified.at(3).at(0).toBool(), false);
}

TEST_F(EditHistoryTest, MemoryCapDropsTheOldestSteps) {
    std::vector<Bytes> states = {qdoOf(object)};
    for (int i = 0; i < 60; ++i) {
        object.layers[0].color[0] = uint8_t(i + 1);
        history.recordEdit("Red");
        states.push_back(qdoOf(object));
    }
    const size_t cap = 20 * (EditHistory::kStepOverhead + history.currentImage().byteCost());
    history.setMemoryCap(cap);
    EXPECT_LE(history.memoryUse(), cap);
    const int kept = history.stepCount();
    ASSERT_GT(kept, 1);
    ASSERT_LT(kept, 20);
    for (int i = 0; i < kept; ++i) history.undo();
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(qdoOf(object), states[states.size() - 1 - size_t(kept)]);
    for (int i = 0; i < kept; ++i) history.redo();
    EXPECT_EQ(qdoOf(object), states.back());

    // New steps keep the history under its cap.
    for (int i = 0; i < 100; ++i) {
        object.layers[0].color[1] = uint8_t(i);
        history.recordEdit("Green");
        ASSERT_LE(history.memoryUse(), cap);
    }
}

}  // namespace
}  // namespace vorpel
