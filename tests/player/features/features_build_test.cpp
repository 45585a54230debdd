// A player built with the rock's feature header builds the rock as the core
// does, refuses every object that uses more, and still does nothing for
// codes the modeler itself does not know.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/player_oracle.h"

namespace vorpel::testing {
namespace {

TEST(PlayerWithFeatureHeader, BuildsTheRockAsTheCoreDoes) {
    const std::vector<uint8_t> image = readFileBytes(examplePath("rock.qdo"));
    std::unique_ptr<PlayerObject> player = buildInPlayer(arrayBytes(image));
    ASSERT_EQ(player->code, VP_OK);
    std::unique_ptr<CoreObject> core = loadInCore(image);
    EXPECT_TRUE(sameBuild(*core, *player->player, kMorphPositions));
}

TEST(PlayerWithFeatureHeader, RefusesObjectsThatUseMore) {
    for (const std::string& name : exampleObjects()) {
        if (name == "rock.qdo") continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(buildInPlayer(readFileBytes(examplePath(name)))->code, VP_ERR_FEATURE);
    }
    // A layer in Wireframe mode added to the rock.
    std::vector<uint8_t> rock = readFileBytes(examplePath("rock.qdo"));
    rock[4] += 1;
    for (uint8_t byte : {2, 200, 200, 200, 255, 1, 0, 0, 0, 0, 0, 2}) rock.push_back(byte);
    EXPECT_EQ(buildInPlayer(rock)->code, VP_ERR_FEATURE);
}

TEST(PlayerWithFeatureHeader, UnknownCodesAreNoFeature) {
    // A 32 x 32 texture with generator 20 and filter 120, an entry of kind 9,
    // a modifier of kind 5 and a layer of mode 12: all do nothing.
    const std::vector<uint8_t> object = {1, 1, 1,  76, 15, 1, 5, 5, 2, 20, 255, 0, 120, 9,
                                         1, 5, 12, 1,  2,  3, 4, 1, 0, 0,  0,   0, 0};
    std::unique_ptr<PlayerObject> player = buildInPlayer(object);
    ASSERT_EQ(player->code, VP_OK);
    std::vector<uint8_t> image = object;
    image.insert(image.begin(), {'O', 2});
    std::unique_ptr<CoreObject> core = loadInCore(image);
    EXPECT_TRUE(sameBuild(*core, *player->player));
}

}  // namespace
}  // namespace vorpel::testing
