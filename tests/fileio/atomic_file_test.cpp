/*
 * Exercises the atomic writer and the whole-file reader against real files in the system's
 * temporary directory. A test begins with a new empty folder, writes into it, then inspects the
 * result through the reader or direct file system calls. Counting the folder's entries afterwards
 * shows whether a temporary file was left beside the target. The reader tests at the end lean on
 * the writer for their input, so a broken writer can make them fail too.
 */
#include "fileio/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fileio/whole_file_reader.h"

namespace vorpel {
namespace {

namespace fs = std::filesystem;

// Must be called from a running test, because current_test_info() returns null outside one. The
// process id keeps parallel runs apart and the test name keeps tests within a run apart. Removing
// the folder first matters when a process id comes round again, since leftovers would upset the
// entry counts.
fs::path freshFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path folder = fs::temp_directory_path() /
                      ("vorpel-atomic-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Counts direct children only, without descending into subfolders; the iterator already skips the
// "." and ".." entries.
size_t entriesIn(const fs::path& folder) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFile, ReplacesAnExistingFileAndKeepsItsPermissions) {
    const fs::path folder = freshFolder();
    const std::string path = (folder / "out.bin").string();
    ASSERT_TRUE(writeFileAtomically(path, std::string("old contents")));
    // Setting the mode explicitly makes the expected value independent of the process umask, which
    // shapes the mode of a newly created file.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(writeFileAtomically(path, std::vector<uint8_t>{1, 2, 3}));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(readWholeFile(bytes, path, 100), FileReadStatus::Read);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask strips the file type bits that st_mode also carries, leaving just the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(entriesIn(folder), 1u);
}

TEST(AtomicFile, EmptyContent) {
    const fs::path folder = freshFolder();
    const std::string path = (folder / "empty").string();
    // A null pointer is acceptable when the length is zero, and the file must still be created.
    ASSERT_TRUE(writeFileAtomically(path, nullptr, 0));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(AtomicFile, FolderInThePlaceOfTheTargetIsRefused) {
    const fs::path folder = freshFolder();
    // The child folder makes the target non-empty, so the last check can show that the refused
    // write left its contents alone.
    fs::create_directories(folder / "taken" / "child");
    std::string reason;
    EXPECT_FALSE(writeFileAtomically((folder / "taken").string(), std::string("x"), &reason));
    EXPECT_NE(reason.find((folder / "taken").string()), std::string::npos) << reason;
    EXPECT_EQ(entriesIn(folder), 1u) << "no temporary file may be left behind";
    EXPECT_TRUE(fs::is_directory(folder / "taken" / "child"));
}

// The writer is expected to report a missing parent folder and not to create it, hence zero
// entries at the end.
TEST(AtomicFile, FolderThatDoesNotExistGivesAReason) {
    const fs::path folder = freshFolder();
    std::string reason;
    EXPECT_FALSE(
        writeFileAtomically((folder / "missing" / "out").string(), std::string("x"), &reason));
    EXPECT_NE(reason.find("cannot create"), std::string::npos) << reason;
    EXPECT_EQ(entriesIn(folder), 0u);
}

TEST(AtomicFile, SymbolicLinkKeepsTheLinkAndReplacesTheFileItNames) {
    const fs::path folder = freshFolder();
    fs::create_directories(folder / "real");
    const fs::path real = folder / "real" / "object.qdo";
    const fs::path link = folder / "link.qdo";
    ASSERT_TRUE(writeFileAtomically(real.string(), std::string("old")));
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    // A relative link target is resolved from the folder that holds the link, not from the working
    // directory. The writer has to do the same to reach real/object.qdo.
    fs::create_symlink(fs::path("real") / "object.qdo", link);

    ASSERT_TRUE(writeFileAtomically(link.string(), std::string("new")));
    // Renaming a new file onto the link's own path would turn it into a regular file and leave the
    // old contents in the real one.
    EXPECT_TRUE(fs::is_symlink(link));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(readWholeFile(bytes, real.string(), 100), FileReadStatus::Read);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entriesIn(folder / "real"), 1u);
}

// A rename over a pipe or a device would replace the node itself; the bytes
// must reach whoever reads it.
TEST(AtomicFile, PipeIsWrittenInPlace) {
    const fs::path folder = freshFolder();
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opened first and without blocking, so the writer finds a reader and a
    // faulty rename shows as missing bytes rather than a hang.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string reason;
    EXPECT_TRUE(writeFileAtomically(pipe.string(), std::string("through"), &reason)) << reason;
    char got[16] = {};
    const ssize_t count = ::read(reader, got, sizeof got);
    ::close(reader);
    // A failed read returns -1, which would become a huge length if cast directly, so anything not
    // positive compares as an empty string.
    EXPECT_EQ(std::string(got, count > 0 ? static_cast<size_t>(count) : 0), "through");
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
    EXPECT_EQ(entriesIn(folder), 1u);
}

// The name is 250 + 4 = 254 bytes long, and common file systems allow 255. A temporary name made
// by adding a longer suffix to the target's name would not fit.
TEST(AtomicFile, TargetNameAtTheLengthLimit) {
    const fs::path folder = freshFolder();
    const std::string path = (folder / (std::string(250, 'n') + ".qdo")).string();
    std::string reason;
    EXPECT_TRUE(writeFileAtomically(path, std::string("x"), &reason)) << reason;
    EXPECT_EQ(entriesIn(folder), 1u);
}

TEST(WholeFileReader, RefusesFilesAboveTheLimit) {
    const fs::path folder = freshFolder();
    const std::string path = (folder / "big").string();
    ASSERT_TRUE(writeFileAtomically(path, std::vector<uint8_t>(70000, 7)));
    std::vector<uint8_t> bytes;
    std::string reason;
    // The limit is inclusive: 70000 bytes are refused at 69999 and accepted at 70000.
    EXPECT_EQ(readWholeFile(bytes, path, 69999, &reason), FileReadStatus::TooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(readWholeFile(bytes, path, 70000), FileReadStatus::Read);
    EXPECT_EQ(bytes.size(), 70000u);
}

TEST(WholeFileReader, MissingFileAndFolder) {
    const fs::path folder = freshFolder();
    // Starts with one element so that the emptiness check proves a failed read clears old
    // contents.
    std::vector<uint8_t> bytes{1};
    std::string reason;
    EXPECT_EQ(readWholeFile(bytes, (folder / "missing").string(), 10, &reason),
              FileReadStatus::CannotOpen);
    EXPECT_NE(reason.find("No such file"), std::string::npos) << reason;
    EXPECT_TRUE(bytes.empty());
    // A read-only open of a directory can succeed on POSIX systems, so the reader cannot rely on
    // that call failing to turn a folder down.
    EXPECT_EQ(readWholeFile(bytes, folder.string(), 10), FileReadStatus::CannotOpen);
}

}  // namespace
}  // namespace vorpel
