/*
 * Builds the guide window on first use and finds it again by object name under its parent, so no
 * pointer to it is kept here.
 */
#include "ui/getting_started.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace vorpel {
namespace {

const QString kGuideName = QStringLiteral("gettingStartedDialog");

QDialog* makeGuide(QWidget* parent) {
    auto* guide = new QDialog(parent);
    guide->setObjectName(kGuideName);
    guide->setWindowTitle(QString::fromLatin1(kGettingStartedTitle));
    auto* text = new QTextBrowser(guide);
    text->setObjectName(QStringLiteral("guideText"));
    text->setAccessibleName(QStringLiteral("Getting Started guide"));
    text->setOpenExternalLinks(false);
    text->setSource(QUrl(QStringLiteral("qrc:/guide/getting_started.html")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, guide);
    buttons->button(QDialogButtonBox::Close)->setToolTip(QStringLiteral("Close the guide (Esc)"));
    // Close only hides the dialog, which stays a child of its parent, so the next call finds it
    // with its text already loaded.
    QObject::connect(buttons, &QDialogButtonBox::rejected, guide, &QDialog::hide);
    auto* column = new QVBoxLayout(guide);
    column->addWidget(text);
    column->addWidget(buttons);
    guide->resize(640, 720);
    return guide;
}

}  // namespace

QDialog* showGettingStartedGuide(QWidget* parent) {
    // Without a parent there is nothing to search, so such a call makes a new window.
    QDialog* guide =
        parent ? parent->findChild<QDialog*>(kGuideName, Qt::FindDirectChildrenOnly) : nullptr;
    if (!guide) guide = makeGuide(parent);
    // show() returns at once and leaves the main window usable beside the guide.
    guide->show();
    guide->raise();
    guide->activateWindow();
    return guide;
}

}  // namespace vorpel
