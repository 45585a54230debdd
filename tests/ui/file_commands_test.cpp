// The commands of the whole object: New, Save and Load QDO with their name
// rule and failures, Import QDL with the remap of lost texture references,
// and the screenshot message.
#include "ui/file_commands.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <filesystem>
#include <fstream>

#include "fileio/object_file.h"
#include "render/preview_renderer.h"
#include "tests/support/encoded_bytes.h"
#include "tests/support/object_recipes.h"
#include "texture/qdl_codec.h"
#include "ui/support/window_fixture.h"

namespace vorpel::test {
namespace {

using Bytes = std::vector<uint8_t>;
using test::qdoOf;
using Rows = std::vector<std::string>;

// Binary mode keeps the bytes free of newline translation, and an existing file is replaced. The
// stream closes on return, so the file can be read straight away.
void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class FileCommandsTest : public WindowFixture {
  protected:
    // Puts the entry straight into the model without a command, so the panel has to be told to
    // evaluate the stack and bring its descriptions and lists up to date.
    void addSphere() {
        object().addEntry(recipes::sphereEntry(12, 9));
        panel().RegenerateAndRedraw();
        panel().RefreshDescriptions();
        panel().RefreshLists();
    }
    // A library of `count` small textures, written as a QDL file.
    std::string libraryFile(int count) {
        // The name comes from the count, so a second call with the same count rewrites the same
        // file. The size of 32 is what a later test looks for to recognise a kept texture.
        TextureLibrary library;
        recipes::addBlankTextures(library, static_cast<size_t>(count), 32);
        const std::string path = tempDir() + "/lib" + std::to_string(count) + ".qdl";
        writeBytes(path, test::qdlOf(library));
        return path;
    }
};

TEST_F(FileCommandsTest, NewAnsweredNoChangesNothingAndYesLeavesTheStartUpObject) {
    addSphere();
    ASSERT_TRUE(ImportTextureLibraryFile(panel(), QString::fromStdString(libraryFile(2))));
    // The answer has to be in place before the trigger, since the command asks its question while
    // trigger() is still running.
    messages.answers = {MessageAnswer::No};
    frame().action(CommandId::NewObject)->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "New Object");
    EXPECT_EQ(messages.messages[0].text,
              "Do you want to delete all info (Layer, Meshes and Texture Library)?");
    EXPECT_EQ(messages.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(object().entryCount(), 1u);
    EXPECT_EQ(object().textures.count(), 2u);

    messages.answers = {MessageAnswer::Yes};
    frame().action(CommandId::NewObject)->trigger();
    EXPECT_EQ(object().entryCount(), 0u);
    EXPECT_EQ(object().textures.count(), 0u);
    // The object is not left without layers: one remains, while stack, library and evaluated
    // result are empty.
    EXPECT_EQ(layerRows(), Rows{"Shaded VN"});
    EXPECT_TRUE(stackRows().empty());
    EXPECT_EQ(find<QLabel>("polygonsLabel").text(), "0");
    EXPECT_EQ(object().result.liveVertexCount(), 0u);
}

TEST(ObjectSaveName, AppendsQdoUnlessTheFourthCharacterFromTheEndIsAFullStop) {
    struct NameCase {
        const char* chosen;
        const char* saved;
    };
    // The rule looks at one position and not at the letters after it. "/t/a.bcd" has its full stop
    // there and is kept, whereas "/t/rock.qd" has a "k" there and gains the extension. "/t/x." has
    // a "t" there, which gives two full stops in a row, and "ab" is too short to have a fourth
    // character.
    const NameCase kNames[] = {{"/t/rock", "/t/rock.QDO"},       {"/t/rock.qdo", "/t/rock.qdo"},
                               {"/t/rock.qd", "/t/rock.qd.QDO"}, {"/t/a.bcd", "/t/a.bcd"},
                               {"/t/x.", "/t/x..QDO"},           {"ab", "ab.QDO"}};
    for (const NameCase& name : kNames) {
        EXPECT_EQ(ObjectSavePath(QString::fromLatin1(name.chosen)).toStdString(), name.saved);
    }
}

TEST_F(FileCommandsTest, SaveWithAnEmptyStackWarnsAndOpensNoDialog) {
    frame().action(CommandId::SaveObject)->trigger();
    // The check on the stack comes before the file dialog, so nobody picks a name for a save that
    // won't happen.
    EXPECT_TRUE(files.requests.empty());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "QDO Save");
    EXPECT_EQ(messages.messages[0].text, "It would be better to make something first :)");
}

TEST_F(FileCommandsTest, SaveWritesTheObjectUnderTheExtendedNameAndLoadBringsItBack) {
    addSphere();
    // Encoded from memory before the save, so the file and the object loaded later are both
    // compared with something the save had no part in.
    const Bytes saved = qdoOf(object());
    files.answers = {QString::fromStdString(tempDir() + "/ball")};
    frame().action(CommandId::SaveObject)->trigger();
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].title, "Vorpel: QDO Save");
    EXPECT_EQ(files.requests[0].kind, FileDialogKind::Save);
    EXPECT_TRUE(files.requests[0].filter.contains("*.qdo"));
    EXPECT_EQ(fileBytes(tempDir() + "/ball.QDO"), saved);

    // Empties the object first; without this the load could do nothing and the comparison below
    // would still pass.
    messages.answers = {MessageAnswer::Yes};
    frame().action(CommandId::NewObject)->trigger();
    files.answers = {QString::fromStdString(tempDir() + "/ball.QDO")};
    frame().action(CommandId::LoadObject)->trigger();
    EXPECT_EQ(files.requests.back().title, "Vorpel: QDO Read");
    EXPECT_EQ(qdoOf(object()), saved);
    EXPECT_EQ(stackRows(), Rows{"[0] Base: Sphere|[12-9-50-50-10000-10000]"});
    // Equal bytes only show that the recipe came back. The polygon count and the live vertices
    // show that loading also evaluated it.
    EXPECT_EQ(find<QLabel>("polygonsLabel").text().toInt(),
              static_cast<int>(object().meshStack[0].mesh.faceCount));
    EXPECT_GT(object().result.liveVertexCount(), 0u);
}

TEST_F(FileCommandsTest, ANameThatGainsTheExtensionAsksBeforeReplacingThatFile) {
    addSphere();
    const std::string existing = tempDir() + "/ball.QDO";
    // Three bytes that no save would produce, so any write to the file is noticed.
    writeBytes(existing, {1, 2, 3});
    // The file dialog is given "ball", a name that is not taken. The clash appears once the
    // extension is added, so the command itself has to ask.
    files.answers = {QString::fromStdString(tempDir() + "/ball")};
    messages.answers = {MessageAnswer::No};
    frame().action(CommandId::SaveObject)->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(messages.messages[0].text.contains("ball.QDO"));
    EXPECT_EQ(fileBytes(existing), (Bytes{1, 2, 3}));

    // The second save runs the whole way again, from the name to the question, this time with Yes.
    files.answers = {QString::fromStdString(tempDir() + "/ball")};
    messages.answers = {MessageAnswer::Yes};
    frame().action(CommandId::SaveObject)->trigger();
    EXPECT_EQ(fileBytes(existing), qdoOf(object()));
}

TEST_F(FileCommandsTest, FailedSaveWarnsAndLeavesTheOldFile) {
    addSphere();
    // The parent folder does not exist, so the file can't be created. Calling SaveObjectFile
    // directly leaves out the file dialog and the question about replacing.
    const std::string blocked = tempDir() + "/no-such-folder/ball.QDO";
    EXPECT_FALSE(SaveObjectFile(panel(), QString::fromStdString(blocked)));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(messages.messages[0].text.contains("ball.QDO"));

    // A folder in the way of the name: refused, the folder stays.
    const std::string folder = tempDir() + "/taken.QDO";
    // The folder is empty, so a save that first removed whatever bears the name could delete it;
    // hence the check that it is still a folder.
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(SaveObjectFile(panel(), QString::fromStdString(folder)));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(FileCommandsTest, LoadOfABadFileWarnsAndKeepsTheObject) {
    addSphere();
    const Bytes before = qdoOf(object());
    Bytes truncated = before;
    // Only the last three bytes are missing, so most of the image reads well before the failure.
    // The object must not be left half replaced.
    truncated.resize(truncated.size() - 3);
    // The first path is never written, the second gets the shortened image and the third a texture
    // library under an object's extension.
    const std::string cases[] = {tempDir() + "/missing.QDO", tempDir() + "/truncated.QDO",
                                 tempDir() + "/library.QDO"};
    writeBytes(cases[1], truncated);
    writeBytes(cases[2], fileBytes(examplePath("textures.qdl")));
    for (const std::string& path : cases) {
        // Cleared for each path, so the count of one below means one warning per failed load.
        messages.messages.clear();
        EXPECT_FALSE(LoadObjectFile(panel(), QString::fromStdString(path))) << path;
        ASSERT_EQ(messages.messages.size(), 1u) << path;
        EXPECT_EQ(messages.messages[0].title, "Vorpel: QDO Read");
        EXPECT_TRUE(messages.messages[0].text.contains(
            QString::fromStdString(std::filesystem::path(path).filename())));
        EXPECT_EQ(qdoOf(object()), before) << path;
        EXPECT_EQ(stackRows().size(), 1u);
    }
}

TEST_F(FileCommandsTest, ImportRemapsReferencesThatLostTheirTextureAndWarnsOnce) {
    addSphere();
    object().addEntry(recipes::displaceEntry(4, 0));
    // The new library has the ids 0 to 2. Layer id 5 and the displace entry's 4 are lost and
    // become 0, while the second layer's 2 still exists and must stay.
    object().layers[0].textureId = 5;
    Layer second;
    second.textureId = 2;
    object().addLayer(second);

    files.answers = {QString::fromStdString(libraryFile(3))};
    frame().action(CommandId::ImportLibrary)->trigger();
    EXPECT_EQ(files.requests.back().title, "Import QDL (Vorpel texture library)");
    EXPECT_EQ(object().textures.count(), 3u);
    EXPECT_EQ(object().layers[0].textureId, 0);
    EXPECT_EQ(object().layers[1].textureId, 2);
    EXPECT_EQ(object().meshStack[1].displace.textureId, 0);
    // Two references were lost, yet there is one message. No library was imported earlier in this
    // test, so the warning answers to lost references rather than to a smaller count.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "Warn: Load QDL");
    EXPECT_TRUE(messages.messages[0].text.startsWith(
        "WARNING! This QDL file contain less textures than before!!"));
    for (const Texture& texture : object().textures.textures) {
        EXPECT_TRUE(texture.image.hasPixels());
        EXPECT_EQ(texture.image.uploaded, 1);
    }
}

TEST_F(FileCommandsTest, DisplacingWithAOneTextureLibraryUsesTextureZero) {
    addSphere();
    ASSERT_TRUE(ImportTextureLibraryFile(panel(), QString::fromStdString(libraryFile(1))));
    // The first function opens the dialog and the second acts on it while it is open. The click
    // returns once the dialog is closed, so accept() is needed for the test to go on.
    withModalDialog([this] { click("displaceButton"); },
                    [](QDialog& dialog) {
                        EXPECT_EQ(dialog.findChild<QComboBox*>("textureCombo")->currentIndex(), 0);
                        dialog.accept();
                    });
    ASSERT_EQ(object().entryCount(), 2u);
    EXPECT_EQ(object().meshStack[1].displace.textureId, 0)
        << "the default texture 1 does not exist";
    EXPECT_EQ(object().meshStack[1].displace.amount, 255);
    // The row shows the id that was settled on and not the default 1, so the list was refreshed
    // after the replacement.
    EXPECT_EQ(stackRows()[1], "[1] Displace|[TexID: 0-Opp:0-Amount:255]");
}

TEST_F(FileCommandsTest, AFileThatIsNotALibraryKeepsTheTexturesAsTheyWere) {
    ASSERT_TRUE(ImportTextureLibraryFile(panel(), QString::fromStdString(libraryFile(2))));
    const std::string notLibrary = tempDir() + "/object.qdl";
    writeBytes(notLibrary, {'O', 2, 0, 0, 0});
    Bytes badVersion = fileBytes(libraryFile(1));
    // Changes the version byte alone in an otherwise good library, so the refusal can only come
    // from the version and gets its own text.
    badVersion[1] = 14;
    const std::string oldLibrary = tempDir() + "/old.qdl";
    writeBytes(oldLibrary, badVersion);

    const struct {
        std::string path;
        const char* text;
    } kFailures[] = {{notLibrary, "Could not read the file. File is not valid."},
                     {oldLibrary, "Could not read the file. File version is not valid."}};
    for (const auto& failure : kFailures) {
        messages.messages.clear();
        EXPECT_FALSE(ImportTextureLibraryFile(panel(), QString::fromStdString(failure.path)));
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].title, "Err: Load QDL");
        EXPECT_EQ(messages.messages[0].text, failure.text);
        EXPECT_EQ(messages.messages[0].icon, MessageIcon::Error);
        // Guards the access to texture 1 below. Count, width and pixels together show that the two
        // imported textures outlived the failed import.
        ASSERT_EQ(object().textures.count(), 2u);
        EXPECT_EQ(object().textures.texture(1).image.width, 32);
        EXPECT_TRUE(object().textures.texture(1).image.hasPixels());
    }
}

TEST_F(FileCommandsTest, ScreenshotSaysWhereTheFileWent) {
    // Sends the screenshot to the test's own folder. The path is given with its closing slash.
    panel().renderer().settings.programDirectory = tempDir() + "/";
    frame().action(CommandId::TakeScreenshot)->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "Screenshot: Save to TGA");
    EXPECT_TRUE(messages.messages[0].text.startsWith("Screenshot saved on \"screens\" folder"));
    EXPECT_TRUE(messages.messages[0].text.contains("screen00.tga"));
    // Checked right after the trigger with no events processed in between, so the command has to
    // write the file and drop its request before it returns.
    EXPECT_TRUE(std::filesystem::exists(tempDir() + "/screens/screen00.tga"));
    EXPECT_FALSE(panel().renderer().settings.screenshotRequest);
}

}  // namespace
}  // namespace vorpel::test
