/*
 * Puts one three-way question and reduces the answer to whether the caller may go on, running save
 * only when the user picks Save.
 */
#include "ui/unsaved_changes.h"

#include <QFileInfo>

#include "ui/message_presenter.h"

namespace vorpel {

bool maySaveOrDiscard(QWidget* parent, const QString& documentPath, const QString& action,
                      const std::function<bool()>& save) {
    const QString name =
        documentPath.isEmpty() ? QString("The new object") : QFileInfo(documentPath).fileName();
    const MessageAnswer answer =
        showMessage(parent, MessageIcon::Warning, kUnsavedTitle,
                    QString("%1 has unsaved changes.\n\nSave them %2?").arg(name, action),
                    MessageButtons::SaveDiscardCancel);
    switch (answer) {
        case MessageAnswer::Discard:
            return true;
        case MessageAnswer::Save:
            return save();
        // Any answer but Discard or Save counts as a refusal, so the changes are kept.
        default:
            return false;
    }
}

}  // namespace vorpel
