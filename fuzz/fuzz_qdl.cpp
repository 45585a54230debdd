// Feeds arbitrary bytes to the texture library reader. Whatever reads must
// write back to a stream that reads again to the same stream, and generate.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_budget.h"
#include "fuzz/round_trip.h"
#include "texture/qdl_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorpel;
    TextureLibrary library;
    const LibraryReadResult read = ReadLibrary(library, data, size);
    if (read.code != kQdlRead) return 0;
    if (read.consumed > size) __builtin_trap();
    fuzz::checkLibraryRoundTrip(library);

    if (fuzz::libraryIsCheap(library)) library.GenerateAll();
    return 0;
}
