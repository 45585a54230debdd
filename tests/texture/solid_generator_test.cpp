/*
 * Generates a solid layer at a square, a wide and a tall size and compares each texel with the
 * colour, so a short fill or swapped rows and columns would show.
 */
#include <gtest/gtest.h>

#include "generator_test_support.h"

namespace vorpel {
namespace {

TEST(SolidGenerator, FillsEveryTexelWithTheColour) {
    TextureOp op(Solid);
    op.solid = {10, 20, 30};
    for (const auto& [rows, columns] :
         {std::pair<uint16_t, uint16_t>{256, 256}, {5, 64}, {64, 5}}) {
        const std::vector<uint8_t> layer = generateLayer(op, rows, columns);
        for (size_t k = 0; k < size_t{rows} * columns; ++k) {
            // With 64 columns, texel 70 is row 1, column 6.
            ASSERT_EQ(texelAt(layer, columns, k / columns, k % columns), (Rgb{10, 20, 30}))
                << rows << " x " << columns << " texel " << k;
        }
    }
}

}  // namespace
}  // namespace vorpel
