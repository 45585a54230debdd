#include <cmath>
#include <cstddef>
#include <vector>

#include "texture/generator_ops.h"
#include "texture/texture_math.h"

namespace vorpel {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// One byte per row index t = 0..rows-1, one period every rows / periods
// entries (periods 0: an infinite period, so every angle is 0). Negative
// values keep their low 8 bits: -7 is stored as 249.
struct PlasmaTables {
    std::vector<uint8_t> sine, cosine;
};

PlasmaTables buildTables(uint16_t rows, const PlasmaParams& params) {
    PlasmaTables tables{std::vector<uint8_t>(rows), std::vector<uint8_t>(rows)};
    const double period = static_cast<double>(rows) / params.periods;
    const double sineAmplitude = static_cast<double>(params.sineAmplitude1 + params.sineAmplitude2);
    const double cosineAmplitude =
        static_cast<double>(params.cosineAmplitude1 + params.cosineAmplitude2);
    for (uint32_t t = 0; t < rows; ++t) {
        const double angle = (t * kTwoPi) / period;
        tables.sine[t] = lowByte(truncToInt64(std::sin(angle) * sineAmplitude + 50.0));
        tables.cosine[t] = lowByte(truncToInt64(std::cos(angle) * cosineAmplitude + 25.0));
    }
    return tables;
}

}  // namespace

void generatePlasma(uint8_t* layer, uint16_t rows, uint16_t columns, const PlasmaParams& params) {
    const PlasmaTables tables = buildTables(rows, params);
    // Phases beyond the tables are reduced modulo rows before any look-up.
    uint32_t p = params.phaseA % rows;
    uint32_t q = params.phaseB % rows;
    uint32_t u = p;
    uint32_t v = q;
    double slopes[3];
    for (int c = 0; c < 3; ++c) {
        slopes[c] = (params.colourB[c] - params.colourA[c]) * kInv255f;
    }
    for (uint32_t i = 0; i < rows; ++i) {
        // u and v advance modulo columns; with more columns than rows the
        // look-up wraps again modulo rows.
        const uint32_t rowTerm = uint32_t{tables.cosine[u % rows]} + tables.cosine[v % rows];
        uint8_t* texel = layer + size_t{3} * i * columns;
        for (uint32_t j = 0; j < columns; ++j, texel += 3) {
            const uint32_t s =
                (2 * (uint32_t{tables.sine[p]} + tables.sine[q] + params.offset + rowTerm)) % 512;
            const uint32_t t = s < 255 ? s : 511 - s;
            for (int c = 0; c < 3; ++c) {
                texel[c] = lowByte(params.colourA[c] + truncToInt64(t * slopes[c]));
            }
            q = (q + 1) % rows;
            p = (p + 2) % rows;
        }
        u = (u + 1) % columns;
        v = (v + 2) % columns;
    }
}

}  // namespace vorpel
