#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "texture/texture_filters.h"
#include "texture/texture_op.h"

namespace vorpel {
namespace {

struct GreyCase {
    const char* name;
    uint8_t red, green, blue;
    uint8_t expected;
};

// The single-precision 1/3 is slightly above 1/3, so multiples of 3 land just
// above their third and stay there.
const GreyCase kGreyCases[] = {
    {"WhiteStaysWhite", 255, 255, 255, 255},  // 765 * f32(1/3) = 255.0000076
    {"OnesStayOnes", 1, 1, 1, 1},
    {"MixedTruncates", 10, 20, 31, 20},  // 61 / 3 = 20.33
    {"BlackStaysBlack", 0, 0, 0, 0},
    {"PureRed", 255, 0, 0, 85},
    {"TwoThirdsTruncateToZero", 2, 0, 0, 0},
    {"JustBelowWhite", 254, 255, 255, 254},  // 764 / 3 = 254.67
};

TEST(GreyscaleFilter, EveryChannelBecomesTheTruncatedThirdOfTheSum) {
    // One texel per case, all in one 1 x 7 image so that neighbours stay apart.
    const size_t count = std::size(kGreyCases);
    std::vector<uint8_t> pixels;
    for (const GreyCase& c : kGreyCases) pixels.insert(pixels.end(), {c.red, c.green, c.blue});
    ASSERT_TRUE(RunFilter(TextureOp(Greyscale), 1, static_cast<uint16_t>(count), pixels.data()));
    for (size_t t = 0; t < count; ++t) {
        SCOPED_TRACE(kGreyCases[t].name);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_EQ(pixels[3 * t + channel], kGreyCases[t].expected) << "channel " << channel;
        }
    }
}

}  // namespace
}  // namespace vorpel
