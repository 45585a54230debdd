#include "model/stage_blend.h"

#include "model/mesh.h"
#include "model/model_object.h"

namespace vorpel {

StageBlend StageBlendAt(int position, uint32_t entryCount) {
    // Single precision and this order of operations, so that a stage's
    // weight is the same on every machine.
    const float t = static_cast<float>(position) * kStageSliderStep;
    const float e = static_cast<float>(entryCount - 1);
    const uint32_t i = static_cast<uint32_t>(t * e);
    const float g = static_cast<float>(i);
    if (g == e) return {i, i, 1.0f};
    const float l = g + 1.0f;
    const float w = 1.0f - (l / e - t) / ((l - g) / e);
    return {i, i + 1, w};
}

void blendStackAt(CModelObject& object, int position) {
    if (object.entryCount() == 0) return;
    const StageBlend blend = StageBlendAt(position, object.entryCount());
    blendMeshes(object.result, object.meshStack[blend.first].mesh,
                object.meshStack[blend.second].mesh, blend.weight);
}

}  // namespace vorpel
