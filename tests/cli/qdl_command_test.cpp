// `vorpel-cli qdl`: dump then build gives back every shipped library byte
// for byte, a recipe error names the file and the line and writes nothing,
// and the usage and file errors end with their exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_run_support.h"
#include "fileio/object_file.h"
#include "texture/qdl_codec.h"
#include "texture/qdl_text.h"

namespace vorpel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using test::readFileBytes;
using test::readFileText;
using test::writeFileText;

// Drives the qdl subcommand through its two actions, dump from library to recipe text on stdout
// and build from recipe to library file, and compares the results with the original bytes and with
// the library functions called in process. Inputs are written into the fixture's folder, and the
// tool finds them by bare names such as recipe.txt because it runs there. Exit codes follow one
// scheme: 1 for wrong usage, 2 for input that cannot be read or parsed, 3 for output that cannot
// be written.
const std::string kExamples = VORPEL_EXAMPLES_DIR;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class QdlCommandTest : public test::CliFolderTest {};

TEST_F(QdlCommandTest, DumpThenBuildGivesBackEveryShippedLibrary) {
    // Counted so that a folder without any .qdl file fails at the end instead of passing with
    // nothing compared.
    size_t libraries = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(kExamples)) {
        if (entry.path().extension() != ".qdl") continue;
        ++libraries;
        const std::string name = entry.path().filename().string();
        const test::CliRun dump = run({"qdl", "dump", entry.path().string()});
        ASSERT_EQ(dump.exitCode, 0) << name << ": " << dump.err;
        EXPECT_EQ(dump.err, "") << name;
        const Bytes original = readFileBytes(entry.path().string());
        std::string inProcess;
        ASSERT_EQ(DumpQdlText(inProcess, original.data(), original.size()).code, kQdlRead);
        // Ties the printed text to DumpQdlText, so the command may add nothing of its own to
        // stdout, not even a closing line.
        EXPECT_EQ(dump.out, inProcess) << name;

        writeFileText(path("recipe.txt"), dump.out);
        const test::CliRun build = run({"qdl", "build", "recipe.txt", "--out", "rebuilt.qdl"});
        ASSERT_EQ(build.exitCode, 0) << name << ": " << build.err;
        // Joining both streams checks in one comparison that a successful build is silent.
        EXPECT_EQ(build.out + build.err, "") << name;
        EXPECT_EQ(readFileBytes(path("rebuilt.qdl")), original) << name;
    }
    EXPECT_GE(libraries, 1u);
}

TEST_F(QdlCommandTest, DumpOfAnObjectIsItsEmbeddedLibrary) {
    CModelObject object;
    ObjectFile file(kExamples + "/rock.qdo", object);
    ASSERT_EQ(file.loadFile(TexturePixels::Skip), kQdoRead);
    Bytes embedded;
    // The expected bytes come from writing the loaded textures again, not from cutting them out of
    // the .qdo file. Loading without pixels is enough for that.
    ASSERT_TRUE(WriteLibrary(object.textures, embedded));

    const test::CliRun dump = run({"qdl", "dump", kExamples + "/rock.qdo"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    writeFileText(path("rock.txt"), dump.out);
    ASSERT_EQ(run({"qdl", "build", "rock.txt", "--out", "rock.qdl"}).exitCode, 0);
    EXPECT_EQ(readFileBytes(path("rock.qdl")), embedded);
}

TEST_F(QdlCommandTest, RecipeErrorNamesFileAndLineAndWritesNothing) {
    // The unknown name stands on the third line, after a valid header and a valid operation, so
    // the reported number shows that lines are counted from 1.
    writeFileText(path("bad.txt"), "texture 64x64\n  Clouds redOctaves=5\n  Clods\n");
    writeFileText(path("old.qdl"), "previous library");

    // One output exists already and the other does not: a failed build must leave the first as it
    // was and must not create the second.
    for (const char* output : {"old.qdl", "new.qdl"}) {
        const test::CliRun build = run({"qdl", "build", "bad.txt", "--out", output});
        EXPECT_EQ(build.exitCode, 2) << output;
        EXPECT_EQ(build.err,
                  "vorpel-cli qdl: bad.txt:3: unknown operation 'Clods'; nothing written\n");
        EXPECT_EQ(build.out, "");
    }
    EXPECT_EQ(readFileText(path("old.qdl")), "previous library");
    EXPECT_FALSE(fs::exists(path("new.qdl")));
    // Looks at the whole folder, so that a temporary file left by the failed build is found as
    // well.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "bad.txt" || name == "old.qdl") << "left behind: " << name;
    }
}

TEST_F(QdlCommandTest, UsageAndFileErrors) {
    writeFileText(path("recipe.txt"), "texture 32x32\nEmboss\n");
    writeFileText(path("not-a-library.bin"), "Z123");
    // The third byte announces one texture, and the data stops two bytes later, in the middle of
    // it.
    const Bytes truncated = {kQdlMagic, kQdlVersion, 1, 8, 8};
    test::writeFileText(path("truncated.qdl"), std::string(truncated.begin(), truncated.end()));
    // The message is a part that stderr must contain, not its full text.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"NoAction", {"qdl"}, 1, "expects dump FILE or build RECIPE"},
        {"UnknownAction", {"qdl", "print", "x"}, 1, "unknown action 'print'"},
        {"BuildWithoutOut", {"qdl", "build", "recipe.txt"}, 1, "build needs --out"},
        {"DumpWithOut", {"qdl", "dump", "recipe.txt", "--out", "x"}, 1, "no --out"},
        {"TwoFiles", {"qdl", "dump", "a.qdl", "b.qdl"}, 1, "dump expects one FILE"},
        {"OutIsTheRecipe",
         {"qdl", "build", "recipe.txt", "--out", "recipe.txt"},
         1,
         "is the recipe itself"},
        {"MissingRecipe", {"qdl", "build", "missing.txt", "--out", "x.qdl"}, 2, "missing.txt"},
        {"MissingLibrary", {"qdl", "dump", "missing.qdl"}, 2, "missing.qdl"},
        {"NotALibrary", {"qdl", "dump", "not-a-library.bin"}, 2, "not a Vorpel object"},
        {"TruncatedLibrary", {"qdl", "dump", "truncated.qdl"}, 2, "truncated"},
        {"UnwritableOutput",
         {"qdl", "build", "recipe.txt", "--out", "no/such/folder/x.qdl"},
         3,
         "x.qdl"},
    };
    for (const Case& c : cases) {
        const test::CliRun result = run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << ": " << result.err;
        EXPECT_TRUE(contains(result.err, c.message)) << c.name << ": " << result.err;
        EXPECT_EQ(result.out, "") << c.name;
    }
    // One case names the recipe as its own output, so the recipe must still hold its text after
    // all the runs.
    EXPECT_EQ(readFileText(path("recipe.txt")), "texture 32x32\nEmboss\n");
}

TEST_F(QdlCommandTest, DumpWarnsOfBytesAfterTheLibrary) {
    // Built from single characters because the third byte is zero, the count of textures, and a
    // string literal would end there. The library takes three bytes, which leaves x and y as the
    // two that the warning counts.
    const std::string stream = {static_cast<char>(kQdlMagic), static_cast<char>(kQdlVersion), 0,
                                'x', 'y'};
    writeFileText(path("tail.qdl"), stream);
    const test::CliRun dump = run({"qdl", "dump", "tail.qdl"});
    // Trailing bytes bring a warning on stderr but no failure: the dump is still printed and the
    // exit code stays 0.
    EXPECT_EQ(dump.exitCode, 0);
    EXPECT_TRUE(contains(dump.err, "warning: tail.qdl: the 2 bytes after the library")) << dump.err;
    EXPECT_TRUE(contains(dump.out, "0 textures")) << dump.out;
}

TEST_F(QdlCommandTest, HelpShowsTheRecipe) {
    const test::CliRun help = run({"qdl", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(contains(help.out, "vorpel-cli qdl build RECIPE --out LIB.QDL"));
    // The general help must list the subcommand too.
    EXPECT_TRUE(contains(run({"--help"}).out, "qdl"));
}

}  // namespace
}  // namespace vorpel
