// Weighing a library stream before reading it: the scan reads exactly what
// the reader reads, and a stream that does not read allocates no pixels.
#include <gtest/gtest.h>

#include <vector>

#include "bench/allocation_counter.h"
#include "memory/budget_recipes.h"
#include "texture/qdl_codec.h"
#include "texture/texture_memory.h"

namespace vorpel {
namespace {

using namespace vorpel::test;

TEST(LibraryScan, AgreesWithTheReaderOnEveryPrefix) {
    std::vector<uint8_t> stream = readDataFile("hostile/library-4-64-widest.qdl");
    ASSERT_EQ(stream.size(), 59u);
    stream.push_back(0x55);  // a byte after the stream
    for (size_t length = 0; length <= stream.size(); ++length) {
        // Each prefix from its own allocation, so that an overrun is seen.
        const std::vector<uint8_t> prefix(stream.begin(), stream.begin() + length);
        LibraryMemory memory;
        const LibraryReadResult scanned = scanLibraryMemory(memory, prefix.data(), prefix.size());
        TextureLibrary library;
        const LibraryReadResult read = ReadLibrary(library, prefix.data(), prefix.size());
        EXPECT_EQ(scanned.code, read.code) << length;
        EXPECT_EQ(scanned.error, read.error) << length;
        EXPECT_EQ(scanned.consumed, read.consumed) << length;
        if (read.code == kQdlRead) {
            EXPECT_EQ(memory.held, libraryHeldBytes(library)) << length;
        }
    }
}

TEST(LibraryScan, TruncatedLibraryAllocatesNoPixels) {
    // 255 textures of 512 x 512 announced, the last record cut short: the
    // reader finds that out before it makes 200 MB of black pixels.
    std::vector<uint8_t> stream = readDataFile("hostile/library-255-512-widest.qdl");
    stream.pop_back();
    TextureLibrary library;
    const size_t live = bench::liveHeapBytes();
    bench::resetPeakHeapBytes();
    const LibraryReadResult read = ReadLibrary(library, stream.data(), stream.size());
    EXPECT_EQ(read.code, kQdlNotValid);
    EXPECT_EQ(read.error, QdlError::Truncated);
    EXPECT_LT(bench::peakHeapBytes() - live, size_t{64} << 10);
    EXPECT_EQ(library.count(), 0u);
}

}  // namespace
}  // namespace vorpel
