#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "texture/filter_operations.h"
#include "texture/texture_math.h"

namespace vorpel {

// The angle factor is this exact double, not a value computed from pi: it is
// near the single-precision 1/pi (0.31830987334251404) but neither that nor
// the double 1/pi, and the bytes depend on it. Being slightly below 1/pi keeps
// the angle-pi texels (j = columns/2, i < rows/2) just under row `rows` and so
// inside the image before the clamp.
static constexpr double kInvPi = 0.31830987732601135;

static int64_t clampIndex(int64_t value, int64_t last) {
    return std::clamp<int64_t>(value, 0, last);
}

void ApplyPolar(uint16_t rows, uint16_t columns, uint8_t* pixels) {
    if (rows == 0 || columns == 0) return;
    const int halfRows = rows >> 1;
    const int halfColumns = columns >> 1;
    std::vector<uint8_t> output(size_t{3} * rows * columns);
    uint8_t* out = output.data();
    for (int i = 0; i < rows; ++i) {
        const int x = i - halfRows;
        for (int j = 0; j < columns; ++j) {
            const int y = j - halfColumns;
            const double angle = std::atan2(static_cast<double>(y), static_cast<double>(x));
            const int64_t a =
                clampIndex(truncToInt64(angle * halfRows * kInvPi + halfRows), rows - 1);
            const int64_t r = clampIndex(
                truncToInt64(std::sqrt(static_cast<double>(x * x + y * y))), columns - 1);
            const uint8_t* source =
                pixels + 3 * (static_cast<size_t>(a) * columns + static_cast<size_t>(r));
            out[0] = source[0];
            out[1] = source[1];
            out[2] = source[2];
            out += 3;
        }
    }
    std::copy(output.begin(), output.end(), pixels);
}

}  // namespace vorpel
