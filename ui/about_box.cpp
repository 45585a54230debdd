/*
 * Builds the about dialog once, in its constructor: a picture beside a column of text lines, with
 * an OK button below. The text lines go through addLine(), and the version numbers come from
 * constants, so the box follows them when they change.
 */
#include "ui/about_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "fileio/object_file.h"
#include "texture/qdl_codec.h"

namespace vorpel {
namespace {

// The new label has no parent yet; it gets one when the layout holding it joins the dialog's
// layout, and the dialog then deletes it.
QLabel* addLine(QVBoxLayout& lines, const QString& objectName, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    lines.addWidget(label);
    return label;
}

}  // namespace

CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("About Vorpel tool"));

    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("aboutPicture"));
    picture->setPixmap(QPixmap(QStringLiteral(":/about.png")));
    picture->setAlignment(Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    QLabel* title =
        addLine(*lines, QStringLiteral("aboutTitle"), QStringLiteral("Vorpel tool (QDO)"));
    // font() hands back a font to read, so the bold copy has to be set on the label again.
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    addLine(*lines, QStringLiteral("aboutVersion"), QString::fromLatin1(kProgramVersionText));
    addLine(*lines, QStringLiteral("qdtVersion"),
            QStringLiteral("QDT file version: %1").arg(kQdtFileVersion));
    addLine(*lines, QStringLiteral("qdlVersion"),
            QStringLiteral("QDL file version: %1").arg(kQdlVersion));
    addLine(*lines, QStringLiteral("qdoVersion"),
            QStringLiteral("QDO file version: %1").arg(kQdoVersion));
    lines->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* content = new QHBoxLayout;
    content->addWidget(picture);
    content->addLayout(lines, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(content);
    layout->addWidget(buttons);
    // This comes last because sizeHint() has to take in all the widgets added above.
    setFixedSize(sizeHint());
}

}  // namespace vorpel
