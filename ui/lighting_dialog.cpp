#include "ui/lighting_dialog.h"

#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <cmath>

#include "render/light_settings.h"
#include "render/preview_renderer.h"
#include "ui/colour_chooser.h"
#include "ui/control_tooltips.h"
#include "ui/panel_hooks.h"
#include "ui_lighting_dialog.h"

namespace vorpel {
namespace {

constexpr int kSliderMax = 50000;
constexpr int kSliderStart = 25000;
constexpr int32_t kStartRange = 8;
constexpr int kRangeDigits = 8;

// coord = (pos * 0.00002 - 0.5) * R, in single precision throughout.
float coordinateOf(int position, int32_t range) {
    return (static_cast<float>(position) * 0.00002f - 0.5f) * static_cast<float>(range);
}

// pos = (coord / R + 0.5) * 50000 in single precision, rounded to the nearest
// position: truncating would give back one position less for about a third of
// the grid, so every show of the dialog would creep the light along an axis.
// Rounded, a coordinate made from a position always gives that position back.
// A range of 0 has no grid (every coordinate is 0), and a light outside the
// range sits at the slider's end, so the result is always a valid position.
int positionOf(float coordinate, int32_t range, int current) {
    if (range == 0) return current;
    const float position =
        (coordinate / static_cast<float>(range) + 0.5f) * static_cast<float>(kSliderMax);
    if (!std::isfinite(position)) return current;
    if (position <= 0.0f) return 0;
    if (position >= static_cast<float>(kSliderMax)) return kSliderMax;
    return static_cast<int>(std::lround(position));
}

// The leading decimal digits of the text; none gives 0.
int32_t rangeOf(const QString& text) {
    int32_t value = 0;
    for (QChar c : text.left(kRangeDigits)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// The picker's start colour: trunc(component * 255), kept within a byte.
int byteOf(float component) {
    const float scaled = component * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255 : static_cast<int>(scaled);
}

// byte / 255 as the byte times the float nearest 1/255.
float componentOf(int byte) { return static_cast<float>(byte) * (1.0f / 255.0f); }

}  // namespace

CLightingDlg::CLightingDlg(PanelHooks& panelHooks, QWidget* parent)
    : QDialog(parent),
      hooks_(panelHooks),
      ui_(std::make_unique<Ui::LightingDialog>()),
      range_(kStartRange) {
    setObjectName(QStringLiteral("lightingDialog"));
    ui_->setupUi(this);
    for (int axis = 0; axis < 3; ++axis) {
        QSlider* s = slider(axis);
        s->setRange(0, kSliderMax);
        s->setSingleStep(50);
        s->setPageStep(kSliderMax / 20);
        s->setValue(kSliderStart);
        connect(s, &QSlider::valueChanged, this,
                [this, axis](int position) { sliderMoved(axis, position); });
    }
    ui_->maxRangeEdit->setMaxLength(kRangeDigits);
    ui_->maxRangeEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), ui_->maxRangeEdit));
    ui_->maxRangeEdit->setText(QString::number(range_));

    connect(ui_->maxRangeEdit, &QLineEdit::textChanged, this, &CLightingDlg::rangeEdited);
    connect(ui_->enableCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (light_) light_->enabled = on ? 1 : 0;
    });
    connect(ui_->diffuseColorButton, &QPushButton::clicked, this, [this] {
        if (light_)
            pickColour(light_->diffuse, ui_->diffuseColorButton->text(),
                       [](PanelHooks& h) { h.renderer().giveLightDiffuse(); });
    });
    connect(ui_->ambientColorButton, &QPushButton::clicked, this, [this] {
        if (light_)
            pickColour(light_->ambient, ui_->ambientColorButton->text(),
                       [](PanelHooks& h) { h.renderer().giveLightAmbient(); });
    });
    connect(ui_->resetColorsButton, &QPushButton::clicked, this, &CLightingDlg::resetColours);
    connect(ui_->closeButton, &QPushButton::clicked, this, &QDialog::hide);
    applyControlToolTips(*this);
}

CLightingDlg::~CLightingDlg() = default;

QSlider* CLightingDlg::slider(int axis) const {
    QSlider* const sliders[] = {ui_->xSlider, ui_->ySlider, ui_->zSlider};
    return sliders[axis];
}

// The coordinates snap to the slider grid of the current range: setting the
// sliders from the light and then the light from the sliders.
void CLightingDlg::showDialog() {
    light_ = &hooks_.renderer().light;
    for (int axis = 0; axis < 3; ++axis) {
        QSlider* s = slider(axis);
        const QSignalBlocker blocker(s);
        s->setValue(positionOf(light_->position[axis], range_, s->value()));
    }
    {
        const QSignalBlocker blocker(ui_->maxRangeEdit);
        ui_->maxRangeEdit->setText(QString::number(range_));
    }
    rangeEdited(ui_->maxRangeEdit->text());
    {
        const QSignalBlocker blocker(ui_->enableCheck);
        ui_->enableCheck->setChecked(light_->enabled != 0);
    }
    show();
    raise();
    activateWindow();
}

void CLightingDlg::sliderMoved(int axis, int position) {
    if (!light_) return;
    light_->position[axis] = coordinateOf(position, range_);
    givePosition();
}

void CLightingDlg::rangeEdited(const QString& text) {
    range_ = rangeOf(text);
    recomputePosition();
}

void CLightingDlg::recomputePosition() {
    if (!light_) return;
    for (int axis = 0; axis < 3; ++axis)
        light_->position[axis] = coordinateOf(slider(axis)->value(), range_);
    givePosition();
}

void CLightingDlg::givePosition() {
    hooks_.MakePreviewCurrent();
    hooks_.renderer().giveLightPosition();
    hooks_.RepaintPreview();
}

// A cancelled picker changes nothing; alpha is never edited.
void CLightingDlg::pickColour(float (&colour)[4], const QString& title, void (*give)(PanelHooks&)) {
    const QColor initial(byteOf(colour[0]), byteOf(colour[1]), byteOf(colour[2]));
    const std::optional<QColor> picked = chooseColour(this, initial, title);
    if (!picked) return;
    colour[0] = componentOf(picked->red());
    colour[1] = componentOf(picked->green());
    colour[2] = componentOf(picked->blue());
    hooks_.MakePreviewCurrent();
    give(hooks_);
    hooks_.RepaintPreview();
}

void CLightingDlg::resetColours() {
    if (!light_) return;
    const float white[4] = {1, 1, 1, 1};
    const float black[4] = {0, 0, 0, 1};
    std::copy(std::begin(white), std::end(white), light_->diffuse);
    std::copy(std::begin(black), std::end(black), light_->ambient);
    hooks_.MakePreviewCurrent();
    hooks_.renderer().giveLightDiffuse();
    hooks_.renderer().giveLightAmbient();
    hooks_.RepaintPreview();
}

}  // namespace vorpel
