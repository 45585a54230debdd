#pragma once
// The texture library's GPU side, as the object session sees it. The window
// implements it over the preview's renderer; without one (vorpel-cli, tests)
// nothing lives on a GPU and textures are generated in place.

namespace vorpel {

class TextureLibrary;

class LibraryGpu {
  public:
    virtual ~LibraryGpu() = default;
    // The library's textures are about to be replaced: free their GPU copies.
    virtual void releaseLibrary(TextureLibrary& library) = 0;
    // Generates every texture's pixels (GenerateAll; a window shows progress).
    virtual void generateLibrary(TextureLibrary& library);
    // The library now holds its new, generated textures: upload them.
    virtual void uploadLibrary(TextureLibrary& library) = 0;
};

}  // namespace vorpel
