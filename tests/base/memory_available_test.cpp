/*
 * Checks how memory figures are parsed from text, read from system files and combined into the
 * amount a process may use. The parsers and the combining rule are tested on literal values. The
 * reader runs on a small proc/ and sys/ tree that each fixture test writes below its own temporary
 * root, so its results do not depend on the host's control groups. The last test runs reader and
 * combiner on the real machine. Throughout, an empty optional means "no figure known", which is
 * kept distinct from zero bytes.
 */
#include "base/memory_available.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace vorpel {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMiB = uint64_t{1} << 20;

struct SizeCase {
    const char* text;
    std::optional<uint64_t> bytes;
};

// Spaces around the text are accepted but not between number and suffix, and a suffix is a single
// letter. Overflow is refused both in the digits alone (18446744073709551616 is 2^64) and after
// scaling, so a huge size never wraps to a small one.
TEST(MemorySize, ParsesBytesAndBinarySuffixes) {
    const SizeCase cases[] = {
        {"512", 512},
        {"64K", 64 * 1024},
        {"512M", 512 * kMiB},
        {"512m", 512 * kMiB},
        {" 2G ", 2048 * kMiB},
        {"0", 0},
        {"16777215G", uint64_t{16777215} << 30},
        {"17179869184G", std::nullopt},  // 2^34 GiB = 2^64 bytes
        {"18446744073709551616", std::nullopt},
        {"", std::nullopt},
        {"M", std::nullopt},
        {"1.5G", std::nullopt},
        {"-1", std::nullopt},
        {"12X", std::nullopt},
        {"1MB", std::nullopt},
        {"1 G", std::nullopt},
    };
    for (const SizeCase& c : cases) EXPECT_EQ(parseMemorySize(c.text), c.bytes) << c.text;
}

// A field matches by its whole name: "Mem" finds nothing although three names begin with it. A
// value without digits gives no figure.
TEST(MemorySize, ReadsKilobyteFieldsOfProcFiles) {
    const std::string meminfo =
        "MemTotal:       24680648 kB\nMemFree:         1000 kB\nMemAvailable:   24207084 kB\n";
    EXPECT_EQ(parseKilobyteField(meminfo, "MemAvailable"), uint64_t{24207084} * 1024);
    EXPECT_EQ(parseKilobyteField(meminfo, "MemFree"), uint64_t{1000} * 1024);
    EXPECT_EQ(parseKilobyteField(meminfo, "Mem"), std::nullopt);
    EXPECT_EQ(parseKilobyteField("VmPeak:\t  8000 kB\nVmSize:\t  6000 kB\n", "VmSize"),
              uint64_t{6000} * 1024);
    EXPECT_EQ(parseKilobyteField("VmSize: lots\n", "VmSize"), std::nullopt);
}

// The limits build up, so each step adds a smaller figure that takes over. The margin is the
// larger of an eighth and 64 MiB: 8192 - 1024 = 7168, then 256 - 64 = 192, as an eighth would be
// only 32. With 32 MiB left the margin exceeds the figure, and the result stops at 0 instead of
// wrapping.
TEST(MemoryAvailable, TakesTheSmallestFigureLessTheMargin) {
    MemoryLimits limits;
    EXPECT_EQ(memoryAvailableToProcess(limits), std::nullopt);
    limits.machineAvailable = 8192 * kMiB;
    EXPECT_EQ(memoryAvailableToProcess(limits), 7168 * kMiB);  // an eighth kept back
    limits.cgroupRemaining = 256 * kMiB;
    EXPECT_EQ(memoryAvailableToProcess(limits), 192 * kMiB);  // at least 64 MiB kept back
    limits.addressSpaceRemaining = 32 * kMiB;
    EXPECT_EQ(memoryAvailableToProcess(limits), 0u);
}

// A file system of its own below a temporary folder: proc/ and sys/ files as
// a Linux machine with the given control groups lays them out.
class FakeSystem : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep test processes running at once apart; removing the folder
        // first clears what an earlier run with the same id left behind.
        root = fs::temp_directory_path() /
               ("vorpel-memory-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        write("proc/meminfo", "MemTotal: 16777216 kB\nMemAvailable: 8388608 kB\n");
    }
    void TearDown() override { fs::remove_all(root); }

    void write(const std::string& relative, const std::string& text) {
        const fs::path file = root / relative;
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the reader opens it.
        std::ofstream(file) << text;
    }

    fs::path root;
};

constexpr uint64_t kGiB = uint64_t{1} << 30;

TEST_F(FakeSystem, ControlGroupVersion2LimitLessUsageWithoutInactiveCache) {
    write("proc/self/cgroup", "0::/user.slice/app\n");
    write("proc/self/mountinfo",
          "30 23 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n");
    write("sys/fs/cgroup/user.slice/app/memory.max", "2147483648\n");
    write("sys/fs/cgroup/user.slice/app/memory.current", "1610612736\n");
    write("sys/fs/cgroup/user.slice/app/memory.stat", "anon 1\ninactive_file 536870912\n");
    // "max" means no limit, so the parent's larger usage must not lower the result.
    write("sys/fs/cgroup/user.slice/memory.max", "max\n");
    write("sys/fs/cgroup/user.slice/memory.current", "9999999999\n");
    const MemoryLimits limits = readMemoryLimits(root);
    EXPECT_EQ(limits.machineAvailable, 8 * kGiB);
    EXPECT_EQ(limits.cgroupRemaining, kGiB);  // 2 GiB - (1.5 GiB - 0.5 GiB of cache)
    EXPECT_EQ(limits.addressSpaceRemaining, std::nullopt);
}

// The inner group has no limit of its own, so the outer one decides. Its usage is 100 bytes above
// its limit, which must give 0, not a wrapped huge number.
TEST_F(FakeSystem, ControlGroupParentWithLessRoomBinds) {
    write("proc/self/cgroup", "0::/outer/inner\n");
    write("proc/self/mountinfo", "30 23 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n");
    write("sys/fs/cgroup/outer/inner/memory.max", "max\n");
    write("sys/fs/cgroup/outer/inner/memory.current", "100\n");
    write("sys/fs/cgroup/outer/memory.max", "1073741824\n");
    write("sys/fs/cgroup/outer/memory.current", "1073741924\n");  // over its limit
    EXPECT_EQ(readMemoryLimits(root).cgroupRemaining, 0u);
}

// The group path comes from the line naming the memory controller, and \040 in the mount point
// stands for a space. The inner group leaves 512 - (256 - 128) = 384 MiB, far less than the root
// group's huge limit.
TEST_F(FakeSystem, ControlGroupVersion1MemoryHierarchyWithEscapedMountPoint) {
    write("proc/self/cgroup", "5:cpu,cpuacct:/\n4:memory:/jobs/42\n0::/\n");
    write("proc/self/mountinfo",
          "33 32 0:30 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"
          "36 32 0:33 / /sys/fs/cgroup/mem\\040ory rw,relatime - cgroup cgroup rw,memory\n");
    write("sys/fs/cgroup/mem ory/jobs/42/memory.limit_in_bytes", "536870912\n");
    write("sys/fs/cgroup/mem ory/jobs/42/memory.usage_in_bytes", "268435456\n");
    write("sys/fs/cgroup/mem ory/jobs/42/memory.stat", "cache 5\ntotal_inactive_file 134217728\n");
    write("sys/fs/cgroup/mem ory/memory.limit_in_bytes", "9223372036854771712\n");
    write("sys/fs/cgroup/mem ory/memory.usage_in_bytes", "436928512\n");
    EXPECT_EQ(readMemoryLimits(root).cgroupRemaining, uint64_t{384} * kMiB);
}

TEST_F(FakeSystem, GroupOutsideTheMountedRootReadsTheMountPoint) {
    // Inside a cgroup namespace the group path is not below the mount's root.
    write("proc/self/cgroup", "0::/elsewhere\n");
    write("proc/self/mountinfo", "30 23 0:26 /container /sys/fs/cgroup rw - cgroup2 none rw\n");
    write("sys/fs/cgroup/memory.max", "1073741824\n");
    write("sys/fs/cgroup/memory.current", "0\n");
    EXPECT_EQ(readMemoryLimits(root).cgroupRemaining, kGiB);
}

TEST_F(FakeSystem, NoControlGroupLimitAndNoMemInfo) {
    // SetUp wrote this file for every test; without it and without limit files, all figures stay
    // unset.
    fs::remove(root / "proc/meminfo");
    write("proc/self/cgroup", "0::/\n");
    write("proc/self/mountinfo", "30 23 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n");
    const MemoryLimits limits = readMemoryLimits(root);
    EXPECT_EQ(limits.machineAvailable, std::nullopt);
    EXPECT_EQ(limits.cgroupRemaining, std::nullopt);
    EXPECT_EQ(memoryAvailableToProcess(limits), std::nullopt);
}

TEST(MemoryAvailable, ThisMachineReportsWhatItHas) {
    const MemoryLimits limits = readMemoryLimits();
    ASSERT_TRUE(limits.machineAvailable.has_value());
    EXPECT_GT(*limits.machineAvailable, 0u);
    ASSERT_TRUE(memoryAvailableToProcess(limits).has_value());
    // Both sides come from one reading, so memory use changing meanwhile cannot upset the
    // comparison. It is strict because a margin is always kept back.
    EXPECT_LT(*memoryAvailableToProcess(limits), *limits.machineAvailable);
}

}  // namespace
}  // namespace vorpel
