#pragma once
// The modeler's main window as the program opens it, for tests that drive it
// as a user would: message boxes and file dialogs are answered by the test,
// modal dialogs are handled by a callback once they are open.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/model_object.h"
#include "session/object_session.h"
#include "ui/control_panel.h"
#include "ui/file_chooser.h"
#include "ui/main_window.h"
#include "ui/message_presenter.h"

namespace vorpel::test {

// The whole file's bytes (empty when it cannot be read).
std::vector<uint8_t> fileBytes(const std::string& path);
std::vector<uint8_t> fileBytes(const QString& path);

class WindowFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    CMainFrame& frame() { return *frame_; }
    CControls& panel() { return frame_->controls(); }
    CModelObject& object() { return session_->object(); }

    // The child of the main window (or of its dialogs) with that object name.
    template <typename Widget>
    Widget& find(const char* objectName) {
        Widget* widget = findIn<Widget>(objectName);
        if (widget == nullptr) ADD_FAILURE() << "no widget named " << objectName;
        return *widget;
    }
    template <typename Widget>
    Widget* findIn(const char* objectName) {
        if (auto* widget = frame_->findChild<Widget*>(QString::fromLatin1(objectName)))
            return widget;
        return nullptr;
    }

    // Clicks the button of that object name with the mouse.
    void click(const char* buttonName);
    // Selects row `row` of the mesh stack list (-1: no selection).
    void selectStackRow(int row);
    void selectLayer(int row);
    // The two columns of every mesh stack row, "column0|column1".
    std::vector<std::string> stackRows();
    std::vector<std::string> layerRows();

    // Runs `act` on the next modal dialog once it is open (the callback must
    // close it), while `open` runs the command that opens it.
    void withModalDialog(const std::function<void()>& open,
                         const std::function<void(QDialog&)>& act);

    // The preview's picture after one more synchronous draw.
    QImage previewPicture();

    // A fresh temporary directory for the test's files.
    std::string tempDir();

    RecordingMessagePresenter messages;
    ScriptedFileChooser files;

  private:
    std::unique_ptr<ObjectSession> session_;
    std::unique_ptr<CMainFrame> frame_;
    std::string tempDir_;
};

// The main window as main() opens it, keeping the user's work (edit
// history, title, autosave, recent files, drops), at 1100 x 800, with its
// settings and autosave state in a temporary folder of the test's own and
// no offer to restore at start. Message boxes and file dialogs are answered
// by the test. The memory limit a test sets is unset afterwards.
class KeptWorkWindowFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh window over a fresh session, on the same folder.
    void startWindow();
    // Closes the window and starts it again, as a second run of the program.
    void restartWindow();

    QTemporaryDir folder_;
    RecordingMessagePresenter messages_;
    ScriptedFileChooser chooser_;
    std::unique_ptr<ObjectSession> session_;
    std::unique_ptr<CMainFrame> frame_;
};

// Keeps the GL driver mapped until the process ends, so that the leak check
// at exit sees its allocations (call before a GL context is made).
void keepGlDriverLoaded();

// Path of a file under examples/.
std::string examplePath(const char* name);

}  // namespace vorpel::test
