#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "texture/generator_ops.h"
#include "texture/texture_math.h"

namespace vorpel {

// 2 pi rounded to single precision (bits 0x40C90FDB); its excess over 2 pi
// is why a full-strength wave peaks at 254 rather than 255.
static constexpr double kTwoPiSingle = static_cast<double>(6.2831855f);

// Wave A's value at every position along its axis: a depends on i or j alone,
// so it is computed once a position rather than once a texel.
static std::vector<double> waveA(uint32_t positions, uint16_t columns, uint8_t frequency) {
    std::vector<double> values(positions);
    for (uint32_t t = 0; t < positions; ++t) {
        const double phase = static_cast<double>(t) / columns;
        values[t] = 0.5 - std::cos((phase * kTwoPiSingle) * frequency) * 0.5;
    }
    return values;
}

// Wave B likewise; its value is rounded to single precision.
static std::vector<float> waveB(uint32_t positions, uint16_t columns, uint8_t frequency) {
    std::vector<float> values(positions);
    for (uint32_t t = 0; t < positions; ++t) {
        const double phase = static_cast<double>(t) / columns;
        values[t] = static_cast<float>((std::cos((phase * kTwoPiSingle) * frequency) + 1.0) * 0.5);
    }
    return values;
}

void generateWaves(uint8_t* layer, uint16_t rows, uint16_t columns, const WavesParams& params) {
    // Both waves are scaled by the row length, whichever axis they run along.
    const std::vector<double> a =
        waveA(params.axisA != 0 ? columns : rows, columns, params.frequencyA);
    const std::vector<float> b =
        waveB(params.axisB != 0 ? columns : rows, columns, params.frequencyB);
    for (uint32_t i = 0; i < rows; ++i) {
        uint8_t* texel = layer + size_t{3} * i * columns;
        for (uint32_t j = 0; j < columns; ++j, texel += 3) {
            const double waveAValue = a[params.axisA != 0 ? j : i];
            const double waveBValue = b[params.axisB != 0 ? j : i];
            for (int c = 0; c < 3; ++c) {
                const int64_t sum = truncToInt64(params.colourA[c] * waveAValue) +
                                    truncToInt64(params.colourB[c] * waveBValue);
                texel[c] = static_cast<uint8_t>(std::min<int64_t>(255, sum));
            }
        }
    }
}

}  // namespace vorpel
