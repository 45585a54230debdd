#pragma once
// Library textures as GL texture objects: upload, release, binding with an
// environment mode, and the filter setting. Every call needs the preview's GL
// context current; none checks or reports GL errors.

#include <cstdint>

namespace vorpel {

struct TextureImage;
class TextureLibrary;

// The states the library commands step through, shown by the viewer.
enum LibraryState : int {
    LoadedOk = 0,
    LoadingLibrary = 1,
    UnloadingTextures = 2,
    LoadingTextures = 3,
    Empty = 4,
};

// "LIBRARY LOADED OK!", "LOADING LIBRARY....", "UNLOADING OpenGL Textures...",
// "LOADING OpenGL Textures...", "LIBRARY EMPTY", or "Undefined state :?" for
// any other code.
const char* LibraryStateText(int code);

// Creates the texture object when image.uploaded is 0 (keeps its name
// otherwise) and rebuilds its image with the full mipmap chain from the RGB
// pixels; nearest or linear filtering by linearFilter, repeat wrapping.
// Leaves GL_TEXTURE_2D enabled and the texture bound; envMode := 0,
// uploaded := 1. An image without pixels leaves an empty texture object.
void UploadTexture(TextureImage& image);

// Deletes the texture object when uploaded, then frees the pixels: size 0 x 0,
// uploaded := 0.
void ReleaseTexture(TextureImage& image);

// Binds glName to GL_TEXTURE_2D of the active unit and sets its environment
// mode by code: 0 GL_MODULATE, 1 GL_DECAL, 2 GL_BLEND, 3 GL_REPLACE, 4 GL_ADD;
// any other code leaves the mode as it was.
void BindTexture(uint32_t glName, int modeCode);

// For an uploaded texture: enables texturing, binds it, sets the environment
// mode by envMode (0 GL_MODULATE, 1 GL_DECAL, 2 GL_BLEND, others unchanged),
// the filters by linearFilter and repeat wrapping. Does nothing otherwise.
void ApplyTextureFilter(TextureImage& image);

// UploadTexture / ReleaseTexture for ids 0 .. count - 1.
void UploadLibrary(TextureLibrary& library);
void ReleaseLibrary(TextureLibrary& library);

}  // namespace vorpel
