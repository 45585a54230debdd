#pragma once
// The generators (kinds 0..8): each paints a fresh layer from its parameter
// block alone. N = rows (height), M = columns (width); texel (i, j) is at
// byte 3 * (i * M + j).

#include <cstdint>

#include "texture/texture_op.h"

namespace vorpel {

// Paints the generator of op.kind into layer (rows x columns x 3 bytes, all 0
// on entry). Kinds above 8 leave the layer at 0.
void RunGenerator(const TextureOp& op, uint16_t rows, uint16_t columns, uint8_t* layer);

}  // namespace vorpel
