// Small hostile files given to vorpel-cli under a low VORPEL_MEMORY_LIMIT:
// refused or accepted as the budget says, quickly, and the process never
// holds more memory than the limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileio/object_file.h"
#include "model/memory_budget.h"

namespace vorpel {
namespace {

namespace fs = std::filesystem;

const std::string kHostile = std::string(VORPEL_TEST_DATA_DIR) + "/hostile/";

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ToolRun {
    int exitCode = -1;
    std::string err;
    uint64_t peakResidentBytes = 0;
    double seconds = 0.0;
};

// Runs vorpel-cli with args in folder and VORPEL_MEMORY_LIMIT set to limit,
// through the launcher that reports its peak resident memory.
ToolRun runTool(const std::vector<std::string>& args, const std::string& limit,
                const std::string& folder) {
    const std::string errPath = folder + "/stderr.txt";
    const std::string reportPath = folder + "/peak.txt";
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(120);
        setenv(kMemoryLimitVariable, limit.c_str(), 1);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = open("/dev/null", O_WRONLY);
        if (err < 0 || out < 0 || dup2(err, 2) < 0 || dup2(out, 1) < 0) _exit(121);
        std::vector<char*> argv = {const_cast<char*>(VORPEL_PEAK_MEMORY_PATH),
                                   const_cast<char*>(reportPath.c_str()),
                                   const_cast<char*>(VORPEL_CLI_PATH)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(VORPEL_PEAK_MEMORY_PATH, argv.data());
        _exit(122);
    }
    ToolRun run;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = readText(errPath);
    run.peakResidentBytes = std::stoull("0" + readText(reportPath)) * 1024;  // kilobytes
    return run;
}

class HostileFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = (fs::temp_directory_path() /
                  ("vorpel-hostile-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .string();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string folder;
};

struct HostileCase {
    const char* name;
    std::vector<std::string> args;  // file names below tests/data/hostile/ are prefixed
    const char* limit;
    uint64_t limitBytes;
    bool refused;
    const char* message;  // part of the refusal's message
};

constexpr uint64_t kMiB = uint64_t{1} << 20;

std::vector<HostileCase> hostileCases() {
    return {
        // 536 bytes: a 499 x 499 sphere and 254 clones, 256 meshes of 27.8 MB.
        {"SphereWith254Clones",
         {"mesh", kHostile + "sphere-499-254-clones.qdo", "--out", "out.vmesh"},
         "1G",
         1024 * kMiB,
         true,
         "the object needs 7132524700 bytes (6.6 GiB) of memory"},
        // 88 bytes: the same sphere and 30 clones.
        {"SphereWith30Clones",
         {"mesh", kHostile + "sphere-499-30-clones.qdo", "--out", "out.vmesh"},
         "512M",
         512 * kMiB,
         true,
         "the object needs 898092188 bytes"},
        {"QuadWith254Clones",
         {"mesh", kHostile + "quad-200-254-clones.qdo", "--out", "out.vmesh"},
         "256M",
         256 * kMiB,
         true,
         "the object needs 1139899556 bytes"},
        {"QuadWith8Clones",
         {"mesh", kHostile + "quad-200-8-clones.qdo", "--out", "out.vmesh"},
         "256M",
         256 * kMiB,
         false,
         ""},
        // 255 textures of 512 x 512, each blurred by both 9 x 9 kernels.
        {"LibraryOf255Textures",
         {"textures", kHostile + "library-255-512-widest.qdl", "--out", "pictures"},
         "128M",
         128 * kMiB,
         true,
         "the texture library needs"},
        {"LibraryOf255TexturesInAnObject",
         {"mesh", kHostile + "library-255-512-widest.qdo", "--out", "out.vmesh"},
         "128M",
         128 * kMiB,
         true,
         "the object needs"},
        {"LibraryOf255TexturesBesideAnObject",
         {"mesh", kHostile + "quad-200-8-clones.qdo", "--library",
          kHostile + "library-255-512-widest.qdl", "--out", "out.vmesh"},
         "128M",
         128 * kMiB,
         true,
         "the texture library needs"},
        {"LibraryOf4Textures",
         {"textures", kHostile + "library-4-64-widest.qdl", "--out", "pictures"},
         "128M",
         128 * kMiB,
         false,
         ""},
        // Listing a recipe evaluates nothing.
        {"InfoOfTheSphereWith254Clones",
         {"info", kHostile + "sphere-499-254-clones.qdo"},
         "64M",
         64 * kMiB,
         false,
         ""},
    };
}

TEST_F(HostileFiles, RefusedOrAcceptedAsTheBudgetSays) {
    for (const HostileCase& c : hostileCases()) {
        const ToolRun run = runTool(c.args, c.limit, folder);
        if (c.refused) {
            EXPECT_EQ(run.exitCode, 2) << c.name << ": " << run.err;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
            EXPECT_NE(run.err.find("allowed by VORPEL_MEMORY_LIMIT"), std::string::npos)
                << c.name << ": " << run.err;
            EXPECT_LT(run.seconds, 1.0) << c.name;
        } else {
            EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
        }
        EXPECT_GT(run.peakResidentBytes, 0u) << c.name << ": no peak reported";
        EXPECT_LT(run.peakResidentBytes, c.limitBytes) << c.name;
    }
}

TEST_F(HostileFiles, OneByteUnderTheNeededBytesIsRefused) {
    const std::string file = kHostile + "quad-200-8-clones.qdo";
    CModelObject object;
    ObjectFile reader(file, object);
    reader.countStackEvaluation(false);
    ASSERT_EQ(reader.loadFile(TexturePixels::Skip), kQdoRead);
    const uint64_t needed = stackEvaluationBytes(object.meshStack);
    // 9 entries and result, 200 x 200 each, and the faces around each vertex
    // they share: 4 x (40 000 + 1 + 3 x 79 202) bytes, 16 for each of its
    // (at most) 20 chunks of vertices and their end, 32 for each of at most 40 000 / 16
    // runs of vertices that need no lists, and a bit for each whole block of
    // 32 faces, in 64-bit words.
    ASSERT_EQ(needed, 10 * uint64_t{4448080} + 4 * (40000 + 1 + 3 * 79202) + 16 * (20 + 1) +
                          32 * (40000 / 16) + 8 * ((79202 / 32 + 63) / 64));

    const std::vector<std::string> args = {"mesh", file, "--out", "out.vmesh"};
    const ToolRun fits = runTool(args, std::to_string(needed), folder);
    EXPECT_EQ(fits.exitCode, 0) << fits.err;
    const ToolRun over = runTool(args, std::to_string(needed - 1), folder);
    EXPECT_EQ(over.exitCode, 2) << over.err;
    EXPECT_NE(over.err.find("needs " + std::to_string(needed) + " bytes"), std::string::npos)
        << over.err;
}

}  // namespace
}  // namespace vorpel
