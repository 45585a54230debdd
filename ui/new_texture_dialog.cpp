/*
 * Fills two size lists and one list of operations, then turns the current selections into a
 * NewTextureChoice. Each selectable item carries its number as item data, so choice() does not
 * parse the visible text. choice() does not look at how the dialog was closed; the caller has to
 * check for acceptance first.
 */
#include "ui/new_texture_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "texture/qdl_codec.h"
#include "texture/recipe_fields.h"

namespace vorpel {
namespace {

QComboBox* sizeList(QWidget* parent, const QString& name) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name + QStringLiteral("List"));
    list->setAccessibleName(name);
    // Every size the library stores as it is.
    for (int size = 1; size <= 0xFFFF; size *= 2) {
        // `size` is an int so that the doubling can leave the loop: after 32768 comes 65536, which
        // exceeds 0xFFFF. In a uint16_t it would wrap to 0 and stay there.
        if (isStoredTextureSize(static_cast<uint16_t>(size)))
            list->addItem(QString::number(size), size);
    }
    // findData returns -1 when the default is not in the list; nothing would then be selected and
    // choice() would read 0.
    list->setCurrentIndex(list->findData(int{kDefaultTextureSize}));
    return list;
}

// A caption row of a drop-down that cannot be chosen ("Generators").
void addHeading(QComboBox* list, const QString& text) {
    list->addItem(text);
    auto* model = qobject_cast<QStandardItemModel*>(list->model());
    if (model) model->item(list->count() - 1)->setEnabled(false);
}

}  // namespace

CNewTextureDlg::CNewTextureDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("newTextureDialog"));
    setWindowTitle(QStringLiteral("New Texture"));
    widthList_ = sizeList(this, QStringLiteral("width"));
    heightList_ = sizeList(this, QStringLiteral("height"));
    kindList_ = new QComboBox(this);
    kindList_->setObjectName(QStringLiteral("firstOperationList"));
    kindList_->setAccessibleName(QStringLiteral("First operation"));
    bool filters = false;
    addHeading(kindList_, QStringLiteral("Generators"));
    for (const uint8_t kind : knownOpKinds()) {
        // The heading goes in once, before the first filter. This relies on knownOpKinds() giving
        // the generators first: a generator after a filter would be listed under "Filters".
        if (isFilterKind(kind) && !filters) {
            addHeading(kindList_, QStringLiteral("Filters"));
            filters = true;
        }
        kindList_->addItem(QString::fromLatin1(textureOpKindName(kind)), int{kind});
    }
    // The first item added to an empty list becomes current, and here that is the "Generators"
    // heading, which has no data. An operation must therefore be selected explicitly.
    kindList_->setCurrentIndex(kindList_->findData(int{Clouds}));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Width:"), widthList_);
    form->addRow(QStringLiteral("&Height:"), heightList_);
    form->addRow(QStringLiteral("&First operation:"), kindList_);
    auto* hint = new QLabel(
        QStringLiteral("Sizes are texels a side.\nEvery parameter can be changed afterwards."),
        this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("newTextureButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(hint);
    column->addWidget(buttons);
}

// The casts undo the widening to int made when the items were added.
NewTextureChoice CNewTextureDlg::choice() const {
    NewTextureChoice choice;
    choice.width = static_cast<uint16_t>(widthList_->currentData().toInt());
    choice.height = static_cast<uint16_t>(heightList_->currentData().toInt());
    choice.firstKind = static_cast<uint8_t>(kindList_->currentData().toInt());
    return choice;
}

}  // namespace vorpel
