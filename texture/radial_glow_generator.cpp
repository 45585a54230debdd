#include <cmath>
#include <cstddef>

#include "texture/generator_ops.h"
#include "texture/texture_math.h"

namespace vorpel {

// |log10(v)| for v = ((r / (rows >> 1)) * scale) / rows held within
// [0.1, 1.0], r the distance of (i, j) from (rows >> 1, columns >> 1); then
// optionally 1 - f and numerator / f. On a single row rows >> 1 is 0: r / 0
// gives infinity (v held at 1.0) or, at the centre, NaN, which the byte
// conversion turns into 0.
static double glowFactor(int32_t i, int32_t j, uint16_t rows, uint16_t columns,
                         const RadialGlowParams& params) {
    const int32_t halfRows = rows >> 1;
    const int32_t dy = halfRows - i;
    const int32_t dx = (columns >> 1) - j;
    const double r = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    double v = ((r / halfRows) * params.scale) / rows;
    if (v >= 1.0) {
        v = 1.0;
    } else if (v < 0.1) {
        v = 0.1;
    }
    double f = std::fabs(std::log10(v));
    if (params.invert == 1) f = 1.0 - f;
    if (params.reciprocal == 1) f = params.numerator / f;
    return f;
}

void generateRadialGlow(uint8_t* layer, uint16_t rows, uint16_t columns,
                        const RadialGlowParams& params) {
    const uint8_t colour[3] = {params.red, params.green, params.blue};
    for (int32_t i = 0; i < rows; ++i) {
        uint8_t* texel = layer + size_t{3} * static_cast<size_t>(i) * columns;
        for (int32_t j = 0; j < columns; ++j, texel += 3) {
            const double f = glowFactor(i, j, rows, columns, params);
            // Values above 255 keep their low 8 bits; infinite or NaN f gives 0.
            for (int c = 0; c < 3; ++c) texel[c] = lowByte(truncToInt64(colour[c] * f));
        }
    }
}

}  // namespace vorpel
