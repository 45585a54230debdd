#pragma once
// CDlgAnim: the 45-pixel pane under the preview with the stage slider. The
// slider's position picks a point between the first and the last entry of
// the mesh stack; the result mesh becomes the blend of the two neighbouring
// entries there, and the preview is drawn at once.

#include <QWidget>

class QSlider;

namespace vorpel {

class CModelObject;
class CPerspective;

inline constexpr int kStageSliderMaximum = 10000;

// Which two entries a slider position blends, and by how much of the second.
struct StageBlend {
    uint32_t first = 0;
    uint32_t second = 0;
    float weight = 1.0f;  // of `second`: result = first + weight * (second - first)
};

// The blend of stage position t = position * 0.0001 over entryCount >= 1
// entries: with e = entryCount - 1 and i = trunc(t * e), entries i and i + 1
// at w = 1 - ((i + 1) / e - t) / (1 / e); at the last entry (or with one
// entry) that entry alone, weight 1. position: 0..10000.
StageBlend StageBlendAt(int position, uint32_t entryCount);

class CDlgAnim : public QWidget {
    Q_OBJECT
public:
    // The slider runs 0..10000 and starts at 10000 (the finished object).
    CDlgAnim(CModelObject& object, QWidget* parent);

    // The preview it redraws after each blend.
    void linkPreview(CPerspective& preview) { preview_ = &preview; }

    QSlider& slider() const { return *slider_; }

    // Sets morphFactor, blends the result mesh for the slider's position
    // and redraws the preview; with an empty stack only morphFactor changes.
    void blendAndRedraw();

private:
    CModelObject& object_;
    CPerspective* preview_ = nullptr;
    QSlider* slider_ = nullptr;
};

}  // namespace vorpel
