#include <gtest/gtest.h>

#include "generator_test_support.h"

namespace vorpel {
namespace {

TextureOp plasmaOp() {
    TextureOp op(Plasma);
    op.plasma.colourB[0] = op.plasma.colourB[1] = op.plasma.colourB[2] = 255;
    return op;
}

struct PlasmaCase {
    const char* name;
    uint16_t rows, columns;
    size_t i, j;
    uint8_t expected;
};

// Default block but colourB white, so a texel shows t itself.
const PlasmaCase kPlasmaCases[] = {
    {"Origin", 256, 256, 0, 0, 81},
    {"NextColumn", 256, 256, 0, 1, 79},
    {"NextRow", 256, 256, 1, 0, 85},
    // Row 64 adds cosineTable[64] = 25 and cosineTable[128] = 249 (-7 wrapped).
    {"NegativeCosineWraps", 256, 256, 64, 0, 238},
    // 4 rows x 8 columns: row 3 reads cosineTable[3] = 24 and cosineTable[6 mod 4] = 249.
    {"RowIndexWrapsModuloRows", 4, 8, 3, 0, 236},
};

TEST(PlasmaGenerator, Texels) {
    for (const PlasmaCase& test : kPlasmaCases) {
        const std::vector<uint8_t> layer = generateLayer(plasmaOp(), test.rows, test.columns);
        EXPECT_EQ(texelAt(layer, test.columns, test.i, test.j), grey(test.expected)) << test.name;
    }
}

TEST(PlasmaGenerator, ZeroPeriodsFlattensBothTables) {
    // Every sine entry is 50 and every cosine entry 25 + 300 = 325, stored as 69:
    // t = 511 - 2 * (50 + 50 + 1 + 69 + 69) = 33 everywhere.
    TextureOp op = plasmaOp();
    op.plasma.periods = 0;
    op.plasma.sineAmplitude1 = 1000;
    op.plasma.cosineAmplitude1 = 200;
    op.plasma.cosineAmplitude2 = 100;
    const std::vector<uint8_t> layer = generateLayer(op, 32, 48);
    EXPECT_EQ(layer, std::vector<uint8_t>(layer.size(), 33));
}

TEST(PlasmaGenerator, ShadesFromColourAToColourB) {
    TextureOp op(Plasma);
    op.plasma.periods = 0;  // t = 81 everywhere
    const uint8_t colourA[3] = {200, 0, 10};
    const uint8_t colourB[3] = {0, 255, 10};
    std::copy_n(colourA, 3, op.plasma.colourA);
    std::copy_n(colourB, 3, op.plasma.colourB);
    const std::vector<uint8_t> layer = generateLayer(op, 16, 16);
    // 200 + trunc(81 * -200 / 255) = 200 - 63; 0 + trunc(81 * 255 / 255); 10 + 0.
    EXPECT_EQ(texelAt(layer, 16, 5, 7), (Rgb{137, 81, 10}));
}

TEST(PlasmaGenerator, PhasesAreReducedModuloRows) {
    TextureOp reduced = plasmaOp();
    reduced.plasma.phaseA = 5;
    reduced.plasma.phaseB = 9;
    TextureOp large = reduced;
    large.plasma.phaseA = 256 + 5;
    large.plasma.phaseB = 65535 - 65535 % 256 + 9;  // 65289, also 9 modulo 256
    EXPECT_EQ(generateLayer(large, 256, 256), generateLayer(reduced, 256, 256));
    EXPECT_NE(generateLayer(reduced, 256, 256), generateLayer(plasmaOp(), 256, 256));
}

}  // namespace
}  // namespace vorpel
