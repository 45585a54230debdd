#include <algorithm>
#include <cstddef>

#include "texture/generator_ops.h"
#include "texture/texture_math.h"

namespace vorpel {
namespace {

constexpr int kMaxOctaves = 5;

// The hash value passed on to SmoothBlend, which takes single precision.
// The key wraps as a 32-bit integer.
float latticeValue(uint32_t key) {
    return static_cast<float>(LatticeHash(static_cast<int32_t>(key)));
}

// Sum over octaves k = 1..min(octaves, 5) of v * S, S = 256 >> k, where v
// blends the four lattice values around (x / S, y / S) on a lattice of
// trunc(period / S) cells a row. Below 248; 0 when octaves <= 0.
double OctaveNoise(float x, float y, int32_t period, int octaves, int32_t seed) {
    if (octaves <= 0) return 0.0;
    const int used = std::min(octaves, kMaxOctaves);
    double sum = 0.0;
    for (int k = 1; k <= used; ++k) {
        const int32_t size = 256 >> k;
        const double inv = 1.0 / size;
        const int64_t cells = truncToInt64(period * inv);
        const double xs = x * inv;
        const int64_t xi = truncToInt64(xs);
        const double ys = y * inv;
        const int64_t yi = truncToInt64(ys);
        const float fx = static_cast<float>(xs - static_cast<double>(xi));
        const float fy = static_cast<float>(ys - static_cast<double>(yi));
        const uint32_t base =
            static_cast<uint32_t>(yi) * static_cast<uint32_t>(cells) + static_cast<uint32_t>(xi);
        const uint32_t topKey = base + static_cast<uint32_t>(seed);
        const uint32_t bottomKey =
            base + static_cast<uint32_t>(cells) + static_cast<uint32_t>(seed);
        const float top =
            static_cast<float>(SmoothBlend(latticeValue(topKey), latticeValue(topKey + 1), fx));
        const float bottom = static_cast<float>(
            SmoothBlend(latticeValue(bottomKey), latticeValue(bottomKey + 1), fx));
        const double v = SmoothBlend(top, bottom, fy);
        sum = sum + v * size;
    }
    return sum;
}

}  // namespace

void generateClouds(uint8_t* layer, uint16_t rows, uint16_t columns, const CloudsParams& params) {
    const int octaves[3] = {params.redOctaves, params.greenOctaves, params.blueOctaves};
    const int32_t seeds[3] = {params.redSeed, params.greenSeed, params.blueSeed};
    // Channels with the same octaves and seed share one evaluation.
    const bool greenAsRed = octaves[1] == octaves[0] && seeds[1] == seeds[0];
    const bool blueAsGreen = octaves[2] == octaves[1] && seeds[2] == seeds[1];
    for (uint32_t i = 0; i < rows; ++i) {
        uint8_t* texel = layer + size_t{3} * i * columns;
        const float x = static_cast<float>(i);
        for (uint32_t j = 0; j < columns; ++j, texel += 3) {
            const float y = static_cast<float>(j);
            for (int c = 0; c < 3; ++c) {
                if ((c == 1 && greenAsRed) || (c == 2 && blueAsGreen)) {
                    texel[c] = texel[c - 1];
                    continue;
                }
                texel[c] = lowByte(truncToInt64(OctaveNoise(x, y, rows, octaves[c], seeds[c])));
            }
        }
    }
}

}  // namespace vorpel
