/*
 * Sorts the stages of an evaluated stack by comparing each with the last one, the base. A stage
 * with other topology is only listed as left out; the rest get a key, and a new target is added
 * only when the vertices match neither the base nor an earlier target. The plan holds indices into
 * meshStack, not copies, so it fits only the stack it was made from.
 */
#include "fileio/stage_morph_plan.h"

#include <cassert>
#include <cstring>

#include "model/model_object.h"

namespace vorpel {
namespace {

// Bit for bit: a NaN equals itself, so a stage copied unchanged shares its target.
bool sameVertices(const Mesh& a, const Mesh& b) {
    // The counts must match first, because memcmp reads a's vertex count from both buffers.
    return a.liveVertexCount() == b.liveVertexCount() &&
           std::memcmp(a.vertices.get(), b.vertices.get(),
                       size_t{a.liveVertexCount()} * sizeof(Vertex)) == 0;
}

int findSharedTarget(const CModelObject& object, const StageMorphPlan& plan, const Mesh& mesh) {
    for (size_t target = 0; target < plan.targetStages.size(); ++target) {
        if (sameVertices(object.meshStack[plan.targetStages[target]].mesh, mesh))
            return static_cast<int>(target);
    }
    return -1;
}

}  // namespace

bool sameTopology(const Mesh& a, const Mesh& b) {
    if (a.liveVertexCount() != b.liveVertexCount() || a.liveFaceCount() != b.liveFaceCount())
        return false;
    // Faces are compared index by index, so the same faces in another order count as different
    // topology.
    for (uint32_t f = 0; f < a.liveFaceCount(); ++f) {
        if (std::memcmp(a.faces[f].corners, b.faces[f].corners, sizeof a.faces[f].corners) != 0)
            return false;
    }
    return true;
}

StageMorphPlan planStageMorph(const CModelObject& object) {
    assert(!object.meshStack.empty() && "planStageMorph needs an evaluated, non-empty stack");
    StageMorphPlan plan;
    const uint32_t count = object.entryCount();
    plan.baseStage = count - 1;
    const Mesh& base = object.meshStack[plan.baseStage].mesh;
    // The slider's own division of its range: stage k sits at k / (n - 1).
    const float lastIndex = static_cast<float>(count - 1);
    for (uint32_t stage = 0; stage < count; ++stage) {
        const Mesh& mesh = object.meshStack[stage].mesh;
        if (!sameTopology(mesh, base)) {
            plan.differentTopology.push_back(stage);
            continue;
        }
        StageKey key;
        key.stage = stage;
        // A lone stage would give 0 / 0, so it sits at 1; five stages sit at 0, 0.25, 0.5, 0.75
        // and 1.
        key.time = count == 1 ? 1.0f : static_cast<float>(stage) / lastIndex;
        if (!sameVertices(mesh, base)) {
            // For stages with vertices A, B, A, C the targets are stages 0 and 1, and the keys
            // point to 0, 1, 0 and -1.
            key.target = findSharedTarget(object, plan, mesh);
            if (key.target < 0) {
                key.target = static_cast<int>(plan.targetStages.size());
                plan.targetStages.push_back(stage);
            }
        }
        plan.keys.push_back(key);
    }
    return plan;
}

}  // namespace vorpel
