#include "model/layer.h"

#include <iterator>

namespace vorpel {

inline constexpr const char* kUnknownRenderModeLabel = "ERROR: UNKNOWN";

const char* renderModeLabel(uint8_t renderMode) {
    static constexpr const char* kLabels[] = {
        "Shaded FN", "Shaded VN",    "Wireframe", "Points",        "Show Normals",
        "Textured",  "Textured+Env", "Outline",   "Lights Enable", "Lights Disable",
    };
    return renderMode < std::size(kLabels) ? kLabels[renderMode] : kUnknownRenderModeLabel;
}

}  // namespace vorpel
