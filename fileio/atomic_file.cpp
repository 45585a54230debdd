#include "fileio/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace vorpel {
namespace {

std::string reasonFromErrno(const char* step, const std::string& path) {
    return std::string(step) + " " + path + ": " + std::strerror(errno);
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

// How a path is written, decided from what is there now.
enum class WriteKind {
    Replace,       // a regular file or nothing: temporary file renamed over it
    WriteThrough,  // a device, a pipe, or a link to one: written in place
    Refuse,        // a folder, or the path cannot be inspected
};

struct WritePlan {
    WriteKind kind = WriteKind::Refuse;
    std::string target;  // the path renamed over or written through
    bool exists = false;
    struct stat existing {};
    std::string reason;  // for Refuse
};

// A rename over a device or a pipe would replace the node itself (as root,
// even /dev/null), and a rename over a symbolic link would replace the link:
// only regular files and new names get the temporary file. A link to a
// regular file is resolved so the file it names is replaced and the link kept.
WritePlan planWrite(const std::string& path) {
    WritePlan plan;
    plan.target = path;
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
        if (errno == ENOENT) {
            plan.kind = WriteKind::Replace;
            return plan;
        }
        plan.reason = reasonFromErrno("cannot inspect", path);
        return plan;
    }
    if (S_ISLNK(entry.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
        struct stat linked {};
        if (resolved && ::stat(resolved.get(), &linked) == 0) {
            if (S_ISREG(linked.st_mode)) {
                plan.kind = WriteKind::Replace;
                plan.target = resolved.get();
                plan.exists = true;
                plan.existing = linked;
                return plan;
            }
            entry = linked;
        } else {
            // A dangling link, or one that names no path (a pipe behind
            // /dev/stdout): writing through it creates or feeds what it names.
            plan.kind = WriteKind::WriteThrough;
            return plan;
        }
    }
    if (S_ISDIR(entry.st_mode)) {
        errno = EISDIR;
        plan.reason = reasonFromErrno("cannot write", path);
        return plan;
    }
    plan.kind = S_ISREG(entry.st_mode) ? WriteKind::Replace : WriteKind::WriteThrough;
    plan.exists = true;
    plan.existing = entry;
    return plan;
}

bool writeThrough(const std::string& path, const uint8_t* bytes, size_t length,
                  std::string& reason) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = reasonFromErrno("cannot open", path);
        return false;
    }
    bool ok = writeAll(fd, bytes, length);
    if (!ok) reason = reasonFromErrno("cannot write", path);
    struct stat written {};
    if (ok && ::fstat(fd, &written) == 0 && S_ISREG(written.st_mode) && ::fsync(fd) != 0) {
        ok = false;
        reason = reasonFromErrno("cannot flush", path);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = reasonFromErrno("cannot close", path);
    }
    return ok;
}

// A short hidden name beside the target, so a target name near the length
// limit still leaves room; unique within the process by the counter and
// across processes by the pid, and O_EXCL turns any clash (a leftover of a
// killed process) into another try.
int createTemporaryBeside(const std::string& target, std::string& temporary, std::string& reason) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = ".vorpel-" + std::to_string(static_cast<long>(::getpid())) + "-" +
                                 std::to_string(counter.fetch_add(1)) + ".tmp";
        temporary = (folder / name).string();
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    reason = reasonFromErrno("cannot create", temporary);
    return -1;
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

bool replaceAtomically(const WritePlan& plan, const uint8_t* bytes, size_t length,
                       std::string& reason) {
    std::string temporary;
    const int fd = createTemporaryBeside(plan.target, temporary, reason);
    if (fd < 0) return false;
    bool ok = true;
    if (plan.exists) {
        // Ownership can only be kept by a privileged process; the mode always.
        // The mode comes second because a change of owner clears set-id bits.
        if (::fchown(fd, plan.existing.st_uid, plan.existing.st_gid) != 0) {
            // not fatal: an ordinary user saves a file as its own
        }
        if (::fchmod(fd, plan.existing.st_mode & 07777) != 0) {
            ok = false;
            reason = reasonFromErrno("cannot keep the permissions of", plan.target);
        }
    }
    if (ok && !writeAll(fd, bytes, length)) {
        ok = false;
        reason = reasonFromErrno("cannot write", temporary);
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        reason = reasonFromErrno("cannot flush", temporary);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = reasonFromErrno("cannot close", temporary);
    }
    if (ok && std::rename(temporary.c_str(), plan.target.c_str()) != 0) {
        ok = false;
        reason = reasonFromErrno("cannot replace", plan.target);
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolderOf(plan.target);
    return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const uint8_t* bytes, size_t length,
                         std::string* error) {
    std::string reason;
    bool ok = false;
    if (path.empty()) {
        reason = "no file name given";
    } else {
        const WritePlan plan = planWrite(path);
        switch (plan.kind) {
            case WriteKind::Replace:
                ok = replaceAtomically(plan, bytes, length, reason);
                break;
            case WriteKind::WriteThrough:
                ok = writeThrough(plan.target, bytes, length, reason);
                break;
            case WriteKind::Refuse:
                reason = plan.reason;
                break;
        }
    }
    if (!ok && error) *error = reason;
    return ok;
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
