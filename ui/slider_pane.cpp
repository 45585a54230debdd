/*
 * Turns the stage slider's position into the preview's morph factor and a blended result mesh.
 * Each valueChanged signal runs blendAndRedraw() at once, so a drag redraws as it goes. The
 * preview is linked after construction; until then a change still blends the mesh but draws
 * nothing.
 */
#include "ui/slider_pane.h"

#include <QHBoxLayout>
#include <QSlider>

#include "model/model_object.h"
#include "ui/preview_widget.h"

namespace vorpel {

CDlgAnim::CDlgAnim(CModelObject& object, QWidget* parent) : QWidget(parent), object_(object) {
    setObjectName(QStringLiteral("sliderPane"));
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("stageSlider"));
    slider_->setAccessibleName(QStringLiteral("Mesh stack stage"));
    slider_->setToolTip(QStringLiteral("Scrub through the stages of the mesh stack"));
    slider_->setTickPosition(QSlider::NoTicks);
    slider_->setRange(0, kStageSliderMaximum);
    // Set before the signal is connected, so building the pane does not blend the stack.
    slider_->setValue(kStageSliderMaximum);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(slider_);
    connect(slider_, &QSlider::valueChanged, this, [this] { blendAndRedraw(); });
}

void CDlgAnim::blendAndRedraw() {
    const int position = slider_->value();
    if (preview_ != nullptr) {
        preview_->renderer().settings.morphFactor = static_cast<float>(position) * kStageSliderStep;
    }
    if (object_.entryCount() == 0) return;
    blendStackAt(object_, position);
    if (preview_ == nullptr) return;
    // The renderer must hear of the new mesh before the repaint that draws it.
    preview_->renderer().meshChanged();
    preview_->repaintNow();
}

}  // namespace vorpel
