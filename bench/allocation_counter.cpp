/*
 * Replaces global operator new and delete with versions that keep three process-wide atomic
 * counters: live bytes, their peak and the number of successful allocations. The new forms go
 * through allocate, or through allocateAligned when an alignment is given, and the throwing ones
 * add a retry loop around that. Both helpers obtain memory that free accepts, so every delete form
 * can end in release. The counting helpers must not use operator new themselves, since they run
 * inside it and would recurse.
 */
#include "bench/allocation_counter.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace vorpel::bench {

namespace {

// Relaxed order is enough: the figures are read on the benchmark thread after
// the measured call has joined every worker it started.
std::atomic<size_t> liveBytes{0};
std::atomic<size_t> peakBytes{0};
std::atomic<uint64_t> allocations{0};

void recordAllocation(void* block) {
    const size_t size = malloc_usable_size(block);
    // fetch_add returns the value before the addition, so size is added once more to get the total
    // this call produced, the candidate for the peak.
    const size_t live = liveBytes.fetch_add(size, std::memory_order_relaxed) + size;
    size_t peak = peakBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once another thread has stored a higher
    // value. With live 300 and peak 200, a thread that stores 400 first makes the exchange fail,
    // and 300 > 400 then stops the loop.
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    allocations.fetch_add(1, std::memory_order_relaxed);
}

void recordRelease(void* block) {
    if (block) liveBytes.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}

// operator new(0) must still return a unique pointer.
void* allocate(size_t size) {
    void* block = std::malloc(std::max<size_t>(size, 1));
    if (block) recordAllocation(block);
    return block;
}

void* allocateAligned(size_t size, std::align_val_t alignment) {
    void* block = nullptr;
    // posix_memalign accepts only powers of two that are multiples of the pointer size, so a
    // request for 4 is raised to 8 on a 64-bit target.
    const size_t align = std::max(static_cast<size_t>(alignment), sizeof(void*));
    if (posix_memalign(&block, align, std::max<size_t>(size, 1)) != 0) return nullptr;
    recordAllocation(block);
    return block;
}

// The throwing forms retry through the new-handler, as the standard ones do.
template <typename Allocate>
void* allocateOrThrow(Allocate allocateOnce) {
    for (;;) {
        if (void* block = allocateOnce()) return block;
        // Fetched anew on each pass, because a handler may install another one or remove itself;
        // with none left, the next failure throws.
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void release(void* block) {
    // The usable size can be read only while the block is still allocated, so this must come
    // before free. Null passes through both calls without effect.
    recordRelease(block);
    std::free(block);
}

}  // namespace

size_t liveHeapBytes() { return liveBytes.load(std::memory_order_relaxed); }

size_t peakHeapBytes() { return peakBytes.load(std::memory_order_relaxed); }

void resetPeakHeapBytes() { peakBytes.store(liveHeapBytes(), std::memory_order_relaxed); }

uint64_t allocationCount() { return allocations.load(std::memory_order_relaxed); }

}  // namespace vorpel::bench

using vorpel::bench::allocate;
using vorpel::bench::allocateAligned;
using vorpel::bench::allocateOrThrow;
using vorpel::bench::release;

void* operator new(std::size_t size) {
    return allocateOrThrow([size] { return allocate(size); });
}
void* operator new[](std::size_t size) {
    return allocateOrThrow([size] { return allocate(size); });
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow([size, alignment] { return allocateAligned(size, alignment); });
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow([size, alignment] { return allocateAligned(size, alignment); });
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}

void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release(block);
}
