/*
 * Builds the sphere dialog and turns its controls into a single BaseSphere entry. The two counts
 * are typed and the other four parameters come from sliders. A click on the generate button runs
 * generate(), which lets readControls() check and copy the values into a local MeshEntry and
 * passes that to generateBaseEntry() together with the labels in info_. Counts are checked twice:
 * CountValidator limits typing, and readControls() tests the range again, because the validator
 * lets unfinished text stand.
 */
#include "ui/sphere_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QValidator>

#include "model/mesh_entry.h"
#include "ui/control_tooltips.h"
#include "ui/panel_hooks.h"

namespace vorpel {
namespace {

// The values the dialog accepts; the generator itself copes with more.
constexpr ParameterRange kSegmentsRange = rangeOf(kSphereSubdivision);
// Rings and segments share one subdivision range, so a change to kSphereSubdivision moves both
// limits, their validators and their tooltips.
constexpr ParameterRange kRingsRange = rangeOf(kSphereSubdivision);
constexpr ParameterRange kExponentRange = rangeOf(kSphereExponent);
constexpr ParameterRange kPeriodRange = rangeOf(kSpherePeriod);
// Seven digits give at most 9999999, which fits an int. decimalPrefix() and CountValidator both
// count on this; a limit of ten or more would let a number overflow.
constexpr int kCountEditLength = 7;

// The edits read as C's atoi does: leading blanks, an optional sign, then
// digits up to the first other character; text without digits gives 0.
int decimalPrefix(const QString& text) {
    // For example "  -12x" skips two blanks, notes the sign, reads 1 and then 1 * 10 + 2 = 12,
    // stops at the x and returns -12.
    qsizetype at = 0;
    while (at < text.size() && text[at].isSpace()) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
    int value = 0;  // at most 7 characters: no overflow
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        value = value * 10 + (text[at].unicode() - u'0');
    }
    return negative ? -value : value;
}

// Digits only, and never a number beyond the range's top, so the limit shows
// while the user types; an empty box or a 0 may stand while typing (and
// "Generate Sphere" then does nothing).
class CountValidator : public QValidator {
  public:
    CountValidator(ParameterRange range, QObject* parent) : QValidator(parent), range_(range) {}
    State validate(QString& text, int&) const override {
        // Intermediate rather than Invalid, since a line edit refuses Invalid text and the user
        // could then not clear the box to type a new number.
        if (text.isEmpty()) return Intermediate;
        // ASCII digits only: a sign, a blank or a digit of another script is refused, which
        // QChar::isDigit() would not do for the last.
        for (const QChar c : text)
            if (c < u'0' || c > u'9') return Invalid;
        if (text.size() > kCountEditLength) return Invalid;
        // With the range 1 to 499, "49" is Acceptable, "0" is Intermediate, and the third digit of
        // "500" is refused as it is typed.
        const int value = text.toInt();
        if (value > range_.maximum) return Invalid;
        return value < range_.minimum ? Intermediate : Acceptable;
    }

  private:
    ParameterRange range_;
};

bool inRange(int value, ParameterRange range) {
    return value >= range.minimum && value <= range.maximum;
}

QLineEdit* makeCountEdit(QWidget& owner, const QString& objectName, const QString& accessibleName,
                         int value, ParameterRange range) {
    auto* edit = new QLineEdit(QString::number(value), &owner);
    edit->setObjectName(objectName);
    edit->setAccessibleName(accessibleName);
    edit->setMaxLength(kCountEditLength);
    // The edit owns its validator, so both go together when the dialog is destroyed.
    edit->setValidator(new CountValidator(range, edit));
    edit->setToolTip(
        QStringLiteral("%1: %2 to %3; the sphere is made when you press Generate Sphere")
            .arg(accessibleName)
            .arg(range.minimum)
            .arg(range.maximum));
    return edit;
}

}  // namespace

CSphereDlg::CSphereDlg(PanelHooks& hooks, QWidget* parent) : QDialog(parent), hooks_(hooks) {
    setObjectName(QStringLiteral("sphereDialog"));
    setWindowTitle(QStringLiteral("Sphere Generation"));
    // A default-constructed SphereParams supplies the start values, so the dialog opens with the
    // same sphere that the model's own defaults describe.
    const SphereParams defaults;

    auto* details = new QGroupBox(QStringLiteral("Details"), this);
    auto* detailsRow = new QHBoxLayout(details);
    segmentsEdit_ = makeCountEdit(*details, QStringLiteral("segmentsEdit"),
                                  QStringLiteral("Segments"), defaults.segments, kSegmentsRange);
    ringsEdit_ = makeCountEdit(*details, QStringLiteral("ringsEdit"), QStringLiteral("Rings"),
                               defaults.rings, kRingsRange);
    auto* segmentsLabel = new QLabel(QStringLiteral("Segments:"), details);
    segmentsLabel->setBuddy(segmentsEdit_);
    auto* ringsLabel = new QLabel(QStringLiteral("Rings:"), details);
    ringsLabel->setBuddy(ringsEdit_);
    detailsRow->addWidget(segmentsLabel);
    detailsRow->addWidget(segmentsEdit_);
    detailsRow->addWidget(ringsLabel);
    detailsRow->addWidget(ringsEdit_);

    auto* exponents = new QGroupBox(QStringLiteral("N1 and N2"), this);
    auto* exponentGrid = new QGridLayout(exponents);
    n1Slider_ = addParameterSlider(*exponentGrid, 0, QStringLiteral("N1:"), QStringLiteral("N1"),
                                   QStringLiteral("n1Slider"), kExponentRange, defaults.N1);
    n2Slider_ = addParameterSlider(*exponentGrid, 1, QStringLiteral("N2:"), QStringLiteral("N2"),
                                   QStringLiteral("n2Slider"), kExponentRange, defaults.N2);
    // The reset button takes one value for its two sliders: N1's default serves N2 as well, and
    // the period pair below shares sinPeriod's in the same way. Defaults that differ within a pair
    // would need another arrangement.
    addResetButton(*exponentGrid, 0, QStringLiteral("resetExponentsButton"), *n1Slider_, *n2Slider_,
                   defaults.N1);

    auto* periods = new QGroupBox(QStringLiteral("Sinus and Cosinus period"), this);
    auto* periodGrid = new QGridLayout(periods);
    sinPeriodSlider_ =
        addParameterSlider(*periodGrid, 0, QStringLiteral("Sin:"), QStringLiteral("Sinus period"),
                           QStringLiteral("sinPeriodSlider"), kPeriodRange, defaults.sinPeriod);
    cosPeriodSlider_ =
        addParameterSlider(*periodGrid, 1, QStringLiteral("Cos:"), QStringLiteral("Cosinus period"),
                           QStringLiteral("cosPeriodSlider"), kPeriodRange, defaults.cosPeriod);
    addResetButton(*periodGrid, 0, QStringLiteral("resetPeriodsButton"), *sinPeriodSlider_,
                   *cosPeriodSlider_, defaults.sinPeriod);

    auto* column = new QVBoxLayout(this);
    column->addWidget(details);
    column->addWidget(exponents);
    column->addWidget(periods);
    // Also fills info_ with the labels that generate() hands on later, so this must run before the
    // first click.
    QPushButton* generateButton = addGenerateRow(*column, *this, QStringLiteral("Generate Sphere"),
                                                 QStringLiteral("sphereGenerateButton"), info_);
    connect(generateButton, &QPushButton::clicked, this, &CSphereDlg::generate);
    setMinimumWidth(320);
    applyControlToolTips(*this);
}

void CSphereDlg::showDialog() { showModeless(*this); }

// Copies the controls into params and returns true, or returns false with params untouched when a
// count is out of range. The edits are tested before the first assignment for that reason.
bool CSphereDlg::readControls(SphereParams& params) const {
    const int segments = decimalPrefix(segmentsEdit_->text());
    const int rings = decimalPrefix(ringsEdit_->text());
    // Needed in spite of the validators: an empty box reads as 0, and text set by code does not
    // pass through a validator.
    if (!inRange(segments, kSegmentsRange) || !inRange(rings, kRingsRange)) return false;
    params.segments = static_cast<uint16_t>(segments);
    params.rings = static_cast<uint16_t>(rings);
    // The slider ranges bound these values. kExponentRange must stay within 0 to 255 and
    // kPeriodRange within 0 to 65535, or the casts would wrap.
    params.N1 = static_cast<uint8_t>(n1Slider_->value());
    params.N2 = static_cast<uint8_t>(n2Slider_->value());
    params.sinPeriod = static_cast<uint16_t>(sinPeriodSlider_->value());
    params.cosPeriod = static_cast<uint16_t>(cosPeriodSlider_->value());
    return true;
}

// The entry is complete before the hooks see it, so a rejected count leaves the current stack as
// it was.
void CSphereDlg::generate() {
    MeshEntry base;
    base.kind = BaseSphere;
    if (!readControls(base.sphere)) return;
    generateBaseEntry(hooks_, base, info_, QStringLiteral("Generate Sphere"));
}

}  // namespace vorpel
