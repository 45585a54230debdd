#pragma once
// Running one generator op into a layer of its own, for the generator tests.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "texture/texture_generators.h"
#include "texture/texture_op.h"

namespace vorpel {

struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& rgb) {
    return out << '(' << int{rgb.red} << ", " << int{rgb.green} << ", " << int{rgb.blue} << ')';
}

// The layer is allocated at exactly rows x columns x 3 bytes so the address
// sanitizer sees any write past it.
inline std::vector<uint8_t> generateLayer(const TextureOp& op, uint16_t rows, uint16_t columns,
                                          uint8_t fill = 0) {
    std::vector<uint8_t> layer(size_t{3} * rows * columns, fill);
    RunGenerator(op, rows, columns, layer.data());
    return layer;
}

inline Rgb texelAt(const std::vector<uint8_t>& layer, uint16_t columns, size_t i, size_t j) {
    const uint8_t* texel = layer.data() + 3 * (i * columns + j);
    return {texel[0], texel[1], texel[2]};
}

inline Rgb grey(uint8_t value) { return {value, value, value}; }

}  // namespace vorpel
