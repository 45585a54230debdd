// Clouds, Cells and Waves reuse work across texels, and the engine blends
// layers through a table; here each is compared, to the bit, with the plain
// texel-by-texel recipe on random parameters and sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/test_random.h"
#include "texture/texture_generators.h"
#include "texture/texture_library.h"
#include "texture/texture_math.h"

namespace vorpel {
namespace {

using Random = test::TestRandom;

// ---- Plain recipes, texel by texel --------------------------------------------

float hashValue(uint32_t key) { return static_cast<float>(LatticeHash(static_cast<int32_t>(key))); }

// Sums up to five layers of lattice noise. Layer k has a spacing S of 256 >> k, so 128 down to 8,
// and S is also its weight, which lets coarse layers dominate. Counts of 0 or less give 0, and
// counts above 5 act as 5. The mix of float and double is part of the recipe: results are compared
// to the bit, so changing a cast can shift a byte.
double plainOctaveNoise(float x, float y, int32_t period, int octaves, int32_t seed) {
    if (octaves <= 0) return 0.0;
    double sum = 0.0;
    for (int k = 1; k <= std::min(octaves, 5); ++k) {
        const int32_t S = 256 >> k;
        const double inv = 1.0 / S;
        // Truncated, so a period below S gives 0 cells: with 100 and S = 128 the top and bottom
        // pairs below read the same two keys.
        const int64_t cells = truncToInt64(period * inv);
        const double xs = x * inv;
        const int64_t xi = truncToInt64(xs);
        const double ys = y * inv;
        const int64_t yi = truncToInt64(ys);
        const float fx = static_cast<float>(xs - static_cast<double>(xi));
        const float fy = static_cast<float>(ys - static_cast<double>(yi));
        // Unsigned, so the key sums wrap instead of overflowing. With period 256, x = 200, y = 70
        // and S = 64 there are 4 cells, xs = 3.125 and ys = 1.09375, so base = 1 * 4 + 3 = 7.
        // Before the seed is added, top blends keys 7 and 8 and bottom keys 11 and 12.
        const uint32_t base = static_cast<uint32_t>(yi * cells + xi);
        const uint32_t s = static_cast<uint32_t>(seed);
        const uint32_t c = static_cast<uint32_t>(cells);
        const float top =
            static_cast<float>(SmoothBlend(hashValue(base + s), hashValue(base + s + 1), fx));
        const float bottom = static_cast<float>(
            SmoothBlend(hashValue(base + c + s), hashValue(base + c + s + 1), fx));
        sum = sum + SmoothBlend(top, bottom, fy) * S;
    }
    return sum;
}

// Gives each cell of side s one hashed point and measures (x, y) against the points of its own
// cell and the eight around it. The three smallest distances stay ordered as d1 <= d2 <= d3, and
// the result is d1 over the mean of the other two, scaled to 255. s must not be 0.
double plainCellValue(float x, float y, int32_t n, int32_t s, int32_t seed, uint8_t metric) {
    const int32_t stride = n / s + 1;
    const float cs = static_cast<float>(s);
    const int64_t cx = truncToInt64(static_cast<double>(x) / cs);
    const int64_t cy = truncToInt64(static_cast<double>(y) / cs);
    // Starting at twice the cell size caps the distances. With s = 10 and no nearer point the
    // result is 20 * 510 / 40 = 255.
    double d1 = 2.0 * s, d2 = d1, d3 = d1;
    for (int64_t dy = -1; dy <= 1; ++dy) {
        for (int64_t dx = -1; dx <= 1; ++dx) {
            // With n = 100 and s = 30 the stride is 4, so x = 65, y = 31 lies in cell (2, 1) and
            // its own key is seed + 1 * 4 + 2. Neighbours at -1 can make the key negative, and the
            // cast wraps it.
            const uint32_t key = static_cast<uint32_t>(seed + (cy + dy) * stride + (cx + dx));
            const double px =
                LatticeHash(static_cast<int32_t>(key)) * cs + static_cast<double>((cx + dx) * s);
            const double py = LatticeHash(static_cast<int32_t>(key + 10)) * cs +
                              static_cast<float>((cy + dy) * s);
            double d = 0.0;
            // Metrics 1 and 2 truncate each axis before combining them; other values take the
            // unrounded straight-line distance. Offsets of 1.9 and 2.9 give 1 + 2 = 3 under metric
            // 1 and max(1, 2) = 2 under metric 2.
            if (metric == 1) {
                d = static_cast<double>(std::llabs(truncToInt64(y - py)) +
                                        std::llabs(truncToInt64(x - px)));
            } else if (metric == 2) {
                d = static_cast<double>(
                    std::max(truncToInt64(std::fabs(x - px)), truncToInt64(std::fabs(y - py))));
            } else {
                d = std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
            }
            // Ties fill separate places: after a distance of 5, a second 5 fails this test and
            // becomes d2. The larger values shift down first, or they would be lost.
            if (d < d1) {
                d3 = d2;
                d2 = d1;
                d1 = d;
            } else if (d < d2) {
                d3 = d2;
                d2 = d;
            } else if (d < d3) {
                d3 = d;
            }
        }
    }
    return (d1 * 510.0) / (d3 + d2);
}

using TexelRecipe = uint8_t (*)(const TextureOp& op, uint16_t rows, uint16_t columns, uint32_t i,
                                uint32_t j, int channel);

uint8_t plainClouds(const TextureOp& op, uint16_t rows, uint16_t, uint32_t i, uint32_t j, int c) {
    const int octaves[3] = {op.clouds.redOctaves, op.clouds.greenOctaves, op.clouds.blueOctaves};
    const int32_t seeds[3] = {op.clouds.redSeed, op.clouds.greenSeed, op.clouds.blueSeed};
    // The row goes in as x, the column as y, and the row count is the period, so the width of the
    // layer has no influence.
    const double value =
        plainOctaveNoise(static_cast<float>(i), static_cast<float>(j), rows, octaves[c], seeds[c]);
    return lowByte(truncToInt64(value));
}

uint8_t plainCells(const TextureOp& op, uint16_t rows, uint16_t, uint32_t i, uint32_t j, int c) {
    const uint8_t sizes[3] = {op.cells.redCellSize, op.cells.greenCellSize, op.cells.blueCellSize};
    const int32_t seeds[3] = {op.cells.redSeed, op.cells.greenSeed, op.cells.blueSeed};
    // Without this, plainCellValue would divide by zero when it computes the stride.
    const int32_t size = sizes[c] == 0 ? 1 : sizes[c];  // the generator's stand-in for 0
    const double value = plainCellValue(static_cast<float>(i), static_cast<float>(j), rows, size,
                                        seeds[c], op.cells.metric);
    return lowByte(truncToInt64(value));
}

// An axis of 0 makes a wave follow the row, any other value the column. Both positions are divided
// by columns, so on 512 x 128 a wave along the rows with frequency 1 runs through four cycles. a
// starts at 0 and b at 1, so texel (0, 0) shows colourB alone.
uint8_t plainWaves(const TextureOp& op, uint16_t, uint16_t columns, uint32_t i, uint32_t j, int c) {
    const WavesParams& w = op.waves;
    const double V = w.axisA != 0 ? j : i;
    const double U = w.axisB != 0 ? j : i;
    const double twoPi = 6.2831855f;
    const double a = 0.5 - std::cos(((V / columns) * twoPi) * w.frequencyA) * 0.5;
    const float b =
        static_cast<float>((std::cos(((U / columns) * twoPi) * w.frequencyB) + 1.0) * 0.5);
    // Each product is truncated before the addition. Two full waves of 200 add up to 400, which
    // the clamp turns into 255 where a bare cast would leave 144.
    const int64_t sum = truncToInt64(w.colourA[c] * a) + truncToInt64(w.colourB[c] * double{b});
    return static_cast<uint8_t>(std::min<int64_t>(255, sum));
}

// Runs the generator on a layer full of a marker byte (every texel must be
// written) and compares each byte with the plain recipe, stopping at the
// first difference.
void expectMatchesRecipe(const TextureOp& op, uint16_t rows, uint16_t columns, TexelRecipe recipe) {
    std::vector<uint8_t> layer(size_t{3} * rows * columns, 0xA5);
    RunGenerator(op, rows, columns, layer.data());
    for (uint32_t i = 0; i < rows; ++i) {
        for (uint32_t j = 0; j < columns; ++j) {
            for (int c = 0; c < 3; ++c) {
                // ASSERT_EQ returns from this helper only, so the calling test goes on to its next
                // size, and the caller's SCOPED_TRACE names the one that differed.
                ASSERT_EQ(layer[3 * (size_t{i} * columns + j) + c],
                          recipe(op, rows, columns, i, j, c))
                    << "texel (" << i << ", " << j << ") channel " << c;
            }
        }
    }
}

struct Size {
    uint16_t rows, columns;
};
const Size kSizes[] = {{1, 1}, {3, 7}, {64, 64}, {100, 37}, {37, 130}, {256, 256}, {512, 128}};

TEST(GeneratorEquivalence, CloudsMatchesOctaveNoiseTexelByTexel) {
    Random random(11);
    for (const Size& size : kSizes) {
        for (int n = 0; n < 3; ++n) {
            TextureOp op(Clouds);
            // Braced initialisers are evaluated left to right, so the draws reach the fields in a
            // fixed order.
            op.clouds = {static_cast<uint8_t>(random.below(10)),
                         static_cast<uint8_t>(random.below(10)),
                         static_cast<uint8_t>(random.below(10)),
                         random.byte(),
                         random.byte(),
                         random.byte()};
            // Red and green now have the same settings, so the two channels must come out equal
            // even if work is shared between them.
            if (n == 1) op.clouds.greenOctaves = op.clouds.redOctaves;
            if (n == 1) op.clouds.greenSeed = op.clouds.redSeed;
            SCOPED_TRACE(testing::Message()
                         << size.rows << " x " << size.columns << ", octaves "
                         << int{op.clouds.redOctaves} << " " << int{op.clouds.greenOctaves} << " "
                         << int{op.clouds.blueOctaves});
            expectMatchesRecipe(op, size.rows, size.columns, plainClouds);
        }
    }
}

TEST(GeneratorEquivalence, CellsMatchesCellValueTexelByTexel) {
    Random random(12);
    for (const Size& size : kSizes) {
        // 0 and 7 both take the straight-line branch of the recipe; 7 checks that an unlisted
        // metric falls back to it.
        for (uint8_t metric : {0, 1, 2, 7}) {
            TextureOp op(Cells);
            op.cells = {metric,        static_cast<uint8_t>(random.below(40)),
                        random.byte(), random.byte(),
                        random.byte(), random.byte(),
                        random.byte()};
            if (metric == 2) op.cells.greenCellSize = 0;
            if (metric == 7) op.cells.blueCellSize = op.cells.greenCellSize;
            if (metric == 7) op.cells.blueSeed = op.cells.greenSeed;
            SCOPED_TRACE(testing::Message()
                         << size.rows << " x " << size.columns << ", metric " << int{metric}
                         << ", sizes " << int{op.cells.redCellSize} << " "
                         << int{op.cells.greenCellSize} << " " << int{op.cells.blueCellSize});
            expectMatchesRecipe(op, size.rows, size.columns, plainCells);
        }
    }
}

// The ends of what a file can hold: cells larger than the texture (one cell
// a side, or none), the largest seeds, far more octaves than are used, and
// textures of one row or one column.
TEST(GeneratorEquivalence, ExtremeParametersMatchTheRecipes) {
    struct Case {
        const char* name;
        uint16_t rows, columns;
        CellsParams cells;
        CloudsParams clouds;
    };
    // On 64 rows, cell sizes 64, 63 and 65 give strides of 2, 2 and 1. With a stride of 1 the next
    // cell along x and the next along y share a key, so their points sit at the same place within
    // each cell.
    const Case cases[] = {
        {"OneTexel", 1, 1, {0, 255, 0, 1, 255, 255, 0}, {255, 1, 5, 255, 0, 255}},
        {"OneRow", 1, 512, {1, 255, 128, 2, 255, 0, 255}, {5, 4, 255, 255, 255, 0}},
        {"OneColumn", 512, 1, {2, 254, 1, 0, 0, 255, 128}, {6, 2, 1, 0, 255, 128}},
        {"CellsLargerThanTexture",
         32,
         32,
         {0, 255, 200, 33, 255, 255, 255},
         {5, 5, 5, 255, 255, 255}},
        {"CellsAsLargeAsTexture", 64, 64, {1, 64, 63, 65, 255, 1, 2}, {3, 4, 5, 1, 2, 3}},
        {"LargestSquare",
         512,
         512,
         {2, 255, 127, 3, 255, 254, 253},
         {255, 255, 255, 255, 254, 253}},
        {"UnevenLargestSeeds", 255, 7, {7, 0, 254, 255, 255, 255, 255}, {1, 2, 3, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureOp cells(Cells);
        cells.cells = c.cells;
        expectMatchesRecipe(cells, c.rows, c.columns, plainCells);
        TextureOp clouds(Clouds);
        clouds.clouds = c.clouds;
        expectMatchesRecipe(clouds, c.rows, c.columns, plainClouds);
    }
}

TEST(GeneratorEquivalence, WavesMatchesTheCosineFormula) {
    Random random(13);
    for (const Size& size : kSizes) {
        TextureOp op(Waves);
        for (int c = 0; c < 3; ++c) {
            op.waves.colourA[c] = random.byte();
            op.waves.colourB[c] = random.byte();
        }
        // Drawing below 3 lets 2 occur, which must select the column just as 1 does.
        op.waves.axisA = static_cast<uint8_t>(random.below(3));
        op.waves.axisB = static_cast<uint8_t>(random.below(3));
        op.waves.frequencyA = random.byte();
        op.waves.frequencyB = random.byte();
        SCOPED_TRACE(testing::Message() << size.rows << " x " << size.columns);
        expectMatchesRecipe(op, size.rows, size.columns, plainWaves);
    }
}

// The recipe of the engine written out: each generator's layer scaled by its
// opacity, then every byte blended with BlendTexel.
TEST(GeneratorEquivalence, LayersBlendAsBlendTexelByteByByte) {
    Random random(14);
    for (uint8_t mode = 0; mode < 12; ++mode) {
        Texture texture;
        texture.SetSize(64, 32);
        TextureOp base(Noise);
        base.noise = {3, 5, 7};
        TextureOp top(XorPattern);
        top.xorPattern = {random.byte(), random.byte(), random.byte()};
        top.blendMode = mode;
        top.opacity = random.byte();
        texture.recipe = {base, top};
        ASSERT_TRUE(texture.GenerateTexture());

        const size_t size = texture.image.byteCount();
        // Blending starts from black, and the base layer goes through its own blend mode and
        // opacity like the top one.
        std::vector<uint8_t> expected(size, 0);
        for (const TextureOp& op : texture.recipe) {
            std::vector<uint8_t> layer(size, 0);
            // RunGenerator takes rows first, while SetSize and ScaleByOpacity are given 64 first.
            // Running the generators again relies on equal parameters giving equal layers.
            RunGenerator(op, 32, 64, layer.data());
            ScaleByOpacity(64, 32, op.opacity, layer.data());
            for (size_t k = 0; k < size; ++k)
                expected[k] = BlendTexel(op.blendMode, expected[k], layer[k]);
        }
        EXPECT_EQ(texture.image.pixels, expected) << "blend mode " << int{mode};
    }
}

}  // namespace
}  // namespace vorpel
