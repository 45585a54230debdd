#include <cstddef>

#include "texture/generator_ops.h"
#include "texture/texture_math.h"

namespace vorpel {

// trunc(LatticeHash(i + j * step) * 255.0); the hash argument is a 32-bit
// integer, so the sum wraps (unsigned arithmetic keeps the wrap defined).
static uint8_t noiseChannel(uint32_t i, uint32_t j, uint8_t step) {
    const int32_t n = static_cast<int32_t>(i + j * step);
    return lowByte(truncToInt64(LatticeHash(n) * 255.0));
}

void generateNoise(uint8_t* layer, uint16_t rows, uint16_t columns, const NoiseParams& params) {
    const uint8_t steps[3] = {params.redStep, params.greenStep, params.blueStep};
    for (uint32_t i = 0; i < rows; ++i) {
        uint8_t* texel = layer + size_t{3} * i * columns;
        for (uint32_t j = 0; j < columns; ++j, texel += 3) {
            for (int c = 0; c < 3; ++c) texel[c] = noiseChannel(i, j, steps[c]);
        }
    }
}

}  // namespace vorpel
