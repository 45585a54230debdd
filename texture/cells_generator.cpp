#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "texture/generator_ops.h"
#include "texture/texture_math.h"

namespace vorpel {
namespace {

enum CellMetric : uint8_t { kCityBlock = 1, kLargestAxis = 2 };

// The three smallest distances so far, d1 <= d2 <= d3. An equal distance
// does not displace the one already held.
struct NearestThree {
    double d1, d2, d3;

    void insert(double d) {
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
};

double cellDistance(double x, double y, double px, double py, uint8_t metric) {
    switch (metric) {
        case kCityBlock:
            return static_cast<double>(std::llabs(truncToInt64(y - py)) +
                                       std::llabs(truncToInt64(x - px)));
        case kLargestAxis: {
            const int64_t ax = truncToInt64(std::fabs(x - px));
            const int64_t ay = truncToInt64(std::fabs(y - py));
            return static_cast<double>(ax > ay ? ax : ay);
        }
        default: return std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
    }
}

// (d1 * 510) / (d3 + d2) over the feature points of the 3 x 3 cells of size s
// around (x, y), one point a cell at a hashed offset; 0..255, NaN when the
// three nearest distances are all 0. Cell keys wrap as 32-bit integers.
double CellValue(float x, float y, int32_t n, int32_t s, int32_t seed, uint8_t metric) {
    const int32_t perSide = n / s;
    const int32_t stride = perSide + 1;
    const float cs = static_cast<float>(s);
    const int64_t cx = truncToInt64(static_cast<double>(x) / cs);
    const int64_t cy = truncToInt64(static_cast<double>(y) / cs);
    const double start = 2.0 * s;
    NearestThree nearest{start, start, start};
    for (int64_t dy = -1; dy <= 1; ++dy) {
        for (int64_t dx = -1; dx <= 1; ++dx) {
            const int64_t cellX = cx + dx;
            const int64_t cellY = cy + dy;
            const uint32_t key = static_cast<uint32_t>(seed) +
                                 static_cast<uint32_t>(cellY) * static_cast<uint32_t>(stride) +
                                 static_cast<uint32_t>(cellX);
            const double px =
                LatticeHash(static_cast<int32_t>(key)) * cs + static_cast<double>(cellX * s);
            const double py =
                LatticeHash(static_cast<int32_t>(key + 10)) * cs + static_cast<float>(cellY * s);
            nearest.insert(cellDistance(x, y, px, py, metric));
        }
    }
    return (nearest.d1 * 510.0) / (nearest.d3 + nearest.d2);
}

}  // namespace

void generateCells(uint8_t* layer, uint16_t rows, uint16_t columns, const CellsParams& params) {
    // A cell size of 0 would divide by zero; the smallest cell stands in.
    auto sizeOf = [](uint8_t cellSize) { return cellSize == 0 ? 1 : int32_t{cellSize}; };
    const int32_t sizes[3] = {sizeOf(params.redCellSize), sizeOf(params.greenCellSize),
                              sizeOf(params.blueCellSize)};
    const int32_t seeds[3] = {params.redSeed, params.greenSeed, params.blueSeed};
    // Channels with the same cell size and seed share one evaluation.
    const bool greenAsRed = sizes[1] == sizes[0] && seeds[1] == seeds[0];
    const bool blueAsGreen = sizes[2] == sizes[1] && seeds[2] == seeds[1];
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
                const double value = CellValue(x, y, rows, sizes[c], seeds[c], params.metric);
                texel[c] = lowByte(truncToInt64(value));
            }
        }
    }
}

}  // namespace vorpel
