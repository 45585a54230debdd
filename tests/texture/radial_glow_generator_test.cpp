#include <gtest/gtest.h>

#include "generator_test_support.h"

namespace vorpel {
namespace {

struct GlowCase {
    const char* name;
    RadialGlowParams params;
    uint16_t rows, columns;
    size_t i, j;
    Rgb expected;
};

constexpr RadialGlowParams glow(uint8_t colour, uint8_t invert, uint8_t reciprocal, uint8_t scale,
                                uint8_t numerator) {
    return {colour, colour, colour, invert, reciprocal, scale, numerator};
}

const GlowCase kGlowCases[] = {
    // v = 0.7071067811865476, f = 0.1505...
    {"CornerOrigin", glow(255, 0, 0, 128, 1), 256, 256, 0, 0, grey(38)},
    {"CornerLast", glow(255, 0, 0, 128, 1), 256, 256, 255, 255, grey(39)},
    {"InvertHeldAtOne", glow(255, 1, 0, 255, 1), 256, 256, 0, 0, grey(255)},
    {"InvertHeldAtTenthAtCentre", glow(255, 1, 0, 255, 1), 256, 256, 128, 128, grey(0)},
    {"OnlyOneSwitchesInvertOn", glow(255, 2, 0, 255, 1), 256, 256, 128, 128, grey(255)},
    {"ColourPerChannel", {255, 100, 0, 0, 0, 255, 1}, 256, 256, 128, 128, {255, 100, 0}},
    // numerator / f = 2 at the centre: 510 keeps its low 8 bits.
    {"ReciprocalAbove255Wraps", glow(255, 0, 1, 255, 2), 256, 256, 128, 128, grey(254)},
    // f = 0 where v is held at 1.0: numerator / 0 is infinite.
    {"ReciprocalOfZeroIsBlack", glow(255, 0, 1, 255, 2), 256, 256, 0, 0, grey(0)},
    // One row: r / 0 is infinite off the centre (v held at 1.0) and NaN at it.
    {"SingleRowOffCentre", glow(255, 1, 0, 128, 1), 1, 8, 0, 0, grey(255)},
    {"SingleRowCentreIsBlack", glow(255, 1, 0, 128, 1), 1, 8, 0, 4, grey(0)},
};

TEST(RadialGlowGenerator, Texels) {
    for (const GlowCase& test : kGlowCases) {
        TextureOp op(RadialGlow);
        op.radialGlow = test.params;
        const std::vector<uint8_t> layer = generateLayer(op, test.rows, test.columns);
        EXPECT_EQ(texelAt(layer, test.columns, test.i, test.j), test.expected) << test.name;
    }
}

TEST(RadialGlowGenerator, DefaultBlockIsBlack) {
    const std::vector<uint8_t> layer = generateLayer(TextureOp(RadialGlow), 256, 256);
    EXPECT_EQ(layer, std::vector<uint8_t>(layer.size(), 0));
}

}  // namespace
}  // namespace vorpel
