#pragma once
// The memory the texture engine holds for a library and what reading and
// generating it take on top for a while, computed from the textures' sizes
// and recipes alone, so that a library can be weighed before its pixels are
// allocated.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/parallel_for.h"
#include "texture/qdl_codec.h"
#include "texture/texture_library.h"

namespace vorpel {

// Bytes of one library, each figure including what is held.
struct LibraryMemory {
    uint64_t held = 0;          // every texture's pixels and recipe, once read
    uint64_t readPeak = 0;      // the most ReadLibrary holds while it reads
    uint64_t generatePeak = 0;  // the most held while GenerateAll runs on the read library
};

// Adds up textures one at a time, in library order.
class LibraryMemoryTally {
  public:
    // One texture of width x height texels (0 allowed) and its recipe.
    void add(uint16_t width, uint16_t height, const std::vector<TextureOp>& recipe);

    // The library's figures when GenerateAll runs on `threads` threads (1 or
    // more; parallelThreadCount() in this process): that many textures may be
    // generated at once, so the largest working sets are counted together.
    LibraryMemory total(size_t threads) const;

  private:
    uint64_t held_ = 0;
    size_t count_ = 0;
    std::vector<uint64_t> working_;  // per texture: the most its generation adds
};

// The figures of a library's textures as they are now (sizes and recipes).
// threads: as for LibraryMemoryTally::total.
LibraryMemory libraryMemory(const TextureLibrary& library, size_t threads = parallelThreadCount());

// The figures of a library stream, read with ScanLibrary: nothing is
// allocated for its textures. memory is replaced when the stream reads (the
// result is ScanLibrary's, kQdlRead then) and left as it was otherwise.
LibraryReadResult scanLibraryMemory(LibraryMemory& memory, const uint8_t* bytes, size_t length,
                                    size_t threads = parallelThreadCount());

// Bytes the library's buffers hold now: pixels, recipes and texture records.
uint64_t libraryHeldBytes(const TextureLibrary& library);

// The most generating one texture of width x height with this recipe adds to
// what the texture holds: the generator layer and the largest scratch buffer
// of any of its operations.
uint64_t textureGenerationBytes(uint16_t width, uint16_t height,
                                const std::vector<TextureOp>& recipe);

}  // namespace vorpel
