/*
 * Finds a render mode's label among the value names of kRenderModeField, with a fixed text as
 * fallback.
 */
#include "model/layer.h"

#include "model/layer_fields.h"

namespace vorpel {

inline constexpr const char* kUnknownRenderModeLabel = "ERROR: UNKNOWN";

const char* renderModeLabel(uint8_t renderMode) {
    const char* label = valueNameOf(kRenderModeField, renderMode);
    return label ? label : kUnknownRenderModeLabel;
}

}  // namespace vorpel
