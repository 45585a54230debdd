#pragma once
// The round trip every target asks of what reads: written back, it reads
// again to the same bytes. A failure traps, which the fuzzer reports.

#include <cstdint>
#include <vector>

#include "fileio/object_file.h"
#include "fuzz/fuzz_budget.h"
#include "texture/qdl_codec.h"

namespace vorpel::fuzz {

// An object that read must be storable, and its image must read back to an
// object with the same image. Loads keep to budgetBytes; countStack as for
// ObjectFile::countStackEvaluation.
inline void checkObjectRoundTrip(CModelObject& object, uint64_t budgetBytes, bool countStack) {
    ObjectFile writer("", object);
    if (!writer.buildImage()) __builtin_trap();
    const std::vector<uint8_t> image = writer.image();

    CModelObject again;
    ObjectFile rereader("", again);
    rereader.setMemoryBudget(MemoryBudget::fixed(budgetBytes));
    rereader.countStackEvaluation(countStack);
    if (rereader.loadImage(image.data(), image.size(), TexturePixels::Skip) != kQdoRead) {
        __builtin_trap();
    }
    ObjectFile rewriter("", again);
    if (!rewriter.buildImage() || rewriter.image() != image) __builtin_trap();
}

// A library that read must be storable, and its stream must read back
// whole to a library with the same stream.
inline void checkLibraryRoundTrip(const TextureLibrary& library) {
    std::vector<uint8_t> stream;
    if (!WriteLibrary(library, stream)) __builtin_trap();
    TextureLibrary again;
    const LibraryReadResult reread = ReadLibrary(again, stream.data(), stream.size());
    if (reread.code != kQdlRead || reread.consumed != stream.size()) __builtin_trap();
    std::vector<uint8_t> rewritten;
    if (!WriteLibrary(again, rewritten) || rewritten != stream) __builtin_trap();
}

}  // namespace vorpel::fuzz
