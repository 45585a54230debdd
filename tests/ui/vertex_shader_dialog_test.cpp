// Vertex Shader Editor: opens on the default program, compiles through the
// preview engine with its messages, saves and opens .VS files, and an edited
// program draws when "ON" is set.
#include "ui/vertex_shader_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "render/preview_renderer.h"
#include "render/vertex_program.h"
#include "ui/file_chooser.h"
#include "ui/message_presenter.h"
#include "ui/support/fake_panel.h"

namespace vorpel {
namespace {

using test::FakePanel;
using test::FakePreview;

// Drives the shader editor through its buttons and checks the text, the files written, the
// messages and the drawn frame. The fixture replaces the message box and file chooser with
// recording doubles, so a test scripts the file answers first, clicks, and then reads what was
// asked and shown. Program text exists in two forms: the built-in program is turned from CR LF to
// LF here because the editor's plain text uses LF, while compiling works with CR LF. Tests that
// need vertex programs skip themselves where the GL has none.
QString defaultProgramLf() {
    return QString::fromStdString(std::string(kDefaultVertexProgram))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

class VertexShaderDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both doubles are installed before the dialog is shown, so no command can reach a real
        // message box or file chooser and wait for a user.
        setMessagePresenter(&messages);
        setFileChooser(&files);
        ASSERT_TRUE(folder.isValid());
        dialog.show();
    }
    void TearDown() override {
        // The doubles are members of the fixture, so the global pointers to them are cleared
        // before they are destroyed.
        setMessagePresenter(nullptr);
        setFileChooser(nullptr);
    }

    QPlainTextEdit* editor() {
        return dialog.findChild<QPlainTextEdit*>(QStringLiteral("programEdit"));
    }
    void click(const char* name) {
        QPushButton* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        // A fatal assertion in a helper returns from the helper only. It prevents the click on a
        // null button, but the calling test carries on.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString path(const char* name) {
        return QDir(folder.path()).filePath(QString::fromLatin1(name));
    }

    // The dialog comes last in this list, so it is destroyed before the panel it was given and
    // before the doubles.
    RecordingMessagePresenter messages;
    ScriptedFileChooser files;
    QTemporaryDir folder;
    FakePanel panel{FakePreview::Offscreen, 96, 96};
    CVertexShaderDlg dialog{panel, nullptr};
};

TEST_F(VertexShaderDialogTest, AlwaysOpensOnTheDefaultProgram) {
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->toPlainText(), defaultProgramLf());
    EXPECT_TRUE(editor()->font().fixedPitch());
    // The edit is compiled and accepted with OK before the dialog is shown again, so even a
    // program taken that far gives way to the default text.
    editor()->setPlainText(QStringLiteral("!!ARBvp1.0\nEND"));
    click("compileButton");
    click("okButton");
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    EXPECT_EQ(editor()->toPlainText(), defaultProgramLf());
}

TEST_F(VertexShaderDialogTest, CompilingTheDefaultProgramIsAllOk) {
    if (!panel.renderer().vertexProgramsAvailable())
        GTEST_SKIP() << "no vertex programs on this GL";
    click("compileButton");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "Vertex Shader Compile");
    EXPECT_EQ(messages.messages[0].text, "All OK!!");
}

// The error position counts the CR LF line ends the program is compiled with.
TEST_F(VertexShaderDialogTest, SyntaxErrorShowsTheDriversPositionAndText) {
    if (!panel.renderer().vertexProgramsAvailable())
        GTEST_SKIP() << "no vertex programs on this GL";
    // MOVE is not an instruction, so the third line fails. It starts at offset 14 with CR LF ends
    // (10 + 2 + 2) but would be at 12 with LF, which is how a missing conversion would show in the
    // position.
    const std::string broken = "!!ARBvp1.0\r\n\r\nMOVE result.position, vertex.position;\r\nEND";
    // Compiling directly needs the preview's context to be current. The result is the reference
    // for the text the dialog shows.
    panel.MakePreviewCurrent();
    const VertexProgramCompile direct = panel.renderer().compileVertexProgram(broken);
    ASSERT_FALSE(direct.ok);

    // The editor receives the LF form, so the dialog itself has to restore the CR LF ends for the
    // two messages to agree.
    editor()->setPlainText(
        QString::fromStdString(broken).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    click("compileButton");
    ASSERT_EQ(messages.messages.size(), 1u);
    const MessageRecord& shown = messages.messages[0];
    EXPECT_EQ(shown.title, "Error in Vertex Shader");
    EXPECT_EQ(shown.icon, MessageIcon::Error);
    const QStringList lines = shown.text.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "Error compiling Vertex Shader.");
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Error at position: ")))
        << lines[1].toStdString();
    EXPECT_EQ(shown.text.toStdString(), direct.text);
}

TEST_F(VertexShaderDialogTest, SavedProgramOpensBackAsTheSameText) {
    const QString text = QStringLiteral("!!ARBvp1.0\nMOV\tresult.position, vertex.position;\nEND");
    editor()->setPlainText(text);
    // The name is given without an extension, and the file is expected as prog.VS.
    files.answers = {path("prog")};
    click("saveButton");
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].kind, FileDialogKind::Save);
    EXPECT_EQ(files.requests[0].title, "Vorpel: Vertex Shader Save");
    EXPECT_TRUE(files.requests[0].filter.contains(QStringLiteral("*.vs")));
    EXPECT_TRUE(files.requests[0].filter.contains(QStringLiteral("*.VS")));
    ASSERT_TRUE(QFile::exists(path("prog.VS")));
    EXPECT_TRUE(messages.messages.empty());

    // Other text is put in first, so the final comparison can succeed only if the file was read.
    editor()->setPlainText(QStringLiteral("something else"));
    files.answers = {path("prog.VS")};
    click("openButton");
    // The chooser keeps its earlier requests, so the Open request is the second one, at index 1.
    ASSERT_EQ(files.requests.size(), 2u);
    EXPECT_EQ(files.requests[1].kind, FileDialogKind::Open);
    EXPECT_EQ(files.requests[1].title, "Vorpel: Vertex Shader Open");
    EXPECT_EQ(editor()->toPlainText(), text);
}

TEST_F(VertexShaderDialogTest, SaveNamesFollowTheThirdLastCharacterRule) {
    // A name whose third-last character is a dot is kept, and any other gets .VS added. So "e.ab"
    // stays as it is, while "d.b" has the d in that place and becomes "d.b.VS".
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {{"a", "a.VS"},
                 {"b.txt", "b.txt.VS"},
                 {"c.VS", "c.VS"},
                 {"d.b", "d.b.VS"},
                 {"e.ab", "e.ab"}};
    for (const auto& c : cases) {
        files.answers = {path(c.chosen)};
        click("saveButton");
        EXPECT_TRUE(QFile::exists(path(c.written))) << c.chosen << " -> " << c.written;
    }
}

TEST_F(VertexShaderDialogTest, CancelledOrFailedFileCommandsKeepTheText) {
    editor()->setPlainText(QStringLiteral("kept"));
    click("saveButton");  // no answer: cancelled
    click("openButton");
    EXPECT_EQ(editor()->toPlainText(), "kept");
    EXPECT_TRUE(messages.messages.empty());
    // The cancelled save must not leave even an empty file behind.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    files.answers = {path("missing.VS")};
    click("openButton");
    EXPECT_EQ(editor()->toPlainText(), "kept");
    ASSERT_EQ(messages.messages.size(), 1u) << "an unreadable file is reported";
    EXPECT_EQ(messages.messages[0].title, "Vorpel: Vertex Shader Open");

    // The parent folders do not exist, so the file cannot be created and the save has to report
    // it.
    files.answers = {path("no/such/folder/prog.VS")};
    click("saveButton");
    ASSERT_EQ(messages.messages.size(), 2u) << "an unwritable file is reported";
    EXPECT_EQ(messages.messages[1].title, "Vorpel: Vertex Shader Save");
}

TEST_F(VertexShaderDialogTest, EmptyFileGivesAnEmptyEditor) {
    QFile empty(path("empty.VS"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    // The file is closed with nothing written. The editor held the default program until now, so
    // an empty text can come only from opening it.
    empty.close();
    files.answers = {path("empty.VS")};
    click("openButton");
    EXPECT_TRUE(editor()->toPlainText().isEmpty());
}

// An edited program replaces the preview's transform: this one draws every
// vertex in red, wherever the light is.
TEST_F(VertexShaderDialogTest, EditedProgramDrawsWithOn) {
    if (!panel.renderer().vertexProgramsAvailable())
        GTEST_SKIP() << "no vertex programs on this GL";
    // The sphere covers the middle of the preview, where the pixel is read below.
    panel.generateSphere();
    QString program = defaultProgramLf();
    const QString colourLine = QStringLiteral("MOV\t oColor.w, diffuseCol.w;");
    // Without this check a changed default program would make the replacement do nothing, and the
    // failure would appear only later as a wrong colour.
    ASSERT_TRUE(program.contains(colourLine));
    // The old line writes only the w component of the colour; the new one writes all four as a
    // constant.
    program.replace(colourLine, QStringLiteral("MOV\t oColor, {1, 0, 0, 1};"));
    editor()->setPlainText(program);
    click("compileButton");
    ASSERT_EQ(messages.messages.size(), 1u);
    ASSERT_EQ(messages.messages[0].text, "All OK!!");

    // Compiling does not switch the program on by itself here: the setting is made separately and
    // shows at the next repaint.
    panel.renderer().settings.vertexProgramOn = true;
    panel.RepaintPreview();
    const QImage frame = panel.frame();
    EXPECT_EQ(frame.pixelColor(frame.width() / 2, frame.height() / 2), QColor(255, 0, 0));
    // Drawing again with the setting off proves that the red came from the program and not from
    // the sphere's usual shading.
    panel.renderer().settings.vertexProgramOn = false;
    panel.RepaintPreview();
    EXPECT_NE(panel.frame().pixelColor(frame.width() / 2, frame.height() / 2), QColor(255, 0, 0));
}

}  // namespace
}  // namespace vorpel
