#pragma once
// The filters (kinds 100..112 and 150): each reworks the pixels made so far,
// in place. N = rows (height), M = columns (width).

#include <cstdint>

#include "texture/texture_op.h"

namespace vorpel {

// Runs the filter of op.kind over pixels (rows x columns x 3 bytes). Unknown
// filter kinds change nothing. Returns false when a scratch buffer cannot be
// allocated (pixels unchanged then).
bool RunFilter(const TextureOp& op, uint16_t rows, uint16_t columns, uint8_t* pixels);

}  // namespace vorpel
