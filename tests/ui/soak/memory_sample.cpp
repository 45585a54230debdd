#include "ui/soak/memory_sample.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer allocator's live bytes (its allocator interface; g++ ships
// no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define VORPEL_SOAK_ASAN 1
#endif

namespace vorpel::soak {
namespace {

#ifndef VORPEL_SOAK_ASAN
// The number after `pattern` in text, 0 when it is not there.
size_t numberAfter(const char* text, const char* pattern) {
    unsigned long long value = 0;
    if (const char* at = text ? std::strstr(text, pattern) : nullptr)
        std::sscanf(at + std::strlen(pattern), "%llu", &value);
    return size_t(value);
}

// Bytes in use in every arena: mallinfo2() counts the main arena alone, and
// what worker threads allocate (textures generated in parallel, the driver's
// rasteriser) lives in theirs. malloc_info ends with totals over all arenas:
// what they hold from the system, less their free chunks (the top chunks
// included), plus the chunks mapped on their own.
size_t heapInUse() {
    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    if (out == nullptr) return 0;
    malloc_info(0, out);
    std::fclose(out);
    size_t inUse = 0;
    if (const char* totals = std::strstr(text, "</heap>\n<total")) {
        const auto sizeOf = [totals](const char* type) {
            return numberAfter(std::strstr(totals, type), "size=\"");
        };
        const size_t held = sizeOf("<system type=\"current\"");
        const size_t free = sizeOf("<total type=\"fast\"") + sizeOf("<total type=\"rest\"");
        inUse = held - std::min(held, free) + sizeOf("<total type=\"mmap\"");
    }
    std::free(text);
    return inUse;
}
#endif

}  // namespace

MemorySample sampleMemory() {
    MemorySample sample;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        unsigned long size = 0, resident = 0;
        if (std::fscanf(statm, "%lu %lu", &size, &resident) == 2)
            sample.residentBytes = size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
        std::fclose(statm);
    }
#ifdef VORPEL_SOAK_ASAN
    sample.heapBytes = __sanitizer_get_current_allocated_bytes();
#else
    sample.heapBytes = heapInUse();
#endif
    return sample;
}

bool residentSizeIsMeaningful() {
#ifdef VORPEL_SOAK_ASAN
    return false;
#else
    return true;
#endif
}

const char* formatMiB(size_t bytes, char (&text)[32]) {
    std::snprintf(text, sizeof text, "%.1f MiB", double(bytes) / (1024.0 * 1024.0));
    return text;
}

}  // namespace vorpel::soak
