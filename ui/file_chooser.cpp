#include "ui/file_chooser.h"

#include <QFileDialog>

namespace vorpel {
namespace {

class DialogChooser : public FileChooser {
public:
    QString choose(QWidget* parent, const FileRequest& request) override {
        if (request.kind == FileDialogKind::Folder)
            return QFileDialog::getExistingDirectory(parent, request.title);
        if (request.kind == FileDialogKind::Save)
            return QFileDialog::getSaveFileName(parent, request.title, QString(), request.filter);
        return QFileDialog::getOpenFileName(parent, request.title, QString(), request.filter);
    }
};

DialogChooser& dialogChooser() {
    static DialogChooser chooser;
    return chooser;
}

FileChooser* installedChooser = nullptr;

}  // namespace

QString chooseFile(QWidget* parent, FileDialogKind kind, const QString& title, const QString& filter) {
    FileChooser& chooser = installedChooser ? *installedChooser : dialogChooser();
    return chooser.choose(parent, FileRequest{kind, title, filter});
}

void setFileChooser(FileChooser* chooser) { installedChooser = chooser; }

QString ScriptedFileChooser::choose(QWidget*, const FileRequest& request) {
    requests.push_back(request);
    if (answers.empty()) return QString();
    QString answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

}  // namespace vorpel
