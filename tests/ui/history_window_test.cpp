// Undo, the byte budget, unsaved-changes questions, drops, recent files and
// the crash restore, driven through the real main window as a user would.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>

#include "fileio/object_file.h"
#include "session/object_session.h"
#include "tests/support/encoded_bytes.h"
#include "ui/autosave.h"
#include "ui/autosave_offer.h"
#include "ui/byte_budget_field.h"
#include "ui/control_panel.h"
#include "ui/edit_history.h"
#include "ui/file_chooser.h"
#include "ui/file_commands.h"
#include "ui/main_window.h"
#include "ui/message_presenter.h"
#include "ui/object_info_dialog.h"
#include "ui/recent_files.h"
#include "ui/support/window_fixture.h"
#include "ui/unsaved_changes.h"

namespace vorpel {
namespace {

using Bytes = std::vector<uint8_t>;
using test::fileBytes;
using test::qdoOf;

// The folder is fixed at build time by a macro, which must expand to a string literal for
// QStringLiteral to accept it.
const QString kExamples = QStringLiteral(VORPEL_EXAMPLES_DIR);

// Adds helpers that work the widgets by object name, on top of the window, session, scripted
// answers and temporary folder that come from the base fixture.
class HistoryWindowTest : public test::KeptWorkWindowFixture {
  protected:
    template <typename Widget>
    Widget* find(const char* name) {
        // A missing widget is reported as a non-fatal failure and null is returned, so the test
        // goes on. click() checks for that before it uses the button.
        auto* widget = frame_->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void click(const char* name) {
        if (auto* button = find<QPushButton>(name)) button->click();
    }
    // Runs `script` on the modal dialog the next command opens.
    void onNextModal(std::function<void(QDialog&)> script) {
        // Call this before the click that opens the dialog. The click does not return while the
        // modal dialog runs, but the dialog's own event loop fires the timer, which runs the
        // script and then accepts. A failed ASSERT in here leaves the lambda and not the test.
        QTimer::singleShot(0, [script] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            script(*dialog);
            dialog->accept();
        });
    }
    void selectStackRow(int row) {
        auto* list = find<QTreeWidget>("meshStackList");
        list->setCurrentItem(list->topLevelItem(row));
    }
    void selectLayer(int row) { find<QListWidget>("layerList")->setCurrentRow(row); }
    // The mode is a row of the combo box and must be selected before the button is clicked.
    void addLayer(int renderMode) {
        find<QComboBox>("renderModeCombo")->setCurrentIndex(renderMode);
        click("addLayerButton");
    }

    // Asked from frame_ on every call rather than stored, because the tests that call
    // restartWindow go on with a new window.
    EditHistory& history() { return frame_->history(); }
    CControls& panel() { return frame_->controls(); }
};

TEST_F(HistoryWindowTest, ThirtyMixedEditsUndoAndRedoToTheExactBytes) {
    const Bytes start = qdoOf(session_->object());
    // Object bytes keyed by undo position, with position 0 holding the untouched object. The undo
    // loop at the end looks its expected states up here.
    std::map<int, Bytes> atStep = {{0, start}};
    int saves = 0;
    // After every edit: the budget field shows the size Save QDO writes.
    const auto checkpoint = [&](const char* what) {
        SCOPED_TRACE(what);
        // Recorded before the early return below, so states with an empty stack are still checked
        // on the way back. An edit that makes several steps is recorded at its last one.
        atStep[history().undoStack().index()] = qdoOf(session_->object());
        if (session_->object().entryCount() == 0) return;  // Save refuses an empty stack
        // Each save gets its own file, so the size read back belongs to this step. Saving also
        // leaves the object without unsaved changes, which the New command further down relies on.
        const QString path = folder_.filePath(QString("step-%1.QDO").arg(++saves));
        ASSERT_TRUE(SaveObjectFile(panel(), path));
        EXPECT_EQ(frame_->budgetField().shownBudget().qdoBytes, size_t(QFileInfo(path).size()));
    };
    // Unlike the dialogs handled by onNextModal, this one does not block the click, so it can be
    // looked up and filled in directly afterwards.
    const auto sphere = [&](const char* segments) {
        click("generateSphereButton");
        auto* dialog = frame_->findChild<QDialog*>("sphereDialog");
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("segmentsEdit")->setText(segments);
        dialog->findChild<QPushButton*>("sphereGenerateButton")->click();
    };

    int edits = 0;
    // The chooser reads its answer while the command runs, so it has to be queued before the
    // click.
    chooser_.answers = {kExamples + "/textures.qdl"};
    click("loadQdlButton"), checkpoint("Import QDL"), ++edits;
    sphere("24"), checkpoint("Generate Sphere"), ++edits;
    // Kept to prove that the displace command makes exactly two steps, whatever the position was
    // before.
    const int beforeDisplace = history().undoStack().index();
    onNextModal([](QDialog& dialog) {
        auto* amount = dialog.findChild<QSlider*>("amountSlider");
        // Eight values, from 200 down to 60, that must merge into one step. Without merging, the
        // position would rise by nine instead of two.
        for (int value = 200; value >= 60; value -= 20) amount->setValue(value);  // one drag
    });
    click("displaceButton"), checkpoint("Displace"), edits += 2;
    EXPECT_EQ(history().undoStack().index(), beforeDisplace + 2);  // the entry, then the drag
    EXPECT_EQ(history().undoStack().undoText(), "Displace amount");
    click("cloneLastMeshButton"), checkpoint("Clone"), ++edits;
    click("normalRecalculationButton"), checkpoint("Normals"), ++edits;
    // Counted as three steps: the new entry, the choice of projection, and six offset values from
    // 130 to 180 that merge like the drag above.
    onNextModal([](QDialog& dialog) {
        dialog.findChild<QRadioButton*>("linearYRadio")->click();
        auto* u = dialog.findChild<QSlider*>("uOffsetSlider");
        for (int value = 130; value <= 180; value += 10) u->setValue(value);
    });
    click("textureMappingButton"), checkpoint("Mapping"), edits += 3;
    // The comma operators keep all three actions inside the loop, so every added layer gets its
    // own checkpoint and is counted.
    for (int mode : {2, 3, 5, 6, 7, 0}) addLayer(mode), checkpoint("Add Layer"), ++edits;
    selectLayer(1), click("deleteLayerButton"), checkpoint("Delete Layer"), ++edits;
    // A preview switch is not part of the object: no step.
    const int beforeSwitch = history().undoStack().index();
    click("meshOperationButton");
    EXPECT_EQ(history().undoStack().index(), beforeSwitch);
    // A single slider change still counts as a step of its own after the new entry, hence two
    // edits.
    onNextModal([](QDialog& dialog) { dialog.findChild<QSlider*>("amountSlider")->setValue(33); });
    click("displaceButton"), checkpoint("Displace subtract"), edits += 2;
    selectStackRow(2), click("deleteMeshButton"), checkpoint("Delete Mesh"), ++edits;
    click("cloneLastMeshButton"), checkpoint("Clone again"), ++edits;
    for (int mode : {1, 4}) addLayer(mode), checkpoint("Add Layer"), ++edits;
    selectLayer(0), click("deleteLayerButton"), checkpoint("Delete Layer"), ++edits;
    sphere("40"), checkpoint("Sphere again"), ++edits;
    click("normalRecalculationButton"), checkpoint("Normals again"), ++edits;
    chooser_.answers = {kExamples + "/showcase.qdl"};
    click("loadQdlButton"), checkpoint("Import another"), ++edits;
    messages_.answers = {MessageAnswer::Yes};  // saved just now: only the "New" question
    frame_->action(CommandId::NewObject)->trigger(), checkpoint("New"), ++edits;
    // Loading replaces the whole object but stays on the undo stack, so the edits made before it
    // can still be reached.
    chooser_.answers = {kExamples + "/rock.qdo"};
    frame_->action(CommandId::LoadObject)->trigger(), checkpoint("Load QDO"), ++edits;
    click("cloneLastMeshButton"), checkpoint("Clone rock"), ++edits;
    addLayer(8), checkpoint("Lights"), ++edits;
    // The tally comes to exactly 30, so taking out any one edit above fails here.
    ASSERT_GE(edits, 30);
    // The position must be at the end of the history, with nothing left to redo, before the walk
    // back starts.
    ASSERT_EQ(history().undoStack().index(), history().stepCount());
    const Bytes end = qdoOf(session_->object());

    QAction* undo = frame_->action(CommandId::Undo);
    EXPECT_EQ(undo->text(), "&Undo Add Layer");
    // Walks back until nothing is left to undo. Positions in the middle of a several-step edit,
    // such as the displace entry before its drag, have no recorded bytes and are passed over. The
    // others must match exactly.
    while (undo->isEnabled()) {
        undo->trigger();
        const auto known = atStep.find(history().undoStack().index());
        if (known != atStep.end()) {
            ASSERT_EQ(qdoOf(session_->object()), known->second)
                << "undone to step " << known->first;
        }
    }
    EXPECT_EQ(qdoOf(session_->object()), start);
    while (frame_->action(CommandId::Redo)->isEnabled()) frame_->action(CommandId::Redo)->trigger();
    // On the way forward the final state alone is compared. The budget field must have followed
    // the redo as well, not just the edits.
    EXPECT_EQ(qdoOf(session_->object()), end);
    EXPECT_EQ(frame_->budgetField().shownBudget().qdoBytes, end.size());
}

TEST_F(HistoryWindowTest, ShortcutsUndoAndRedo) {
    frame_->activateWindow();
    // Shortcuts reach only the active window; on a loaded machine the display
    // server can take longer than the default five seconds to say so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get(), 30000));
    addLayer(2);
    // The window starts with one layer, so this state has two and an undo must bring both the
    // object and its list back to one.
    const Bytes edited = qdoOf(session_->object());
    QTest::keyClick(frame_.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(session_->object().layerCount(), 1u);
    EXPECT_EQ(find<QListWidget>("layerList")->count(), 1);  // the lists follow an undo
    QTest::keyClick(frame_.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(qdoOf(session_->object()), edited);
    // Undoes once more so that the second redo shortcut, Ctrl+Shift+Z, has something to bring
    // back.
    QTest::keyClick(frame_.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(frame_.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(qdoOf(session_->object()), edited);
}

TEST_F(HistoryWindowTest, ClosingWithUnsavedChangesAsksAndCancelKeepsEverything) {
    EXPECT_FALSE(frame_->isWindowModified());
    addLayer(3);
    EXPECT_TRUE(frame_->isWindowModified());
    // Qt shows [*] as the modified mark on screen, but windowTitle() returns the placeholder
    // itself, so the same prefix form is expected before and after saving.
    EXPECT_TRUE(frame_->windowTitle().startsWith("Untitled[*] - "));
    const Bytes edited = qdoOf(session_->object());

    messages_.answers = {MessageAnswer::Cancel};
    // close() returns false when the window refuses to close, which is how Cancel shows here.
    EXPECT_FALSE(frame_->close());
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].title, kUnsavedTitle);
    EXPECT_EQ(messages_.messages[0].buttons, MessageButtons::SaveDiscardCancel);
    EXPECT_TRUE(frame_->isVisible());
    EXPECT_EQ(qdoOf(session_->object()), edited);

    // Save from the question: the file is written and the window closes.
    click("generateSphereButton");
    // Save refuses an empty stack, so a mesh has to exist before the question can be answered with
    // Save.
    frame_->findChild<QPushButton*>("sphereGenerateButton")->click();
    const QString path = folder_.filePath("kept.QDO");
    messages_.answers = {MessageAnswer::Save};
    chooser_.answers = {path};
    EXPECT_TRUE(frame_->close());
    // The window is closed but the fixture still owns it, so its object, path and title can be
    // read. The new path must have been taken over from the save.
    EXPECT_EQ(fileBytes(path), qdoOf(session_->object()));
    EXPECT_EQ(frame_->documentPath(), QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(frame_->windowTitle().startsWith("kept.QDO[*] - "));
}

TEST_F(HistoryWindowTest, LoadWithUnsavedChangesAsksFirst) {
    addLayer(5);
    const Bytes edited = qdoOf(session_->object());
    messages_.answers = {MessageAnswer::Cancel};
    chooser_.answers = {kExamples + "/rock.qdo"};
    frame_->action(CommandId::LoadObject)->trigger();
    EXPECT_EQ(qdoOf(session_->object()), edited);
    // The question comes before the file chooser. After Cancel no file has been asked for, so the
    // queued path is still there for the second attempt.
    EXPECT_EQ(chooser_.requests.size(), 0u);

    messages_.answers = {MessageAnswer::Discard};
    frame_->action(CommandId::LoadObject)->trigger();
    // Loading and then serialising again must give the file's own bytes, with nothing added or
    // reordered.
    EXPECT_EQ(qdoOf(session_->object()), fileBytes(kExamples + "/rock.qdo"));
    EXPECT_FALSE(frame_->isWindowModified());
    history().undo();  // the load itself is a step
    EXPECT_EQ(qdoOf(session_->object()), edited);
}

TEST_F(HistoryWindowTest, NewWithUnsavedChangesAsksOnlyWhetherToSaveThem) {
    addLayer(6);
    const Bytes edited = qdoOf(session_->object());
    messages_.answers = {MessageAnswer::Cancel};
    frame_->action(CommandId::NewObject)->trigger();
    // Cancel must stop the command at the first question, with no second one about New itself.
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(qdoOf(session_->object()), edited);

    messages_.messages.clear();
    messages_.answers = {MessageAnswer::Discard};
    frame_->action(CommandId::NewObject)->trigger();
    ASSERT_EQ(messages_.messages.size(), 1u)
        << "Save / Discard / Cancel stands for the New question";
    EXPECT_EQ(messages_.messages[0].title, kUnsavedTitle);
    // A new object is not entirely empty: it has one layer.
    EXPECT_EQ(session_->object().layerCount(), 1u);
    EXPECT_FALSE(frame_->isWindowModified());
    EXPECT_EQ(history().undoStack().undoText(), "New");
    history().undo();
    EXPECT_EQ(qdoOf(session_->object()), edited);
    // The undo returns to edits that were discarded and never saved, so the window must count as
    // modified again.
    EXPECT_TRUE(frame_->isWindowModified());
}

TEST_F(HistoryWindowTest, DroppedFilesOpenAndRecentFilesSurviveARestart) {
    // Plays a drag onto the window. The enter event comes first, as in a real drag, and both must
    // be accepted. The mime data is a local that outlives both events, because they hold just a
    // pointer to it.
    const auto drop = [&](const QString& path) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(frame_.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame_.get(), &dropped);
        EXPECT_TRUE(dropped.isAccepted());
        // Runs the event loop briefly, so that work queued by the drop can finish before the
        // caller looks at the object.
        QTest::qWait(50);
    };
    drop(kExamples + "/textures.qdl");
    EXPECT_GT(session_->object().textures.count(), 0u);
    messages_.answers = {MessageAnswer::Discard};  // the imported library is unsaved
    drop(kExamples + "/planet.qdo");
    EXPECT_EQ(qdoOf(session_->object()), fileBytes(kExamples + "/planet.qdo"));
    // Newest first, as absolute paths. The dropped library is listed along with the object file.
    EXPECT_EQ(frame_->recentFiles()->files(),
              QStringList({QFileInfo(kExamples + "/planet.qdo").absoluteFilePath(),
                           QFileInfo(kExamples + "/textures.qdl").absoluteFilePath()}));

    restartWindow();
    // Has to be looked up again, as the actions belong to the new window. Number 1 is the newest
    // entry, and finding planet.qdo there shows that the list outlived the old window.
    QAction* first = frame_->findChild<QAction*>("recentFileAction1");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->text().endsWith("planet.qdo"));
    EXPECT_TRUE(frame_->fileMenu()->actions().contains(first));
    first->trigger();
    EXPECT_EQ(qdoOf(session_->object()), fileBytes(kExamples + "/planet.qdo"));
}

TEST_F(HistoryWindowTest, MeshExportedFromTheWindowEqualsTheToolsOutput) {
    // One row per export format. The same glTF action appears twice, since the extension of the
    // chosen file selects the binary or the text form.
    struct MeshExport {
        const char* action;
        const char* example;
        const char* format;  // vorpel-cli mesh --format, also the file's extension
    };
    const MeshExport exports[] = {
        {"exportMeshAction", "/rock.qdo", "obj"},
        {"exportGltfAction", "/morph.qdo", "glb"},
        {"exportGltfAction", "/planet.qdo", "gltf"},
    };
    for (const MeshExport& row : exports) {
        SCOPED_TRACE(row.action + std::string(" ") + row.example);
        // The previous row only loaded and exported, which leaves no unsaved changes, so no
        // question has to be answered here. The chooser is used twice per row, first for the file
        // to load and then for the target.
        chooser_.answers = {kExamples + row.example};
        frame_->action(CommandId::LoadObject)->trigger();
        const QString exported = folder_.filePath(QString("window.") + row.format);
        chooser_.answers = {exported};
        find<QAction>(row.action)->trigger();
        const QString tool = QStringLiteral(VORPEL_CLI_PATH);
        const QString fromTool = folder_.filePath(QString("tool.") + row.format);
        QProcess cli;
        // The tool reads the example file itself, so the comparison covers loading and evaluation
        // as well as the writer.
        cli.start(tool,
                  {"mesh", kExamples + row.example, "--format", row.format, "--out", fromTool});
        ASSERT_TRUE(cli.waitForFinished(60000));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        const Bytes windowBytes = fileBytes(exported);
        // Without this check, two empty results would count as equal.
        ASSERT_FALSE(windowBytes.empty());
        // Comparing inside EXPECT_TRUE keeps the bytes of both files out of the failure message.
        EXPECT_TRUE(windowBytes == fileBytes(fromTool));
    }
}

TEST_F(HistoryWindowTest, ObjectInformationBreaksTheBytesDown) {
    chooser_.answers = {kExamples + "/rock.qdo"};
    frame_->action(CommandId::LoadObject)->trigger();
    // The dialog is never shown. Its widgets exist once it is constructed, which is enough to read
    // the breakdown.
    CObjectInfoDlg dialog(session_->object(), frame_.get());
    auto* breakdown = dialog.findChild<ByteBreakdownView*>("byteBreakdown");
    ASSERT_NE(breakdown, nullptr);
    const int last = breakdown->topLevelItemCount() - 1;
    // Makes sure that the header and the total are two different rows before both are read.
    ASSERT_GT(last, 0);
    EXPECT_EQ(breakdown->topLevelItem(0)->text(0), "Header");
    EXPECT_EQ(breakdown->topLevelItem(last)->text(0), "Total");
    const size_t size = fileBytes(kExamples + "/rock.qdo").size();
    EXPECT_EQ(breakdown->topLevelItem(last)->text(1), QString::number(size));
    EXPECT_EQ(frame_->budgetField().shownBudget().qdoBytes, size);
}

// The program itself is started, edits (it loads a file), is killed before it
// can exit, and its autosave is offered and restored at the next start.
TEST_F(HistoryWindowTest, AutosaveIsRestoredAfterTheProgramIsKilled) {
#ifndef VORPEL_PROGRAM_PATH
    GTEST_SKIP() << "the vorpel program is not part of this build";
#else
    const QString state = folder_.filePath("state");
    QProcess program;
    // Starts from the real environment, so the program still finds its display and libraries, and
    // then redirects state and configuration into the temporary folder, away from the user's own
    // files.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VORPEL_STATE_DIR", state);
    environment.insert("XDG_CONFIG_HOME", folder_.filePath("child-config"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VORPEL_PROGRAM_PATH), {kExamples + "/orb.qdo"});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The autosave's name contains the process id, so it can be built only after the start has
    // succeeded, and must be built before the process ends.
    const QString autosaved = QString("%1/autosave-%2.QDO").arg(state).arg(program.processId());
    const Bytes orb = fileBytes(kExamples + "/orb.qdo");
    // Polls every 100 ms for up to a minute. The whole content is compared, so an autosave that is
    // missing or not yet complete just means another round.
    for (int waited = 0; waited < 60000 && fileBytes(autosaved) != orb; waited += 100) {
        QTest::qWait(100);
    }
    ASSERT_EQ(fileBytes(autosaved), orb) << program.readAllStandardError().toStdString();
    ::kill(pid_t(program.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the program gets no chance to clean up its autosave. Waiting
    // here makes sure that it has ended before the window starts again.
    ASSERT_TRUE(program.waitForFinished(10000));

    // Started again on the same state folder, the window offers the object back.
    restartWindow();
    // Cleared so that the count below covers the restore offer alone.
    messages_.messages.clear();
    messages_.answers = {MessageAnswer::Yes};
    ASSERT_TRUE(frame_->offerRestore());
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].title, kRestoreTitle);
    EXPECT_TRUE(messages_.messages[0].text.contains("orb.qdo")) << "the offer names the file";
    EXPECT_EQ(qdoOf(session_->object()), orb);
    // The restored object counts as unsaved even though its bytes equal the original file.
    EXPECT_TRUE(frame_->isWindowModified());
    EXPECT_TRUE(frame_->windowTitle().startsWith("orb.qdo")) << "the object keeps its name";
    // Once restored, the autosave is removed, so the second call finds nothing to offer.
    EXPECT_FALSE(QFile::exists(autosaved));
    EXPECT_FALSE(frame_->offerRestore());  // offered once
#endif
}

}  // namespace
}  // namespace vorpel
