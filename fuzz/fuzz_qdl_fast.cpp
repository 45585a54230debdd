// Feeds arbitrary bytes to the texture library reader and nothing else: the
// scan that weighs a stream must agree with the read, and whatever reads must
// write back to a stream that reads again to the same stream. Streams whose
// black pixels alone exceed a small budget are only scanned, so that the
// reader sees thousands of inputs a second on each core.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_budget.h"
#include "fuzz/round_trip.h"
#include "texture/qdl_codec.h"
#include "texture/texture_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorpel;
    LibraryMemory memory;
    const LibraryReadResult scanned = scanLibraryMemory(memory, data, size);
    if (scanned.code == kQdlRead && memory.readPeak > fuzz::kReadBudgetBytes) return 0;

    TextureLibrary library;
    const LibraryReadResult read = ReadLibrary(library, data, size);
    if (read.code != scanned.code || read.error != scanned.error ||
        read.consumed != scanned.consumed) {
        __builtin_trap();  // the scan must read exactly what the reader reads
    }
    if (read.code != kQdlRead) return 0;
    if (read.consumed > size || libraryMemory(library).held != memory.held) __builtin_trap();
    fuzz::checkLibraryRoundTrip(library);
    return 0;
}
