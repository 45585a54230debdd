#pragma once
// The process's memory as a long session sees it: the resident size (what the
// system gives the process) and the heap in use (what is allocated and not
// yet freed: glibc's arena figures, or the sanitizer allocator's live bytes
// in an address-sanitized build, whose quarantine makes the resident size a
// measure of the sanitizer rather than of the program).

#include <cstddef>

namespace vorpel::soak {

struct MemorySample {
    size_t residentBytes = 0;
    size_t heapBytes = 0;
};

MemorySample sampleMemory();

// Whether the resident size follows the program (false under the address
// sanitizer, whose quarantine and shadow memory grow with every free).
bool residentSizeIsMeaningful();

// "12.3 MiB"
const char* formatMiB(size_t bytes, char (&text)[32]);

}  // namespace vorpel::soak
