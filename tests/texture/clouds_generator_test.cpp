/*
 * Checks the Clouds generator at single texels and at the ends of its octave range. Stored values
 * are compared with a full layer and with OctaveNoise for the same texel, so both routes must give
 * the same byte. The other tests cover separate channel settings, no octaves and too many.
 */
#include <gtest/gtest.h>

#include "generator_test_support.h"
#include "texture/generator_ops.h"
#include "texture/texture_math.h"

namespace vorpel {
namespace {

// The braces take three octave counts, then three seeds, so equal values make every texel grey.
TextureOp cloudsOp(uint8_t octaves, uint8_t seed) {
    TextureOp op(Clouds);
    op.clouds = {octaves, octaves, octaves, seed, seed, seed};
    return op;
}

struct CloudsCase {
    const char* name;
    uint8_t octaves, seed;
    // i is the row and j the column, as the next-row and next-column cases show.
    size_t i, j;
    uint8_t expected;
};

// 256 x 256, the same octaves and seed in every channel.
const CloudsCase kCloudsCases[] = {
    {"FiveOctavesOrigin", 5, 0, 0, 0, 159},
    {"FiveOctavesNextRow", 5, 0, 1, 0, 158},
    {"FiveOctavesNextColumn", 5, 0, 0, 1, 158},
    {"FiveOctavesInside", 5, 0, 100, 37, 79},
    {"FiveOctavesLastTexel", 5, 0, 255, 255, 91},
    {"OneOctaveOrigin", 1, 0, 0, 0, 82},
    {"ThreeOctavesSeedSeven", 3, 7, 0, 0, 138},
    // top and bottom rounded to single precision before the last blend; kept
    // in double this texel would be 67.
    {"RowBlendsRoundedToSingle", 5, 1, 206, 28, 66},
};

TEST(CloudsGenerator, Texels) {
    for (const CloudsCase& test : kCloudsCases) {
        const std::vector<uint8_t> layer =
            generateLayer(cloudsOp(test.octaves, test.seed), 256, 256);
        EXPECT_EQ(texelAt(layer, 256, test.i, test.j), grey(test.expected)) << test.name;
        const double value = OctaveNoise(static_cast<float>(test.i), static_cast<float>(test.j),
                                         256, test.octaves, test.seed);
        EXPECT_EQ(lowByte(truncToInt64(value)), test.expected) << test.name << ", one texel";
    }
}

TEST(CloudsGenerator, ChannelsUseTheirOwnOctavesAndSeed) {
    TextureOp op(Clouds);
    // Each channel repeats an origin case of the table: 5 octaves with seed 0 give 159, 1 with
    // seed 0 gives 82, and 3 with seed 7 give 138.
    op.clouds = {5, 1, 3, 0, 0, 7};
    const std::vector<uint8_t> layer = generateLayer(op, 256, 256);
    EXPECT_EQ(texelAt(layer, 256, 0, 0), (Rgb{159, 82, 138}));
}

TEST(CloudsGenerator, ZeroOctavesIsBlack) {
    const std::vector<uint8_t> layer = generateLayer(cloudsOp(0, 3), 64, 64);
    EXPECT_EQ(layer, std::vector<uint8_t>(layer.size(), 0));
}

TEST(CloudsGenerator, MoreThanFiveOctavesBehaveAsFive) {
    // 255 is the most the byte can hold; the second line also uses a layer that is not square.
    EXPECT_EQ(generateLayer(cloudsOp(9, 4), 128, 128), generateLayer(cloudsOp(5, 4), 128, 128));
    EXPECT_EQ(generateLayer(cloudsOp(255, 0), 64, 32), generateLayer(cloudsOp(5, 0), 64, 32));
}

}  // namespace
}  // namespace vorpel
