/*
 * Checks texels of the XorPattern texture operation: each channel is the low byte of row xor
 * column, xored with that channel of the colour.
 */
#include <gtest/gtest.h>

#include "generator_test_support.h"

namespace vorpel {
namespace {

struct XorCase {
    const char* name;
    Rgb colour;
    size_t i, j;
    Rgb expected;
};

// 3 ^ 5 is 6, so 0x0F becomes 0x09. Row 259 is 0x103, and 0x103 ^ 5 = 0x106 keeps 6.
const XorCase kXorCases[] = {
    {"BlackAtThreeFive", {0, 0, 0}, 3, 5, grey(6)},
    {"BlackAtLastRowFirstColumn", {0, 0, 0}, 255, 0, grey(255)},
    {"DiagonalIsTheColour", {12, 34, 56}, 77, 77, {12, 34, 56}},
    {"ColourFlipsBitsPerChannel", {0xF0, 0x0F, 0xFF}, 3, 5, {0xF6, 0x09, 0xF9}},
    {"RowsBeyond255KeepTheLowByte", {0, 0, 0}, 259, 5, grey(6)},
};

TEST(XorPatternGenerator, Texels) {
    for (const XorCase& test : kXorCases) {
        TextureOp op(XorPattern);
        op.xorPattern = {test.colour.red, test.colour.green, test.colour.blue};
        // The layer has to be larger than 256 so that row 259 exists.
        const std::vector<uint8_t> layer = generateLayer(op, 512, 512);
        EXPECT_EQ(texelAt(layer, 512, test.i, test.j), test.expected) << test.name;
    }
}

}  // namespace
}  // namespace vorpel
