#include "texture/texture_generators.h"

namespace vorpel {

void RunGenerator(const TextureOp& /*op*/, uint16_t /*rows*/, uint16_t /*columns*/,
                  uint8_t* /*layer*/) {}

}  // namespace vorpel
