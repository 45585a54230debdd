/*
 * Reads a file chunk by chunk into the caller's vector and stops as soon as the limit would be
 * passed. Failures return through fail, which drops what was read so far, and the unique_ptr
 * closes the stream on every path.
 */
#include "fileio/whole_file_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace vorpel {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

FileReadStatus fail(std::vector<uint8_t>& bytes, std::string* error, FileReadStatus status,
                    std::string reason) {
    bytes.clear();
    if (error) *error = std::move(reason);
    return status;
}

}  // namespace

FileReadStatus readWholeFile(std::vector<uint8_t>& bytes, const std::string& path, size_t maxLength,
                             std::string* error) {
    bytes.clear();
    std::error_code code;
    // Some platforms let fopen open a folder and fail only on reading. With the error_code
    // overload a missing path does not throw but goes on to fopen, which sets errno.
    if (std::filesystem::is_directory(path, code)) {
        return fail(bytes, error, FileReadStatus::CannotOpen,
                    "cannot open " + path + ": is a folder");
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return fail(bytes, error, FileReadStatus::CannotOpen,
                    "cannot open " + path + ": " + std::strerror(errno));
    }
    // Read in chunks rather than trusting a size query: special files report 0.
    uint8_t chunk[65536];
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        // bytes never exceeds maxLength, so the subtraction cannot wrap. With a limit of 100000,
        // 34464 bytes remain after one full chunk.
        if (got > maxLength - bytes.size()) {
            return fail(bytes, error, FileReadStatus::TooLarge,
                        path + " is larger than " + std::to_string(maxLength) + " bytes");
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < sizeof chunk) break;
    }
    // A short read means either end of file or an error; only ferror tells them apart.
    if (std::ferror(file.get())) {
        return fail(bytes, error, FileReadStatus::CannotOpen, "cannot read " + path);
    }
    return FileReadStatus::Read;
}

}  // namespace vorpel
