#include "texture/texture_memory.h"

#include <algorithm>
#include <functional>

#include "texture/filter_operations.h"

namespace vorpel {

namespace {

uint64_t pixelBytes(uint16_t width, uint16_t height) { return uint64_t{3} * width * height; }

uint64_t recipeBytes(size_t opCount) { return sizeof(TextureOp) * uint64_t{opCount}; }

// The buffers each generator allocates beside the layer, as its source does.
uint64_t generatorScratchBytes(const TextureOp& op, uint16_t width, uint16_t height) {
    switch (op.kind) {
        case Clouds: {
            // One row of double sums and, per octave up to five, a row of
            // 16-byte column terms; one channel's set at a time.
            const CloudsParams& p = op.clouds;
            const int octaves =
                std::clamp<int>(std::max({p.redOctaves, p.greenOctaves, p.blueOctaves}), 0, 5);
            return uint64_t{width} * (sizeof(double) + 16 * uint64_t(octaves));
        }
        case Plasma:
            return uint64_t{2} * height;  // a sine and a cosine byte per row
        case Waves:
            // A double and a float per position along the longer axis at most.
            return uint64_t{std::max(width, height)} * (sizeof(double) + sizeof(float));
        case Text: {
            // The square canvas the text is drawn on; an empty text draws none.
            const bool drawn = op.text.length > 1 && op.text.characters[0] != 0;
            return drawn ? pixelBytes(width, width) : 0;
        }
        default:
            return 0;
    }
}

uint64_t filterScratchBytes(const TextureOp& op, uint16_t width, uint16_t height) {
    if (op.kind == Polar) return pixelBytes(width, height);  // the remapped copy
    if (op.kind == CustomKernel) {
        const CustomKernelParams& custom = op.customKernel;
        return ConvolveWrappedScratchBytes(custom.kernel.data(), 3, custom.divisor, height, width);
    }
    if (const FixedKernel* fixed = findFixedKernel(op.kind)) {
        return ConvolveWrappedScratchBytes(fixed->weights, fixed->size, fixed->divisor, height,
                                           width);
    }
    return 0;  // Greyscale works in place; unknown filters do nothing
}

uint64_t opScratchBytes(const TextureOp& op, uint16_t width, uint16_t height) {
    return isFilterKind(op.kind) ? filterScratchBytes(op, width, height)
                                 : generatorScratchBytes(op, width, height);
}

}  // namespace

uint64_t textureGenerationBytes(uint16_t width, uint16_t height,
                                const std::vector<TextureOp>& recipe) {
    uint64_t largestScratch = 0;
    for (const TextureOp& op : recipe) {
        largestScratch = std::max(largestScratch, opScratchBytes(op, width, height));
    }
    // The layer is allocated whatever the recipe holds.
    return pixelBytes(width, height) + largestScratch;
}

void LibraryMemoryTally::add(uint16_t width, uint16_t height,
                             const std::vector<TextureOp>& recipe) {
    held_ += pixelBytes(width, height) + recipeBytes(recipe.size());
    working_.push_back(textureGenerationBytes(width, height, recipe));
    ++count_;
}

LibraryMemory LibraryMemoryTally::total(size_t threads) const {
    const uint64_t records = sizeof(Texture) * uint64_t{count_};
    LibraryMemory memory;
    memory.held = held_ + records;
    // Reading makes each texture at its own size, one after the other.
    memory.readPeak = memory.held;
    // GenerateAll hands one texture to each free thread: at worst the
    // largest working sets run together. It keeps one flag byte a texture.
    std::vector<uint64_t> largest = working_;
    const size_t together = std::min(largest.size(), std::max<size_t>(threads, 1));
    std::partial_sort(largest.begin(), largest.begin() + together, largest.end(),
                      std::greater<uint64_t>());
    uint64_t working = count_;
    for (size_t t = 0; t < together; ++t) working += largest[t];
    memory.generatePeak = memory.held + working;
    return memory;
}

LibraryMemory libraryMemory(const TextureLibrary& library, size_t threads) {
    LibraryMemoryTally tally;
    for (const Texture& texture : library.textures) {
        tally.add(texture.image.width, texture.image.height, texture.recipe);
    }
    return tally.total(threads);
}

LibraryReadResult scanLibraryMemory(LibraryMemory& memory, const uint8_t* bytes, size_t length,
                                    size_t threads) {
    LibraryMemoryTally tally;
    const LibraryReadResult result = ScanLibrary(
        bytes, length, [&](uint16_t width, uint16_t height, const std::vector<TextureOp>& recipe) {
            tally.add(width, height, recipe);
        });
    if (result.code == kQdlRead) memory = tally.total(threads);
    return result;
}

uint64_t libraryHeldBytes(const TextureLibrary& library) {
    uint64_t bytes = sizeof(Texture) * uint64_t{library.textures.capacity()};
    for (const Texture& texture : library.textures) {
        bytes += texture.image.pixels.capacity() + recipeBytes(texture.recipe.capacity());
    }
    return bytes;
}

}  // namespace vorpel
