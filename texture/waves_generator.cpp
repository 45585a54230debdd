#include <algorithm>
#include <cmath>
#include <cstddef>

#include "texture/generator_ops.h"
#include "texture/texture_math.h"

namespace vorpel {

// 2 pi rounded to single precision (bits 0x40C90FDB); its excess over 2 pi
// is why a full-strength wave peaks at 254 rather than 255.
static constexpr double kTwoPiSingle = static_cast<double>(6.2831855f);

void generateWaves(uint8_t* layer, uint16_t rows, uint16_t columns, const WavesParams& params) {
    for (uint32_t i = 0; i < rows; ++i) {
        uint8_t* texel = layer + size_t{3} * i * columns;
        for (uint32_t j = 0; j < columns; ++j, texel += 3) {
            const uint32_t waveAPosition = params.axisA != 0 ? j : i;
            const uint32_t waveBPosition = params.axisB != 0 ? j : i;
            // Both waves are scaled by the row length, whichever axis they run along.
            const double phaseA = static_cast<double>(waveAPosition) / columns;
            const double phaseB = static_cast<double>(waveBPosition) / columns;
            const double a = 0.5 - std::cos((phaseA * kTwoPiSingle) * params.frequencyA) * 0.5;
            const float b = static_cast<float>(
                (std::cos((phaseB * kTwoPiSingle) * params.frequencyB) + 1.0) * 0.5);
            for (int c = 0; c < 3; ++c) {
                const int64_t sum = truncToInt64(params.colourA[c] * a) +
                                    truncToInt64(params.colourB[c] * static_cast<double>(b));
                texel[c] = static_cast<uint8_t>(std::min<int64_t>(255, sum));
            }
        }
    }
}

}  // namespace vorpel
