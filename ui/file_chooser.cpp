/*
 * Routes each request to the installed chooser, or to the Qt dialogs when there is none, and
 * remembers the folder of the last answer. Both the installed pointer and that folder are shared
 * by the whole program.
 */
#include "ui/file_chooser.h"

#include <QFileDialog>
#include <QFileInfo>

namespace vorpel {
namespace {

class DialogChooser : public FileChooser {
  public:
    QString choose(QWidget* parent, const FileRequest& request) override {
        if (request.kind == FileDialogKind::Folder)
            return QFileDialog::getExistingDirectory(parent, request.title, request.startIn);
        if (request.kind == FileDialogKind::Save)
            return QFileDialog::getSaveFileName(parent, request.title, request.startIn,
                                                request.filter);
        return QFileDialog::getOpenFileName(parent, request.title, request.startIn, request.filter);
    }
};

DialogChooser& dialogChooser() {
    static DialogChooser chooser;
    return chooser;
}

// Not owned: it must be reset before the chooser it points to is destroyed.
FileChooser* installedChooser = nullptr;

QString& lastFolder() {
    static QString folder;
    return folder;
}

}  // namespace

QString chooseFile(QWidget* parent, FileDialogKind kind, const QString& title,
                   const QString& filter, const QString& near) {
    FileChooser& chooser = installedChooser ? *installedChooser : dialogChooser();
    QString startIn = lastFolder();
    // A path that is not an existing folder counts as a file: "/a/ship.qdo" opens "/a", even if
    // the file is not there yet.
    if (!near.isEmpty()) startIn = QFileInfo(near).isDir() ? near : QFileInfo(near).absolutePath();
    const QString chosen = chooser.choose(parent, FileRequest{kind, title, filter, startIn});
    // A cancelled dialog leaves the remembered folder alone.
    if (!chosen.isEmpty())
        lastFolder() = kind == FileDialogKind::Folder ? chosen : QFileInfo(chosen).absolutePath();
    return chosen;
}

QString lastChosenFolder() { return lastFolder(); }

void setFileChooser(FileChooser* chooser) { installedChooser = chooser; }

QString ScriptedFileChooser::choose(QWidget*, const FileRequest& request) {
    // Recorded even when no answer is left.
    requests.push_back(request);
    if (answers.empty()) return QString();
    QString answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

}  // namespace vorpel
