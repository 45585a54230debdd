// Files beyond the memory budget given to the real window: the load or import
// is reported as failed, naming the file and the bytes it needs, and the
// object with its unsaved changes stays exactly as it was.
#include "model/memory_budget.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "fileio/object_file.h"
#include "session/object_session.h"
#include "tests/support/encoded_bytes.h"
#include "tests/support/object_recipes.h"
#include "ui/control_panel.h"
#include "ui/file_chooser.h"
#include "ui/main_window.h"
#include "ui/message_presenter.h"
#include "ui/support/window_fixture.h"

namespace vorpel {
namespace {

using Bytes = std::vector<uint8_t>;
using test::qdoOf;

// Runs a load, an import and a clone in the real window under a memory limit and compares the
// object before and after the refusal. The tests keep the object's QDO bytes as the reference, and
// the limit reaches the program through the environment. It is set when the window already exists,
// so it has to be read when the work is done and not at start-up. File names and message answers
// are queued before the command is triggered, because the command asks for them while it runs.
const QString kHostile = QStringLiteral(VORPEL_TEST_DATA_DIR "/hostile/");

class MemoryBudgetWindowTest : public test::KeptWorkWindowFixture {
  protected:
    // An unsaved edit: a sphere and a second layer.
    void makeUnsavedWork() {
        // The entry goes straight into the model, while the render mode and the second layer go
        // through the panel's widgets, as a user's edits do. The modified flag checked at the end
        // is what the tests rely on as unsaved work.
        session_->object().addEntry(recipes::sphereEntry(20, 12));
        auto* modes = frame_->findChild<QComboBox*>("renderModeCombo");
        ASSERT_NE(modes, nullptr);
        modes->setCurrentIndex(2);
        auto* add = frame_->findChild<QPushButton*>("addLayerButton");
        ASSERT_NE(add, nullptr);
        add->click();
        ASSERT_TRUE(frame_->isWindowModified());
    }
};

TEST_F(MemoryBudgetWindowTest, LoadBeyondTheBudgetNamesTheFileAndKeepsTheUnsavedObject) {
    makeUnsavedWork();
    const Bytes edited = qdoOf(session_->object());
    const uint32_t layers = session_->object().layerCount();
    // The last argument lets setenv replace a value that is already set. The suffix counts in
    // powers of two: 1G is 1024 * 1024 * 1024 = 1073741824 bytes, the figure the message quotes.
    setenv(kMemoryLimitVariable, "1G", 1);

    // Discard answers the unsaved-changes question; the load then fails.
    messages_.answers = {MessageAnswer::Discard};
    chooser_.answers = {kHostile + "sphere-499-254-clones.qdo"};
    frame_->action(CommandId::LoadObject)->trigger();

    ASSERT_EQ(messages_.messages.size(), 2u);
    // Message 0 is the unsaved-changes question that Discard answered, so the failure is message
    // 1. Its 7132524700 bytes divided by 1073741824 give 6.64, shown as 6.6 GiB.
    const MessageRecord& failure = messages_.messages[1];
    EXPECT_EQ(failure.title, "Vorpel: QDO Read");
    EXPECT_EQ(failure.icon, MessageIcon::Warning);
    EXPECT_TRUE(
        failure.text.startsWith("Could not load \"sphere-499-254-clones.qdo\": the object needs "
                                "7132524700 bytes (6.6 GiB) of memory"))
        << failure.text.toStdString();
    EXPECT_TRUE(failure.text.contains("1073741824 bytes (1.0 GiB) allowed by VORPEL_MEMORY_LIMIT"))
        << failure.text.toStdString();
    EXPECT_TRUE(failure.text.endsWith("The object was not changed.")) << failure.text.toStdString();
    // Discard only permits the load. The old object may go no sooner than the new one is known to
    // fit, so its bytes and the modified flag must both survive.
    EXPECT_EQ(qdoOf(session_->object()), edited);
    EXPECT_EQ(session_->object().layerCount(), layers);
    EXPECT_TRUE(frame_->isWindowModified());
}

TEST_F(MemoryBudgetWindowTest, ImportBeyondTheBudgetKeepsTheLibrary) {
    makeUnsavedWork();
    const Bytes edited = qdoOf(session_->object());
    setenv(kMemoryLimitVariable, "100M", 1);

    chooser_.answers = {kHostile + "library-255-512-widest.qdl"};
    frame_->action(CommandId::ImportLibrary)->trigger();

    // An import asks no unsaved-changes question, so here the failure is the only message.
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].title, "Import QDL");
    EXPECT_TRUE(messages_.messages[0].text.startsWith(
        "Could not import \"library-255-512-widest.qdl\": the texture library needs"))
        << messages_.messages[0].text.toStdString();
    // The object had no textures before, so a library stored in part would show up as a count
    // above zero.
    EXPECT_EQ(session_->object().textures.count(), 0u);
    EXPECT_EQ(qdoOf(session_->object()), edited);
    EXPECT_TRUE(frame_->isWindowModified());

    // Within the budget the same window imports as ever.
    messages_.messages.clear();
    chooser_.answers = {kHostile + "library-4-64-widest.qdl"};
    frame_->action(CommandId::ImportLibrary)->trigger();
    EXPECT_EQ(messages_.messages.size(), 0u);
    EXPECT_EQ(session_->object().textures.count(), 4u);
}

TEST_F(MemoryBudgetWindowTest, EditBeyondTheBudgetIsNotApplied) {
    // The largest sphere fits as entry and result (2 x 27.8 MB); a clone
    // would make it three meshes.
    setenv(kMemoryLimitVariable, "70M", 1);
    session_->object().addEntry(recipes::sphereEntry(499, 499));
    // The entry was added behind the panel's back, so the evaluation and the edit notice are
    // called by hand.
    frame_->controls().RegenerateAndRedraw();
    frame_->controls().ObjectEdited(QStringLiteral("Generate Sphere"), -1);
    ASSERT_EQ(messages_.messages.size(), 0u);
    // 498 rings of 499 vertices and two poles: 498 * 499 + 2 = 248504.
    ASSERT_EQ(session_->object().result.vertexCount, 248504u);
    const Bytes fitted = qdoOf(session_->object());

    auto* clone = frame_->findChild<QPushButton*>("cloneLastMeshButton");
    ASSERT_NE(clone, nullptr);
    // 70M is 73400320 bytes. Two meshes of 27.8 MB stay below it, a third brings them to 83.4 MB,
    // and the full demand quoted in the message is higher still.
    clone->click();
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].title, "Vorpel: Memory");
    EXPECT_TRUE(messages_.messages[0].text.startsWith(
        "The edit was not applied: evaluating the mesh stack needs 90955836 bytes"))
        << messages_.messages[0].text.toStdString();
    // The entry list and the evaluated result are checked separately, because a refused clone must
    // leave neither changed.
    EXPECT_EQ(session_->object().entryCount(), 1u);
    EXPECT_EQ(qdoOf(session_->object()), fitted);
    EXPECT_EQ(session_->object().result.vertexCount, 248504u);
}

}  // namespace
}  // namespace vorpel
