/*
 * Fills a layer with one colour, three bytes a texel in red, green, blue order; zero rows or
 * columns write nothing.
 */
#include <cstddef>

#include "texture/generator_ops.h"

namespace vorpel {

void generateSolid(uint8_t* layer, uint16_t rows, uint16_t columns, const SolidParams& params) {
    const size_t texels = size_t{rows} * columns;
    for (size_t k = 0; k < texels; ++k) {
        uint8_t* texel = layer + 3 * k;
        texel[0] = params.red;
        texel[1] = params.green;
        texel[2] = params.blue;
    }
}

}  // namespace vorpel
