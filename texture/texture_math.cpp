/*
 * Combines two bytes under a blend mode and fades a whole layer by an opacity.
 */
#include "texture/texture_math.h"

#include <algorithm>

namespace vorpel {

uint8_t BlendTexel(uint8_t mode, uint8_t a, uint8_t b) {
    // Signed and wide, so 10 - 20 stays -10 until the final clamp makes it 0.
    const int64_t ia = a, ib = b;
    int64_t value = 0;
    switch (mode) {
        case 0:
            value = ia + ib;
            break;
        case 1:
            value = ia - ib;
            break;
        case 2:
            value = truncToInt64(static_cast<double>(ia + ib) * 0.5);
            break;
        case 3:
            // 128 and 128 give 64.25, cut to 64.
            value = truncToInt64(static_cast<double>(ia * ib) * kMultiplyScale * 255.0);
            break;
        case 4:
            value = std::min(ia, ib);
            break;
        case 5:
            value = std::max(ia, ib);
            break;
        case 6:
            // Dividing by sqrt(2) keeps the result within a byte: 255 and 0 give 180.
            value =
                truncToInt64(std::sqrt(static_cast<double>(ia * ia + ib * ib)) / std::sqrt(2.0));
            break;
        case 7:
            value = ia & ib;
            break;
        case 8:
            value = ia | ib;
            break;
        case 9:
            value = ia ^ ib;
            break;
        default:
            value = 0;
            break;
    }
    // Needed for add, which reaches 510, and subtract, which reaches -255.
    return clampToByte(value);
}

void ScaleByOpacity(uint16_t width, uint16_t height, uint8_t opacity, uint8_t* layer) {
    if (opacity == 255) {
        // 255 * v * c rounds down to v for every byte v (255 * 255 * c = 255.0000151),
        // so full opacity is the identity.
        return;
    }
    // One product per byte value; the table holds exactly trunc(opacity * v * c).
    uint8_t table[256];
    for (int v = 0; v < 256; ++v) {
        // Opacity 128 turns 200 into 100 (100.39 truncated).
        table[v] = lowByte(truncToInt64(static_cast<double>(opacity) * v * kInv255f));
    }
    // Starting with size_t keeps the product out of int, which 65535 x 65535 would overflow.
    const size_t size = size_t{3} * width * height;
    for (size_t k = 0; k < size; ++k) layer[k] = table[layer[k]];
}

}  // namespace vorpel
