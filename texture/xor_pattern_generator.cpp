/*
 * Fills a packed layer of three-byte texels with a colour XORed by row and column.
 */
#include <cstddef>

#include "texture/generator_ops.h"

namespace vorpel {

void generateXorPattern(uint8_t* layer, uint16_t rows, uint16_t columns,
                        const XorPatternParams& params) {
    const uint8_t colour[3] = {params.red, params.green, params.blue};
    for (uint32_t i = 0; i < rows; ++i) {
        uint8_t* texel = layer + size_t{3} * i * columns;
        for (uint32_t j = 0; j < columns; ++j, texel += 3) {
            // The low byte makes the pattern repeat every 256 texels; row 3, column 5 gives k = 6.
            const uint8_t k = static_cast<uint8_t>((i ^ j) & 0xFF);
            for (int c = 0; c < 3; ++c) texel[c] = static_cast<uint8_t>(colour[c] ^ k);
        }
    }
}

}  // namespace vorpel
