#include <algorithm>
#include <cstddef>
#include <vector>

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

// The terms of one octave k along one axis: t * inv (t a texel index as
// single precision, inv = 1 / S with S = 256 >> k), its integer part and its
// fraction rounded to single precision.
struct AxisTerm {
    int64_t cell;
    float fraction;
};

AxisTerm axisTerm(float t, double inv) {
    const double scaled = t * inv;
    const int64_t cell = truncToInt64(scaled);
    return {cell, static_cast<float>(scaled - static_cast<double>(cell))};
}

// OctaveNoise of every texel, row by row.
//
// Within one row x, xi and fx of an octave are fixed and yi changes only
// every S columns, so the two row blends (top, bottom) are computed once per
// run of S columns and only the last blend, by fy, per texel. Every value is
// computed from the same operands as texel by texel, and each texel's sum
// adds its octaves in order, so the bytes are those of the texel-by-texel
// recipe.
class OctaveNoiseRows {
  public:
    OctaveNoiseRows(uint16_t columns, int32_t period, int octaves, int32_t seed)
        : columns_(columns),
          period_(period),
          octaves_(std::min(octaves, kMaxOctaves)),
          seed_(static_cast<uint32_t>(seed)),
          sums_(columns) {
        octaves_ = std::max(octaves_, 0);
        for (int k = 1; k <= octaves_; ++k) {
            const double inv = 1.0 / (256 >> k);
            std::vector<AxisTerm>& terms = columnTerms_[k - 1];
            terms.resize(columns);
            for (uint32_t j = 0; j < columns; ++j) terms[j] = axisTerm(static_cast<float>(j), inv);
        }
    }

    // Writes OctaveNoise of row i into channel `channel` of the row's texels.
    // Octaves 0 or less give 0.
    void writeRow(uint32_t i, uint8_t* row, int channel) {
        std::fill(sums_.begin(), sums_.end(), 0.0);
        for (int k = 1; k <= octaves_; ++k) addOctave(i, k);
        for (uint32_t j = 0; j < columns_; ++j) {
            row[3 * size_t{j} + channel] = lowByte(truncToInt64(sums_[j]));
        }
    }

  private:
    void addOctave(uint32_t i, int k) {
        const int32_t size = 256 >> k;
        const double inv = 1.0 / size;
        const int64_t cells = truncToInt64(period_ * inv);
        const AxisTerm x = axisTerm(static_cast<float>(i), inv);
        const std::vector<AxisTerm>& yTerms = columnTerms_[k - 1];
        int64_t blendedCell = -1;
        float top = 0.0f;
        float bottom = 0.0f;
        for (uint32_t j = 0; j < columns_; ++j) {
            const AxisTerm& y = yTerms[j];
            if (y.cell != blendedCell) {
                blendedCell = y.cell;
                const uint32_t base = static_cast<uint32_t>(y.cell) * static_cast<uint32_t>(cells) +
                                      static_cast<uint32_t>(x.cell);
                const uint32_t topKey = base + seed_;
                const uint32_t bottomKey = base + static_cast<uint32_t>(cells) + seed_;
                top = static_cast<float>(
                    SmoothBlend(latticeValue(topKey), latticeValue(topKey + 1), x.fraction));
                bottom = static_cast<float>(
                    SmoothBlend(latticeValue(bottomKey), latticeValue(bottomKey + 1), x.fraction));
            }
            const double v = SmoothBlend(top, bottom, y.fraction);
            sums_[j] = sums_[j] + v * size;
        }
    }

    uint32_t columns_;
    int32_t period_;
    int octaves_;
    uint32_t seed_;
    std::vector<double> sums_;
    std::vector<AxisTerm> columnTerms_[kMaxOctaves];
};

}  // namespace

double OctaveNoise(float x, float y, int32_t period, int octaves, int32_t seed) {
    double sum = 0.0;
    for (int k = 1; k <= std::min(octaves, kMaxOctaves); ++k) {
        const int32_t size = 256 >> k;
        const double inv = 1.0 / size;
        const int64_t cells = truncToInt64(period * inv);
        const AxisTerm xt = axisTerm(x, inv);
        const AxisTerm yt = axisTerm(y, inv);
        // The key wraps as a 32-bit integer.
        const uint32_t base = static_cast<uint32_t>(yt.cell) * static_cast<uint32_t>(cells) +
                              static_cast<uint32_t>(xt.cell);
        const uint32_t topKey = base + static_cast<uint32_t>(seed);
        const uint32_t bottomKey =
            base + static_cast<uint32_t>(cells) + static_cast<uint32_t>(seed);
        const float top = static_cast<float>(
            SmoothBlend(latticeValue(topKey), latticeValue(topKey + 1), xt.fraction));
        const float bottom = static_cast<float>(
            SmoothBlend(latticeValue(bottomKey), latticeValue(bottomKey + 1), xt.fraction));
        sum = sum + SmoothBlend(top, bottom, yt.fraction) * size;
    }
    return sum;
}

void generateClouds(uint8_t* layer, uint16_t rows, uint16_t columns, const CloudsParams& params) {
    const int octaves[3] = {params.redOctaves, params.greenOctaves, params.blueOctaves};
    const int32_t seeds[3] = {params.redSeed, params.greenSeed, params.blueSeed};
    for (int c = 0; c < 3; ++c) {
        // Channels with the same octaves and seed as the one before share it.
        if (c > 0 && octaves[c] == octaves[c - 1] && seeds[c] == seeds[c - 1]) {
            for (size_t t = 0; t < size_t{rows} * columns; ++t)
                layer[3 * t + c] = layer[3 * t + c - 1];
            continue;
        }
        OctaveNoiseRows noise(columns, rows, octaves[c], seeds[c]);
        for (uint32_t i = 0; i < rows; ++i) noise.writeRow(i, layer + size_t{3} * i * columns, c);
    }
}

}  // namespace vorpel
