#pragma once
// Heap accounting for the benchmark binary: every form of global operator
// new and delete is replaced by a counting version (allocation_counter.cpp).
// Sizes are the allocator's usable sizes, so a block counts the same when it
// is allocated and when it is freed. malloc calls made directly by C
// libraries (FreeType, OpenCV's own allocator) are not seen.

#include <cstddef>
#include <cstdint>

namespace vorpel::bench {

// Bytes currently held through operator new.
size_t liveHeapBytes();

// Highest value liveHeapBytes reached since the last resetPeakHeapBytes.
size_t peakHeapBytes();

// Starts a new peak window at the current live bytes.
void resetPeakHeapBytes();

// Number of successful operator new calls since the program started.
uint64_t allocationCount();

}  // namespace vorpel::bench
