// Meshes that share arrays: a write through one never reaches another, the
// stack's stages share what they leave unchanged, result is the last entry's
// geometry, and re-evaluating writes every stage's own arrays where they are.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mesh/displacement.h"
#include "mesh/normal_recalculation.h"
#include "mesh/quad_generator.h"
#include "mesh/sphere_generator.h"
#include "mesh/texture_mapping.h"
#include "model/memory_budget.h"
#include "model/mesh.h"
#include "model/stack_evaluation.h"
#include "model/stage_blend.h"
#include "tests/fileio/object_snapshot.h"
#include "tests/support/object_recipes.h"

namespace vorpel {
namespace {

using testing::MeshSnapshot;
using testing::snapshotMesh;

// The values of a mesh without the addresses of its arrays.
MeshSnapshot valuesOf(const Mesh& mesh) {
    // Two meshes built separately never have the same addresses, so both are nulled before values
    // are compared. Tests that care about sharing compare the plain snapshot instead.
    MeshSnapshot values = snapshotMesh(mesh);
    values.verticesAddress = nullptr;
    values.facesAddress = nullptr;
    return values;
}

void expectSameValues(const Mesh& actual, const Mesh& expected, const char* what) {
    testing::expectSameMesh(valuesOf(actual), valuesOf(expected), what);
}

// A 16 x 16 texture whose brightness changes from texel to texel, so that a
// displacement bends the surface.
TextureImage rampImage() {
    Texture texture;
    texture.SetSize(16, 16);
    for (size_t k = 0; k < texture.image.pixels.size(); ++k) {
        // The product wraps at 256: k = 6 gives 222, k = 7 gives 259, stored as 3. As 37 is odd,
        // no value repeats within 256 successive bytes.
        texture.image.pixels[k] = static_cast<uint8_t>(k * 37);
    }
    return texture.image;
}

// In a new object this becomes texture 0, the one the displacements in the stack cases name.
void addRampTexture(CModelObject& object) {
    object.textures.textures.emplace_back().image = rampImage();
}

// The second field is the texture id; it stays 0, and only the strength varies.
DisplaceParams pushBy(uint8_t amount) { return {0, 0, amount}; }

// A sphere displaced in place: every writer below changes some value of it
// (its normals are stale, its faces' colours the new ones).
void makeStaleSphere(Mesh& mesh) {
    // The writers that blend or generate use the same 12 segments and 9 rings, which keeps their
    // vertex and face counts equal to this mesh's.
    SphereParams params;
    params.segments = 12;
    params.rings = 9;
    ASSERT_TRUE(generateSphere(mesh, params));
    const TextureImage image = rampImage();
    displaceMesh(mesh, &image, pushBy(200));
}

// A write has to depend on nothing but the mesh it is given, because each one runs on a sharing
// mesh and again on a separate one, and the two results must match.
struct Writer {
    const char* name;
    std::function<void(Mesh&)> write;
};

std::vector<Writer> writers() {
    return {
        {"DisplaceInPlace",
         [](Mesh& m) {
             const TextureImage image = rampImage();
             displaceMesh(m, &image, pushBy(90));
         }},
        {"RecalculateNormals", [](Mesh& m) { recalculateNormals(m); }},
        {"RecalculateNormalsAndMap",
         [](Mesh& m) {
             // The mapping type is a field of the mesh itself, outside the shared arrays, so
             // setting it cannot reach the other holder; the mapped coordinates in the vertices
             // could.
             m.mappingType = LinearY;
             recalculateNormalsAndMap(m);
         }},
        {"Mapping",
         [](Mesh& m) {
             m.mappingType = LinearX;
             m.uOffset = 40;
             applyMapping(m);
         }},
        {"Blend",
         [](Mesh& m) {
             // Both sources are built here and differ from each other, so at weight 0.25 the mesh
             // moves a quarter of the way from the stale sphere to the other one.
             Mesh a, b;
             makeStaleSphere(a);
             SphereParams other;
             other.segments = 12;
             other.rings = 9;
             other.N2 = 150;
             ASSERT_TRUE(generateSphere(b, other));
             blendMeshes(m, a, b, 0.25f);
         }},
        {"GenerateSameCounts",
         [](Mesh& m) {
             SphereParams other;
             other.segments = 12;
             other.rings = 9;
             // Only a shape parameter changes, so the existing arrays would fit. That is the
             // tempting case for reuse, and it is allowed only when no other mesh holds them.
             other.N1 = 7;
             ASSERT_TRUE(generateSphere(m, other));
         }},
        {"CopyIntoIt",
         [](Mesh& m) {
             Mesh quad;
             // A quad brings both arrays from a different shape, so the copy has to replace
             // vertices and faces alike.
             ASSERT_TRUE(generateQuad(quad, QuadParams{100, 100, 11, 10}));
             ASSERT_TRUE(copyGeometry(m, quad));
         }},
        {"FaceColour", [](Mesh& m) { m.writableFaces()[3].colour[1] = 0.5f; }},
    };
}

TEST(SharedGeometry, AWriteThroughEitherHolderLeavesTheOtherAsItWas) {
    for (const Writer& writer : writers()) {
        // Both directions are tried, since neither holder is privileged: the mesh that first owned
        // the arrays has to step aside just as the later one does.
        for (const bool writeTheSharer : {true, false}) {
            SCOPED_TRACE(std::string(writer.name) + (writeTheSharer ? " sharer" : " original"));
            Mesh original;
            makeStaleSphere(original);
            Mesh sharer;
            shareGeometry(sharer, original);
            // Without this check the test would pass for nothing if shareGeometry made a plain
            // copy.
            ASSERT_EQ(sharer.vertices.get(), original.vertices.get());
            ASSERT_EQ(sharer.faces.get(), original.faces.get());
            Mesh& written = writeTheSharer ? sharer : original;
            const Mesh& other = writeTheSharer ? original : sharer;
            // The snapshot keeps the addresses, so the untouched holder must retain its very
            // arrays and not merely equal values.
            const MeshSnapshot before = snapshotMesh(other);

            writer.write(written);

            testing::expectSameMesh(snapshotMesh(other), before, "the other holder");
            // The same values as the write to a mesh that shares nothing.
            Mesh alone;
            // Built and written by the same steps but never shared, this mesh gives the values
            // that the write should produce.
            makeStaleSphere(alone);
            writer.write(alone);
            expectSameValues(written, alone, "the written holder");
            const MeshSnapshot after = snapshotMesh(written);
            // Guards the test itself: a writer that changed nothing would satisfy every check
            // above.
            EXPECT_TRUE(after.vertexBytes != before.vertexBytes ||
                        after.faceBytes != before.faceBytes)
                << "the write changes the mesh it writes";
        }
    }
}

// Follows one pair of arrays through its holders. Reuse needs matching counts and a single holder;
// the first part meets both, and the second breaks only the latter by adding a sharer.
TEST(SharedGeometry, OnlyArraysHeldAloneAreReusedInPlace) {
    Mesh mesh;
    ASSERT_TRUE(mesh.allocate(6, 4));
    const Vertex* vertices = mesh.vertices.get();
    const Face* faces = mesh.faces.get();
    ASSERT_TRUE(mesh.allocateForOverwrite(6, 4));
    EXPECT_EQ(mesh.vertices.get(), vertices);
    EXPECT_EQ(mesh.faces.get(), faces);
    // Asking for write access is also free of copying while the mesh is the sole holder, so
    // pointers taken earlier stay good.
    EXPECT_EQ(mesh.writableVertices(), vertices);
    EXPECT_EQ(mesh.writableFaces(), faces);

    Mesh sharer;
    shareGeometry(sharer, mesh);
    EXPECT_FALSE(mesh.vertices.heldAlone());
    // The counts still match, but the arrays now have a second holder, so the mesh has to take new
    // ones.
    ASSERT_TRUE(mesh.allocateForOverwrite(6, 4));
    EXPECT_NE(mesh.vertices.get(), vertices);
    EXPECT_NE(mesh.faces.get(), faces);
    EXPECT_EQ(sharer.vertices.get(), vertices) << "the sharer keeps the arrays";
    // Once the mesh has moved to its own arrays, the sharer is the only holder left and may write
    // in place again.
    EXPECT_TRUE(sharer.vertices.heldAlone());

    // A blend of every vertex takes an array of its own, faces still shared.
    Mesh blended;
    shareGeometry(blended, sharer);
    // The source is also the other holder of the destination's vertices, so writing in place would
    // alter the input while it is being read.
    blendMeshes(blended, sharer, sharer, 0.5f);
    EXPECT_NE(blended.vertices.get(), vertices);
    EXPECT_EQ(blended.faces.get(), faces);
    EXPECT_EQ(sharer.vertices.get(), vertices);
}

TEST(SharedGeometry, AnObjectHoldsASharedArrayOnce) {
    CModelObject object;
    object.addEntry(recipes::quadEntry(10, 10));
    object.addEntry(recipes::cloneEntry());
    ASSERT_TRUE(regenerateAll(object));
    // A grid of 10 by 10 points has 100 vertices and 9 * 9 = 81 cells of two triangles, hence 162
    // faces. Quad, clone and result all hold these arrays, yet they count once.
    const uint64_t oneMesh = sizeof(Vertex) * 100 + sizeof(Face) * 162;
    EXPECT_EQ(objectHeldBytes(object), oneMesh);
    blendStackAt(object, 5000);  // result takes vertices of its own
    // The blend adds only 100 vertices to the total, because the result goes on sharing its faces.
    EXPECT_EQ(objectHeldBytes(object), oneMesh + sizeof(Vertex) * 100);
}

constexpr MeshModifier kNormRec = {NormalRecalculation, 0, 0, 0};
// The offsets 100 and 150 lie on either side of 125, the value without a shift, so this mapping
// moves both coordinates.
constexpr MeshModifier kMapX = {TextureMapping, LinearX, 100, 150};

// The entry is taken by value, so the caller's recipe stays unchanged. Modifiers are appended in
// the order given, which matters where one stack maps before it recalculates normals.
MeshEntry withModifiers(MeshEntry entry, std::initializer_list<MeshModifier> modifiers) {
    for (const MeshModifier& modifier : modifiers) entry.addModifier(modifier);
    return entry;
}

// Which arrays an entry holds of the entry before it after an evaluation.
struct SharedWithPrevious {
    bool vertices;
    bool faces;
};

// The shared list is one shorter than the entries, as the first entry has nothing before it:
// shared[i - 1] belongs to entry i.
struct StackCase {
    const char* name;
    std::vector<MeshEntry> entries;
    std::vector<SharedWithPrevious> shared;  // for entries 1 on
};

// A sphere large enough for the normals' parallel gather, and a small one.
std::vector<StackCase> stackCases() {
    using recipes::cloneEntry;
    using recipes::displaceEntry;
    using recipes::sphereEntry;
    // The expected flags follow from what a stage writes. A displacement or a mapping changes
    // vertices only, giving {false, true}; a plain clone changes nothing, giving {true, true};
    // recalculating normals writes vertices and faces, giving {false, false}. A stage with several
    // steps keeps sharing only what none of them touches.
    return {
        {"DisplaceThenCloneWithNormalsAndMapping",
         {sphereEntry(140, 130), displaceEntry(0, 200),
          withModifiers(cloneEntry(), {kNormRec, kMapX})},
         {{false, true}, {false, false}}},
        {"PlainClones",
         {sphereEntry(12, 9), displaceEntry(0, 200), cloneEntry(), cloneEntry()},
         {{false, true}, {true, true}, {true, true}}},
        {"DisplaceWithItsOwnModifiers",
         {sphereEntry(12, 9), withModifiers(displaceEntry(0, 200), {kMapX}),
          withModifiers(displaceEntry(0, 90), {kNormRec})},
         {{false, true}, {false, false}}},
        {"CloneThatMapsOrRecalculatesLater",
         {sphereEntry(12, 9), withModifiers(cloneEntry(), {kMapX}),
          withModifiers(cloneEntry(), {kMapX, kNormRec})},
         {{false, true}, {false, false}}},
    };
}

// Kept apart from the evaluation so that a test can change parameters before the first one.
// Entries are copied into the object, so one case can build several independent objects.
void buildStack(CModelObject& object, const StackCase& c) {
    addRampTexture(object);
    for (const MeshEntry& entry : c.entries) object.addEntry(entry);
}

void evaluateStack(CModelObject& object, const StackCase& c) {
    buildStack(object, c);
    ASSERT_TRUE(regenerateAll(object));
}

// The result comes last, so its index is the number of entries. Callers rely on this order when
// they name the mesh that may change.
std::vector<MeshSnapshot> snapshotAll(const CModelObject& object) {
    std::vector<MeshSnapshot> meshes;
    for (const MeshEntry& entry : object.meshStack) meshes.push_back(snapshotMesh(entry.mesh));
    meshes.push_back(snapshotMesh(object.result));
    return meshes;
}

// Every mesh but the one at `except` (entries, then result) as in `before`.
void expectUnchangedBut(const CModelObject& object, const std::vector<MeshSnapshot>& before,
                        size_t except) {
    // Addresses are compared along with the values, so a mesh that was moved to new arrays without
    // need fails too.
    const std::vector<MeshSnapshot> now = snapshotAll(object);
    for (size_t i = 0; i < now.size(); ++i) {
        if (i == except) continue;
        const std::string what = i + 1 == now.size() ? "result" : "entry " + std::to_string(i);
        testing::expectSameMesh(now[i], before[i], what.c_str());
    }
}

TEST(SharedStack, StagesShareWhatTheyLeaveUnchangedAndResultIsTheLastStage) {
    for (const StackCase& c : stackCases()) {
        SCOPED_TRACE(c.name);
        CModelObject object;
        evaluateStack(object, c);
        for (size_t i = 1; i < object.meshStack.size(); ++i) {
            SCOPED_TRACE(i);
            const Mesh& mesh = object.meshStack[i].mesh;
            const Mesh& previous = object.meshStack[i - 1].mesh;
            // The comparison works both ways: sharing where a stage should have its own array
            // fails just like a copy where it should share.
            EXPECT_EQ(mesh.vertices.sameArray(previous.vertices), c.shared[i - 1].vertices);
            EXPECT_EQ(mesh.faces.sameArray(previous.faces), c.shared[i - 1].faces);
        }
        // Bit for bit, and the very arrays.
        testing::expectSameMesh(snapshotMesh(object.result),
                                snapshotMesh(object.meshStack.back().mesh), "result");
    }
}

// Names a role rather than an index, because the stacks have three or four entries.
enum class Target { Base, LastEntry, Result };

struct Edit {
    const char* name;
    Target target;
    std::function<void(Mesh&)> write;
};

TEST(SharedStack, AWriteAfterAnEvaluationChangesOnlyTheMeshWritten) {
    const std::vector<Edit> edits = {
        {"MoveAndRecalculateTheBase", Target::Base,
         [](Mesh& m) {
             // In every stack, entry 1 shares the base's faces but not its vertices, so it is the
             // face writes of the recalculation that could leak into later stages.
             m.writableVertices()[5].position.x = 3.0f;
             recalculateNormals(m);
         }},
        {"DisplaceTheLastEntryInPlace", Target::LastEntry,
         [](Mesh& m) {
             // The last entry and the result hold the same arrays after an evaluation, so this
             // write must leave the result on the old ones.
             const TextureImage image = rampImage();
             displaceMesh(m, &image, pushBy(50));
         }},
        {"MapResult", Target::Result,
         [](Mesh& m) {
             m.mappingType = LinearZ;
             applyMapping(m);
         }},
        {"ColourResultsFaces", Target::Result,
         [](Mesh& m) { m.writableFaces()[0].colour[0] = 0.0f; }},
    };
    for (const StackCase& c : stackCases()) {
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(c.name) + " " + edit.name);
            CModelObject object;
            evaluateStack(object, c);
            const size_t last = object.meshStack.size() - 1;
            // With four entries, last is 3: the base is 0, the last entry 3 and the result 4,
            // matching the order of snapshotAll.
            const size_t written = edit.target == Target::Base        ? 0
                                   : edit.target == Target::LastEntry ? last
                                                                      : last + 1;
            Mesh& mesh = written > last ? object.result : object.meshStack[written].mesh;
            const std::vector<MeshSnapshot> before = snapshotAll(object);
            edit.write(mesh);
            expectUnchangedBut(object, before, written);
            const MeshSnapshot now = snapshotMesh(mesh);
            // Makes sure the edit did something; otherwise the check of the other meshes would
            // prove nothing.
            EXPECT_TRUE(now.vertexBytes != before[written].vertexBytes ||
                        now.faceBytes != before[written].faceBytes)
                << "the edit changes the mesh it writes";
        }
    }
}

TEST(SharedStack, TheStageBlendLeavesEveryEntryAsItWas) {
    for (const StackCase& c : stackCases()) {
        SCOPED_TRACE(c.name);
        CModelObject object;
        evaluateStack(object, c);
        const std::vector<MeshSnapshot> before = snapshotAll(object);
        // The positions run on one object without a new evaluation between them, so each blend
        // starts from the result of the previous one and must not depend on it.
        for (const int position : {0, 2500, 5000, 7777, 10000}) {
            SCOPED_TRACE(position);
            blendStackAt(object, position);
            // The number of entries is the result's index in the snapshots, so only the result may
            // differ.
            expectUnchangedBut(object, before, object.meshStack.size());
            const StageBlend blend = StageBlendAt(position, object.entryCount());
            Mesh expected;
            // Starting from the last entry supplies the counts, faces and mapping; the blend below
            // then overwrites the vertices and bounds.
            ASSERT_TRUE(copyGeometry(expected, object.meshStack.back().mesh));
            blendMeshes(expected, object.meshStack[blend.first].mesh,
                        object.meshStack[blend.second].mesh, blend.weight);
            expectSameValues(object.result, expected, "result");
            EXPECT_TRUE(object.result.faces.sameArray(object.meshStack.back().mesh.faces));
        }
    }
}

// A new evaluation with other parameters, after a blend too: the values of a
// fresh object's, every array a stage writes rewritten where it is (nothing
// allocated afresh), and result again the last stage's arrays.
TEST(SharedStack, ReevaluationRewritesEveryStageInPlace) {
    for (const StackCase& c : stackCases()) {
        for (const bool blendFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (blendFirst ? " after a blend" : ""));
            CModelObject object;
            evaluateStack(object, c);
            // The blend gives the result vertices of its own, and the evaluation that follows has
            // to give them up and share the last stage's again.
            if (blendFirst) blendStackAt(object, 3000);
            // Raw addresses are enough here: they are only compared, never read through, so it
            // does not matter whether the arrays still exist.
            std::vector<const void*> vertices, faces;
            for (const MeshEntry& entry : object.meshStack) {
                vertices.push_back(entry.mesh.vertices.get());
                faces.push_back(entry.mesh.faces.get());
            }
            // Neither this parameter nor the amount changes the number of vertices or faces, so
            // the existing arrays still fit.
            object.meshStack[0].sphere.N1 = 77;
            for (MeshEntry& entry : object.meshStack) entry.displace.amount = 33;
            ASSERT_TRUE(regenerateAll(object));

            // The fresh object gets the same parameters before its only evaluation, so any
            // difference would be something left over from the first run.
            CModelObject fresh;
            buildStack(fresh, c);
            fresh.meshStack[0].sphere.N1 = 77;
            for (MeshEntry& entry : fresh.meshStack) entry.displace.amount = 33;
            ASSERT_TRUE(regenerateAll(fresh));
            for (size_t i = 0; i < object.meshStack.size(); ++i) {
                SCOPED_TRACE(i);
                expectSameValues(object.meshStack[i].mesh, fresh.meshStack[i].mesh, "entry");
                // Arrays are reused only when held alone, and many of these were shared by later
                // stages or the result. Unchanged addresses therefore also show that the sharers
                // let go before a stage was rewritten.
                EXPECT_EQ(object.meshStack[i].mesh.vertices.get(), vertices[i]);
                EXPECT_EQ(object.meshStack[i].mesh.faces.get(), faces[i]);
            }
            testing::expectSameMesh(snapshotMesh(object.result),
                                    snapshotMesh(object.meshStack.back().mesh), "result");
        }
    }
}

}  // namespace
}  // namespace vorpel
