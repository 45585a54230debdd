/*
 * Draws short texts into layers and checks where the ink falls, not the exact glyph shapes, so the
 * bounds do not depend on a font's design. A test builds its operation with textOp, runs it
 * through generateLayer, then measures the bytes with inkOf and isBlack or compares two whole
 * layers. Text is placed from the top of a square canvas whose side is the layer's column count,
 * while layer rows count from the bottom. Layer row i is therefore canvas row columns - 1 - i, and
 * the expected rows below are all derived from that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "generator_test_support.h"

namespace vorpel {
namespace {

TextureOp textOp(const char* characters, uint8_t x, uint8_t y, Rgb colour = {255, 255, 255}) {
    TextureOp op(Text);
    op.text.red = colour.red;
    op.text.green = colour.green;
    op.text.blue = colour.blue;
    op.text.x = x;
    op.text.y = y;
    // The stored length is one more than the number of characters: "Hi" gives 3. The copy below
    // has no bound of its own, so callers must pass text that fits the characters array.
    op.text.length = static_cast<uint8_t>(std::strlen(characters) + 1);
    std::memcpy(op.text.characters.data(), characters, std::strlen(characters));
    return op;
}

// Bounds of the texels with any channel lit.
struct Ink {
    size_t count = 0;
    // The minima start at the top of the range and the maxima at zero, so the first lit texel sets
    // all four. With a count of 0 the bounds mean nothing, which is why the tests assert the count
    // first.
    size_t minRow = SIZE_MAX, maxRow = 0, minColumn = SIZE_MAX, maxColumn = 0;
};

Ink inkOf(const std::vector<uint8_t>& layer, uint16_t rows, uint16_t columns) {
    Ink ink;
    for (size_t i = 0; i < rows; ++i) {
        for (size_t j = 0; j < columns; ++j) {
            if (texelAt(layer, columns, i, j) == Rgb{}) continue;
            ++ink.count;
            ink.minRow = std::min(ink.minRow, i);
            ink.maxRow = std::max(ink.maxRow, i);
            ink.minColumn = std::min(ink.minColumn, j);
            ink.maxColumn = std::max(ink.maxColumn, j);
        }
    }
    return ink;
}

bool isBlack(const std::vector<uint8_t>& layer) {
    return std::all_of(layer.begin(), layer.end(), [](uint8_t byte) { return byte == 0; });
}

TEST(TextGenerator, WhiteIAtTenTwentyLightsOnlyItsCellCountedFromTheTop) {
    const std::vector<uint8_t> layer = generateLayer(textOp("I", 10, 20), 256, 256);
    const Ink ink = inkOf(layer, 256, 256);
    ASSERT_GT(ink.count, 0u);
    // Canvas rows 20..69 (the 50-pixel cell) are layer rows 255 - 69 .. 255 - 20.
    EXPECT_GE(ink.minRow, 255u - 69u);
    EXPECT_LE(ink.maxRow, 255u - 20u);
    EXPECT_GE(ink.minColumn, 10u);
    EXPECT_LE(ink.maxColumn, 10u + 25u);
    // White text has the same coverage in all three channels, so partly covered edge texels must
    // be grey as well.
    for (size_t k = 0; k < layer.size(); k += 3) {
        ASSERT_TRUE(layer[k] == layer[k + 1] && layer[k] == layer[k + 2]) << "texel " << k / 3;
    }
}

TEST(TextGenerator, RedTextLightsOnlyTheRedChannel) {
    const std::vector<uint8_t> layer = generateLayer(textOp("Hi", 30, 40, {255, 0, 0}), 128, 128);
    bool anyRed = false;
    for (size_t k = 0; k < layer.size(); k += 3) {
        anyRed = anyRed || layer[k] != 0;
        ASSERT_EQ(layer[k + 1], 0) << "texel " << k / 3;
        ASSERT_EQ(layer[k + 2], 0) << "texel " << k / 3;
    }
    EXPECT_TRUE(anyRed);
}

TEST(TextGenerator, NoCharactersDrawNothing) {
    // Length 0 matters separately from 1: taking one from it must not wrap round to a huge
    // character count.
    for (const uint8_t length : {0, 1}) {
        TextureOp op = textOp("Hi", 10, 20);
        op.text.length = length;
        EXPECT_TRUE(isBlack(generateLayer(op, 64, 64))) << "length " << int{length};
    }
    TextureOp startsWithZero = textOp("Hi", 10, 20);
    startsWithZero.text.characters[0] = 0;
    EXPECT_TRUE(isBlack(generateLayer(startsWithZero, 64, 64)));
}

TEST(TextGenerator, TextEndsAtTheZeroByteOrAfterLengthMinusOneCharacters) {
    const std::vector<uint8_t> single = generateLayer(textOp("I", 5, 5), 128, 128);
    TextureOp zeroInside = textOp("I I", 5, 5);
    zeroInside.text.characters[1] = 0;
    // Length still allows three characters here, so only the zero byte can end the text after the
    // first.
    EXPECT_EQ(generateLayer(zeroInside, 128, 128), single);
    TextureOp shortLength = textOp("III", 5, 5);
    shortLength.text.length = 2;
    EXPECT_EQ(generateLayer(shortLength, 128, 128), single);
    // Shows that three letters do differ from one, without which the two equalities above would
    // prove nothing.
    EXPECT_NE(generateLayer(textOp("III", 5, 5), 128, 128), single);
}

TEST(TextGenerator, FontNumbersOtherThanOneAndTwoAreArial) {
    TextureOp arial = textOp("Vorpel", 0, 0);
    const std::vector<uint8_t> expected = generateLayer(arial, 128, 128);
    // If Arial drew nothing, the comparisons below would pass on black layers.
    ASSERT_FALSE(isBlack(expected));
    for (const uint8_t font : {3, 7, 255}) {
        TextureOp op = arial;
        op.text.font = font;
        EXPECT_EQ(generateLayer(op, 128, 128), expected) << "font " << int{font};
    }
    // These two are only required to leave ink; nothing here demands that they differ from Arial.
    for (const uint8_t font : {FontVerdana, FontCourier}) {
        TextureOp op = arial;
        op.text.font = font;
        EXPECT_FALSE(isBlack(generateLayer(op, 128, 128))) << "font " << int{font};
    }
}

TEST(TextGenerator, WiderThanTallShowsTheBottomRowsOfTheCanvas) {
    // 64 rows of a 128 x 128 canvas: layer row i is canvas row 127 - i.
    const std::vector<uint8_t> layer = generateLayer(textOp("I", 10, 70), 64, 128);
    const Ink ink = inkOf(layer, 64, 128);
    ASSERT_GT(ink.count, 0u);
    // The cell covers canvas rows 70..119, which become layer rows 8..57 and so fit within the 64
    // rows kept.
    EXPECT_GE(ink.minRow, 127u - (70u + 49u));
    EXPECT_LE(ink.maxRow, 127u - 70u);
    EXPECT_GE(ink.minColumn, 10u);
    EXPECT_LE(ink.maxColumn, 35u);
}

TEST(TextGenerator, TallerThanWideIsBlackAboveTheCanvas) {
    // A 64 x 64 canvas fills layer rows 0..63; rows 64..127 have no canvas row.
    const std::vector<uint8_t> layer = generateLayer(textOp("I", 10, 5), 128, 64);
    const Ink ink = inkOf(layer, 128, 64);
    ASSERT_GT(ink.count, 0u);
    // The cell's canvas rows 5..54 become layer rows 9..58.
    EXPECT_GE(ink.minRow, 63u - (5u + 49u));
    EXPECT_LE(ink.maxRow, 63u - 5u);
    // Skips the 64 rows the canvas covers, each 64 texels of 3 bytes, or 12288 bytes.
    std::vector<uint8_t> upper(layer.begin() + 3 * 64 * 64, layer.end());
    EXPECT_TRUE(isBlack(upper));
}

TEST(TextGenerator, TextPastTheEdgesIsClipped) {
    const std::vector<uint8_t> layer = generateLayer(textOp("WWWWWW", 250, 240), 256, 256);
    const Ink ink = inkOf(layer, 256, 256);
    ASSERT_GT(ink.count, 0u);
    // Only columns 250..255 and canvas rows 240..255 are left for the text. Ink further left would
    // mean that it wrapped to the other side instead of being cut off.
    EXPECT_GE(ink.minColumn, 250u);
    EXPECT_LE(ink.maxRow, 255u - 240u);
}

TEST(TextGenerator, OverwritesWhateverTheLayerHeld) {
    const TextureOp op = textOp("Hi", 3, 4);
    // The last argument presets the layer's bytes; a generator that only wrote lit texels would
    // leave 0xAA in the background.
    EXPECT_EQ(generateLayer(op, 48, 64, 0xAA), generateLayer(op, 48, 64));
    TextureOp empty = op;
    empty.text.length = 0;
    EXPECT_TRUE(isBlack(generateLayer(empty, 48, 64, 0xAA)));
}

}  // namespace
}  // namespace vorpel
