/*
 * Encodes the object once in memory and presents the result as a byte count and as C source, next
 * to a breakdown of the bytes by part. The constructor does all the work and keeps the text in
 * cText_, which both the read-only view and the clipboard use. Later edits of the object therefore
 * don't change what is copied.
 */
#include "ui/object_info_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "fileio/c_array_export.h"
#include "fileio/object_file.h"
#include "ui/byte_budget_field.h"
#include "ui/control_tooltips.h"

namespace vorpel {
namespace {

// "unsigned char OBJ[nnnnn]={" and thirty numbers of up to three digits with commas.
constexpr int kWidestLine = 26 + 30 * 4;

// Both members come from the same encoded bytes, so the length and the text describe one image.
struct ObjectImageText {
    size_t length = 0;
    QString text;
};

ObjectImageText describeImage(const CModelObject& object) {
    std::vector<uint8_t> image;
    ObjectImageText result;
    // A failed encoding leaves the length at 0, and the text is still produced below, so the
    // dialog opens either way.
    if (encodeObjectImage(image, object)) result.length = image.size();
    // The exported text breaks its lines with CR LF; the clipboard of this
    // desktop carries plain line feeds, which every compiler reads the same.
    result.text = QString::fromStdString(objectCArrayText(image));
    result.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return result;
}

}  // namespace

CObjectInfoDlg::CObjectInfoDlg(const CModelObject& object, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("objectInfoDialog"));
    setWindowTitle(QStringLiteral("Object information"));
    const ObjectImageText image = describeImage(object);
    cText_ = image.text;

    auto* sizeGroup = new QGroupBox(QStringLiteral("File Size"), this);
    auto* sizeRow = new QHBoxLayout(sizeGroup);
    auto* sizeLabel = new QLabel(QString::number(image.length), sizeGroup);
    sizeLabel->setObjectName(QStringLiteral("fileSizeLabel"));
    sizeLabel->setAccessibleName(QStringLiteral("File Size (bytes):"));
    sizeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sizeRow->addWidget(new QLabel(QStringLiteral("File Size (bytes):"), sizeGroup));
    sizeRow->addWidget(sizeLabel, 1);

    // Where the bytes go: header, library and recipes, entries with their modifiers, layers.
    auto* breakdownGroup = new QGroupBox(QStringLiteral("Bytes by part"), this);
    auto* breakdown = new ByteBreakdownView(breakdownGroup);
    breakdown->showObject(object);
    (new QVBoxLayout(breakdownGroup))->addWidget(breakdown);

    auto* outputGroup = new QGroupBox(QStringLiteral("C Output"), this);
    auto* outputColumn = new QVBoxLayout(outputGroup);
    auto* output = new QPlainTextEdit(outputGroup);
    output->setObjectName(QStringLiteral("cOutputEdit"));
    output->setAccessibleName(QStringLiteral("C Output"));
    output->setReadOnly(true);
    // The font must be set before the width is measured from its metrics. kWidestLine is 26 + 30 *
    // 4 = 146 characters: at 6 pixels each that asks for 876 + 40 = 916 pixels, while at 8 pixels
    // 1208 is cut to 1000.
    output->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Wide enough for a whole line of thirty numbers.
    output->setMinimumWidth(
        std::min(output->fontMetrics().horizontalAdvance(QString(kWidestLine, u'0')) + 40, 1000));
    // Keeps the source lines whole; a line wider than the view is reached by scrolling.
    output->setLineWrapMode(QPlainTextEdit::NoWrap);
    output->setPlainText(cText_);
    outputColumn->addWidget(output);

    auto* buttons = new QDialogButtonBox(this);
    // A button with ActionRole emits neither accepted nor rejected, so copying leaves the dialog
    // open.
    QPushButton* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyButton"));
    copy->setToolTip(QStringLiteral("Copy the C text to the clipboard"));
    // Keeps Enter on "Ok" even while "Copy" has the focus.
    copy->setAutoDefault(false);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(copy, &QPushButton::clicked, this, &CObjectInfoDlg::copyToClipboard);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* column = new QVBoxLayout(this);
    column->addWidget(sizeGroup);
    // The breakdown and the C text share any extra height equally; the size group and the buttons
    // get no stretch.
    column->addWidget(breakdownGroup, 1);
    column->addWidget(outputGroup, 1);
    column->addWidget(buttons);
    // Asked for only now, since the size hint depends on the finished layout.
    resize(sizeHint().width(), 600);
    applyControlToolTips(*this);
}

void CObjectInfoDlg::copyToClipboard() const { QApplication::clipboard()->setText(cText_); }

}  // namespace vorpel
