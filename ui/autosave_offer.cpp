#include "ui/autosave_offer.h"

#include <QDateTime>
#include <QFileInfo>
#include <utility>

#include "fileio/object_file.h"
#include "fileio/whole_file_reader.h"
#include "ui/autosave.h"
#include "ui/message_presenter.h"

namespace vorpel {

bool offerAutosavedObject(QWidget* parent, Autosave& autosave,
                          const std::function<bool(std::vector<uint8_t>)>& restore) {
    const QString path = autosave.crashedSessionAutosave();
    if (path.isEmpty()) return false;
    const QString when = QFileInfo(path).lastModified().toString("yyyy-MM-dd hh:mm:ss");
    const MessageAnswer answer =
        showMessage(parent, MessageIcon::Question, kRestoreTitle,
                    QString("Vorpel did not exit cleanly last time. The object it was editing was "
                            "autosaved at %1.\n\nRestore it? (No deletes the autosaved copy.)")
                        .arg(when),
                    MessageButtons::YesNo);
    bool restored = false;
    if (answer == MessageAnswer::Yes) {
        std::vector<uint8_t> bytes;
        if (readWholeFile(bytes, path.toStdString(), kQdoMaxFileLength) == FileReadStatus::Read) {
            restored = restore(std::move(bytes));
        }
        if (!restored) {
            showMessage(parent, MessageIcon::Error, kRestoreTitle,
                        "The autosaved object could not be read, so it was not restored.");
        }
    }
    autosave.discardCrashedSessions();
    return restored;
}

}  // namespace vorpel
