/*
 * Moves texture images between memory and GL texture objects, with the image's uploaded flag
 * deciding whether its glName is live. UploadTexture sets that flag, ApplyTextureFilter acts only
 * while it is set, and ReleaseTexture clears it along with the pixels. The library calls repeat
 * this for each id in order. Binding and environment mode are GL context state, so they stay in
 * force after a call returns.
 */
#include "texture/gpu/texture_upload.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <iterator>

#include "texture/texture_library.h"

namespace vorpel {

namespace {

// Environment modes by code; the upload's filter re-application knows only
// the first three.
constexpr GLint kEnvironmentModes[] = {GL_MODULATE, GL_DECAL, GL_BLEND, GL_REPLACE, GL_ADD};
constexpr int kFilterEnvironmentModes = 3;

// knownCodes limits the caller to a prefix of the table and must not exceed its length. Code 3
// sets GL_REPLACE with a limit of 5 but changes nothing with a limit of 3.
void setEnvironmentMode(int code, int knownCodes) {
    if (code >= 0 && code < knownCodes) {
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
                  static_cast<GLfloat>(kEnvironmentModes[code]));
    }
}

void setFilterAndWrap(const TextureImage& image) {
    const GLfloat filter = static_cast<GLfloat>(image.linearFilter == 1 ? GL_LINEAR : GL_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

}  // namespace

const char* LibraryStateText(int code) {
    switch (code) {
        case LoadedOk:
            return "LIBRARY LOADED OK!";
        case LoadingLibrary:
            return "LOADING LIBRARY....";
        case UnloadingTextures:
            return "UNLOADING OpenGL Textures...";
        case LoadingTextures:
            return "LOADING OpenGL Textures...";
        case Empty:
            return "LIBRARY EMPTY";
        default:
            return "Undefined state :?";
    }
}

void UploadTexture(TextureImage& image) {
    glEnable(GL_TEXTURE_2D);
    // A repeated upload refills the same object, so names already handed to BindTexture stay
    // valid.
    if (image.uploaded == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        image.glName = name;
    }
    glBindTexture(GL_TEXTURE_2D, image.glName);
    setFilterAndWrap(image);
    // Rows are packed without padding: widths whose rows are not a multiple
    // of four bytes would otherwise be read past their end.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A texture without pixels (released, or failed to generate) gives an
    // empty texture object, as the builder refuses a 0 x 0 image.
    if (image.hasPixels() && image.components == 3) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE,
                          image.pixels.data());
    }
    // This only records the mode for a later ApplyTextureFilter, which then sets GL_MODULATE; the
    // context's current mode is not touched here.
    image.envMode = 0;
    image.uploaded = 1;
}

void ReleaseTexture(TextureImage& image) {
    glBindTexture(GL_TEXTURE_2D, image.glName);
    // Deleting the bound texture makes GL fall back to binding 0.
    if (image.uploaded == 1) {
        const GLuint name = image.glName;
        glDeleteTextures(1, &name);
    }
    image.width = 0;
    image.height = 0;
    image.pixels.clear();
    // clear() alone keeps the vector's capacity; this asks for the memory back.
    image.pixels.shrink_to_fit();
    // With the flag at 0, the next UploadTexture generates a new name.
    image.uploaded = 0;
}

void BindTexture(uint32_t glName, int modeCode) {
    glBindTexture(GL_TEXTURE_2D, glName);
    setEnvironmentMode(modeCode, static_cast<int>(std::size(kEnvironmentModes)));
}

void ApplyTextureFilter(TextureImage& image) {
    if (image.uploaded == 0) {
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, image.glName);
    setEnvironmentMode(image.envMode, kFilterEnvironmentModes);
    setFilterAndWrap(image);
}

void UploadLibrary(TextureLibrary& library) {
    for (uint32_t id = 0; id < library.count(); ++id) {
        UploadTexture(library.texture(id).image);
    }
}

void ReleaseLibrary(TextureLibrary& library) {
    for (uint32_t id = 0; id < library.count(); ++id) {
        ReleaseTexture(library.texture(id).image);
    }
}

}  // namespace vorpel
