// Polar picks, for every output texel, one input texel: the angle around the
// centre chooses the source row, the distance the source column. The input
// images here hold each texel's own row in red and column in green, so the
// output names its sources.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "texture/texture_filters.h"
#include "texture/texture_op.h"

namespace vorpel {
namespace {

struct Source {
    int row, column;
    bool operator==(const Source&) const = default;
};

void PrintTo(const Source& source, std::ostream* out) {
    *out << "(" << source.row << ", " << source.column << ")";
}

std::vector<uint8_t> coordinateImage(uint16_t rows, uint16_t columns) {
    std::vector<uint8_t> pixels(size_t{3} * rows * columns);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            uint8_t* texel = &pixels[3 * (size_t(i) * columns + j)];
            texel[0] = static_cast<uint8_t>(i);
            texel[1] = static_cast<uint8_t>(j);
            texel[2] = static_cast<uint8_t>(i ^ j);
        }
    }
    return pixels;
}

// The source of every output texel, checked to be a whole input texel.
std::vector<std::vector<Source>> polarSources(uint16_t rows, uint16_t columns) {
    std::vector<uint8_t> pixels = coordinateImage(rows, columns);
    EXPECT_TRUE(RunFilter(TextureOp(Polar), rows, columns, pixels.data()));
    std::vector<std::vector<Source>> sources(rows);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const uint8_t* texel = &pixels[3 * (size_t(i) * columns + j)];
            EXPECT_EQ(texel[2], texel[0] ^ texel[1])
                << "texel " << i << "," << j << " is not an input texel";
            sources[i].push_back({texel[0], texel[1]});
        }
    }
    return sources;
}

TEST(PolarFilter, MapsANonSquareImageTexelByTexel) {
    // 4 rows x 6 columns: centre (2, 3).
    const std::vector<std::vector<Source>> expected = {
        {{0, 3}, {0, 2}, {0, 2}, {3, 2}, {3, 2}, {3, 2}},
        {{0, 3}, {0, 2}, {0, 1}, {3, 1}, {3, 1}, {3, 2}},
        {{1, 3}, {1, 2}, {1, 1}, {2, 0}, {2, 1}, {2, 2}},
        {{1, 3}, {1, 2}, {1, 1}, {2, 1}, {2, 1}, {2, 2}},
    };
    EXPECT_EQ(polarSources(4, 6), expected);
}

TEST(PolarFilter, MapsATallOddImageTexelByTexel) {
    // 5 rows x 3 columns: centre (2, 1); distances past the last column clamp.
    const std::vector<std::vector<Source>> expected = {
        {{0, 2}, {3, 2}, {3, 2}}, {{0, 1}, {3, 1}, {3, 1}}, {{1, 1}, {2, 0}, {2, 1}},
        {{1, 1}, {2, 1}, {2, 1}}, {{1, 2}, {2, 2}, {2, 2}},
    };
    EXPECT_EQ(polarSources(5, 3), expected);
}

TEST(PolarFilter, NamedTexelsOfA256Texture) {
    const std::vector<std::vector<Source>> sources = polarSources(256, 256);
    struct Case {
        const char* name;
        int i, j;
        Source expected;
    };
    const Case cases[] = {
        {"Centre", 128, 128, {128, 0}},
        {"AnglePiFarEdge", 0, 128, {255, 128}},
        {"AnglePiNextToCentre", 127, 128, {255, 1}},
        // The single-precision 1/pi keeps this just below row 192.
        {"AngleHalfPi", 128, 255, {191, 127}},
        {"AngleMinusHalfPi", 128, 0, {64, 128}},
        {"AngleZero", 255, 128, {128, 127}},
        {"AngleQuarterPi", 255, 255, {159, 179}},
        {"AngleMinusThreeQuartersPi", 0, 0, {32, 181}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sources[c.i][c.j], c.expected) << c.name;
    }
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(sources[i][128], (Source{255, 128 - i})) << "angle-pi texel in row " << i;
    }
}

TEST(PolarFilter, TinyImagesStayInsideTheirPixels) {
    struct Size {
        uint16_t rows, columns;
    };
    for (Size size : {Size{1, 1}, Size{1, 5}, Size{7, 1}, Size{2, 2}, Size{2, 3}}) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        const std::vector<std::vector<Source>> sources = polarSources(size.rows, size.columns);
        EXPECT_EQ(sources[size.rows >> 1][size.columns >> 1], (Source{size.rows >> 1, 0}));
    }
}

}  // namespace
}  // namespace vorpel
