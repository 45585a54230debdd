// The sphere mapping's vector paths rest on one claim: the C library's asin
// of every float n in [-1, 1] lies in the bracket the path computes at run
// time. There are 2 * 0x3F800001 such floats; this walks all of them on
// every path the processor has.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/instruction_sets.h"
#include "base/parallel_for.h"
#include "mesh/sphere_coordinates.h"

namespace vorpel {
namespace {

constexpr uint32_t kMagnitudes = 0x3F800001u;  // +0 up to 1.0f
constexpr size_t kFloatCount = 2 * size_t{kMagnitudes};
constexpr uint32_t kSignBit = 0x80000000u;

// Index 0 .. kFloatCount - 1 to float: the non-negative floats, then the
// same magnitudes negative (-0 included).
float floatAt(size_t index) {
    const auto magnitude = static_cast<uint32_t>(index % kMagnitudes);
    return std::bit_cast<float>(index < kMagnitudes ? magnitude : magnitude | kSignBit);
}

// The first float of a chunk that the bracket missed, on one path.
struct Miss {
    size_t count = 0;
    float n = 0.0f;
    double lo = 0.0, hi = 0.0, asin = 0.0;
};

TEST(AsinBracketExhaustive, HoldsTheLibraryAsinOfEveryFloatInMinusOneToOne) {
    constexpr size_t kBatch = 4096;
    const std::vector<InstructionSet> paths = supportedInstructionSets();
    const size_t chunks = parallelChunkCount(kFloatCount, kBatch);
    std::vector<std::vector<Miss>> misses(chunks, std::vector<Miss>(paths.size()));
    std::vector<size_t> walked(chunks, 0);
    parallelFor(kFloatCount, kBatch, [&](size_t chunk, size_t begin, size_t end) {
        std::vector<float> n(kBatch);
        std::vector<double> asin(kBatch), lo(kBatch), hi(kBatch);
        for (size_t first = begin; first < end; first += kBatch) {
            const size_t count = std::min(kBatch, end - first);
            for (size_t k = 0; k < count; ++k) {
                n[k] = floatAt(first + k);
                asin[k] = std::asin(static_cast<double>(n[k]));
            }
            for (size_t path = 0; path < paths.size(); ++path) {
                asinBracketsOn(paths[path], lo.data(), hi.data(), n.data(), count);
                Miss& miss = misses[chunk][path];
                for (size_t k = 0; k < count; ++k) {
                    if (lo[k] <= asin[k] && asin[k] <= hi[k]) continue;
                    if (miss.count++ == 0) miss = {1, n[k], lo[k], hi[k], asin[k]};
                }
            }
            walked[chunk] += count;
        }
    });
    size_t total = 0;
    for (size_t count : walked) total += count;
    EXPECT_EQ(total, kFloatCount);
    for (size_t path = 0; path < paths.size(); ++path) {
        SCOPED_TRACE(instructionSetName(paths[path]));
        size_t missed = 0;
        const Miss* first = nullptr;
        for (const std::vector<Miss>& chunkMisses : misses) {
            missed += chunkMisses[path].count;
            if (!first && chunkMisses[path].count > 0) first = &chunkMisses[path];
        }
        EXPECT_EQ(missed, 0u);
        if (first) {
            ADD_FAILURE() << "first miss: n = " << std::hexfloat << first->n << " asin "
                          << first->asin << " outside [" << first->lo << ", " << first->hi << "]";
        }
    }
}

}  // namespace
}  // namespace vorpel
