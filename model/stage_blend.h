#pragma once
// The stage slider's blend: a position between the first and the last entry
// of the mesh stack, and the result mesh it gives. Shared by the window's
// slider pane and `vorpel-cli render --morph`, so that both draw the same frame.

#include <cstdint>

namespace vorpel {

class CModelObject;

inline constexpr int kStageSliderMaximum = 10000;
// Stage position t = position * 0.0001f: the slider's full travel is 1.
inline constexpr float kStageSliderStep = 0.0001f;

// Which two entries a slider position blends, and by how much of the second.
struct StageBlend {
    uint32_t first = 0;
    uint32_t second = 0;
    float weight = 1.0f;  // of `second`: result = first + weight * (second - first)
};

// The blend of stage position t = position * 0.0001 over entryCount >= 1
// entries: with e = entryCount - 1 and i = trunc(t * e), entries i and i + 1
// at w = 1 - ((i + 1) / e - t) / (1 / e); at the last entry (or with one
// entry) that entry alone, weight 1. position: 0..kStageSliderMaximum.
StageBlend StageBlendAt(int position, uint32_t entryCount);

// Replaces object.result with the blend at `position` of the evaluated
// entries. Does nothing when the stack is empty.
void blendStackAt(CModelObject& object, int position);

}  // namespace vorpel
