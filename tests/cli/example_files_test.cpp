// vorpel-make-examples writes every shipped example object and library byte
// for byte as they are in examples/, so the files there are the recipes in
// code and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_run_support.h"

namespace vorpel {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;

const std::string kExamples = VORPEL_EXAMPLES_DIR;

class ExampleFilesTest : public test::CliFolderTest {};

TEST_F(ExampleFilesTest, TheGeneratorWritesEveryShippedExampleByteForByte) {
    for (const char* recipe : {"showcase.qdl.txt", "textures.qdl.txt"})
        fs::copy_file(kExamples + "/" + recipe, path(recipe));
    const test::CliRun made = runProgram(VORPEL_MAKE_EXAMPLES_PATH, {folder});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.out + made.err, "");

    size_t compared = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(kExamples)) {
        const fs::path file = entry.path();
        if (file.extension() != ".qdo" && file.extension() != ".qdl") continue;
        ++compared;
        const std::string name = file.filename().string();
        ASSERT_TRUE(fs::exists(path(name))) << name << " is not made by the generator";
        EXPECT_EQ(readFileBytes(path(name)), readFileBytes(file.string())) << name;
    }
    EXPECT_EQ(compared, 9u);  // seven objects and two libraries
}

}  // namespace
}  // namespace vorpel
