// Texture list edits keep every reference naming the texture it named: a
// texture is told apart by its size (32 << marker), a reference by where it
// points before and after.
#include "model/library_editing.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/object_recipes.h"

namespace vorpel {
namespace {

using Ids = std::vector<int>;

class LibraryEditingTest : public ::testing::Test {
  protected:
    // Textures 0..count-1 of widths 32, 64, 128, ... (the marker is log2(width / 32)).
    void addTextures(int count) {
        for (int i = 0; i < count; ++i)
            object.textures.textures.emplace_back(uint16_t(32 << i), uint16_t(32));
    }
    // Two layers (Textured on layerTexture, TexturedEnv on envTexture) and a
    // displacement by displaceTexture.
    void addReferences(uint8_t layerTexture, uint8_t envTexture, uint8_t displaceTexture) {
        Layer textured;
        textured.renderMode = Textured;
        textured.textureId = layerTexture;
        textured.envTextureId = 0;
        object.addLayer(textured);
        Layer env;
        env.renderMode = TexturedEnv;
        env.textureId = layerTexture;
        env.envTextureId = envTexture;
        object.addLayer(env);
        object.addEntry(recipes::sphereEntry());
        object.addEntry(recipes::displaceEntry(displaceTexture, 0));
    }
    // The width of the texture each reference names (-1: none), in the order
    // layer 0 texture, layer 0 env, layer 1 texture, layer 1 env, displace.
    Ids namedWidths() const {
        const auto width = [&](uint8_t id) {
            return id < object.textures.count() ? int(object.textures.texture(id).image.width) : -1;
        };
        return {width(object.layers[0].textureId), width(object.layers[0].envTextureId),
                width(object.layers[1].textureId), width(object.layers[1].envTextureId),
                width(object.meshStack[1].displace.textureId)};
    }
    CModelObject object;
};

TEST_F(LibraryEditingTest, InsertAndSwapKeepEveryReferenceOnItsTexture) {
    addTextures(3);
    addReferences(2, 1, 0);
    const Ids before = namedWidths();
    ASSERT_EQ(before, (Ids{128, 32, 128, 64, 32}));

    for (uint32_t at : {0u, 2u, 5u}) {  // first, middle, at the end
        SCOPED_TRACE(at);
        Texture texture(512, 32);
        texture.image.glName = 7;  // a copy's GPU name belongs to its source
        texture.image.uploaded = 1;
        const int count = int(object.textures.count());
        EXPECT_EQ(insertTexture(object, at, texture), count + 1);
        EXPECT_EQ(namedWidths(), before);
        EXPECT_EQ(object.textures.texture(at).image.width, 512);
        EXPECT_EQ(object.textures.texture(at).image.glName, 0u);
        EXPECT_EQ(object.textures.texture(at).image.uploaded, 0);
    }
    EXPECT_EQ(insertTexture(object, object.textures.count() + 1, Texture()), -1);

    const uint32_t count = object.textures.count();
    for (uint32_t a = 0; a < count; ++a) {
        for (uint32_t b = 0; b < count; ++b) {
            ASSERT_EQ(swapTextures(object, a, b), 0);
            ASSERT_EQ(namedWidths(), before) << a << " <-> " << b;
        }
    }
    EXPECT_EQ(swapTextures(object, 0, count), -1);
    EXPECT_EQ(namedWidths(), before);
}

TEST_F(LibraryEditingTest, RemovingATextureMovesLaterOnesAndClearsItsReferences) {
    addTextures(4);  // widths 32, 64, 128, 256
    addReferences(3, 1, 1);
    std::vector<ClearedReference> cleared;
    ASSERT_EQ(removeTexture(object, 1, &cleared), 3);
    // Texture 3 (256 wide) is now texture 2; the references to texture 1 point to 0.
    EXPECT_EQ(object.layers[0].textureId, 2);
    EXPECT_EQ(object.layers[1].textureId, 2);
    EXPECT_EQ(object.layers[1].envTextureId, 0);
    EXPECT_EQ(object.meshStack[1].displace.textureId, 0);
    EXPECT_EQ(namedWidths(), (Ids{256, 32, 256, 32, 32}));
    ASSERT_EQ(cleared.size(), 2u);
    EXPECT_EQ(cleared[0].kind, TextureReferenceKind::LayerEnvTexture);
    EXPECT_EQ(cleared[0].index, 1u);
    EXPECT_TRUE(cleared[0].drawn);
    EXPECT_EQ(cleared[1].kind, TextureReferenceKind::DisplaceTexture);
    EXPECT_EQ(describeClearedReferences(cleared),
              "Layer 1 used texture 1 as its environment: it now uses texture 0.\n"
              "Mesh entry 1 displaced by texture 1: it now uses texture 0.");

    // Layer 0 draws no environment: its env id 0 changes silently.
    cleared.clear();
    ASSERT_EQ(removeTexture(object, 0, &cleared), 2);
    EXPECT_EQ(describeClearedReferences(cleared),
              "Layer 1 used texture 0 as its environment: it now uses texture 0.\n"
              "Mesh entry 1 displaced by texture 0: it now uses texture 0.");
    EXPECT_EQ(cleared.size(), 3u);
    EXPECT_EQ(object.layers[0].textureId, 1);  // still the 256-wide one
    EXPECT_EQ(removeTexture(object, 2, nullptr), -1);
}

TEST_F(LibraryEditingTest, StaleReferencesStayAsTheyAre) {
    // A layer in an empty library names texture 0, which does not exist: a
    // new texture must not renumber it, nor a stale id of a smaller library.
    addReferences(0, 9, 0);
    EXPECT_EQ(insertTexture(object, 0, Texture(64, 64)), 1);
    EXPECT_EQ(object.layers[0].textureId, 0);
    EXPECT_EQ(object.layers[1].envTextureId, 9);
    EXPECT_EQ(object.meshStack[1].displace.textureId, 0);
    EXPECT_EQ(insertTexture(object, 0, Texture(32, 32)), 2);
    EXPECT_EQ(object.layers[0].textureId, 1);  // now it names the 64-wide texture
    EXPECT_EQ(object.layers[1].envTextureId, 9);
    std::vector<ClearedReference> cleared;
    EXPECT_EQ(removeTexture(object, 1, &cleared), 1);
    EXPECT_EQ(object.layers[1].envTextureId, 9);
    EXPECT_EQ(cleared.size(), 4u);  // layer 0's two ids, layer 1's texture, the displacement
}

TEST_F(LibraryEditingTest, TheLibraryHoldsAtMostItsStreamsCount) {
    object.textures.textures.resize(kMaxLibraryTextures, Texture(0, 0));
    EXPECT_EQ(insertTexture(object, 0, Texture(32, 32)), -1);
    EXPECT_EQ(object.textures.count(), kMaxLibraryTextures);
}

}  // namespace
}  // namespace vorpel
