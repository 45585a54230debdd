/*
 * Builds a dialog that writes each control change straight into one entry's displace parameters,
 * so closing it has nothing left to apply. The constructor fills the controls from the entry,
 * connects them, then runs selectTexture once by hand. Each handler fetches the entry through
 * params(), stores the new value, has the panel evaluate the stack and then reports the edit for
 * undo. That order matters because RegenerateAndRedraw may refuse an edit and put the recorded
 * state back.
 */
#include "ui/displace_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cassert>
#include <cstring>

#include "model/entry_fields.h"
#include "model/model_object.h"
#include "ui/control_tooltips.h"
#include "ui/mesh_dialog_controls.h"
#include "ui/panel_hooks.h"
#include "ui/texture_picture.h"

namespace vorpel {
namespace {

constexpr ParameterRange kAmountRange = rangeOf(kDisplaceAmount);
// Undo merge keys: the id of the slider, so one drag is one step; each
// choice in a list is a step of its own.
constexpr int kOwnUndoStep = -1;
// Not negative, so successive amount edits share one undo step. Another control reporting the same
// key would be merged into that step too.
constexpr int kAmountSliderId = 1117;
// The side of the square the texture picture is shown in.
constexpr int kPictureBox = 256;

}  // namespace

CDisplaceDlg::CDisplaceDlg(PanelHooks& hooks, uint32_t entryIndex, QWidget* parent)
    : QDialog(parent), hooks_(hooks), entryIndex_(entryIndex) {
    // Checked only in builds with assertions. Otherwise a bad index makes params() return null:
    // the controls show default values and the handlers change nothing.
    assert(entryIndex < hooks.object().entryCount() && "open the dialog on an existing entry");
    setObjectName(QStringLiteral("displaceDialog"));
    setWindowTitle(QStringLiteral("Displace texture"));

    pictureLabel_ = new QLabel(this);
    pictureLabel_->setObjectName(QStringLiteral("texturePicture"));
    pictureLabel_->setAccessibleName(QStringLiteral("Texture to displace"));
    pictureLabel_->setFixedSize(kPictureBox, kPictureBox);
    pictureLabel_->setAlignment(Qt::AlignCenter);
    pictureLabel_->setFrameShape(QFrame::StyledPanel);

    auto* textureGroup = new QGroupBox(QStringLiteral("Texture to displace"), this);
    auto* textureColumn = new QVBoxLayout(textureGroup);
    textureCombo_ = new QComboBox(textureGroup);
    textureCombo_->setObjectName(QStringLiteral("textureCombo"));
    textureCombo_->setAccessibleName(QStringLiteral("Texture to displace"));
    textureColumn->addWidget(textureCombo_);

    auto* operationGroup = new QGroupBox(QStringLiteral("Operation && Amount"), this);
    auto* operationGrid = new QGridLayout(operationGroup);
    operationCombo_ = new QComboBox(operationGroup);
    operationCombo_->setObjectName(QStringLiteral("operationCombo"));
    operationCombo_->setAccessibleName(QStringLiteral("Operation"));
    // The row number is what selectOperation stores as the operation byte, so the names have to
    // stand in the order of their values.
    for (const FieldValueName& operation : kDisplaceOperationField.valueNames)
        operationCombo_->addItem(QString::fromLatin1(operation.name));
    operationGrid->addWidget(operationCombo_, 0, 0, 1, 3);

    DisplaceParams* stored = params();
    const DisplaceParams initial = stored ? *stored : DisplaceParams{};
    amountSlider_ =
        addParameterSlider(*operationGrid, 1, QStringLiteral("Amount:"), QStringLiteral("Amount"),
                           QStringLiteral("amountSlider"), kAmountRange, initial.amount);

    auto* closeButtons = new QDialogButtonBox(this);
    QPushButton* finish = closeButtons->addButton(QStringLiteral("Finish and Close Window"),
                                                  QDialogButtonBox::AcceptRole);
    finish->setObjectName(QStringLiteral("finishButton"));
    finish->setDefault(true);
    connect(closeButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* controls = new QVBoxLayout;
    controls->addWidget(textureGroup);
    controls->addWidget(operationGroup);
    controls->addStretch(1);
    controls->addWidget(closeButtons);
    auto* row = new QHBoxLayout(this);
    row->addWidget(pictureLabel_);
    row->addLayout(controls, 1);

    // Load the controls, then connect: loading is not an edit.
    const uint32_t textureCount = hooks.object().textures.count();
    for (uint32_t id = 0; id < textureCount; ++id) {
        textureCombo_->addItem(QStringLiteral("Texture %1").arg(id));
    }
    // A stored id of 9 with 4 textures selects item 0. With an empty library the box has no items
    // and its index stays -1.
    if (textureCount > 0)
        textureCombo_->setCurrentIndex(initial.textureId < textureCount ? initial.textureId : 0);
    // An operation byte outside the list selects no item.
    operationCombo_->setCurrentIndex(
        initial.operation < operationCombo_->count() ? initial.operation : -1);

    connect(textureCombo_, &QComboBox::currentIndexChanged, this, &CDisplaceDlg::selectTexture);
    connect(operationCombo_, &QComboBox::currentIndexChanged, this, &CDisplaceDlg::selectOperation);
    connect(amountSlider_, &QSlider::valueChanged, this, &CDisplaceDlg::moveAmount);
    // The item was set before the signal was connected, so the handler has to be called here to
    // show the picture and evaluate the stack. If the id fell back to 0, this also stores the 0
    // and reports it as an edit. Index -1 returns at once.
    selectTexture(textureCombo_->currentIndex());
    applyControlToolTips(*this);
}

// Looked up afresh for each change instead of being kept, since evaluation may restore the object
// and the entry may no longer exist. Callers don't use the pointer after RegenerateAndRedraw.
DisplaceParams* CDisplaceDlg::params() {
    CModelObject& object = hooks_.object();
    return entryIndex_ < object.entryCount() ? &object.meshStack[entryIndex_].displace : nullptr;
}

void CDisplaceDlg::selectTexture(int item) {
    DisplaceParams* stored = params();
    if (item < 0 || !stored) return;
    const TextureLibrary& library = hooks_.object().textures;
    showPicture(library.find(static_cast<uint32_t>(item)) ? &library.texture(item).image : nullptr);
    // Compared before the write below, which would make the two equal. Evaluation runs either way,
    // because the constructor relies on it, but an unchanged id is not reported.
    const bool changed = stored->textureId != item;
    stored->textureId = static_cast<uint8_t>(item);
    hooks_.RegenerateAndRedraw();
    if (changed) hooks_.ObjectEdited(QStringLiteral("Displace texture"), kOwnUndoStep);
}

void CDisplaceDlg::selectOperation(int item) {
    DisplaceParams* stored = params();
    if (item < 0 || !stored) return;
    stored->operation = static_cast<uint8_t>(item);
    applyEdit(QStringLiteral("Displace operation"), kOwnUndoStep);
}

void CDisplaceDlg::moveAmount(int position) {
    DisplaceParams* stored = params();
    if (evaluatingAmount_ || !stored) return;
    // Clears the flag on every way out, so a later movement is not ignored.
    QScopedValueRollback<bool> busy(evaluatingAmount_, true);
    stored->amount = static_cast<uint8_t>(position);
    applyEdit(QStringLiteral("Displace amount"), kAmountSliderId);
}

void CDisplaceDlg::applyEdit(const QString& what, int mergeKey) {
    hooks_.RegenerateAndRedraw();
    hooks_.ObjectEdited(what, mergeKey);
}

// Null, or an image that yields no picture, empties the label. picture_ keeps the unscaled image;
// only the copy in the label is resized.
void CDisplaceDlg::showPicture(const TextureImage* image) {
    picture_ = image ? texturePicture(*image) : QImage();
    if (picture_.isNull()) {
        pictureLabel_->clear();
        return;
    }
    // Small textures are magnified by a whole factor, texels kept square and
    // sharp; large ones are reduced to fit.
    QPixmap shown = QPixmap::fromImage(picture_);
    // At least 1, since null pictures have already returned, so the division below has a valid
    // divisor.
    const int side = std::max(shown.width(), shown.height());
    if (side > kPictureBox) {
        shown =
            shown.scaled(kPictureBox, kPictureBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else if (side * 2 <= kPictureBox) {
        // Rounds down: a side of 100 gives factor 2 and is shown at 200, and 64 gives 4 and fills
        // the box. A side of 150 would not fit twice and is shown at its own size.
        const int factor = kPictureBox / side;
        shown = shown.scaled(shown.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    pictureLabel_->setPixmap(shown);
}

}  // namespace vorpel
