/*
 * Stores the path and composes the title from it only when show is called.
 */
#include "ui/window_title.h"

#include <QFileInfo>
#include <QWidget>

namespace vorpel {

void DocumentTitle::setDocument(const QString& path) {
    documentPath_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

QString DocumentTitle::documentName() const {
    return documentPath_.isEmpty() ? QStringLiteral("Untitled")
                                   : QFileInfo(documentPath_).fileName();
}

void DocumentTitle::show(QWidget& window, bool modified) const {
    // Qt draws the modified mark at [*]; the single arg call keeps a %2 in a file name literal.
    window.setWindowTitle(QStringLiteral("%1[*] - %2").arg(documentName(), caption_));
    window.setWindowModified(modified);
}

}  // namespace vorpel
