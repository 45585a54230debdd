#pragma once
// CDlgAnim: the 45-pixel pane under the preview with the stage slider. The
// slider's position picks a point between the first and the last entry of
// the mesh stack; the result mesh becomes the blend of the two neighbouring
// entries there, and the preview is drawn at once.

#include <QWidget>

#include "model/stage_blend.h"

class QSlider;

namespace vorpel {

class CModelObject;
class CPerspective;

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
