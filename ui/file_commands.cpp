/*
 * Carries out the commands that replace, save or inspect the panel's object. Loading and importing
 * take one path: read the whole file into memory, let the session accept or refuse it, and only
 * then apply the reported change to the panel, record the edit under a name and show a status
 * text. A refusal returns before any of the panel's apply or report calls. The functions with
 * "Command" in their names do the asking, while those taking a path or stream work without a file
 * dialog and return whether they succeeded.
 */
#include "ui/file_commands.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/object_file.h"
#include "fileio/whole_file_reader.h"
#include "model/model_object.h"
#include "render/preview_renderer.h"
#include "session/object_session.h"
#include "texture/qdl_codec.h"
#include "texture/qdl_text.h"
#include "ui/control_panel.h"
#include "ui/file_chooser.h"
#include "ui/message_presenter.h"
#include "ui/object_info_dialog.h"

namespace vorpel {
namespace {

// Linux names are case-sensitive: the filters match either case.
const QString kObjectFilter = QStringLiteral("QDO Files (*.QDO *.qdo);;All files (*)");
const QString kLibraryFilter = QStringLiteral("QDL Files (*.QDL *.qdl);;All files (*)");
const QString kSaveTitle = QStringLiteral("Vorpel: QDO Save");
const QString kLoadTitle = QStringLiteral("Vorpel: QDO Read");
const QString kImportTitle = QStringLiteral("Import QDL (Vorpel texture library)");
const QString kRecipeImportTitle = QStringLiteral("Import Texture Recipe");
const QString kRecipeFilter = QStringLiteral("Texture recipes (*.txt);;All files (*)");
// A recipe of the largest library is some 64 KiB of operations written out
// in full; comments may add as much again.
constexpr size_t kMaxRecipeLength = size_t{4} << 20;

const QString kNewQuestion =
    QStringLiteral("Do you want to delete all info (Layer, Meshes and Texture Library)?");
const QString kEmptyStack = QStringLiteral("It would be better to make something first :)");
const QString kBadLibraryVersion =
    QStringLiteral("Could not read the file. File version is not valid.");
const QString kNotLibrary = QStringLiteral("Could not read the file. File is not valid.");
const QString kRemapWarning = QStringLiteral(
    "WARNING! This QDL file contain less textures than before!!\n\n"
    "Some layers and meshes were pointing to textures that no longer exist.\n"
    "They have been remapped to texture 0 to avoid crashing the app.");
const QString kScreenshotTitle = QStringLiteral("Screenshot: Save to TGA");
const QString kScreenshotSaved = QStringLiteral("Screenshot saved on \"screens\" folder");

// Encodes the name as Qt itself does for file system calls, for the readers and writers that take
// a std::string.
std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

// Returns nothing, so a command can show its message and leave in one `return warn(...)`.
void warn(CControls& panel, const QString& title, const QString& text) {
    showMessage(&panel, MessageIcon::Warning, title, text);
}

// Both arguments go into one arg call, which replaces the markers in a single pass: a file name
// that contains "%2" is shown as it is and does not swallow the reason.
void showLoadFailure(CControls& panel, const QString& path, const std::string& reason) {
    warn(panel, kLoadTitle,
         QStringLiteral("Could not load \"%1\": %2.\nThe object was not changed.")
             .arg(fileName(path), QString::fromStdString(reason)));
}

// Zero takes the plural: "0 textures", "1 texture", "2 textures".
QString texturesText(uint32_t count) {
    return count == 1 ? QStringLiteral("1 texture") : QStringLiteral("%1 textures").arg(count);
}

QString bytesText(qint64 count) { return QStringLiteral("%1 bytes").arg(count); }

// Only a wrong version has a text of its own; any other refusal reads as an invalid file.
// OverBudget has to be handled before this is called, as ImportTextureLibraryStream does, or it
// would be reported as a bad file.
void showLibraryReadFailure(CControls& panel, SessionRefusal refusal) {
    const QString& text =
        refusal == SessionRefusal::LibraryVersion ? kBadLibraryVersion : kNotLibrary;
    showMessage(&panel, MessageIcon::Error, QStringLiteral("Err: Load QDL"), text);
}

}  // namespace

void NewObjectCommand(CControls& panel) {
    // One question: with unsaved changes, Save / Discard / Cancel stands for
    // the New question; without, the New question alone.
    if (panel.hasUnsavedChanges()) {
        // mayDiscardObject asks the user itself; false means that the object must stay, so nothing
        // has been touched yet.
        if (!panel.mayDiscardObject()) return;
    } else if (showMessage(&panel, MessageIcon::Question, QStringLiteral("New Object"),
                           kNewQuestion, MessageButtons::YesNo) != MessageAnswer::Yes) {
        return;
    }
    // The session is emptied first and the panel follows from the change it reports. The edit is
    // recorded last, when counts, view and object are all in their new state.
    panel.applySessionChange(panel.session().newObject().changed);
    panel.showMeshCounts(0, 0);
    panel.ResetView();
    panel.reportObjectCleared();
    panel.ObjectEdited(QStringLiteral("New"), -1);
}

// A name counts as having an extension when its fourth character from the end is a dot: "ship.qdo"
// is kept, "ship" becomes "ship.QDO" and "ship.gz" becomes "ship.gz.QDO".
QString ObjectSavePath(const QString& chosenPath) {
    // The rule looks at the file's name only: a dot in a folder's name is no
    // extension.
    const qsizetype nameStart = chosenPath.lastIndexOf(QLatin1Char('/')) + 1;
    // Without a slash lastIndexOf gives -1, so nameStart is 0 and the whole path is the name.
    const qsizetype length = chosenPath.size() - nameStart;
    // The length test keeps the lookup inside the name. In "/a.b/c" the fourth character from the
    // end is the folder's dot, but the name has length 1, so the result is "/a.b/c.QDO". It also
    // keeps the index from going below zero for short names.
    if (length >= 4 && chosenPath.at(chosenPath.size() - 4) == QLatin1Char('.')) return chosenPath;
    return chosenPath + QStringLiteral(".QDO");
}

void SaveObjectCommand(CControls& panel) {
    // Checked before the dialog, so an empty object never leads to a question about a file name.
    if (panel.object().entryCount() == 0)
        return warn(panel, QStringLiteral("QDO Save"), kEmptyStack);
    const QString chosen =
        chooseFile(&panel, FileDialogKind::Save, kSaveTitle, kObjectFilter, panel.documentPath());
    if (chosen.isEmpty()) return;
    const QString path = ObjectSavePath(chosen);
    // The dialog asked about the name it returned; ask again for the name
    // that the extension rule made of it.
    if (path != chosen && QFileInfo::exists(path) &&
        showMessage(&panel, MessageIcon::Question, kSaveTitle,
                    QStringLiteral("\"%1\" already exists.\nDo you want to replace it?")
                        .arg(fileName(path)),
                    MessageButtons::YesNo) != MessageAnswer::Yes) {
        // Declining ends the whole command; the file dialog is not opened again.
        return;
    }
    SaveObjectFile(panel, path);
}

// Writes to exactly the path given: the extension rule and the question about replacing a file
// belong to SaveObjectCommand, so another caller has to settle both first.
bool SaveObjectFile(CControls& panel, const QString& path) {
    ObjectFile file(nativePath(path), panel.object());
    if (!file.saveFile()) {
        warn(panel, kSaveTitle,
             QStringLiteral("Could not save \"%1\": %2.\nThe file on disk was not changed.")
                 .arg(fileName(path), QString::fromStdString(file.errorMessage())));
        return false;
    }
    // Reported only after a successful write; after a failure the panel is not told of any save.
    panel.reportObjectSaved(path);
    // The size is read back from the file on disk, since the encoded bytes stay inside ObjectFile.
    panel.ShowStatusMessage(QStringLiteral("Saved %1: %2, %3.")
                                .arg(fileName(path), bytesText(QFileInfo(path).size()),
                                     texturesText(panel.object().textures.count())));
    return true;
}

void LoadObjectCommand(CControls& panel) {
    // Asked before the file dialog, so a user who wants to keep the object is not made to pick a
    // file first.
    if (!panel.mayDiscardObject()) return;
    const QString path =
        chooseFile(&panel, FileDialogKind::Open, kLoadTitle, kObjectFilter, panel.documentPath());
    if (path.isEmpty()) return;
    LoadObjectFile(panel, path);
}

// Does not ask about unsaved changes; LoadObjectCommand has done so before it gets here.
bool LoadObjectFile(CControls& panel, const QString& path) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (readWholeFile(bytes, nativePath(path), kQdoMaxFileLength, &reason) !=
        FileReadStatus::Read) {
        showLoadFailure(panel, path, reason);
        return false;
    }
    // The session judges the bytes as a whole. When it refuses, the function returns before the
    // panel is told anything, and the session's reason goes into the message.
    const SessionResult loaded = panel.session().loadObject(bytes);
    if (!loaded) {
        showLoadFailure(panel, path, loaded.reason);
        return false;
    }
    panel.applySessionChange(loaded.changed);
    // The QByteArray is a copy of the file's bytes, so it stays valid after `bytes` goes out of
    // scope.
    panel.reportObjectLoaded(
        path, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    panel.ObjectEdited(QStringLiteral("Load QDO"), -1);
    // Read after the load, so this is the number of textures now in the object, whether they came
    // from the file or were kept.
    const uint32_t textures = panel.object().textures.count();
    if (loaded.changed.library) {
        panel.ShowStatusMessage(
            QStringLiteral("Loaded %1: %2, %3.")
                .arg(fileName(path), bytesText(qint64(bytes.size())), texturesText(textures)));
    } else {
        // The file has no library: the one in memory stays, so the object is
        // not the file any more (and shows unsaved).
        panel.ShowStatusMessage(
            QStringLiteral(
                "Loaded %1 (%2): it has no textures, so the current library (%3) was kept.")
                .arg(fileName(path), bytesText(qint64(bytes.size())), texturesText(textures)));
    }
    return true;
}

void ImportTextureLibraryCommand(CControls& panel) {
    const QString path = chooseFile(&panel, FileDialogKind::Open, kImportTitle, kLibraryFilter,
                                    panel.documentPath());
    if (path.isEmpty()) return;
    ImportTextureLibraryFile(panel, path);
}

bool ImportTextureLibraryFile(CControls& panel, const QString& path) {
    // One byte more than a stream may hold tells a long file from a library.
    std::vector<uint8_t> stream;
    // No reason is asked for here: a file that cannot be read ends in the same message as one that
    // is no library.
    if (readWholeFile(stream, nativePath(path), kQdlMaxStreamLength + 1) != FileReadStatus::Read) {
        showLibraryReadFailure(panel, SessionRefusal::NotLibrary);
        return false;
    }
    return ImportTextureLibraryStream(panel, stream, fileName(path), QStringLiteral("Import QDL"),
                                      path);
}

// Shared by the QDL and the recipe import. `name` appears in the messages, and `what` names the
// edit and heads the budget message. An empty `path` means that the stream did not come from a
// library file, and then no library path is reported to the panel.
bool ImportTextureLibraryStream(CControls& panel, const std::vector<uint8_t>& stream,
                                const QString& name, const QString& what, const QString& path) {
    const SessionResult imported = panel.session().importLibrary(stream);
    // Tested before the general failure because the data may be a proper library that is only too
    // much for the object; here the session's own reason is shown.
    if (imported.refusal == SessionRefusal::OverBudget) {
        warn(panel, what,
             QStringLiteral("Could not import \"%1\": %2.\nThe object was not changed.")
                 .arg(name, QString::fromStdString(imported.reason)));
        return false;
    }
    if (!imported) {
        showLibraryReadFailure(panel, imported.refusal);
        return false;
    }
    panel.applySessionChange(imported.changed);
    // Remapping is a warning, not a failure: the import is already applied, is recorded as an edit
    // below and returns true. The status text mentions it again.
    if (imported.changed.remapped) warn(panel, QStringLiteral("Warn: Load QDL"), kRemapWarning);
    if (!path.isEmpty()) panel.reportLibraryImported(path);
    panel.ObjectEdited(what, -1);
    panel.ShowStatusMessage(QStringLiteral("Imported %1: %2, %3%4.")
                                .arg(name, bytesText(qint64(stream.size())),
                                     texturesText(panel.object().textures.count()),
                                     imported.changed.remapped
                                         ? QStringLiteral("; missing references set to texture 0")
                                         : QString()));
    return true;
}

void ImportTextureRecipeCommand(CControls& panel) {
    // No document path is passed, so the dialog opens in the folder last chosen from.
    const QString path =
        chooseFile(&panel, FileDialogKind::Open, kRecipeImportTitle, kRecipeFilter);
    if (path.isEmpty()) return;
    ImportTextureRecipeFile(panel, path);
}

bool ImportTextureRecipeFile(CControls& panel, const QString& path) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (readWholeFile(bytes, nativePath(path), kMaxRecipeLength, &reason) != FileReadStatus::Read) {
        warn(panel, kRecipeImportTitle,
             QStringLiteral("Could not read \"%1\": %2.\nThe object was not changed.")
                 .arg(fileName(path), QString::fromStdString(reason)));
        return false;
    }
    // The recipe becomes the stream vorpel-cli qdl build writes, and that
    // stream is imported as a QDL file is.
    std::vector<uint8_t> stream;
    RecipeError error;
    // A view into `bytes`, with its length given because file content has no terminator. `bytes`
    // has to live until the build below is done.
    const std::string_view recipe(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!BuildQdlFromText(stream, recipe, error)) {
        const QString where =
            error.line > 0 ? QStringLiteral("line %1: ").arg(error.line) : QString();
        warn(panel, kRecipeImportTitle,
             QStringLiteral("\"%1\" is not a texture recipe that can be built:\n%2%3\n\nThe object "
                            "was not changed.")
                 .arg(fileName(path), where, QString::fromStdString(error.message)));
        return false;
    }
    // The empty path keeps the recipe's text file from being reported as the imported library.
    return ImportTextureLibraryStream(panel, stream, fileName(path),
                                      QStringLiteral("Import Texture Recipe"), QString());
}

// The request flag works both ways: it is set here, and finding it cleared after the repaint means
// that the renderer has dealt with it. This relies on RepaintPreview drawing before it returns.
void TakeScreenshotCommand(CControls& panel) {
    PreviewRenderer& renderer = panel.renderer();
    renderer.settings.screenshotRequest = true;
    panel.RepaintPreview();
    QString text;
    // This has to be tested before lastScreenshot, which could otherwise still describe an earlier
    // screenshot. Clearing the flag keeps the abandoned request from being met by some later
    // repaint.
    if (renderer.settings.screenshotRequest) {
        // The preview could not draw (hidden, or no GL): nothing was read back.
        renderer.settings.screenshotRequest = false;
        text = QStringLiteral("No screenshot was saved: the preview could not be drawn.");
    } else if (renderer.lastScreenshot().ok) {
        text = kScreenshotSaved + QStringLiteral(":\n") +
               QString::fromStdString(renderer.lastScreenshot().path);
    } else {
        text = QStringLiteral("No screenshot was saved: ") +
               QString::fromStdString(renderer.lastScreenshot().error);
    }
    showMessage(&panel, MessageIcon::Information, kScreenshotTitle, text);
}

void ShowObjectInfoCommand(CControls& panel) {
    // The dialog lives on the stack and exec blocks until it is closed, so it is gone before the
    // command returns, although the panel is its parent.
    CObjectInfoDlg dialog(panel.object(), &panel);
    dialog.exec();
}

}  // namespace vorpel
