#include <gtest/gtest.h>

#include "generator_test_support.h"
#include "texture/texture_math.h"

namespace vorpel {
namespace {

TEST(NoiseGenerator, StepZeroRepeatsTheRowHashAlongEachRow) {
    const std::vector<uint8_t> layer = generateLayer(TextureOp(Noise), 64, 48);
    EXPECT_EQ(texelAt(layer, 48, 0, 0), grey(163));
    EXPECT_EQ(texelAt(layer, 48, 1, 0), grey(90));
    for (size_t i = 0; i < 64; ++i) {
        const uint8_t rowValue =
            lowByte(truncToInt64(LatticeHash(static_cast<int32_t>(i)) * 255.0));
        for (size_t j = 0; j < 48; ++j) {
            ASSERT_EQ(texelAt(layer, 48, i, j), grey(rowValue)) << i << ", " << j;
        }
    }
}

TEST(NoiseGenerator, EachChannelStepsAlongTheRowByItsOwnStep) {
    TextureOp op(Noise);
    op.noise = {1, 0, 255};
    const std::vector<uint8_t> layer = generateLayer(op, 4, 4);
    // Column 1 of row 0 hashes 1 for red (step 1) and 0 for green (step 0).
    const Rgb texel = texelAt(layer, 4, 0, 1);
    EXPECT_EQ(texel.red, 90);
    EXPECT_EQ(texel.green, 163);
    EXPECT_EQ(texel.blue, lowByte(truncToInt64(LatticeHash(255) * 255.0)));
    // Row 1 with step 1 at column 0 meets row 0 at column 1.
    EXPECT_EQ(texelAt(layer, 4, 1, 0).red, texel.red);
}

}  // namespace
}  // namespace vorpel
