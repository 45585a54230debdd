/*
 * Checks the Cells generator against stored texel values and against its own output. A table lists
 * texels with their expected grey, and each is compared twice: in a full layer from generateLayer
 * and through CellValue for that texel alone, so both routes must agree. The remaining tests
 * compare whole layers for special cell sizes and for channels with different settings.
 */
#include <gtest/gtest.h>

#include "generator_test_support.h"
#include "texture/generator_ops.h"
#include "texture/texture_math.h"

namespace vorpel {
namespace {

// Gives all three channels the same size and seed, so every texel is grey. The braces take the
// metric, then three cell sizes, then three seeds.
TextureOp cellsOp(uint8_t metric, uint8_t cellSize, uint8_t seed) {
    TextureOp op(Cells);
    op.cells = {metric, cellSize, cellSize, cellSize, seed, seed, seed};
    return op;
}

struct CellsCase {
    const char* name;
    uint8_t metric, cellSize;
    // Passed in this order both to texelAt and to CellValue.
    size_t i, j;
    uint8_t expected;
};

// 256 x 256, seed 0 in every channel.
const CellsCase kCellsCases[] = {
    {"StraightLineOrigin", 0, 16, 0, 0, 192},
    {"CityBlockOrigin", 1, 16, 0, 0, 221},
    {"LargestAxisOrigin", 2, 16, 0, 0, 177},
    {"StraightLineInside", 0, 16, 100, 37, 130},
    {"CityBlockInside", 1, 16, 100, 37, 102},
    {"LargestAxisInside", 2, 16, 100, 37, 121},
    {"OtherMetricIsStraightLine", 7, 16, 100, 37, 130},
    // Feature points kept in double precision; rounded to single they give
    // 123, 218, 85 and 191.
    {"StraightLineDoublePoints", 0, 16, 108, 230, 124},
    {"StraightLineDoublePointsAgain", 0, 16, 115, 144, 217},
    {"CityBlockDoublePoints", 1, 5, 134, 147, 92},
    {"LargestAxisDoublePoints", 2, 5, 136, 150, 218},
};

TEST(CellsGenerator, Texels) {
    for (const CellsCase& test : kCellsCases) {
        const std::vector<uint8_t> layer =
            generateLayer(cellsOp(test.metric, test.cellSize, 0), 256, 256);
        EXPECT_EQ(texelAt(layer, 256, test.i, test.j), grey(test.expected)) << test.name;
        const double value = CellValue(static_cast<float>(test.i), static_cast<float>(test.j), 256,
                                       test.cellSize, 0, test.metric);
        // CellValue returns a double, cut to an integer and never rounded up, as in the stored
        // layer.
        EXPECT_EQ(lowByte(truncToInt64(value)), test.expected) << test.name << ", one texel";
    }
}

TEST(CellsGenerator, UnitCellsUnderTruncatingMetricsAreBlack) {
    // All three nearest distances truncate to 0, and 0 / 0 stores as 0.
    for (const uint8_t metric : {1, 2}) {
        // Metric 0 is left out: the black result comes from the truncation in the other two.
        const std::vector<uint8_t> layer = generateLayer(cellsOp(metric, 1, 5), 64, 64);
        EXPECT_EQ(layer, std::vector<uint8_t>(layer.size(), 0)) << "metric " << int{metric};
    }
}

// A byte field can hold 0, so the size needs a defined meaning there, for every metric.
TEST(CellsGenerator, CellSizeZeroIsCellSizeOne) {
    for (const uint8_t metric : {0, 1, 2}) {
        EXPECT_EQ(generateLayer(cellsOp(metric, 0, 9), 40, 72),
                  generateLayer(cellsOp(metric, 1, 9), 40, 72))
            << "metric " << int{metric};
    }
}

TEST(CellsGenerator, ChannelsUseTheirOwnCellSizeAndSeed) {
    TextureOp op(Cells);
    // Sizes 16, 1, 16 and seeds 0, 0, 3: green differs from red by its size, blue by its seed.
    op.cells = {0, 16, 1, 16, 0, 0, 3};
    const std::vector<uint8_t> layer = generateLayer(op, 256, 256);
    const std::vector<uint8_t> red = generateLayer(cellsOp(0, 16, 0), 256, 256);
    const std::vector<uint8_t> green = generateLayer(cellsOp(0, 1, 0), 256, 256);
    const std::vector<uint8_t> blue = generateLayer(cellsOp(0, 16, 3), 256, 256);
    for (size_t k = 0; k < layer.size(); k += 3) {
        ASSERT_EQ(layer[k], red[k]) << k / 3;
        ASSERT_EQ(layer[k + 1], green[k + 1]) << k / 3;
        ASSERT_EQ(layer[k + 2], blue[k + 2]) << k / 3;
    }
    // Without this, a generator that ignored the seed would pass the loop above.
    EXPECT_NE(red, blue);
}

}  // namespace
}  // namespace vorpel
