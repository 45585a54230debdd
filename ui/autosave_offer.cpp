/*
 * Asks whether to bring back the object of a crashed session and hands its bytes to the caller's
 * restore function. The calls depend on their order: crashedSessionAutosave() picks the session,
 * crashedSessionDocument() reads that session's marker, and discardCrashedSessions() deletes both
 * files, so it must follow the reading.
 */
#include "ui/autosave_offer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <utility>

#include "fileio/object_file.h"
#include "fileio/whole_file_reader.h"
#include "ui/autosave.h"
#include "ui/message_presenter.h"

namespace vorpel {

bool offerAutosavedObject(
    QWidget* parent, Autosave& autosave,
    const std::function<bool(std::vector<uint8_t>, const QString& document)>& restore) {
    const QString path = autosave.crashedSessionAutosave();
    if (path.isEmpty()) return false;
    const QString document = autosave.crashedSessionDocument();
    const QString when = QFileInfo(path).lastModified().toString("yyyy-MM-dd hh:mm:ss");
    const QString which =
        document.isEmpty() ? QStringLiteral("a new object, never saved")
                           : QStringLiteral("%1, in %2")
                                 .arg(QFileInfo(document).fileName(),
                                      QDir::toNativeSeparators(QFileInfo(document).absolutePath()));
    const MessageAnswer answer = showMessage(
        parent, MessageIcon::Question, kRestoreTitle,
        QString("Vorpel did not exit cleanly last time. The object it was editing (%1) was "
                "autosaved at %2.\n\nRestore it? (No deletes the autosaved copy.)")
            .arg(which, when),
        MessageButtons::YesNo);
    bool restored = false;
    if (answer == MessageAnswer::Yes) {
        std::vector<uint8_t> bytes;
        if (readWholeFile(bytes, path.toStdString(), kQdoMaxFileLength) == FileReadStatus::Read) {
            restored = restore(std::move(bytes), document);
        }
        // Reached both when the file could not be read and when restore() turned the bytes down,
        // so one message serves both.
        if (!restored) {
            showMessage(parent, MessageIcon::Error, kRestoreTitle,
                        "The autosaved object could not be read, so it was not restored.");
        }
    }
    // Runs after each answer, even a failed restore, so that the same autosave is not offered
    // again at the next start.
    autosave.discardCrashedSessions();
    return restored;
}

}  // namespace vorpel
