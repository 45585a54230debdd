#pragma once
// Which stages of an evaluated mesh stack an exported file can carry as morph
// targets over the last stage, and the keyframes that replay the stage
// slider with them.
//
// The slider blends neighbouring stages linearly (model/stage_blend.h), so
// with the last stage as the base and one target per other stage (its
// difference from the base), the slider's result at position t is the base
// plus a weight on at most two targets that a linear animation of the weights
// reproduces: key k at time k / (n - 1) sets stage k's target to 1 and every
// other to 0. Stages with the base's very values need no target (all weights
// 0), and stages with the same values share one.

#include <cstdint>
#include <vector>

namespace vorpel {

class CModelObject;
class Mesh;

struct StageKey {
    uint32_t stage = 0;  // entry index
    float time = 0.0f;   // its slider position, 0..1: stage / (entryCount - 1)
    int target = -1;     // index into StageMorphPlan::targetStages, -1 for the base
};

struct StageMorphPlan {
    uint32_t baseStage = 0;                   // the last entry
    std::vector<uint32_t> targetStages;       // entry index of each target, in target order
    std::vector<StageKey> keys;               // the stages kept, first to last (base included)
    std::vector<uint32_t> differentTopology;  // stages left out: not the base's vertices and faces
};

// Whether two meshes have the same vertex count, face count and face corners,
// so that one can morph into the other vertex by vertex.
bool sameTopology(const Mesh& a, const Mesh& b);

// The plan for an evaluated object (every entry's mesh as regenerateAll left
// it). The stack must not be empty. keys holds at least the base; with a
// single key there is nothing to animate.
StageMorphPlan planStageMorph(const CModelObject& object);

}  // namespace vorpel
