#include "fileio/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vorpel {
namespace {

std::string reasonFromErrno(const char* step, const std::string& path) {
    return std::string(step) + " " + path + ": " + std::strerror(errno);
}

// Unique within the process by the counter and across processes by the pid;
// O_EXCL makes a clash fail instead of sharing a file.
std::string temporaryPathFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(static_cast<long>(getpid())) + "-" +
           std::to_string(counter.fetch_add(1));
}

bool writeAll(int fd, const uint8_t* bytes, size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Without this the rename itself may not survive a power cut.
void syncFolderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool writeFileAtomically(const std::string& path, const uint8_t* bytes, size_t length,
                         std::string* error) {
    if (path.empty()) {
        if (error) *error = "no file name given";
        return false;
    }
    std::string reason;
    const std::string temporary = temporaryPathFor(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (error) *error = reasonFromErrno("cannot create", temporary);
        return false;
    }
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(fd, existing.st_mode & 07777);
    }
    bool ok = writeAll(fd, bytes, length);
    if (!ok) reason = reasonFromErrno("cannot write", temporary);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        reason = reasonFromErrno("cannot flush", temporary);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = reasonFromErrno("cannot close", temporary);
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        reason = reasonFromErrno("cannot replace", path);
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        if (error) *error = reason;
        return false;
    }
    syncFolderOf(path);
    return true;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         std::string* error) {
    return writeFileAtomically(path, bytes.data(), bytes.size(), error);
}

bool writeFileAtomically(const std::string& path, const std::string& text, std::string* error) {
    return writeFileAtomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                               error);
}

}  // namespace vorpel
