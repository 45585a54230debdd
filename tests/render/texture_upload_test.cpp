// Library textures as GL texture objects.

#include "texture/gpu/texture_upload.h"

#include <GL/gl.h>

#include "tests/render/gl_test_support.h"
#include "texture/texture_library.h"

namespace vorpel::test {
namespace {

// Checks how image data becomes GL texture objects and goes away again: upload, release, binding
// with an environment mode, filter changes, and the same over a whole library through the
// renderer. State passes through the image's glName and uploaded fields and through GL's current
// binding and texture environment, which the tests read back. The order of calls matters, since a
// filter change before the upload does nothing. The state texts need no GL context.
TEST(LibraryStateTest, Texts) {
    // Codes that stand for no state, here 5 and -1, must still give a printable text.
    const std::pair<int, const char*> cases[] = {
        {LoadedOk, "LIBRARY LOADED OK!"},
        {LoadingLibrary, "LOADING LIBRARY...."},
        {UnloadingTextures, "UNLOADING OpenGL Textures..."},
        {LoadingTextures, "LOADING OpenGL Textures..."},
        {Empty, "LIBRARY EMPTY"},
        {5, "Undefined state :?"},
        {-1, "Undefined state :?"},
    };
    for (const auto& [code, text] : cases) EXPECT_STREQ(LibraryStateText(code), text) << code;
}

// The environment mode belongs to the active texture unit and not to a texture object, so this
// shows whatever the last call set, whichever texture is bound.
GLint environmentMode() {
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    return mode;
}

void fill(TextureImage& image, uint16_t width, uint16_t height) {
    image.width = width;
    image.height = height;
    // Three bytes per pixel with no row padding. Starting from size_t keeps the product out of
    // int, which two large 16-bit sizes would overflow.
    image.pixels.assign(size_t{3} * width * height, 77);
}

using TextureUploadTest = GlTest;

TEST_F(TextureUploadTest, UploadKeepsItsNameAndReleaseDeletesIt) {
    TextureImage image;
    fill(image, 4, 2);
    // Starts at a value other than 0 so that the reset done by the upload can be seen.
    image.envMode = 2;
    UploadTexture(image);
    EXPECT_EQ(image.uploaded, 1);
    EXPECT_EQ(image.envMode, 0);
    // Copied so that the checks after the release do not depend on what is left in glName.
    const uint32_t name = image.glName;
    ASSERT_TRUE(glIsTexture(name));
    // The upload must leave its texture bound; the filter query below reads from the bound
    // texture.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), name);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);

    UploadTexture(image);
    EXPECT_EQ(image.glName, name) << "uploading again rebuilds the image under the same name";

    ReleaseTexture(image);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(image.uploaded, 0);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_TRUE(image.pixels.empty());

    UploadTexture(image);  // a released texture: an empty object, still marked uploaded
    EXPECT_EQ(image.uploaded, 1);
}

TEST_F(TextureUploadTest, ReleasingANeverUploadedTextureDeletesNothing) {
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    TextureImage image;
    fill(image, 2, 2);
    image.glName = other;  // a stale name must not delete another texture
    // GL knows this name, but the image was never uploaded, so the release has to go by the
    // uploaded field. The pixels are dropped either way.
    ReleaseTexture(image);
    EXPECT_TRUE(glIsTexture(other));
    EXPECT_TRUE(image.pixels.empty());
}

TEST_F(TextureUploadTest, BindTextureModesAndUnknownCodes) {
    TextureImage image;
    fill(image, 1, 1);  // 3-byte rows: read without row padding
    UploadTexture(image);
    // Codes 0 to 3 each have their own mode. Code 4 and the stray codes 7 and -1 all end at
    // GL_ADD, so an unknown code still sets a definite mode.
    const std::pair<int, GLint> cases[] = {{0, GL_MODULATE}, {1, GL_DECAL}, {2, GL_BLEND},
                                           {3, GL_REPLACE},  {4, GL_ADD},   {7, GL_ADD},
                                           {-1, GL_ADD}};
    for (const auto& [code, mode] : cases) {
        BindTexture(image.glName, code);
        EXPECT_EQ(environmentMode(), mode) << "code " << code;
    }
}

TEST_F(TextureUploadTest, ApplyTextureFilter) {
    TextureImage image;
    fill(image, 2, 2);
    ApplyTextureFilter(image);  // not uploaded: nothing happens
    EXPECT_EQ(image.glName, 0u);

    UploadTexture(image);
    BindTexture(image.glName, 3);
    image.linearFilter = 1;
    image.envMode = 3;  // only modulate, decal and blend are re-applied
    ApplyTextureFilter(image);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    EXPECT_EQ(environmentMode(), GL_REPLACE);
    // Mode 1 is among those re-applied, so the GL_REPLACE set by the earlier bind gives way to
    // GL_DECAL.
    image.envMode = 1;
    ApplyTextureFilter(image);
    EXPECT_EQ(environmentMode(), GL_DECAL);
}

TEST_F(TextureUploadTest, LibraryUploadAndReleaseCoverEveryTexture) {
    TextureLibrary library;
    // These textures hold no pixels, yet the upload must mark each of them as uploaded.
    library.textures.resize(3);
    renderer->uploadLibrary(library);
    std::vector<uint32_t> names;
    for (const Texture& texture : library.textures) {
        EXPECT_EQ(texture.image.uploaded, 1);
        names.push_back(texture.image.glName);
    }
    renderer->releaseLibrary(library);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_FALSE(glIsTexture(names[i])) << "texture " << i;
        EXPECT_EQ(library.textures[i].image.width, 0);
    }
}

}  // namespace
}  // namespace vorpel::test
