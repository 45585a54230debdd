#pragma once
// Every open and save dialog goes through one chooser, so that a test can
// answer with a path instead of a modal QFileDialog.

#include <QString>
#include <vector>

class QWidget;

namespace vorpel {

enum class FileDialogKind { Open, Save, Folder };  // Folder: an existing folder, no filter

struct FileRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;
    QString filter;   // Qt form: "QDO files (*.qdo *.QDO);;All files (*)"
    QString startIn;  // the folder (or file) the dialog opens on
};

class FileChooser {
  public:
    virtual ~FileChooser() = default;
    // The chosen path, or an empty string when the user cancelled.
    virtual QString choose(QWidget* parent, const FileRequest& request) = 0;
};

// Asks through the installed chooser (QFileDialog unless a test installed
// another). The dialog opens in the folder of `near` (a file or a folder)
// when given, else in the folder the last dialog chose from; what it
// returns becomes that last folder.
QString chooseFile(QWidget* parent, FileDialogKind kind, const QString& title,
                   const QString& filter, const QString& near = QString());

// The folder the next dialog without `near` opens in (empty: the current one).
QString lastChosenFolder();

// Installs `chooser` for every later request; nullptr restores QFileDialog.
// The caller keeps ownership and must outlive its installation.
void setFileChooser(FileChooser* chooser);

// For tests: records every request and answers from a queue (empty = cancel).
class ScriptedFileChooser : public FileChooser {
  public:
    QString choose(QWidget* parent, const FileRequest& request) override;

    std::vector<FileRequest> requests;
    std::vector<QString> answers;  // consumed front first
};

}  // namespace vorpel
