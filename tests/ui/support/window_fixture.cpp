/*
 * Opens the main window over a session and drives its widgets by object name. SetUp installs the
 * test's answers for message boxes and file dialogs, builds session and window, and waits until
 * the window is exposed, so that clicks and draws reach it. TearDown takes these apart again,
 * window first. The second fixture adds settings and autosave state in its own folder, which
 * outlives a restart of the window.
 */
#include "ui/support/window_fixture.h"

#include <dlfcn.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/memory_budget.h"
#include "ui/preview_widget.h"
#include "ui/support/modal_dialog.h"

namespace vorpel::test {

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

std::vector<uint8_t> fileBytes(const QString& path) {
    return fileBytes(std::string(path.toLocal8Bit().constData()));
}

void keepGlDriverLoaded() {
    // Mesa unloads its GLX library and software driver when the last context
    // goes; allocations their globals held then look leaked to the sanitizer.
    static const bool kept = [] {
        for (const char* library :
             {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
            // RTLD_NODELETE keeps the library mapped even after its last handle is closed. The
            // result is ignored, so a machine without one of these paths just skips it.
            dlopen(library, RTLD_NOW | RTLD_NODELETE);
        }
        return true;
    }();
    (void)kept;
}

void WindowFixture::SetUp() {
    keepGlDriverLoaded();
    // Installed before the window exists, so that a message or file dialog raised while it opens
    // already goes to the test.
    setMessagePresenter(&messages);
    setFileChooser(&files);
    session_ = std::make_unique<ObjectSession>();
    frame_ = std::make_unique<CMainFrame>(*session_);
    ASSERT_TRUE(frame_->create());
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    frame_->activateWindow();
    QApplication::setActiveWindow(frame_.get());  // other test programs may hold the shared X focus
}

void WindowFixture::TearDown() {
    // The window was built on a reference to the session, so it has to go first.
    frame_.reset();
    session_.reset();
    setMessagePresenter(nullptr);
    setFileChooser(nullptr);
    // tempDir_ is filled on the first call of tempDir(), so a test that asked for no folder has
    // nothing to remove.
    if (!tempDir_.empty()) std::filesystem::remove_all(tempDir_);
}

void KeptWorkWindowFixture::SetUp() {
    ASSERT_TRUE(folder_.isValid());
    // Redirects the user's settings before the window is created, so that what it reads and writes
    // stays in the test's folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.filePath("config"));
    setMessagePresenter(&messages_);
    setFileChooser(&chooser_);
    startWindow();
}

void KeptWorkWindowFixture::TearDown() {
    // The environment belongs to the whole process; a limit left set would carry over into the
    // next test.
    unsetenv(kMemoryLimitVariable);
    frame_.reset();
    session_.reset();
    setMessagePresenter(nullptr);
    setFileChooser(nullptr);
}

void KeptWorkWindowFixture::startWindow() {
    session_ = std::make_unique<ObjectSession>();
    frame_ = std::make_unique<CMainFrame>(*session_);
    ASSERT_TRUE(frame_->create());
    frame_->keepWork({folder_.filePath("state"), false});
    frame_->resize(1100, 800);
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
}

void KeptWorkWindowFixture::restartWindow() {
    // Window and session go in this order before new ones are made. The presenter, the chooser and
    // folder_ stay, so the new window finds the state the old one left on disk.
    frame_.reset();
    session_.reset();
    startWindow();
}

void WindowFixture::click(const char* buttonName) {
    auto& button = find<QAbstractButton>(buttonName);
    QTest::mouseClick(&button, Qt::LeftButton);
}

void WindowFixture::selectStackRow(int row) {
    auto& list = find<QTreeWidget>("meshStackList");
    list.clearSelection();
    // A negative row stops after clearing, which leaves nothing selected.
    if (row >= 0) list.topLevelItem(row)->setSelected(true);
}

void WindowFixture::selectLayer(int row) {
    auto& list = find<QListWidget>("layerList");
    list.clearSelection();
    if (row >= 0) list.item(row)->setSelected(true);
}

std::vector<std::string> WindowFixture::stackRows() {
    auto& list = find<QTreeWidget>("meshStackList");
    std::vector<std::string> rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        rows.push_back((item->text(0) + QLatin1Char('|') + item->text(1)).toStdString());
    }
    return rows;
}

std::vector<std::string> WindowFixture::layerRows() {
    auto& list = find<QListWidget>("layerList");
    std::vector<std::string> rows;
    for (int i = 0; i < list.count(); ++i) rows.push_back(list.item(i)->text().toStdString());
    return rows;
}

void WindowFixture::withModalDialog(const std::function<void()>& open,
                                    const std::function<void(QDialog&)>& act) {
    EXPECT_TRUE(actOnModalDialog(open, act)) << "no modal dialog opened";
}

QImage WindowFixture::previewPicture() {
    // Draws first, so that the grabbed picture shows the object as it is now and not an earlier
    // frame.
    frame_->preview().repaintNow();
    return frame_->preview().grabFramebuffer();
}

std::string WindowFixture::tempDir() {
    if (tempDir_.empty()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          (std::string("vorpel-window-") + info->name() + "-" +
                                           std::to_string(QCoreApplication::applicationPid()));
        // The name joins the test's name and the process id, so parallel runs don't share a
        // folder; removing it first clears leftovers from an earlier process with the same id.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        tempDir_ = dir.string();
    }
    return tempDir_;
}

std::string examplePath(const char* name) { return std::string(VORPEL_EXAMPLES_DIR) + "/" + name; }

}  // namespace vorpel::test
