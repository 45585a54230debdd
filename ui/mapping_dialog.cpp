/*
 * Edits the texture mapping of one mesh modifier in place: radio buttons pick the mapping type and
 * two sliders set the U and V offsets. The constructor fills the controls from the stored modifier
 * and connects their signals afterwards. From then on a click or slider move looks the modifier up
 * by its two indices, writes one byte into it, has the hooks regenerate and redraw, and reports
 * the edit with an undo merge key. There is no pending copy to apply or cancel, so closing the
 * dialog leaves the changes in the object.
 */
#include "ui/mapping_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cassert>

#include "model/model_object.h"
#include "ui/control_tooltips.h"
#include "ui/mesh_dialog_controls.h"
#include "ui/panel_hooks.h"

namespace vorpel {
namespace {

constexpr ParameterRange kOffsetRange = rangeOf(kMappingOffset);
// Undo merge keys: the ids of the sliders, so one drag is one step; each
// choice of a mapping is a step of its own.
constexpr int kOwnUndoStep = -1;
constexpr int kUSliderId = 1050;
constexpr int kVSliderId = 1051;

struct MappingChoice {
    MappingType type;
    const char* text;
    const char* objectName;
};
constexpr MappingChoice kMappingChoices[] = {
    {SphereMapping, "Sphere Mapping", "sphereMappingRadio"},
    {LinearX, "X", "linearXRadio"},
    {LinearY, "Y", "linearYRadio"},
    {LinearZ, "Z", "linearZRadio"},
};

}  // namespace

CMappingDlg::CMappingDlg(PanelHooks& hooks, uint32_t entryIndex, uint32_t modifierIndex,
                         QWidget* parent)
    : QDialog(parent), hooks_(hooks), entryIndex_(entryIndex), modifierIndex_(modifierIndex) {
    assert(modifier() && "open the dialog on an existing modifier");
    setObjectName(QStringLiteral("mappingDialog"));
    setWindowTitle(QStringLiteral("Mapping Properties"));
    // A copy used only to fill the controls. Where asserts are compiled out and the indices match
    // nothing, a default modifier stands in, so the dialog still builds.
    const MeshModifier initial = modifier() ? *modifier() : MeshModifier{};

    auto* generation = new QGroupBox(QStringLiteral("Mapping Generation"), this);
    auto* generationColumn = new QVBoxLayout(generation);
    auto* linearRow = new QHBoxLayout;
    linearRow->addWidget(new QLabel(QStringLiteral("Linear:"), generation));
    mappingButtons_ = new QButtonGroup(this);
    for (const MappingChoice& choice : kMappingChoices) {
        auto* radio = new QRadioButton(QString::fromLatin1(choice.text), generation);
        radio->setObjectName(QString::fromLatin1(choice.objectName));
        // The mapping type doubles as the button id, so idClicked hands chooseMapping the very
        // value to store, and button() can find the radio for a stored type.
        mappingButtons_->addButton(radio, choice.type);
        if (choice.type == SphereMapping) {
            // Not stretched: a click beside its text would hit no button.
            generationColumn->addWidget(radio, 0, Qt::AlignLeft);
        } else {
            radio->setAccessibleName(
                QStringLiteral("Linear %1").arg(QString::fromLatin1(choice.text)));
            linearRow->addWidget(radio);
        }
    }
    linearRow->addStretch(1);
    generationColumn->addLayout(linearRow);
    // button() returns null for a stored type that has no radio; nothing is selected then, and the
    // stored value stays until the user clicks.
    if (QAbstractButton* stored = mappingButtons_->button(initial.mappingType)) {
        stored->setChecked(true);
    }

    auto* offsets = new QGroupBox(QStringLiteral("Texture offset"), this);
    auto* offsetGrid = new QGridLayout(offsets);
    uSlider_ = addParameterSlider(*offsetGrid, 0, QStringLiteral("U:"), QStringLiteral("U offset"),
                                  QStringLiteral("uOffsetSlider"), kOffsetRange, initial.uOffset);
    vSlider_ = addParameterSlider(*offsetGrid, 1, QStringLiteral("V:"), QStringLiteral("V offset"),
                                  QStringLiteral("vOffsetSlider"), kOffsetRange, initial.vOffset);

    auto* column = new QVBoxLayout(this);
    column->addWidget(generation);
    column->addWidget(offsets);
    setMinimumWidth(300);

    // Connected after loading: loading is not an edit.
    connect(mappingButtons_, &QButtonGroup::idClicked, this, &CMappingDlg::chooseMapping);
    connect(uSlider_, &QSlider::valueChanged, this,
            [this](int position) { moveOffset(&MeshModifier::uOffset, position, kUSliderId); });
    connect(vSlider_, &QSlider::valueChanged, this,
            [this](int position) { moveOffset(&MeshModifier::vOffset, position, kVSliderId); });
    applyControlToolTips(*this);
}

// Looks the modifier up afresh on each call instead of keeping a pointer, since the object's stack
// can change while the dialog exists. Null when either index is past its end: with two entries,
// entry index 2 gives null, and callers then do nothing.
MeshModifier* CMappingDlg::modifier() {
    CModelObject& object = hooks_.object();
    if (entryIndex_ >= object.entryCount()) return nullptr;
    MeshEntry& entry = object.meshStack[entryIndex_];
    return modifierIndex_ < entry.modifierCount() ? &entry.modifiers[modifierIndex_] : nullptr;
}

void CMappingDlg::chooseMapping(int mappingType) {
    MeshModifier* stored = modifier();
    if (!stored) return;
    stored->mappingType = static_cast<uint8_t>(mappingType);
    hooks_.RegenerateAndRedraw();
    hooks_.ObjectEdited(QStringLiteral("Texture mapping"), kOwnUndoStep);
}

// Serves both sliders through the member pointer. The cast keeps only the low 8 bits, 200 stays
// 200 but 256 would become 0, so the slider range must stay within 0 to 255. The byte is stored
// before the hooks run, so they see the new value.
void CMappingDlg::moveOffset(uint8_t MeshModifier::*field, int position, int mergeKey) {
    MeshModifier* stored = modifier();
    if (!stored) return;
    stored->*field = static_cast<uint8_t>(position);
    hooks_.RegenerateAndRedraw();
    hooks_.ObjectEdited(QStringLiteral("Texture offset"), mergeKey);
}

}  // namespace vorpel
