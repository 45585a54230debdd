/*
 * Replaces each RGB texel in place with the truncated mean of its channels, needing no scratch
 * memory.
 */
#include <cstddef>

#include "texture/filter_operations.h"
#include "texture/texture_math.h"

namespace vorpel {

// 1/3 rounded to single precision, so that (255, 255, 255) stays white:
// 765 * 0.3333333432674408 = 255.0000076.
static constexpr double kOneThirdF = 0.3333333432674408;

void ApplyGreyscale(uint16_t rows, uint16_t columns, uint8_t* pixels) {
    const size_t texels = size_t{rows} * columns;
    for (size_t t = 0; t < texels; ++t) {
        uint8_t* texel = pixels + 3 * t;
        const int sum = texel[0] + texel[1] + texel[2];
        // The sum is at most 765, so the byte cannot wrap; 70 gives 23.33, stored as 23.
        const uint8_t grey = lowByte(truncToInt64(static_cast<double>(sum) * kOneThirdF));
        texel[0] = texel[1] = texel[2] = grey;
    }
}

}  // namespace vorpel
