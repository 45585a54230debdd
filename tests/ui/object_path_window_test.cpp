// What the window shows follows the object, and says what the file commands
// did: the outline size as a preview setting, a QDO without textures, undo
// back to an empty object or before a load, one question for New, Save As,
// the file dialogs' folder, the status bar after Save, Load and Import, and
// the restore offer naming its file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>

#include "ui/edit_history.h"
#include "ui/file_commands.h"
#include "ui/layer_properties_dialog.h"
#include "ui/support/window_fixture.h"

namespace vorpel {
namespace {

// Drives the whole main window through its actions, buttons and dialogs, then checks the object,
// the undo stack, the title and the status bar against each other. Questions and file dialogs are
// answered from lists filled before the command runs, and the requests they received are checked
// afterwards. Tests that count steps, questions or requests depend on this order: prepare the
// answers, trigger, then read.
class ObjectPathWindowTest : public test::WindowFixture {
  protected:
    void SetUp() override {
        // The base set-up has to run first, because the next line already uses the frame and the
        // temporary folder.
        WindowFixture::SetUp();
        // The state folder lies inside the test's temporary folder, so kept work stays apart from
        // that of a normal run.
        frame().keepWork({QString::fromStdString(tempDir()) + QStringLiteral("/state"), false});
    }
    void load(const char* example) {
        // A failed assertion in a helper returns from the helper only; the calling test goes on
        // with its next line.
        ASSERT_TRUE(LoadObjectFile(panel(), QString::fromStdString(test::examplePath(example))));
    }
    // Gives only a temporary message set with showMessage, and an empty string once it has been
    // cleared.
    QString status() { return frame().statusBar()->currentMessage(); }
    QUndoStack& steps() { return frame().history().undoStack(); }
    QString title() { return frame().windowTitle(); }
};

TEST_F(ObjectPathWindowTest, OutlineSizeIsAPreviewSettingWithoutStepOrUnsavedMark) {
    load("rock.qdo");
    ASSERT_FALSE(frame().isWindowModified());
    panel().showLayerProperties(0);
    auto* dialog = panel().findChild<CLayerPropertiesDlg*>();
    ASSERT_NE(dialog, nullptr);
    auto* note = dialog->findChild<QLabel*>(QStringLiteral("outlineSizeNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().contains(QStringLiteral("not saved")));
    auto* outline = dialog->findChild<QComboBox*>(QStringLiteral("outlineSizeList"));
    // Taken after loading, since the load is an undo step itself and must not be counted here.
    const int before = steps().count();
    // List index and stored size are the same number here: index 9 gives outlineSize 9.
    outline->setCurrentIndex(9);
    EXPECT_EQ(object().layers[0].outlineSize, 9);
    EXPECT_EQ(steps().count(), before) << "no undo step";
    EXPECT_FALSE(frame().isWindowModified()) << "no unsaved mark";

    // A real edit next is a step of its own, and undoing it keeps the outline.
    dialog->findChild<QComboBox*>(QStringLiteral("pointSizeList"))->setCurrentIndex(7);
    ASSERT_EQ(steps().count(), before + 1);
    EXPECT_EQ(steps().undoText(), QStringLiteral("Layer point size"));
    steps().undo();
    EXPECT_EQ(object().layers[0].pointSize, 2);
    // Undo puts the layer's point size back from 7 to 2 but must not bring back the outline size
    // with it, because the outline belongs to no step.
    EXPECT_EQ(object().layers[0].outlineSize, 9);
    dialog->hide();
}

TEST_F(ObjectPathWindowTest, QdoWithoutTexturesKeepsTheLibraryShowsUnsavedAndSaysSo) {
    load("rock.qdo");
    const uint32_t textures = object().textures.count();
    // With an empty library the comparison after the second load would hold even if the textures
    // had been dropped.
    ASSERT_GT(textures, 0u);
    load("bare-sphere.qdo");
    EXPECT_EQ(object().textures.count(), textures) << "the library stays";
    // The kept textures are in the object but not in the file just loaded, so the two differ from
    // the start and the window must show it.
    EXPECT_TRUE(frame().isWindowModified()) << "the object is not the 43-byte file";
    EXPECT_TRUE(title().startsWith(QStringLiteral("bare-sphere.qdo"))) << title().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("has no textures"))) << status().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("was kept"))) << status().toStdString();
}

TEST_F(ObjectPathWindowTest, UndoAndRedoBringBackTheCountsAndTheTitle) {
    auto& polygons = find<QLabel>("polygonsLabel");
    ASSERT_EQ(polygons.text(), "0");
    load("rock.qdo");
    EXPECT_NE(polygons.text(), "0");
    EXPECT_TRUE(title().startsWith(QStringLiteral("rock.qdo")));
    // The whole load is one step, so a single Undo leads back to the empty object.
    ASSERT_EQ(steps().undoText(), QStringLiteral("Load QDO"));

    // Goes through the window's action, as the menu does, so that the labels and the title are
    // refreshed along the same path as for a user.
    frame().action(CommandId::Undo)->trigger();
    EXPECT_EQ(object().entryCount(), 0u);
    EXPECT_EQ(polygons.text(), "0") << "the Info counts follow the empty object";
    EXPECT_EQ(find<QLabel>("vertexLabel").text(), "0");
    EXPECT_TRUE(title().startsWith(QStringLiteral("Untitled"))) << title().toStdString();
    // The unsaved mark follows the state reached, not the fact that a command ran: the empty start
    // counts as unchanged, and so does the loaded file after Redo.
    EXPECT_FALSE(frame().isWindowModified());

    frame().action(CommandId::Redo)->trigger();
    EXPECT_NE(polygons.text(), "0");
    EXPECT_TRUE(title().startsWith(QStringLiteral("rock.qdo"))) << title().toStdString();
    EXPECT_FALSE(frame().isWindowModified()) << "the object is the file again";
}

TEST_F(ObjectPathWindowTest, NewAsksOneQuestion) {
    // Nothing changed: the New question alone.
    messages.messages.clear();
    messages.answers = {MessageAnswer::Yes};
    frame().action(CommandId::NewObject)->trigger();
    // Exactly one box: a second question in either the clean or the changed case would make this
    // 2.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "New Object");

    // Unsaved changes: Save / Discard / Cancel stands for it.
    load("rock.qdo");
    selectStackRow(1);
    // Deleting the selected entry is a real edit, which sets the unsaved mark that the next
    // question depends on.
    click("deleteMeshButton");
    ASSERT_TRUE(frame().isWindowModified());
    messages.messages.clear();
    messages.answers = {MessageAnswer::Discard};
    frame().action(CommandId::NewObject)->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    // The button set tells the two questions apart: this one offers to save, so it replaces the
    // plain New question instead of preceding it.
    EXPECT_EQ(messages.messages[0].buttons, MessageButtons::SaveDiscardCancel);
    EXPECT_EQ(object().entryCount(), 0u);

    // Cancel keeps everything.
    load("rock.qdo");
    selectStackRow(1);
    click("deleteMeshButton");
    messages.messages.clear();
    messages.answers = {MessageAnswer::Cancel};
    // Counted after the deletion, so Cancel must keep the edited object and not go back to the
    // loaded one.
    const uint32_t entries = object().entryCount();
    frame().action(CommandId::NewObject)->trigger();
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(object().entryCount(), entries);
}

TEST_F(ObjectPathWindowTest, SaveAsSaveAndTheFileDialogsFolder) {
    load("rock.qdo");
    const QString examples =
        QFileInfo(QString::fromStdString(test::examplePath("rock.qdo"))).absolutePath();
    QAction* saveAs = frame().action(CommandId::SaveAs);
    ASSERT_NE(saveAs, nullptr);
    EXPECT_EQ(saveAs->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    const QString copy = QString::fromStdString(tempDir()) + QStringLiteral("/copy");
    // The answer has no ending; the file is expected on disk as copy.QDO.
    files.answers = {copy};
    // The keys are sent to the window, so this also covers the way from shortcut to action, which
    // triggering the action directly would skip.
    QTest::keyClick(&frame(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].kind, FileDialogKind::Save);
    EXPECT_EQ(files.requests[0].startIn, examples) << "opens in the folder of the current file";
    ASSERT_TRUE(QFile::exists(copy + QStringLiteral(".QDO")));
    EXPECT_TRUE(title().startsWith(QStringLiteral("copy.QDO"))) << title().toStdString();
    EXPECT_TRUE(status().startsWith(QStringLiteral("Saved copy.QDO: "))) << status().toStdString();
    // The size is read from the file on disk, so the message has to match what was really written.
    EXPECT_TRUE(status().contains(QStringLiteral("%1 bytes").arg(QFileInfo(copy + ".QDO").size())));

    // Save asks for a name too, now in the saved file's folder.
    selectStackRow(1);
    click("deleteMeshButton");
    ASSERT_TRUE(frame().isWindowModified());
    files.answers = {copy};
    frame().action(CommandId::SaveObject)->trigger();
    ASSERT_EQ(files.requests.size(), 2u);
    EXPECT_EQ(files.requests[1].kind, FileDialogKind::Save);
    // The folder has moved from the examples to the temporary one, because Save As made the copy
    // the object's current file.
    EXPECT_EQ(files.requests[1].startIn, QString::fromStdString(tempDir()));
    EXPECT_FALSE(frame().isWindowModified());

    // The next dialog opens where the object's file is.
    files.answers.clear();
    // No answer is prepared, as only the request and the folder it starts in matter here.
    frame().action(CommandId::LoadObject)->trigger();
    ASSERT_EQ(files.requests.size(), 3u);
    EXPECT_EQ(files.requests[2].startIn, QString::fromStdString(tempDir()));
}

TEST_F(ObjectPathWindowTest, TheQdoEndingIsAddedOnlyToANameWithoutOne) {
    struct Case {
        const char* chosen;
        const char* saved;
    };
    // An ending of three letters counts as one, whatever it is (a.bcd stays), while the two
    // letters of rock.qd do not. Only the last part of the path is looked at: in /t/x.y/z the dot
    // is the fourth character from the end, yet it belongs to the folder, so the name still gets
    // .QDO.
    const Case cases[] = {
        {"/t/rock", "/t/rock.QDO"},       {"/t/rock.qdo", "/t/rock.qdo"},
        {"/t/rock.QDO", "/t/rock.QDO"},   {"/t/a.bcd", "/t/a.bcd"},
        {"/t/rock.qd", "/t/rock.qd.QDO"}, {"/t/my.dir/ab", "/t/my.dir/ab.QDO"},
        {"/t/x.y/z", "/t/x.y/z.QDO"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectSavePath(QString::fromLatin1(c.chosen)), QString::fromLatin1(c.saved))
            << c.chosen;
}

TEST_F(ObjectPathWindowTest, LoadImportAndSaveSayWhatTheyDid) {
    load("rock.qdo");
    // Measured from the example itself, so the expected message stays right if that file is
    // replaced.
    const qint64 rockBytes =
        QFileInfo(QString::fromStdString(test::examplePath("rock.qdo"))).size();
    EXPECT_EQ(status(), QStringLiteral("Loaded rock.qdo: %1 bytes, %2 textures.")
                            .arg(rockBytes)
                            .arg(object().textures.count()));
    ASSERT_TRUE(ImportTextureLibraryFile(
        panel(), QString::fromStdString(test::examplePath("textures.qdl"))));
    EXPECT_TRUE(status().startsWith(QStringLiteral("Imported textures.qdl: ")))
        << status().toStdString();
    // The count is read after the import and so describes the library as it now stands in the
    // object.
    EXPECT_TRUE(status().contains(QStringLiteral("%1 textures").arg(object().textures.count())));
}

TEST_F(ObjectPathWindowTest, AToolbarButtonsStatusTextGoesWithThePointer) {
    QToolBar* bar = frame().standardToolBar();
    QAction* open = frame().action(CommandId::LoadObject);
    QWidget* button = bar->widgetForAction(open);
    ASSERT_NE(button, nullptr);
    QTest::mouseMove(button);
    frame().statusBar()->showMessage(open->statusTip());  // as the hover shows it
    // The event is sent by hand to the toolbar, not to the button, because the toolbar is where
    // the pointer's leaving has to clear the text.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_TRUE(status().isEmpty()) << status().toStdString();

    // A command started from the button clears it too, although the dialog it
    // opens takes the pointer's leave away.
    frame().statusBar()->showMessage(open->statusTip());
    // With no file name prepared, a message about a finished load cannot take the place of the
    // hover text, and the bar must end up empty.
    files.answers.clear();
    open->trigger();
    EXPECT_TRUE(status().isEmpty()) << status().toStdString();
}

}  // namespace
}  // namespace vorpel
