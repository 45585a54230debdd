#include "texture/gpu/texture_upload.h"

namespace vorpel {

const char* LibraryStateText(int code) {
    switch (code) {
        case LoadedOk: return "LIBRARY LOADED OK!";
        case LoadingLibrary: return "LOADING LIBRARY....";
        case UnloadingTextures: return "UNLOADING OpenGL Textures...";
        case LoadingTextures: return "LOADING OpenGL Textures...";
        case Empty: return "LIBRARY EMPTY";
        default: return "Undefined state :?";
    }
}
void UploadTexture(TextureImage&) {}
void ReleaseTexture(TextureImage&) {}
void BindTexture(uint32_t, int) {}
void ApplyTextureFilter(TextureImage&) {}
void UploadLibrary(TextureLibrary&) {}
void ReleaseLibrary(TextureLibrary&) {}

}  // namespace vorpel
