#include "texture/texture_filters.h"

namespace vorpel {

bool RunFilter(const TextureOp& /*op*/, uint16_t /*rows*/, uint16_t /*columns*/,
               uint8_t* /*pixels*/) {
    return true;
}

}  // namespace vorpel
