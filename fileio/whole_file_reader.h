#pragma once
// Reading a whole file into memory with an upper bound on its size, so that a
// huge or endless input (a device, a pipe) is refused instead of filling memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorpel {

enum class FileReadStatus {
    Read,
    CannotOpen,  // missing, not a regular readable file, or a read error
    TooLarge,    // more than maxLength bytes
};

// Replaces bytes with the whole content of path.
// maxLength: the largest accepted size; a longer file gives TooLarge.
// error: when not null, receives a one-line reason on failure. On failure
// bytes is left empty.
FileReadStatus readWholeFile(std::vector<uint8_t>& bytes, const std::string& path, size_t maxLength,
                             std::string* error = nullptr);

}  // namespace vorpel
