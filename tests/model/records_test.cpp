/*
 * Fixes how the model's records start out, copy and let go of memory. The rule behind many of
 * these tests is that a mesh's counts and its arrays are separate: release drops the arrays and
 * keeps the counts, while reset restores the state of a new mesh. Copying an entry carries the
 * recipe that builds its geometry, not the geometry. CModelObject stores copies of what is added,
 * points them at its own texture library and reports the new count.
 */
#include <gtest/gtest.h>

#include "model/layer.h"
#include "model/mesh.h"
#include "model/mesh_entry.h"
#include "model/model_object.h"

namespace vorpel {
namespace {

// The copy holds the same library pointer, not a library of its own, so the library must outlive
// every layer that names it.
TEST(Layer, CopyIsFieldForField) {
    TextureLibrary library;
    Layer layer(&library);
    layer.renderMode = Outline;
    layer.color[2] = 17;
    layer.blendDst = gl::kOneMinusSrcAlpha;
    layer.cullFace = gl::kBack;
    layer.textureExtra[1] = 9;
    layer.outlineSize = 200;
    const Layer copy = layer;
    EXPECT_EQ(copy, layer);
    // This layer starts without a library, so the pointer checked below can only have come from
    // the assignment.
    Layer assigned;
    assigned = layer;
    EXPECT_EQ(assigned, layer);
    EXPECT_EQ(assigned.textures, &library);
}

TEST(Mesh, NewMeshAndFace) {
    const Mesh mesh;
    EXPECT_EQ(mesh.vertexCount, 0u);
    EXPECT_EQ(mesh.faceCount, 0u);
    // The bounds start inverted, maximum far below minimum, so the first ordinary point replaces
    // both in a running comparison: x = 4 makes both 4.
    EXPECT_EQ(mesh.boundsMax.x, -9999999.0f);
    EXPECT_EQ(mesh.boundsMin.z, 9999999.0f);
    // 10 is the number of SphereMapping, which the test of a new object expects of its result
    // mesh.
    EXPECT_EQ(mesh.mappingType, 10);
    // 125 is the offset without a shift: an offset counts steps of 0.008 from -1, and 125 * 0.008
    // - 1 = 0.
    EXPECT_EQ(mesh.uOffset, 125);
    EXPECT_EQ(mesh.vOffset, 125);
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.faces, nullptr);
    const Face face;
    for (float channel : face.colour) EXPECT_EQ(channel, 1.0f);
}

// Each field checked at the end is first moved off its initial value, so a field that reset forgot
// would fail.
TEST(Mesh, ResetGivesTheNewMeshState) {
    Mesh mesh;
    ASSERT_TRUE(mesh.allocate(3, 2));
    mesh.boundsMax = {1, 2, 3};
    mesh.boundsMin = {-1, -2, -3};
    mesh.mappingType = LinearY;
    mesh.uOffset = 0;
    mesh.vOffset = 250;
    mesh.reset();
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.faces, nullptr);
    EXPECT_EQ(mesh.vertexCount, 0u);
    EXPECT_EQ(mesh.faceCount, 0u);
    for (float bound : {mesh.boundsMax.x, mesh.boundsMax.y, mesh.boundsMax.z}) {
        EXPECT_EQ(bound, -9999999.0f);
    }
    for (float bound : {mesh.boundsMin.x, mesh.boundsMin.y, mesh.boundsMin.z}) {
        EXPECT_EQ(bound, 9999999.0f);
    }
    EXPECT_EQ(mesh.mappingType, SphereMapping);
    EXPECT_EQ(mesh.uOffset, 125);
    EXPECT_EQ(mesh.vOffset, 125);
}

TEST(Mesh, ReleaseKeepsCountsBoundsAndMapping) {
    Mesh mesh;
    ASSERT_TRUE(mesh.allocate(3, 2));
    mesh.boundsMax = {1, 2, 3};
    mesh.mappingType = LinearY;
    mesh.release();
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.faces, nullptr);
    EXPECT_EQ(mesh.vertexCount, 3u);
    EXPECT_EQ(mesh.faceCount, 2u);
    // vertexCount still says 3, but liveVertexCount gives 0 because no array stands behind it.
    // Code that is about to read vertices needs the latter.
    EXPECT_EQ(mesh.liveVertexCount(), 0u);
    EXPECT_EQ(mesh.boundsMax.y, 2.0f);
    EXPECT_EQ(mesh.mappingType, LinearY);
}

TEST(Mesh, CopyGeometryIsDeep) {
    Mesh source;
    ASSERT_TRUE(source.allocate(2, 1));
    source.writableVertices()[0] = {{1, 2, 3}, {0, 0, 1}, 0.25f, 0.5f};
    source.writableVertices()[1] = {{4, 5, 6}, {0, 1, 0}, 0.75f, 1.0f};
    source.writableFaces()[0].corners[2] = 1;
    source.boundsMax = {4, 5, 6};
    source.boundsMin = {1, 2, 3};
    source.mappingType = LinearZ;
    source.uOffset = 1;
    source.vOffset = 2;
    Mesh destination;
    // The destination starts larger than the source, so the copy has to bring its counts down from
    // 9 to 2 and 1.
    ASSERT_TRUE(destination.allocate(9, 9));

    ASSERT_TRUE(copyGeometry(destination, source));
    // Writing to the source after the copy is the real test of depth: the destination must still
    // read 4 at this place.
    source.writableVertices()[1].position.x = -1.0f;

    EXPECT_EQ(destination.vertexCount, 2u);
    EXPECT_EQ(destination.faceCount, 1u);
    EXPECT_EQ(destination.vertices[1].position.x, 4.0f);
    EXPECT_EQ(destination.vertices[1].v, 1.0f);
    EXPECT_EQ(destination.faces[0].corners[2], 1u);
    EXPECT_EQ(destination.boundsMin.y, 2.0f);
    EXPECT_EQ(destination.mappingType, LinearZ);
    EXPECT_EQ(destination.uOffset, 1);
    EXPECT_EQ(destination.vOffset, 2);
}

// An entry's mesh after an assignment: counts left, arrays gone. Copying it
// on must not hand the counts to a mesh that then has no arrays for them.
TEST(Mesh, CopyGeometryOfReleasedSourceIsEmpty) {
    Mesh source;
    ASSERT_TRUE(source.allocate(5, 3));
    source.release();
    Mesh destination;
    // The destination starts with the counts the source still claims, so the zeros below can only
    // be the work of the copy.
    ASSERT_TRUE(destination.allocate(5, 3));
    ASSERT_TRUE(copyGeometry(destination, source));
    EXPECT_EQ(destination.vertexCount, 0u);
    EXPECT_EQ(destination.faceCount, 0u);
}

TEST(MeshEntry, NewEntryAndModifiers) {
    TextureLibrary library;
    MeshEntry entry(&library);
    EXPECT_EQ(entry.textures, &library);
    EXPECT_EQ(entry.modifierCount(), 0u);
    EXPECT_EQ(entry.mesh.vertexCount, 0u);
    EXPECT_EQ(entry.addModifier({NormalRecalculation, 0, 0, 0}), 1);
    EXPECT_EQ(entry.addModifier({TextureMapping, LinearX, 3, 4}), 2);
    // Adding and removing return the new count, and an index equal to the count is refused with -1
    // and changes nothing.
    EXPECT_EQ(entry.removeModifier(2), -1);
    EXPECT_EQ(entry.modifierCount(), 2u);
    // Removing the first modifier moves the second down to index 0, so indices held from before no
    // longer fit.
    EXPECT_EQ(entry.removeModifier(0), 1);
    EXPECT_EQ(entry.modifiers[0], (MeshModifier{TextureMapping, LinearX, 3, 4}));
}

TEST(MeshEntry, CopyAndAssignmentCarryRecipeNotGeometry) {
    TextureLibrary library;
    MeshEntry source(&library);
    source.kind = BaseQuad;
    source.name = "Base: Quad";
    source.description = "[8-12-127-127]";
    source.quad = {127, 127, 8, 12};
    source.displace = {1, 2, 3};
    source.addModifier({TextureMapping, SphereMapping, 10, 20});
    ASSERT_TRUE(source.mesh.allocate(4, 2));

    // The source has arrays for four vertices at this point, yet the copy gets none: it must be
    // evaluated before it can be drawn.
    const MeshEntry copy(source);
    EXPECT_EQ(copy.kind, BaseQuad);
    EXPECT_EQ(copy.quad, source.quad);
    EXPECT_EQ(copy.modifiers, source.modifiers);
    EXPECT_EQ(copy.textures, &library);
    EXPECT_EQ(copy.mesh.vertices, nullptr);

    MeshEntry destination;
    // The destination's 6 and 8 differ from the source's 4 and 2, so the last checks show whose
    // counts remain. Its two modifiers against the source's one show that the list is replaced,
    // not appended to.
    ASSERT_TRUE(destination.mesh.allocate(6, 8));
    destination.addModifier({NormalRecalculation, 0, 0, 0});
    destination.addModifier({NormalRecalculation, 0, 0, 0});
    destination = source;
    EXPECT_EQ(destination.kind, BaseQuad);
    EXPECT_EQ(destination.name, "Base: Quad");
    EXPECT_EQ(destination.description, "[8-12-127-127]");
    EXPECT_EQ(destination.quad, source.quad);
    EXPECT_EQ(destination.displace, source.displace);
    EXPECT_EQ(destination.sphere, source.sphere);
    EXPECT_EQ(destination.modifiers, source.modifiers);
    EXPECT_EQ(destination.textures, &library);
    // Its own geometry is freed; the counts stay until the next evaluation.
    EXPECT_EQ(destination.mesh.vertices, nullptr);
    EXPECT_EQ(destination.mesh.faces, nullptr);
    EXPECT_EQ(destination.mesh.vertexCount, 6u);
    EXPECT_EQ(destination.mesh.faceCount, 8u);
}

// Three entries of different kinds, so that a test can tell by kind which one remains after a
// removal, plus one layer and one texture.
class ModelObjectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int8_t kind : {BaseSphere, Displace, CloneMesh}) {
            MeshEntry entry;
            entry.kind = kind;
            object.addEntry(entry);
        }
        object.addLayer(Layer());
        object.textures.textures.emplace_back();
    }
    CModelObject object;
};

// Uses no fixture, because SetUp would already have filled the object.
TEST(ModelObject, NewObjectIsEmpty) {
    const CModelObject object;
    EXPECT_EQ(object.layerCount(), 0u);
    EXPECT_EQ(object.entryCount(), 0u);
    EXPECT_EQ(object.textures.count(), 0u);
    EXPECT_EQ(object.result.vertexCount, 0u);
    EXPECT_EQ(object.result.vertices, nullptr);
    EXPECT_EQ(object.result.boundsMax.x, -9999999.0f);
    EXPECT_EQ(object.result.mappingType, SphereMapping);
}

// The entry is made without a library, so the pointer found afterwards comes from addEntry. Unlike
// an assignment onto an entry with geometry, adding leaves a vertex count of 0, since the stored
// entry is new.
TEST_F(ModelObjectTest, AddBindsTheObjectsLibraryAndCopiesNoGeometry) {
    MeshEntry entry;
    entry.kind = CloneMesh;
    entry.addModifier({TextureMapping, LinearZ, 1, 2});
    ASSERT_TRUE(entry.mesh.allocate(4, 2));
    EXPECT_EQ(object.addEntry(entry), 4);
    EXPECT_EQ(object.entryCount(), 4u);
    const MeshEntry& added = object.meshStack[3];
    EXPECT_EQ(added.kind, CloneMesh);
    EXPECT_EQ(added.modifierCount(), 1u);
    EXPECT_EQ(added.mesh.vertices, nullptr);
    EXPECT_EQ(added.mesh.vertexCount, 0u);
    EXPECT_NE(entry.mesh.vertices, nullptr);  // the original keeps its own
    EXPECT_EQ(added.textures, &object.textures);
    EXPECT_EQ(object.layers[0].textures, &object.textures);
    EXPECT_EQ(object.layerCount(), 1u);
}

TEST_F(ModelObjectTest, RemoveEntry) {
    EXPECT_EQ(object.removeEntry(3), -1);  // index equal to the count
    EXPECT_EQ(object.entryCount(), 3u);
    // Taking out the Displace entry at index 1 leaves two, and the clone moves from index 2 to 1.
    EXPECT_EQ(object.removeEntry(1), 2);
    EXPECT_EQ(object.meshStack[1].kind, CloneMesh);
}

TEST_F(ModelObjectTest, ClearKeepsTheLibrary) {
    // The result gets arrays and counts first, so that clear has something to drop.
    ASSERT_TRUE(object.result.allocate(3, 1));
    object.clear();
    EXPECT_EQ(object.entryCount(), 0u);
    EXPECT_EQ(object.layerCount(), 0u);
    EXPECT_EQ(object.result.vertices, nullptr);
    // No count is left naming arrays that are gone.
    EXPECT_EQ(object.result.vertexCount, 0u);
    EXPECT_EQ(object.result.faceCount, 0u);
    EXPECT_EQ(object.textures.count(), 1u);
}

}  // namespace
}  // namespace vorpel
