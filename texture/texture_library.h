#pragma once
// The procedural texture library: textures held as recipes, and the images
// the engine generates from them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "texture/texture_op.h"

namespace vorpel {

inline constexpr uint32_t kGlRgb = 6407;
inline constexpr uint16_t kDefaultTextureSize = 256;

// Pixels are RGB, row after row, row 0 first: texel (i, j) of row i and
// column j is at byte 3 * (i * width + j). The GPU fields belong to the
// preview's upload code; the engine only resets them.
struct TextureImage {
    uint32_t glName = 0;
    uint16_t width = 0;           // texels per row
    uint16_t height = 0;          // number of rows
    std::vector<uint8_t> pixels;  // width * height * components bytes, or empty
    uint8_t envMode = 0;
    uint8_t components = 3;
    uint32_t pixelFormat = kGlRgb;
    uint8_t linearFilter = 0;
    uint8_t uploaded = 0;

    size_t byteCount() const { return size_t{components} * width * height; }
    // True when the pixel buffer really holds width x height texels.
    bool hasPixels() const { return width > 0 && height > 0 && pixels.size() == byteCount(); }
};

class Texture {
  public:
    Texture() { ResetTexture(); }
    // A fresh texture of width x height black texels: ResetTexture's state
    // at that size, without the default-sized buffer in between.
    Texture(uint16_t width, uint16_t height) { SetSize(width, height); }
    virtual ~Texture() = default;

    // The state of a fresh texture: empty recipe, 256 x 256 black pixels,
    // GPU fields cleared.
    void ResetTexture();

    // Sets the size and replaces the pixels with width x height black texels.
    void SetSize(uint16_t width, uint16_t height);

    // Runs the recipe into image.pixels (sized for width x height first).
    // Returns false, with no pixels, when the buffers cannot be allocated.
    bool GenerateTexture();

    // Called after each op with its index and the pixels as they stand then.
    using OpFinished = std::function<void(size_t opIndex, const std::vector<uint8_t>& pixels)>;
    // GenerateTexture, calling afterOp (may be empty) after every op: the
    // pixels of each step, for an editor's thumbnails, at the cost of one run.
    bool GenerateTexture(const OpFinished& afterOp);

    int32_t opCount() const { return static_cast<int32_t>(recipe.size()); }

    std::vector<TextureOp> recipe;
    TextureImage image;
};

class TextureLibrary {
  public:
    TextureLibrary() = default;
    virtual ~TextureLibrary() = default;

    uint32_t count() const { return static_cast<uint32_t>(textures.size()); }
    // id must be below count().
    Texture& texture(uint32_t id) { return textures[id]; }
    const Texture& texture(uint32_t id) const { return textures[id]; }
    // Null when id names no texture.
    const Texture* find(uint32_t id) const {
        return id < textures.size() ? &textures[id] : nullptr;
    }
    void clear() { textures.clear(); }

    // Generates every texture, in id order as far as results are concerned.
    // Returns false when some texture could not be allocated.
    bool GenerateAll();

    std::vector<Texture> textures;
};

}  // namespace vorpel
