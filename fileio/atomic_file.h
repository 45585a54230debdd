#pragma once
// Saving without ever destroying the previous file: the bytes go to a
// temporary file beside the target, which replaces the target only once it
// is complete and on disk.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorpel {

// Writes bytes[0..length) to path. For a new name or an existing regular
// file, a temporary file is created in the target's folder (so the final
// rename stays on one file system), written, flushed to disk and then renamed
// over the target; an existing file keeps its permissions (and its owner, when
// the process may set it). A symbolic link to a regular file keeps the link:
// the file it names is the one replaced. A device or a pipe (or a link to
// one, such as /dev/stdout) is written in place, never replaced. A folder is
// refused.
// Returns false when any step fails: the temporary file is removed and a
// previous file at path is left exactly as it was.
// error: when not null, receives a one-line reason on failure (untouched on
// success). length may be 0 (an empty file).
bool writeFileAtomically(const std::string& path, const uint8_t* bytes, size_t length,
                         std::string* error = nullptr);
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         std::string* error = nullptr);
bool writeFileAtomically(const std::string& path, const std::string& text,
                         std::string* error = nullptr);

}  // namespace vorpel
