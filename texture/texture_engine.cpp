// Running a texture recipe: generators blend fresh layers into the image,
// filters rework it in place, in recipe order.

#include <algorithm>
#include <exception>
#include <mutex>
#include <new>

#include "base/parallel_for.h"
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
    // A fresh buffer rather than assign: a smaller size would keep the
    // previous (default 256 x 256) capacity, held for nothing.
    image.pixels = std::vector<uint8_t>(image.byteCount(), 0);
}

// A blend is a function of two bytes only: the 65536 results of a mode are
// computed with BlendTexel once in the process's life, when the mode is first
// used, and then looked up for every byte. Every unknown code blends to 0, so
// they share one table.
static const uint8_t* blendResults(uint8_t mode) {
    constexpr size_t kTables = 11;  // modes 0 .. 9 and the unknown codes
    static std::once_flag built[kTables];
    static uint8_t results[kTables][256 * 256];
    const size_t table = std::min<size_t>(mode, kTables - 1);
    std::call_once(built[table], [&] {
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                results[table][a * 256 + b] =
                    BlendTexel(mode, static_cast<uint8_t>(a), static_cast<uint8_t>(b));
            }
        }
    });
    return results[table];
}

static void blendLayer(uint8_t mode, const uint8_t* layer, size_t size, uint8_t* pixels) {
    const uint8_t* results = blendResults(mode);
    for (size_t k = 0; k < size; ++k) pixels[k] = results[pixels[k] * 256 + layer[k]];
}

bool Texture::GenerateTexture() { return GenerateTexture(nullptr); }

bool Texture::GenerateTexture(const OpFinished& afterOp) {
    try {
        const size_t size = image.byteCount();
        image.pixels.assign(size, 0);
        std::vector<uint8_t> layer(size);
        for (size_t index = 0; index < recipe.size(); ++index) {
            const TextureOp& op = recipe[index];
            if (isFilterKind(op.kind)) {
                if (!RunFilter(op, image.height, image.width, image.pixels.data())) {
                    image.pixels.clear();
                    return false;
                }
            } else {
                std::fill(layer.begin(), layer.end(), 0);
                RunGenerator(op, image.height, image.width, layer.data());
                ScaleByOpacity(image.width, image.height, op.opacity, layer.data());
                blendLayer(op.blendMode, layer.data(), size, image.pixels.data());
            }
            if (afterOp) afterOp(index, image.pixels);
        }
    } catch (const std::bad_alloc&) {
        image.pixels.clear();
        return false;
    }
    return true;
}

// Textures are independent of each other, so generating them on several
// threads gives the same bytes as generating them in id order.
bool TextureLibrary::GenerateAll() {
    const size_t total = textures.size();
    std::vector<uint8_t> generated(total, 0);
    std::exception_ptr failure;
    std::mutex failureMutex;
    // One texture a chunk, claimed by whichever thread is free: textures of
    // very different cost still spread evenly.
    parallelFor(total, 1, [&](size_t, size_t begin, size_t end) {
        for (size_t id = begin; id < end; ++id) {
            try {
                generated[id] = textures[id].GenerateTexture() ? 1 : 0;
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure) failure = std::current_exception();
            }
        }
    });
    if (failure) std::rethrow_exception(failure);
    return std::all_of(generated.begin(), generated.end(), [](uint8_t ok) { return ok != 0; });
}

}  // namespace vorpel
