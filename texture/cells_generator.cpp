#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>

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
        default:
            return std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
    }
}

struct FeaturePoint {
    double px, py;
};

// The hashed feature point of cell (cellX, cellY) of size s (cs: s as single
// precision). The key wraps as a 32-bit integer.
FeaturePoint featurePoint(int64_t cellX, int64_t cellY, int32_t s, float cs, int32_t stride,
                          int32_t seed) {
    const uint32_t key = static_cast<uint32_t>(seed) +
                         static_cast<uint32_t>(cellY) * static_cast<uint32_t>(stride) +
                         static_cast<uint32_t>(cellX);
    return {LatticeHash(static_cast<int32_t>(key)) * cs + static_cast<double>(cellX * s),
            LatticeHash(static_cast<int32_t>(key + 10)) * cs + static_cast<float>(cellY * s)};
}

// CellValue of every texel, row by row.
//
// The cell (cx, cy) of a texel changes only every s columns along a row, so
// the nine feature points around it are hashed once per run of texels that
// share it and kept; each texel then measures its nine distances, in the same
// order and from the same values as if it hashed them itself.
class CellRows {
  public:
    CellRows(int32_t n, int32_t s, int32_t seed, uint8_t metric)
        : s_(s), stride_(n / s + 1), cs_(static_cast<float>(s)), seed_(seed), metric_(metric) {}

    // Writes CellValue of every texel of row i into channel `channel`.
    void writeRow(uint32_t i, uint16_t columns, uint8_t* row, int channel) {
        const float x = static_cast<float>(i);
        const int64_t cx = truncToInt64(static_cast<double>(x) / cs_);
        int64_t pointsCy = 0;
        bool havePoints = false;
        for (uint32_t j = 0; j < columns; ++j) {
            const float y = static_cast<float>(j);
            const int64_t cy = truncToInt64(static_cast<double>(y) / cs_);
            if (!havePoints || cy != pointsCy) {
                hashFeaturePoints(cx, cy);
                pointsCy = cy;
                havePoints = true;
            }
            row[3 * size_t{j} + channel] = lowByte(truncToInt64(valueAt(x, y)));
        }
    }

  private:
    using Point = FeaturePoint;

    // dy = -1, 0, 1 (outer), dx = -1, 0, 1 (inner).
    void hashFeaturePoints(int64_t cx, int64_t cy) {
        Point* out = points_;
        for (int64_t dy = -1; dy <= 1; ++dy) {
            for (int64_t dx = -1; dx <= 1; ++dx) {
                *out++ = featurePoint(cx + dx, cy + dy, s_, cs_, stride_, seed_);
            }
        }
    }

    double valueAt(float x, float y) const {
        const double start = 2.0 * s_;
        NearestThree nearest{start, start, start};
        if (metric_ == kCityBlock || metric_ == kLargestAxis) {
            for (const Point& point : points_) {
                nearest.insert(cellDistance(x, y, point.px, point.py, metric_));
            }
        } else {
            insertNearestStraightLines(nearest, x, y);
        }
        return (nearest.d1 * 510.0) / (nearest.d3 + nearest.d2);
    }

    // Only the three smallest distances count, and only as values. sqrt is
    // monotonic, so they are the roots of the three smallest squared
    // distances: three square roots instead of nine, the same three values.
    void insertNearestStraightLines(NearestThree& nearest, double x, double y) const {
        constexpr double kInfinity = std::numeric_limits<double>::infinity();
        NearestThree squares{kInfinity, kInfinity, kInfinity};
        for (const Point& point : points_) {
            squares.insert((x - point.px) * (x - point.px) + (y - point.py) * (y - point.py));
        }
        nearest.insert(std::sqrt(squares.d1));
        nearest.insert(std::sqrt(squares.d2));
        nearest.insert(std::sqrt(squares.d3));
    }

    int32_t s_;
    int32_t stride_;
    float cs_;
    int32_t seed_;
    uint8_t metric_;
    Point points_[9];
};

}  // namespace

double CellValue(float x, float y, int32_t n, int32_t s, int32_t seed, uint8_t metric) {
    assert(s > 0 && "CellValue needs a cell size of 1 or more; generateCells maps 0 to 1");
    const int32_t stride = n / s + 1;
    const float cs = static_cast<float>(s);
    const int64_t cx = truncToInt64(static_cast<double>(x) / cs);
    const int64_t cy = truncToInt64(static_cast<double>(y) / cs);
    const double start = 2.0 * s;
    NearestThree nearest{start, start, start};
    for (int64_t dy = -1; dy <= 1; ++dy) {
        for (int64_t dx = -1; dx <= 1; ++dx) {
            const FeaturePoint point = featurePoint(cx + dx, cy + dy, s, cs, stride, seed);
            nearest.insert(cellDistance(x, y, point.px, point.py, metric));
        }
    }
    return (nearest.d1 * 510.0) / (nearest.d3 + nearest.d2);
}

void generateCells(uint8_t* layer, uint16_t rows, uint16_t columns, const CellsParams& params) {
    // A cell size of 0 would divide by zero; the smallest cell stands in.
    auto sizeOf = [](uint8_t cellSize) { return cellSize == 0 ? 1 : int32_t{cellSize}; };
    const int32_t sizes[3] = {sizeOf(params.redCellSize), sizeOf(params.greenCellSize),
                              sizeOf(params.blueCellSize)};
    const int32_t seeds[3] = {params.redSeed, params.greenSeed, params.blueSeed};
    for (int c = 0; c < 3; ++c) {
        // Channels with the same cell size and seed as the one before share it.
        if (c > 0 && sizes[c] == sizes[c - 1] && seeds[c] == seeds[c - 1]) {
            for (size_t t = 0; t < size_t{rows} * columns; ++t)
                layer[3 * t + c] = layer[3 * t + c - 1];
            continue;
        }
        CellRows cells(rows, sizes[c], seeds[c], params.metric);
        for (uint32_t i = 0; i < rows; ++i) {
            cells.writeRow(i, columns, layer + size_t{3} * i * columns, c);
        }
    }
}

}  // namespace vorpel
