#include "ui/slider_pane.h"

#include <QHBoxLayout>
#include <QSlider>

#include "model/model_object.h"
#include "ui/preview_widget.h"

namespace vorpel {

StageBlend StageBlendAt(int position, uint32_t entryCount) {
    // Single precision and this order of operations, so that a stage's
    // weight is the same on every machine.
    const float t = static_cast<float>(position) * 0.0001f;
    const float e = static_cast<float>(entryCount - 1);
    const uint32_t i = static_cast<uint32_t>(t * e);
    const float g = static_cast<float>(i);
    if (g == e) return {i, i, 1.0f};
    const float l = g + 1.0f;
    const float w = 1.0f - (l / e - t) / ((l - g) / e);
    return {i, i + 1, w};
}

CDlgAnim::CDlgAnim(CModelObject& object, QWidget* parent) : QWidget(parent), object_(object) {
    setObjectName(QStringLiteral("sliderPane"));
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("stageSlider"));
    slider_->setAccessibleName(QStringLiteral("Mesh stack stage"));
    slider_->setToolTip(QStringLiteral("Scrub through the stages of the mesh stack"));
    slider_->setTickPosition(QSlider::NoTicks);
    slider_->setRange(0, kStageSliderMaximum);
    slider_->setValue(kStageSliderMaximum);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(slider_);
    connect(slider_, &QSlider::valueChanged, this, [this] { blendAndRedraw(); });
}

void CDlgAnim::blendAndRedraw() {
    const int position = slider_->value();
    if (preview_ != nullptr) {
        preview_->renderer().settings.morphFactor = static_cast<float>(position) * 0.0001f;
    }
    if (object_.entryCount() == 0) return;
    const StageBlend blend = StageBlendAt(position, object_.entryCount());
    blendMeshes(object_.result, object_.meshStack[blend.first].mesh, object_.meshStack[blend.second].mesh,
                blend.weight);
    if (preview_ == nullptr) return;
    preview_->renderer().meshChanged();
    preview_->repaintNow();
}

}  // namespace vorpel
