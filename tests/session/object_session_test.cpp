// The object session without a window: every refusal leaves the object, its
// library and the recorded state byte for byte as they were, and every
// success says what it changed and calls the GPU side in order.
#include "session/object_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fileio/object_file.h"
#include "model/memory_budget.h"
#include "model/stage_blend.h"
#include "tests/fileio/object_snapshot.h"
#include "tests/support/encoded_bytes.h"
#include "tests/support/object_recipes.h"
#include "texture/qdl_codec.h"

namespace vorpel {
namespace {

using Bytes = std::vector<uint8_t>;

// The calls the session makes of the GPU side, in order, with the number of
// textures the library holds at each.
class RecordingGpu : public LibraryGpu {
  public:
    // The count is taken during the call, so "release 2" also shows that the old library was still
    // in place when its GPU side was let go.
    void releaseLibrary(TextureLibrary& library) override { note("release", library); }
    // The fake really generates the pixels, because tests read pixel sizes after an import or a
    // load and the session leaves that work to this call.
    void generateLibrary(TextureLibrary& library) override {
        note("generate", library);
        library.GenerateAll();
    }
    void uploadLibrary(TextureLibrary& library) override { note("upload", library); }
    std::vector<std::string> calls;

  private:
    void note(const char* what, const TextureLibrary& library) {
        calls.push_back(std::string(what) + " " + std::to_string(library.count()));
    }
};

// The process's budget as VORPEL_MEMORY_LIMIT says, for one test.
class MemoryLimit {
  public:
    // The 1 replaces a value that is already set. Two of these must not overlap: the destructor of
    // the inner one removes the variable for the outer one as well.
    explicit MemoryLimit(const char* limit) { setenv(kMemoryLimitVariable, limit, 1); }
    ~MemoryLimit() { unsetenv(kMemoryLimitVariable); }
};

// Each texture is 32 x 32 with an empty recipe, so two streams differ only in how many textures
// they hold, and generated pixels take 32 * 32 * 3 = 3072 bytes per texture.
Bytes libraryStream(int textures) {
    TextureLibrary library;
    recipes::addBlankTextures(library, static_cast<size_t>(textures), 32);
    return test::qdlOf(library);
}

// Everything a refusal must leave alone: the object's QDO bytes and layer
// fields, its evaluated geometry, its library's pixels and the recorded state.
struct SessionBytes {
    // The object as it is now and the state the session last recorded are kept apart, since a
    // refusal could disturb one and not the other.
    ObjectImage object;
    ObjectImage recorded;
    // Stands for the evaluated geometry by its size alone; positions are not compared here.
    uint32_t resultVertices = 0;
    std::vector<Bytes> pixels;
    // Compares member by member and the pixels by content, so a buffer that moved but holds the
    // same bytes still counts as unchanged.
    bool operator==(const SessionBytes&) const = default;
};

SessionBytes bytesOf(const ObjectSession& session) {
    SessionBytes bytes;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and only compiles
    // in a void function.
    EXPECT_TRUE(session.snapshot(bytes.object));
    bytes.recorded = session.recorded();
    bytes.resultVertices = session.object().result.vertexCount;
    for (const Texture& texture : session.object().textures.textures) {
        const TextureImage& image = texture.image;
        bytes.pixels.emplace_back(image.pixels.begin(), image.pixels.end());
    }
    return bytes;
}

class ObjectSessionTest : public ::testing::Test {
  protected:
    // The library comes first, and both the displace entry and the second layer name texture 1,
    // the last of its two. An import of a single texture therefore loses both references at once,
    // which the remapping test depends on.
    void SetUp() override {
        session.setLibraryGpu(&gpu);
        // An object with a library, a displaced sphere and two layers, recorded.
        ASSERT_TRUE(session.importLibrary(libraryStream(2)));
        CModelObject& object = session.object();
        object.addEntry(recipes::sphereEntry(12, 12));
        object.addEntry(recipes::displaceEntry(1, 40));
        object.addLayer(Layer());
        Layer textured;
        textured.renderMode = Textured;
        textured.textureId = 1;
        object.addLayer(textured);
        ASSERT_TRUE(session.evaluate());
        // Recording last makes this the state that a refused edit falls back to. Any test that
        // edits the object without recording can count on getting this one back.
        ASSERT_TRUE(session.record());
        // Drops the calls of the import above, so each test sees just the calls it causes itself.
        gpu.calls.clear();
    }

    // Declared before the session, so it is destroyed after it and the pointer given to
    // setLibraryGpu stays valid for the session's whole life.
    RecordingGpu gpu;
    ObjectSession session;
};

// Each case is a call that must be refused before anything is touched. Byte 1 of both formats is
// the version: object bytes start 'O', 2 and library bytes 'L', 15, so the test changes that byte
// to 3 and to 14 and leaves the rest intact.
TEST_F(ObjectSessionTest, EveryRefusalLeavesObjectLibraryAndRecordedStateAsTheyWere) {
    Bytes wrongVersion = test::qdoOf(session.object());
    wrongVersion[1] = 3;
    Bytes truncated = test::qdoOf(session.object());
    // One missing byte at the very end: reading gets through nearly all of the object before it
    // fails, which is when a partly applied load would show.
    truncated.resize(truncated.size() - 1);
    Bytes libraryWrongVersion = libraryStream(1);
    libraryWrongVersion[1] = 14;
    // A header with the object letter, given to the library import; the first case below does the
    // reverse and gives library bytes to the object loader.
    const Bytes notLibrary = {'O', 2, 0, 0, 0};
    const Bytes badRestore = {'O', 2, 0, 1, 0};

    struct Refusal {
        const char* name;
        // The lambdas hold the byte vectors above by reference, so the vectors have to outlive the
        // table.
        std::function<SessionResult(ObjectSession&)> run;
        SessionRefusal expected;
    };
    const Refusal kRefusals[] = {
        {"LoadNotAnObject",
         [&](ObjectSession& s) {
             return s.loadObject(Bytes{'L', 15, 0});
         },
         SessionRefusal::ObjectUnreadable},
        {"LoadWrongVersion", [&](ObjectSession& s) { return s.loadObject(wrongVersion); },
         SessionRefusal::ObjectUnreadable},
        {"LoadTruncated", [&](ObjectSession& s) { return s.loadObject(truncated); },
         SessionRefusal::ObjectUnreadable},
        {"ImportWrongVersion",
         [&](ObjectSession& s) { return s.importLibrary(libraryWrongVersion); },
         SessionRefusal::LibraryVersion},
        {"ImportNotALibrary", [&](ObjectSession& s) { return s.importLibrary(notLibrary); },
         SessionRefusal::NotLibrary},
        {"RestoreTruncated",
         [&](ObjectSession& s) { return s.restore(ObjectImage(badRestore, {})); },
         SessionRefusal::ObjectUnreadable},
    };
    for (const Refusal& refusal : kRefusals) {
        SCOPED_TRACE(refusal.name);
        // Taken again for every case, as all of them share one session; a case that does change
        // something fails alone and does not make the later ones fail too.
        const SessionBytes before = bytesOf(session);
        const SessionResult result = refusal.run(session);
        EXPECT_EQ(result.refusal, refusal.expected);
        EXPECT_FALSE(result.reason.empty()) << "a refusal says why";
        // A refusal has two halves that must agree: the report claims no change, and the
        // comparison below proves it.
        EXPECT_FALSE(result.changed.any());
        EXPECT_TRUE(bytesOf(session) == before);
        EXPECT_TRUE(gpu.calls.empty())
            << "nothing on the GPU is released for bytes that do not read";
        gpu.calls.clear();
    }
}

// The file, the library stream and the reference state are built before the limit is set, so the
// budget of 4 KiB meets ready-made input and the refusals come from the load and the import
// themselves.
TEST_F(ObjectSessionTest, LoadsAndImportsBeyondTheBudgetChangeNothing) {
    const Bytes file = test::qdoOf(session.object());
    const Bytes library = libraryStream(3);
    const SessionBytes before = bytesOf(session);
    const MemoryLimit tiny("4K");
    // Both calls run, left to right, while the list is built and before the loop body starts. The
    // comparison after the loop covers the pair.
    for (const SessionResult& result : {session.loadObject(file), session.importLibrary(library)}) {
        EXPECT_EQ(result.refusal, SessionRefusal::OverBudget);
        // The reason has to quote the limit in readable form: "4K" is 4096 bytes, shown as 4.0
        // KiB.
        EXPECT_NE(result.reason.find("4.0 KiB"), std::string::npos) << result.reason;
        EXPECT_FALSE(result.changed.any());
    }
    EXPECT_TRUE(bytesOf(session) == before);
    EXPECT_TRUE(gpu.calls.empty());
}

// Unlike a refused load, a refused evaluation comes after the object has been edited, so the
// session has to undo the edit. The result then carries a refusal and a list of changes together.
TEST_F(ObjectSessionTest, AnEditBeyondTheBudgetBringsBackTheRecordedState) {
    const SessionBytes before = bytesOf(session);
    // 499 is the top of the range for both fields. 499 * 499 is 249,001, which leaves an 8 MiB
    // budget about 33 bytes for each grid point of the sphere alone.
    session.object().meshStack[0].sphere.segments = 499;
    session.object().meshStack[0].sphere.rings = 499;
    SessionResult result;
    {
        // The limit ends with this block, so the snapshot taken for the comparison below runs
        // without it.
        const MemoryLimit small("8M");
        result = session.evaluate();
    }
    EXPECT_EQ(result.refusal, SessionRefusal::OverBudget);
    EXPECT_NE(result.reason.find("evaluating the mesh stack"), std::string::npos) << result.reason;
    // The operation reported is Restore, because what changed the object in the end was the return
    // to the recorded state and not the evaluation.
    EXPECT_EQ(result.changed.operation, SessionOperation::Restore);
    EXPECT_TRUE(result.changed.stack && result.changed.layers);
    EXPECT_FALSE(result.changed.library) << "the recorded state has the same library";
    EXPECT_TRUE(bytesOf(session) == before);
    // The library is the same before and after, so the way back needs no release, generation or
    // upload.
    EXPECT_TRUE(gpu.calls.empty());
}

// One texture leaves id 0 as the sole valid id, so the displace entry and the layer that named
// texture 1 both fall back to 0.
TEST_F(ObjectSessionTest, ImportRemapsLostTexturesAndReportsIt) {
    const SessionResult result = session.importLibrary(libraryStream(1));
    ASSERT_TRUE(result);
    EXPECT_EQ(result.changed.operation, SessionOperation::Import);
    EXPECT_TRUE(result.changed.library && result.changed.stack && result.changed.remapped);
    EXPECT_FALSE(result.changed.layers) << "layer names do not change with their textures";
    EXPECT_EQ(session.object().meshStack[1].displace.textureId, 0);
    EXPECT_EQ(session.object().layers[1].textureId, 0);
    // The release still sees the two old textures and the generation already sees the new one, so
    // the swap has to happen between these two calls.
    EXPECT_EQ(gpu.calls, (std::vector<std::string>{"release 2", "generate 1", "upload 1"}));
    EXPECT_EQ(session.object().textures.texture(0).image.pixels.size(), 32u * 32u * 3u);

    gpu.calls.clear();
    // The references are 0 by now, and a library of three textures has an id 0, so nothing needs
    // to be remapped.
    const SessionResult same = session.importLibrary(libraryStream(3));
    ASSERT_TRUE(same);
    EXPECT_FALSE(same.changed.remapped) << "every reference still names a texture";
}

TEST_F(ObjectSessionTest, LoadReplacesTheLibraryOnlyWhenTheFileHasOne) {
    // A file without a texture section keeps the library, pixels included.
    CModelObject bare;
    bare.addEntry(recipes::sphereEntry(8, 8));
    bare.addLayer(Layer());
    const SessionResult kept = session.loadObject(test::qdoOf(bare));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.changed.operation, SessionOperation::Load);
    EXPECT_TRUE(kept.changed.stack && kept.changed.layers);
    EXPECT_FALSE(kept.changed.library);
    // No release and no generation, as the pixels are kept, but the kept library is still uploaded
    // once.
    EXPECT_EQ(gpu.calls, (std::vector<std::string>{"upload 2"}));
    EXPECT_EQ(session.object().textures.count(), 2u);
    // With a single entry the result must have as many vertices as that entry's mesh; a count left
    // from the old two-entry stack would differ.
    EXPECT_EQ(session.object().result.vertexCount, session.object().meshStack[0].mesh.vertexCount)
        << "the stack is evaluated";
    EXPECT_EQ(session.object().meshStack[0].name, "Base: Sphere") << "the labels are rebuilt";

    gpu.calls.clear();
    CModelObject withLibrary;
    withLibrary.textures.textures.resize(1);
    // 64 x 64 differs from the 32 x 32 of the old textures, so the pixel size at the end shows
    // which library the object holds.
    withLibrary.textures.textures[0].SetSize(64, 64);
    withLibrary.addLayer(Layer());
    const SessionResult replaced = session.loadObject(test::qdoOf(withLibrary));
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(replaced.changed.library);
    EXPECT_EQ(gpu.calls, (std::vector<std::string>{"release 2", "generate 1", "upload 1"}));
    EXPECT_EQ(session.object().textures.texture(0).image.pixels.size(), 64u * 64u * 3u);
}

TEST_F(ObjectSessionTest, NewLeavesOneLayerAndNoLibrary) {
    const SessionResult result = session.newObject();
    ASSERT_TRUE(result);
    EXPECT_EQ(result.changed.operation, SessionOperation::New);
    EXPECT_TRUE(result.changed.stack && result.changed.layers && result.changed.library);
    // The new library is empty, so the old one is released and neither a generation nor an upload
    // follows.
    EXPECT_EQ(gpu.calls, (std::vector<std::string>{"release 2"}));
    EXPECT_EQ(session.object().entryCount(), 0u);
    EXPECT_EQ(session.object().textures.count(), 0u);
    ASSERT_EQ(session.object().layerCount(), 1u);
    EXPECT_EQ(session.object().layers[0].name, "Shaded VN");
}

TEST_F(ObjectSessionTest, RestoreGivesBackTheSnapshotByteForByte) {
    ObjectImage start;
    ASSERT_TRUE(session.snapshot(start));
    // Fields that the QDO bytes leave out for these render modes.
    session.object().layers[0].outlineSize = 77;
    session.object().layers[1].wireSize = 9;
    // The amount goes from 40 to 200, which changes the evaluated mesh and the QDO bytes, while
    // the two fields above change neither render mode nor bytes. The restore has to bring back
    // both sorts.
    session.object().meshStack[1].displace.amount = 200;
    ASSERT_TRUE(session.evaluate());
    ASSERT_TRUE(session.record());

    const SessionResult sameLibrary = session.restore(start);
    ASSERT_TRUE(sameLibrary);
    EXPECT_FALSE(sameLibrary.changed.library);
    EXPECT_TRUE(gpu.calls.empty()) << "a library with the same bytes stays on the GPU";
    ObjectImage now;
    ASSERT_TRUE(session.snapshot(now));
    EXPECT_TRUE(now == start);
    // restore leaves the recorded state alone. The object equals start while the recorded state
    // still holds the edits, so the record() that follows reports a change and makes the two
    // equal.
    EXPECT_FALSE(session.recorded() == start) << "the caller records what it restored";
    EXPECT_TRUE(session.record());
    EXPECT_TRUE(session.recorded() == start);

    // Back past an import: the old library is generated and uploaded again.
    ASSERT_TRUE(session.importLibrary(libraryStream(3)));
    // Drops the calls of the import, so the list below is that of the restore: three imported
    // textures go and the two of the snapshot come back.
    gpu.calls.clear();
    const SessionResult otherLibrary = session.restore(start);
    ASSERT_TRUE(otherLibrary);
    EXPECT_TRUE(otherLibrary.changed.library);
    EXPECT_EQ(gpu.calls, (std::vector<std::string>{"release 3", "generate 2", "upload 2"}));
    ASSERT_TRUE(session.snapshot(now));
    EXPECT_TRUE(now == start);
}

// The values of a mesh, not where its arrays are.
testing::MeshSnapshot meshValues(const Mesh& mesh) {
    // The addresses are cleared on both sides because two sessions never share arrays; counts and
    // contents remain to be compared.
    testing::MeshSnapshot values = testing::snapshotMesh(mesh);
    values.verticesAddress = nullptr;
    values.facesAddress = nullptr;
    return values;
}

// Undo and redo after an evaluation and a stage blend, whose stages share
// arrays: every stage and result hold what a fresh session restoring the same
// image evaluates, and result the last stage's arrays again.
TEST_F(ObjectSessionTest, RestoresEvaluateEveryStageAsAFreshSessionDoes) {
    // This reference is used after every restore below, so the test relies on the session keeping
    // its object in the same place.
    CModelObject& object = session.object();
    object.addEntry(recipes::cloneEntry());
    ASSERT_TRUE(session.evaluate());
    ObjectImage before;
    ASSERT_TRUE(session.snapshot(before));
    // A new amount changes the displaced stage and the clone that follows it, while the sphere
    // under them stays the same.
    object.meshStack[1].displace.amount = 200;
    ASSERT_TRUE(session.evaluate());
    ObjectImage after;
    ASSERT_TRUE(session.snapshot(after));
    blendStackAt(object, 4000);

    // Undo, redo, undo: the last round returns to an image that was restored before, after another
    // one has been in between.
    for (const ObjectImage* image : {&before, &after, &before}) {
        SCOPED_TRACE(image == &before ? "undo" : "redo");
        ASSERT_TRUE(session.restore(*image));
        ObjectSession fresh;
        ASSERT_TRUE(fresh.restore(*image));
        const CModelObject& expected = fresh.object();
        // Fatal on purpose, since the loop indexes both stacks with the same i.
        ASSERT_EQ(object.entryCount(), expected.entryCount());
        for (uint32_t i = 0; i < object.entryCount(); ++i) {
            testing::expectSameMesh(meshValues(object.meshStack[i].mesh),
                                    meshValues(expected.meshStack[i].mesh),
                                    ("entry " + std::to_string(i)).c_str());
        }
        // The addresses stay in this comparison: the result must use the very arrays of the last
        // stage and not a copy with equal values.
        testing::expectSameMesh(testing::snapshotMesh(object.result),
                                testing::snapshotMesh(object.meshStack.back().mesh), "result");
        // Blends again, so that the next restore also starts from a stack whose meshes no longer
        // match their own parameters.
        blendStackAt(object, 6500);
    }
}

TEST_F(ObjectSessionTest, RecordReportsOnlyRealChanges) {
    // SetUp has recorded this very state, so the first call already has nothing to report.
    EXPECT_FALSE(session.record()) << "nothing changed since the last record";
    session.object().layers[0].outlineSize = 6;
    EXPECT_TRUE(session.record()) << "a field only the layer extras keep";
    EXPECT_FALSE(session.record());
}

TEST(ObjectSessionAlone, WithoutAGpuSideTexturesAreGeneratedInPlace) {
    // No setLibraryGpu here, so the import has to fill the pixels itself.
    ObjectSession session;
    ASSERT_TRUE(session.importLibrary(libraryStream(1)));
    EXPECT_EQ(session.object().textures.texture(0).image.pixels.size(), 32u * 32u * 3u);
    // A tool that lists a recipe skips the pixels and the evaluation.
    CModelObject other;
    other.addEntry(recipes::sphereEntry(8, 8));
    other.textures.textures.resize(1);
    other.textures.textures[0].SetSize(64, 64);
    // The empty path is never opened: the file object is used just to encode the recipe into bytes
    // in memory.
    ObjectFile file(std::string(), other);
    ASSERT_TRUE(file.buildImage());
    ASSERT_TRUE(session.loadObject(file.image(), {TexturePixels::Skip, StackAfterLoad::Unused}));
    // The width is known although the pixels were skipped, and 64 instead of 32 shows that the
    // library of the file replaced the imported one.
    EXPECT_EQ(session.object().textures.texture(0).image.width, 64);
    EXPECT_EQ(session.object().result.vertexCount, 0u) << "the stack is left to the caller";
}

}  // namespace
}  // namespace vorpel
