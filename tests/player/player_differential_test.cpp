// The player against the core: the same bytes read and built by both give
// the same texture bytes and the same vertices, normals, texture coordinates
// and faces, bit for bit, at every stage and along the morph.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/generated_objects.h"
#include "player/player_oracle.h"
#include "texture/qdl_codec.h"

namespace vorpel::testing {
using cli::Dice;
using cli::generatedLibrary;
using cli::generatedObject;
namespace {

TEST(PlayerDifferential, EveryExampleAsArrayAndImage) {
    const std::vector<std::string> names = exampleObjects();
    // With few or no examples found, the loop below would pass without testing much, so the count
    // is checked first.
    ASSERT_GE(names.size(), 6u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> image = readFileBytes(examplePath(name));
        std::unique_ptr<CoreObject> core = loadInCore(image);
        ASSERT_EQ(core->code, 0);
        // The player takes both the whole image and the array without its two header bytes, and
        // must build the same from either.
        for (const std::vector<uint8_t>& bytes : {image, arrayBytes(image)}) {
            std::unique_ptr<PlayerObject> player = buildInPlayer(bytes);
            ASSERT_EQ(player->code, VP_OK);
            // sameBuild leaves the core's result blended at the last morph position, so each round
            // needs a freshly loaded core to compare the unblended result first.
            core = loadInCore(image);
            EXPECT_TRUE(sameBuild(*core, *player->player, kMorphPositions));
        }
    }
}

TEST(PlayerDifferential, ObjectWithoutLibraryUsesTheGivenOne) {
    const std::vector<uint8_t> image = readFileBytes(examplePath("bare-sphere.qdo"));
    for (const char* libraryName : {"showcase.qdl", "textures.qdl"}) {
        SCOPED_TRACE(libraryName);
        const std::vector<uint8_t> library = readFileBytes(examplePath(libraryName));
        // The library goes into the core's object before the image is read, and to the player as a
        // separate input.
        std::unique_ptr<CoreObject> core = loadInCore(image, &library);
        ASSERT_EQ(core->code, 0);
        std::unique_ptr<PlayerObject> player = buildInPlayer(arrayBytes(image), &library);
        ASSERT_EQ(player->code, VP_OK);
        EXPECT_TRUE(sameBuild(*core, *player->player, kMorphPositions));
    }
}

TEST(PlayerDifferential, ObjectWithItsOwnLibraryIgnoresTheGivenOne) {
    const std::vector<uint8_t> image = readFileBytes(examplePath("rock.qdo"));
    const std::vector<uint8_t> library = readFileBytes(examplePath("textures.qdl"));
    // The core reads textures.qdl first and then the rock over it, so sameBuild compares the
    // textures left after the rock's own library has been read.
    std::unique_ptr<CoreObject> core = loadInCore(image, &library);
    std::unique_ptr<PlayerObject> player = buildInPlayer(image, &library);
    ASSERT_EQ(player->code, VP_OK);
    EXPECT_TRUE(sameBuild(*core, *player->player));
}

TEST(PlayerDifferential, ShippedLibraries) {
    const std::vector<uint8_t> empty = {0, 0, 0};  // no library, no entry, no layer
    for (const char* name : {"showcase.qdl", "textures.qdl"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> library = readFileBytes(examplePath(name));
        TextureLibrary core;
        ASSERT_EQ(ReadLibrary(core, library.data(), library.size()).code, kQdlRead);
        core.GenerateAll();
        // An object with nothing in it lets the library's textures be built and compared on their
        // own, without stages or layers.
        std::unique_ptr<PlayerObject> player = buildInPlayer(empty, &library);
        ASSERT_EQ(player->code, VP_OK);
        EXPECT_TRUE(sameTextures(core, *player->player));
    }
}

}  // namespace

namespace {

// 300 objects in six runs of 50 seeds, which ctest runs side by side.
class GeneratedObjects : public ::testing::TestWithParam<uint64_t> {};

TEST_P(GeneratedObjects, BuildAsTheCoreDoes) {
    int built = 0;
    // The parameter is the first of 50 seeds: 100 stands for seeds 100 to 149.
    for (uint64_t seed = GetParam(); seed < GetParam() + 50; ++seed) {
        const std::vector<uint8_t> image = generatedObject(seed);
        EXPECT_TRUE(agree(image)) << "seed " << seed;
        // agree also passes when both sides refuse, so the objects the core reads are counted
        // separately.
        built += loadInCore(image)->code == 0;
    }
    // Most generated objects read: the cases test building, not refusing.
    EXPECT_GT(built, 40);
}

// The step between the values must equal the 50 seeds run per case, or seeds would repeat or be
// skipped.
INSTANTIATE_TEST_SUITE_P(PlayerDifferential, GeneratedObjects,
                         ::testing::Values(0, 50, 100, 150, 200, 250));

TEST(PlayerDifferential, GeneratedLibrariesGivenSeparately) {
    for (uint64_t seed = 0; seed < 60; ++seed) {
        // The offsets keep the seeds apart: libraries use 1000 to 1059 and objects 5000 to 5059,
        // clear of the 0 to 299 above.
        Dice dice(seed + 1000);
        const std::vector<uint8_t> library = generatedLibrary(dice, 6);
        const std::vector<uint8_t> image = generatedObject(seed + 5000, false);
        EXPECT_TRUE(agree(image, &library)) << "seed " << seed;
    }
}

}  // namespace
}  // namespace vorpel::testing
