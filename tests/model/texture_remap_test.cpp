/*
 * Builds small objects by hand and checks which texture ids RemapMissingTextures sets to 0 and
 * what it returns: true when it noted a reference with no texture behind it, false otherwise.
 */
#include "model/texture_remap.h"

#include <gtest/gtest.h>

#include "tests/support/object_recipes.h"

namespace vorpel {
namespace {

TEST(RemapMissingTextures, AnEmptyLibraryNotesEveryLayerAndDisplaceEntry) {
    CModelObject object;
    object.addLayer(Layer());
    EXPECT_TRUE(RemapMissingTextures(object)) << "texture 0 is noted too when there is none";
    // No layer and no entry means nothing refers to a texture.
    CModelObject bare;
    EXPECT_FALSE(RemapMissingTextures(bare));
}

TEST(RemapMissingTextures, OnlyReferencesPastTheLastTextureGoToZero) {
    CModelObject object;
    object.textures.textures.resize(2);
    Layer layer;
    layer.textureId = 1;
    // Two textures make 0 and 1 the valid ids, so 1 must stay and 2 is the first id past the end.
    layer.envTextureId = 2;
    object.addLayer(layer);
    object.addEntry(recipes::displaceEntry(5, 0));
    MeshEntry sphere = recipes::sphereEntry();
    sphere.displace.textureId = 9;  // not a displacement: not a texture reference
    object.addEntry(sphere);

    EXPECT_TRUE(RemapMissingTextures(object));
    EXPECT_EQ(object.layers[0].textureId, 1);
    EXPECT_EQ(object.layers[0].envTextureId, 0);
    EXPECT_EQ(object.meshStack[0].displace.textureId, 0);
    EXPECT_EQ(object.meshStack[1].displace.textureId, 9);
    EXPECT_FALSE(RemapMissingTextures(object)) << "nothing is left to remap";
}

}  // namespace
}  // namespace vorpel
