/*
 * Checks single texels of layers generated by the Waves texture operation. Each table row goes
 * through waves() into a TextureOp, generateLayer renders the whole layer, and texelAt picks the
 * one texel to compare. A second test covers a whole layer and checks that waves running along the
 * rows do not vary with the column.
 */
#include <gtest/gtest.h>

#include "generator_test_support.h"

namespace vorpel {
namespace {

struct WavesCase {
    const char* name;
    WavesParams params;
    uint16_t rows, columns;
    size_t i, j;
    Rgb expected;
};

// The second wave's axis comes before the first's, while the frequencies come in the usual order.
// Axis 0 follows the row i and axis 1 the column j.
constexpr WavesParams waves(Rgb a, Rgb b, uint8_t axisB, uint8_t axisA, uint8_t frequencyA,
                            uint8_t frequencyB) {
    return {
        {a.red, a.green, a.blue}, {b.red, b.green, b.blue}, axisB, axisA, frequencyA, frequencyB};
}

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// Wave A starts at zero and wave B at full strength. Over 128 columns row 64 is already half a
// period, so A peaks there; in the last case 254 + 255 must stop at 255.
const WavesCase kWavesCases[] = {
    {"WaveAZeroAtRowZero", waves(kRed, kBlack, 0, 0, 1, 1), 256, 256, 0, 0, kBlack},
    // 2 pi in single precision is slightly above 2 pi: the peak misses 255.
    {"WaveAPeakIs254", waves(kRed, kBlack, 0, 0, 1, 1), 256, 256, 128, 0, {254, 0, 0}},
    {"WaveAAlongColumns", waves(kRed, kBlack, 0, 1, 1, 1), 256, 256, 0, 128, {254, 0, 0}},
    {"WaveADividesByRowLength", waves(kRed, kBlack, 0, 0, 1, 1), 256, 128, 64, 0, {254, 0, 0}},
    {"WaveADoubleFrequency", waves(kRed, kBlack, 0, 0, 2, 1), 256, 256, 128, 0, kBlack},
    {"WaveBFullAtRowZero", waves(kBlack, kWhite, 0, 0, 1, 1), 256, 256, 0, 0, kWhite},
    {"WaveBHalfWay", waves(kBlack, kWhite, 0, 0, 1, 1), 256, 256, 64, 0, grey(127)},
    // b rounds to exactly 1.0f at the second peak; in double it would give 254.
    {"WaveBRoundedToSingle", waves(kBlack, kWhite, 0, 0, 1, 2), 256, 256, 128, 0, kWhite},
    {"SumClampsAt255", waves(kWhite, kWhite, 1, 0, 1, 1), 256, 256, 128, 0, kWhite},
};

TEST(WavesGenerator, Texels) {
    for (const WavesCase& test : kWavesCases) {
        TextureOp op(Waves);
        op.waves = test.params;
        const std::vector<uint8_t> layer = generateLayer(op, test.rows, test.columns);
        EXPECT_EQ(texelAt(layer, test.columns, test.i, test.j), test.expected) << test.name;
    }
}

TEST(WavesGenerator, AlongRowsEveryColumnMatches) {
    TextureOp op(Waves);
    op.waves = waves(kRed, kWhite, 0, 0, 3, 2);
    const std::vector<uint8_t> layer = generateLayer(op, 64, 64);
    for (size_t i = 0; i < 64; ++i) {
        // Column 0 is the reference, so the comparison starts at column 1.
        for (size_t j = 1; j < 64; ++j) {
            ASSERT_EQ(texelAt(layer, 64, i, j), texelAt(layer, 64, i, 0)) << i << ", " << j;
        }
    }
}

}  // namespace
}  // namespace vorpel
