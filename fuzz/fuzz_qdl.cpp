// Feeds arbitrary bytes to the texture library reader. Whatever reads must
// write back to a stream that reads again to the same stream, and generate.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_budget.h"
#include "texture/qdl_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorpel;
    TextureLibrary library;
    const LibraryReadResult read = ReadLibrary(library, data, size);
    if (read.code != kQdlRead) return 0;
    if (read.consumed > size) __builtin_trap();

    std::vector<uint8_t> stream;
    if (!WriteLibrary(library, stream)) __builtin_trap();  // a read library must be storable
    TextureLibrary again;
    const LibraryReadResult reread = ReadLibrary(again, stream.data(), stream.size());
    if (reread.code != kQdlRead || reread.consumed != stream.size()) __builtin_trap();
    std::vector<uint8_t> rewritten;
    if (!WriteLibrary(again, rewritten) || rewritten != stream) __builtin_trap();

    if (fuzz::libraryIsCheap(library)) library.GenerateAll();
    return 0;
}
