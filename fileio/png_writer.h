#pragma once
// Texture images as PNG files.

#include <cstdint>
#include <string>
#include <vector>

#include "texture/texture_library.h"

namespace vorpel {

// Which texture row a PNG's top line holds.
enum class PngRowOrder {
    LastRowOnTop,   // upright as the preview shows it (row 0 is the bottom in texture coordinates)
    FirstRowOnTop,  // row 0 on top: where glTF puts texture coordinate v = 0
};

// How hard the encoder works for a small file; the pixels are the same.
enum class PngEffort {
    Smallest,  // the library's defaults: every row filter tried, zlib level 6
    Fastest,   // one row filter (Up) and zlib's fastest level: for pictures made on demand
};

// Replaces png with an 8-bit RGB PNG of the image, by default upright as the
// preview shows it. The image must hold its pixels (hasPixels()).
// Returns false, with a reason in error, when encoding fails.
bool encodePng(std::vector<uint8_t>& png, const TextureImage& image, std::string& error,
               PngRowOrder order = PngRowOrder::LastRowOnTop,
               PngEffort effort = PngEffort::Smallest);

// The file name a texture is exported under: "texture-NNN." and extension,
// with the id in at least three digits ("texture-007.png").
std::string textureExportFileName(uint32_t id, const char* extension);

}  // namespace vorpel
