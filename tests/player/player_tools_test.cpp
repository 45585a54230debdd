// The player's tools against the modeler's command line: vp-dump writes the
// bytes of `vorpel-cli mesh --format vmesh` and `vorpel-cli textures --format
// raw`, vp-view the picture of `vorpel-cli render`, and vp-dump --check
// accepts the conformance vectors and refuses a changed one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_run_support.h"
#include "cli/generated_objects.h"

namespace vorpel::test {
namespace {

// Runs the modeler's and the player's programs as separate processes and judges them by exit code,
// output text and the files they leave. Where two programs are compared, both get the same object
// and the same view options, write under relative names in the fixture's folder, and are read back
// through path(). Exit codes are asserted before those files are read, so a failed run is not
// mistaken for a difference in content. The objects come from objects(): the .qdo examples on disk
// and three built from fixed seeds.
std::string example(const std::string& name) {
    return std::string(VORPEL_EXAMPLES_DIR) + "/" + name;
}

class PlayerTools : public CliFolderTest {
  protected:
    // The objects compared: the examples and a few generated ones.
    std::vector<std::string> objects() {
        std::vector<std::string> paths;
        for (const auto& file : std::filesystem::directory_iterator(VORPEL_EXAMPLES_DIR)) {
            // The iterator gives no fixed order, so the callers put the object's name in the trace
            // and depend on no sequence.
            if (file.path().extension() == ".qdo") paths.push_back(file.path().string());
        }
        // The seed is part of the file name, so a trace ending in generated-11.qdo tells which
        // seed to build again.
        for (uint64_t seed : {3u, 11u, 42u}) {
            const std::vector<uint8_t> image = cli::generatedObject(seed);
            const std::string generated = path("generated-" + std::to_string(seed) + ".qdo");
            writeFileText(generated, std::string(image.begin(), image.end()));
            paths.push_back(generated);
        }
        return paths;
    }
};

TEST_F(PlayerTools, DumpIsTheModelersMeshAndTextures) {
    for (const std::string& object : objects()) {
        SCOPED_TRACE(object);
        // An empty view stands for the finished result. Each other view is one option and its
        // value, and the failure message below counts on exactly those two entries.
        for (const std::vector<std::string>& view : std::vector<std::vector<std::string>>{
                 {}, {"--stage", "0"}, {"--morph", "0.5"}, {"--morph", "0.73"}}) {
            std::vector<std::string> core = {"mesh",  object,  "--format",
                                             "vmesh", "--out", "core.vmesh"};
            std::vector<std::string> player = {object, "--mesh", "player.vmesh"};
            // The same options go to the end of both command lines, so the two meshes can differ
            // only through the programs themselves.
            core.insert(core.end(), view.begin(), view.end());
            player.insert(player.end(), view.begin(), view.end());
            const CliRun coreRun = run(core);
            const CliRun playerRun = runProgram(VP_DUMP_PATH, player);
            ASSERT_EQ(coreRun.exitCode, 0) << coreRun.err;
            ASSERT_EQ(playerRun.exitCode, 0) << playerRun.err;
            EXPECT_EQ(readFileBytes(path("core.vmesh")), readFileBytes(path("player.vmesh")))
                << (view.empty() ? "result" : view[0] + " " + view[1]);
        }
        ASSERT_EQ(run({"textures", object, "--format", "raw", "--out", "core"}).exitCode, 0);
        ASSERT_EQ(runProgram(VP_DUMP_PATH, {object, "--textures", "player"}).exitCode, 0);
        // The modeler's folder leads the comparison: each file in it needs a file of the same name
        // and bytes under player/.
        for (const auto& file : std::filesystem::directory_iterator(path("core"))) {
            const std::string name = file.path().filename().string();
            EXPECT_EQ(readFileBytes(file.path().string()), readFileBytes(path("player/" + name)))
                << name;
        }
        // Both folders go before the next object. Otherwise an object with fewer textures would be
        // compared with files left over from the one before it.
        std::filesystem::remove_all(path("core"));
        std::filesystem::remove_all(path("player"));
    }
}

TEST_F(PlayerTools, ConformanceVectorsCheckAndAChangedOneFails) {
    ASSERT_EQ(run({"conformance", "vectors", "--generated", "6"}).exitCode, 0);
    int files = 0;
    for (const auto& file : std::filesystem::directory_iterator(path("vectors"))) {
        // Vectors lie in pairs, and the .sha256 file leads to its object: rock.sha256 has the stem
        // rock, which gives rock.qdo in the same folder.
        if (file.path().extension() != ".sha256") continue;
        const std::string object =
            file.path().parent_path() / (file.path().stem().string() + ".qdo");
        const CliRun check = runProgram(VP_DUMP_PATH, {object, "--check", file.path().string()});
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
        ++files;
    }
    // The 6 repeats the --generated count above and the 7 is the number of vectors written
    // besides. The sum also catches an empty folder, for which the loop would pass without one
    // check.
    EXPECT_EQ(files, 7 + 6);
    // One digit of rock's first stage changed.
    std::string text = readFileText(path("vectors/rock.sha256"));
    const size_t stage = text.find("stage 0 ");
    ASSERT_NE(stage, std::string::npos);
    // The character before the line's newline is the last digit of the stage 0 entry.
    char& digit = text[text.find('\n', stage) - 1];
    // A 0 becomes 1 and anything else becomes 0, so the text changes whatever digit was there and
    // still holds a valid one.
    digit = digit == '0' ? '1' : '0';
    writeFileText(path("changed.sha256"), text);
    const CliRun changed =
        runProgram(VP_DUMP_PATH, {path("vectors/rock.qdo"), "--check", path("changed.sha256")});
    EXPECT_EQ(changed.exitCode, 4);
    EXPECT_NE(changed.err.find("stage 0 differs"), std::string::npos) << changed.err;
}

TEST_F(PlayerTools, ViewIsTheModelersRender) {
    struct View {
        std::vector<std::string> options;
    };
    // The sizes cover frames wider than tall (240x180, 200x150) and one taller than wide
    // (160x200), and the last view adds a negative angle.
    const View views[] = {{{"--size", "240x180"}},
                          {{"--turn", "30,20,10", "--size", "200x150"}},
                          {{"--distance", "2.2", "--turn", "-75,140,5", "--size", "160x200"}}};
    for (const std::string& object : objects()) {
        SCOPED_TRACE(object);
        for (const View& view : views) {
            std::vector<std::string> core = {"render", object, "--out", "core.png"};
            std::vector<std::string> player = {object, "--out", "player.png"};
            core.insert(core.end(), view.options.begin(), view.options.end());
            player.insert(player.end(), view.options.begin(), view.options.end());
            const CliRun coreRun = run(core);
            ASSERT_EQ(coreRun.exitCode, 0) << coreRun.err;
            const CliRun playerRun = runProgram(VP_VIEW_PATH, player);
            ASSERT_EQ(playerRun.exitCode, 0) << playerRun.err;
            RgbImage a, b;
            ASSERT_TRUE(readPng(a, path("core.png")));
            ASSERT_TRUE(readPng(b, path("player.png")));
            EXPECT_EQ(a.width, b.width);
            EXPECT_EQ(a.height, b.height);
            // Comparing inside EXPECT_TRUE keeps a failure from printing two whole pixel arrays.
            EXPECT_TRUE(a.pixels == b.pixels);
        }
    }
}

TEST_F(PlayerTools, FeaturesNameWhatTheRockUses) {
    const CliRun features = run({"features", example("rock.qdo")});
    ASSERT_EQ(features.exitCode, 0) << features.err;
    for (const char* line : {"#define VP_ONLY_FEATURES 1", "#define VP_USE_ENTRY_SPHERE 1",
                             "#define VP_USE_ENTRY_DISPLACE 1", "#define VP_USE_GENERATOR_CLOUDS 1",
                             "#define VP_USE_RENDER_OUTLINE 1"}) {
        EXPECT_NE(features.out.find(line), std::string::npos) << line;
    }
    // The bare name is searched for, without the #define, so a mention in any form would fail the
    // test.
    EXPECT_EQ(features.out.find("VP_USE_ENTRY_QUAD"), std::string::npos);
    EXPECT_EQ(features.out.find("VP_USE_GENERATOR_TEXT"), std::string::npos);
}

// The example demo offscreen: a 640 x 480 TGA of the lit, textured rock.
TEST_F(PlayerTools, DemoDrawsTheRockOffscreen) {
    const CliRun demo = runProgram(VP_DEMO_PATH, {"--frames", "12", "--out", "rock.tga"});
    ASSERT_EQ(demo.exitCode, 0) << demo.err;
    const std::vector<uint8_t> tga = readFileBytes(path("rock.tga"));
    // An 18-byte header and three bytes a pixel make 921618 bytes, with nothing after the pixels.
    // This is an ASSERT because the lines below index into the data.
    ASSERT_EQ(tga.size(), 18u + 640u * 480u * 3u);
    // Type 2 is uncompressed true colour in the TGA format. Width and height follow as
    // little-endian 16-bit values, so 640 is stored as 0x80, 0x02.
    EXPECT_EQ(tga[2], 2);
    EXPECT_EQ(tga[12] | tga[13] << 8, 640);
    EXPECT_EQ(tga[14] | tga[15] << 8, 480);
    size_t lit = 0;
    // The comparison binds looser than the sums and yields 0 or 1, so this counts pixels whose
    // three channels add up to more than 60. The order of the channels does not matter.
    for (size_t k = 18; k < tga.size(); k += 3) lit += tga[k] + tga[k + 1] + tga[k + 2] > 60;
    // The rock covers a good part of the frame, its outline around it.
    EXPECT_GT(lit, 640u * 480u / 10);
    // Of 307200 pixels, more than 30720 and fewer than 276480 must be lit, which rules out both an
    // empty and a filled frame.
    EXPECT_LT(lit, 640u * 480u * 9 / 10);
}

}  // namespace
}  // namespace vorpel::test
