// Running a texture recipe: generators blend fresh layers into the image,
// filters rework it in place, in recipe order.

#include <new>

#include "texture/texture_filters.h"
#include "texture/texture_generators.h"
#include "texture/texture_library.h"
#include "texture/texture_math.h"

namespace vorpel {

void Texture::ResetTexture() {
    recipe.clear();
    image = TextureImage{};
    SetSize(kDefaultTextureSize, kDefaultTextureSize);
}

void Texture::SetSize(uint16_t width, uint16_t height) {
    image.width = width;
    image.height = height;
    image.pixels.assign(image.byteCount(), 0);
}

static void blendLayer(uint8_t mode, const uint8_t* layer, size_t size, uint8_t* pixels) {
    for (size_t k = 0; k < size; ++k) pixels[k] = BlendTexel(mode, pixels[k], layer[k]);
}

bool Texture::GenerateTexture() {
    try {
        const size_t size = image.byteCount();
        image.pixels.assign(size, 0);
        std::vector<uint8_t> layer(size);
        for (const TextureOp& op : recipe) {
            if (isFilterKind(op.kind)) {
                if (!RunFilter(op, image.height, image.width, image.pixels.data())) return false;
                continue;
            }
            std::fill(layer.begin(), layer.end(), 0);
            RunGenerator(op, image.height, image.width, layer.data());
            ScaleByOpacity(image.width, image.height, op.opacity, layer.data());
            blendLayer(op.blendMode, layer.data(), size, image.pixels.data());
        }
    } catch (const std::bad_alloc&) {
        image.pixels.clear();
        return false;
    }
    return true;
}

bool TextureLibrary::GenerateAll() {
    bool allGenerated = true;
    for (Texture& texture : textures) allGenerated = texture.GenerateTexture() && allGenerated;
    return allGenerated;
}

}  // namespace vorpel
