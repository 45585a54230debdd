// The Texture Editor driven through the real window as a user would: a
// texture of the showcase library built from nothing to the bytes the recipe
// builds, undone to the empty library and redone; a slider drag as one step
// with the bytes of the value set directly; texture deletes and moves with
// their references; the memory budget; recipe import and the exports.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "fileio/object_file.h"
#include "model/memory_budget.h"
#include "model/stack_evaluation.h"
#include "session/object_session.h"
#include "tests/support/encoded_bytes.h"
#include "tests/support/object_recipes.h"
#include "texture/qdl_codec.h"
#include "texture/qdl_text.h"
#include "ui/control_panel.h"
#include "ui/edit_history.h"
#include "ui/file_chooser.h"
#include "ui/main_window.h"
#include "ui/message_presenter.h"
#include "ui/support/window_fixture.h"
#include "ui/texture_editor_dialog.h"
#include "ui/texture_parameter_form.h"

namespace vorpel {
namespace {

using Bytes = std::vector<uint8_t>;
using test::fileBytes;
using test::qdlOf;
using test::qdoOf;

// The stream expected once every edit is undone and the library holds no texture.
const Bytes kEmptyLibrary = {0x4C, 0x0F, 0x00};

// Reads in binary mode so that the text compares byte for byte; a file that can't be opened gives
// an empty string.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream of a library holding texture `id` of the recipe alone.
Bytes oneTextureStream(const std::string& recipe, uint32_t id) {
    // The whole recipe is built first and one texture is then copied into a second library, where
    // it sits at index 0 whatever its id was. The stream therefore matches a library in which a
    // test made only that texture.
    TextureLibrary all;
    RecipeError error;
    EXPECT_TRUE(BuildLibraryFromText(all, recipe, error)) << error.message;
    TextureLibrary alone;
    alone.textures.push_back(all.texture(id));
    return qdlOf(alone);
}

class TextureEditorTest : public test::KeptWorkWindowFixture {
  protected:
    void SetUp() override {
        KeptWorkWindowFixture::SetUp();
        // Points into the session the base class just made; restartWindow replaces that session,
        // so the pointer would have to be fetched again after it.
        object_ = &session_->object();
    }

    CTextureEditorDlg& editor() { return *frame_->controls().textureEditor(); }
    EditHistory& history() { return frame_->history(); }
    template <typename Widget>
    Widget* inEditor(const QString& name) {
        // A missing widget is recorded under its name but doesn't stop the test, and null is
        // returned; chooseParameter checks for that before it uses the list.
        auto* widget = editor().findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    void clickInEditor(const char* button) {
        QTest::mouseClick(inEditor<QPushButton>(button), Qt::LeftButton);
    }

    // Sets a parameter of the selected operation through its control: the
    // spin box of a number, the drop-down of a named value.
    void setParameter(const char* name, int value) {
        // The control's name is the parameter's name plus a suffix, so redOctaves is found as
        // redOctavesSpin. setValue signals the change as typing would, but setting the value
        // already shown signals nothing and so makes no undo step.
        if (auto* spin = editor().findChild<QSpinBox*>(QString(name) + "Spin")) {
            spin->setValue(value);
            return;
        }
        ADD_FAILURE() << "no control for " << name;
    }
    void chooseParameter(const char* name, const char* valueName) {
        auto* list = inEditor<QComboBox>(QString(name) + "List");
        ASSERT_NE(list, nullptr);
        // Looks the value up by its visible text, so a renamed entry fails the test here with -1
        // instead of choosing another value.
        const int item = list->findText(valueName);
        ASSERT_GE(item, 0) << valueName;
        list->setCurrentIndex(item);
    }
    void addOperation(const char* kind) {
        // Builds the action's name from the kind, so Solid becomes addSolidAction, and triggers it
        // without opening the menu, which would start an event loop of its own.
        QAction* action =
            editor().addOperationMenu()->findChild<QAction*>(QString("add%1Action").arg(kind));
        ASSERT_NE(action, nullptr) << kind;
        action->trigger();
    }
    // "New Texture..." answered with the size and the first operation.
    void newTextureThrough(const std::function<void()>& open, int width, int height,
                           const char* firstKind) {
        // Queued before open() runs, because open() doesn't return until the dialog closes; the
        // timer fires inside the dialog's own event loop. The values are captured by copy. A
        // failed ASSERT in here leaves only the callback, not the test.
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ASSERT_EQ(dialog->windowTitle(), "New Texture");
            const auto pick = [&](const char* list, const QString& text) {
                auto* combo = dialog->findChild<QComboBox*>(list);
                ASSERT_NE(combo, nullptr);
                combo->setCurrentIndex(combo->findText(text));
            };
            pick("widthList", QString::number(width));
            pick("heightList", QString::number(height));
            pick("firstOperationList", firstKind);
            dialog->accept();
        });
        open();
    }
    // A sphere displaced by texture `id`, drawn by a Textured layer on it.
    void displacedSphere(uint8_t id) {
        // The sphere becomes entry 0 and the displacement entry 1 of an empty stack, which is why
        // the tests below look at meshStack[1]. The displacement comes second because it needs a
        // mesh to act on.
        object_->addEntry(recipes::sphereEntry());
        object_->addEntry(recipes::displaceEntry(id, 120));
        Layer textured;
        textured.renderMode = Textured;
        textured.textureId = id;
        object_->addLayer(textured);
        // The entries and the layer were added to the object directly, past the dialogs, so the
        // panel has to be told to evaluate, refresh its lists and report the edit. One report
        // covers the whole set-up.
        frame_->controls().RegenerateAndRedraw();
        frame_->controls().RefreshLists();
        frame_->controls().ObjectEdited("Set up", -1);
    }

    CModelObject* object_ = nullptr;
};

TEST_F(TextureEditorTest, ShowcaseTextureZeroFromNothingUndoneAndRedone) {
    // The expected bytes come from the recipe text alone, without the window, so the clicks below
    // are checked against an independent build.
    const Bytes expected = oneTextureStream(fileText(VORPEL_EXAMPLES_DIR "/showcase.qdl.txt"), 0);
    // Steps are counted as a difference from here, so whatever the history already holds doesn't
    // matter.
    const int stepsBefore = history().undoStack().index();
    frame_->action(CommandId::TextureEditor)->trigger();
    ASSERT_TRUE(editor().isVisible());
    EXPECT_EQ(editor().windowTitle(), "Texture Editor");

    // The empty library offers its first texture in the list itself.
    auto* textures = inEditor<QListWidget>("textureList");
    ASSERT_EQ(textures->count(), 1);
    EXPECT_EQ(textures->item(0)->text(), "New Texture...");
    // The click opens the dialog and blocks until newTextureThrough's callback accepts it, so the
    // texture exists when this call returns.
    newTextureThrough(
        [&] {
            QTest::mouseClick(textures->viewport(), Qt::LeftButton, {},
                              textures->visualItemRect(textures->item(0)).center());
        },
        256, 256, "Clouds");
    ASSERT_EQ(object_->textures.count(), 1u);
    EXPECT_EQ(textures->item(0)->text(), "Texture 0\n256 x 256");

    auto* octaves = inEditor<QSpinBox>("redOctavesSpin");
    EXPECT_EQ(octaves->accessibleName(), "redOctaves");
    // Three octave and three seed changes, each with a value different from the one shown, make
    // six undo steps.
    for (const char* name : {"redOctaves", "greenOctaves", "blueOctaves"}) setParameter(name, 5);
    for (const char* name : {"redSeed", "greenSeed", "blueSeed"}) setParameter(name, 11);
    addOperation("Solid");
    EXPECT_EQ(inEditor<QComboBox>("blendModeList")->accessibleName(), "blendMode");
    // Each new operation becomes the selected one, so the parameters that follow an addOperation
    // belong to it. The order matters, since the controls are found by name and red exists in both
    // Solid operations.
    chooseParameter("blendMode", "Multiply");
    setParameter("red", 255), setParameter("green", 215), setParameter("blue", 160);
    // The second Solid keeps its default blend mode, so it takes only three parameter steps after
    // being added.
    addOperation("Solid");
    setParameter("red", 70), setParameter("green", 55), setParameter("blue", 35);
    addOperation("Cells");
    chooseParameter("blendMode", "Subtract");
    setParameter("opacity", 90);
    for (const char* name : {"redCellSize", "greenCellSize", "blueCellSize"})
        setParameter(name, 24);
    addOperation("Sharpen");

    // Compares the serialized recipe as a whole: a wrong order of operations, a missed field or a
    // stray default would all show up as a difference.
    EXPECT_EQ(qdlOf(object_->textures), expected);
    TextureLibrary fresh;
    ASSERT_EQ(ReadLibrary(fresh, expected.data(), expected.size()).code, kQdlRead);
    // Reading gives the recipes and GenerateAll makes their pixels in one pass. The comparison
    // shows that the editor's pixels, reached step by step, are the same.
    fresh.GenerateAll();
    EXPECT_EQ(object_->textures.texture(0).image.pixels, fresh.texture(0).image.pixels);
    auto* operations = inEditor<QListWidget>("operationList");
    // Clouds, Solid, Solid, Cells and Sharpen, numbered from 0, so the last row reads [4].
    ASSERT_EQ(operations->count(), 5);
    for (int row = 0; row < operations->count(); ++row)
        EXPECT_FALSE(operations->item(row)->icon().isNull()) << row;
    EXPECT_EQ(operations->item(4)->text(), "[4] Sharpen");
    EXPECT_FALSE(inEditor<QLabel>("stepView")->pixmap().isNull());
    EXPECT_TRUE(inEditor<QLabel>("bytesLabel")
                    ->text()
                    .startsWith(QString("Library: %1 bytes").arg(expected.size())));
    EXPECT_TRUE(frame_->isWindowModified());

    // Every field set, every operation added: one step each.
    const int steps = history().undoStack().index() - stepsBefore;
    // One for the new texture with its Clouds, six for the octaves and seeds, five for the first
    // Solid with its blend mode, four for the second, six for Cells with blend mode, opacity and
    // three sizes, and one for Sharpen: 23 steps.
    EXPECT_EQ(steps, 1 + 6 + (1 + 4) + (1 + 3) + (1 + 5) + 1);
    while (history().canUndo()) history().undo();
    EXPECT_EQ(qdlOf(object_->textures), kEmptyLibrary);
    EXPECT_EQ(textures->item(0)->text(), "New Texture...");
    EXPECT_EQ(operations->count(), 0);
    while (history().canRedo()) history().redo();
    // Redo has to restore both the recipe and the pixels, so the same two comparisons are made
    // again.
    EXPECT_EQ(qdlOf(object_->textures), expected);
    EXPECT_EQ(object_->textures.texture(0).image.pixels, fresh.texture(0).image.pixels);
    EXPECT_EQ(operations->count(), 5);
}

TEST_F(TextureEditorTest, ADragIsOneStepWithTheBytesOfTheValueSetDirectly) {
    editor().showDialog();
    ASSERT_TRUE(editor().newTexture({128, 128, Clouds}));
    displacedSphere(0);
    // Taken after the set-up, so it covers the displaced sphere and its layer as well as the
    // texture; the undo below must return to exactly this.
    const Bytes start = qdoOf(*object_);
    // A copy is needed, because evaluating the stack during the drag changes the object's result.
    const std::vector<Vertex> flat(object_->result.vertices.get(),
                                   object_->result.vertices.get() + object_->result.vertexCount);

    auto* slider = inEditor<QSlider>("redOctavesSlider");
    // QSlider's initStyleOption is protected, so the option is filled by hand from the slider's
    // state. The style then tells where the handle is drawn; a press beside it would not start a
    // drag.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                         QStyle::SC_SliderHandle, slider);
    const int stepsBefore = history().undoStack().index();
    QTest::mousePress(slider, Qt::LeftButton, {}, handle.center());
    ASSERT_TRUE(slider->isSliderDown());
    // Six moves, 2 to 12 pixels to the right of the press, so the slider reports several values
    // while the button is held down.
    for (int dx = 2; dx <= 12; dx += 2) QTest::mouseMove(slider, handle.center() + QPoint(dx, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, handle.center() + QPoint(12, 0));
    // How many values 12 pixels cover depends on the slider's width and style, so the result is
    // read back and not assumed.
    const int dragged = slider->value();
    // The drag starts at 0, so a value above 1 means it went at least two values up; with a single
    // value there would be nothing to merge into one step.
    ASSERT_GT(dragged, 1) << "the drag moved the slider over several values";
    EXPECT_EQ(history().undoStack().index(), stepsBefore + 1);
    EXPECT_EQ(history().undoStack().undoText(), "Clouds red octaves");
    EXPECT_EQ(object_->textures.texture(0).recipe[0].clouds.redOctaves, dragged);
    // Any differing byte in the vertices will do. The comparison spans the vertex count from
    // before the drag, so the new result must hold at least that many.
    EXPECT_NE(
        std::memcmp(flat.data(), object_->result.vertices.get(), flat.size() * sizeof(Vertex)), 0)
        << "the displacement follows the texture";
    const Bytes afterDrag = qdoOf(*object_);

    history().undo();
    // One undo must bring back the whole object, not just the last value the drag passed through.
    EXPECT_EQ(qdoOf(*object_), start);
    EXPECT_EQ(inEditor<QSlider>("redOctavesSlider")->value(), 0)
        << "the form shows the undone value";
    // Sets the same value in one go after the undo. The object must match the dragged one byte for
    // byte, and the new step takes the place of the undone one, so the index is again stepsBefore
    // + 1.
    inEditor<QSpinBox>("redOctavesSpin")->setValue(dragged);
    EXPECT_EQ(qdoOf(*object_), afterDrag);
    EXPECT_EQ(history().undoStack().index(), stepsBefore + 1);
}

TEST_F(TextureEditorTest, DeletingAndMovingTexturesKeepTheirReferences) {
    editor().showDialog();
    ASSERT_TRUE(editor().newTexture({64, 64, Solid}));
    // The two textures differ in size, so the width tells which one sits at an index after moves
    // and deletes.
    ASSERT_TRUE(editor().newTexture({32, 32, Cells}));
    displacedSphere(1);  // the 32 x 32 texture
    editor().selectTexture(1);
    clickInEditor("textureUpButton");
    // The texture moves from index 1 to 0; the selection, the layer and the displacement must all
    // follow it there.
    EXPECT_EQ(editor().selectedTexture(), 0);
    EXPECT_EQ(object_->layers.back().textureId, 0);
    EXPECT_EQ(object_->meshStack[1].displace.textureId, 0);
    EXPECT_EQ(object_->textures.texture(0).image.width, 32);

    // Deleting the texture not in use renumbers the one in use, silently.
    editor().selectTexture(1);
    // After the move, index 1 holds the 64 x 64 texture, which neither the layer nor the
    // displacement uses, so no message is expected.
    clickInEditor("deleteTextureButton");
    EXPECT_TRUE(messages_.messages.empty());
    ASSERT_EQ(object_->textures.count(), 1u);
    EXPECT_EQ(object_->textures.texture(0).image.width, 32);

    // Deleting the one in use says where it was used.
    clickInEditor("deleteTextureButton");
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].title, "Delete Texture");
    // Layer 1 is the Textured layer and mesh entry 1 the displacement, both added by
    // displacedSphere; texture 0 is the number the texture has at the time of the delete.
    EXPECT_TRUE(messages_.messages[0].text.contains("Layer 1 used texture 0"))
        << messages_.messages[0].text.toStdString();
    EXPECT_TRUE(messages_.messages[0].text.contains("Mesh entry 1 displaced by texture 0"));
    EXPECT_EQ(object_->textures.count(), 0u);
    EXPECT_EQ(inEditor<QListWidget>("textureList")->item(0)->text(), "New Texture...");

    // Undo gives back the library and the references as they were.
    history().undo();
    // Two undos reverse the two deletes but not the move before them. The checks therefore go
    // through the stored ids to the 32 x 32 image and don't assume an index.
    history().undo();
    ASSERT_EQ(object_->textures.count(), 2u);
    EXPECT_EQ(object_->textures.texture(object_->meshStack[1].displace.textureId).image.width, 32);
    EXPECT_EQ(object_->textures.texture(object_->layers.back().textureId).image.width, 32);
}

TEST_F(TextureEditorTest, AnEditBeyondTheMemoryBudgetChangesNothing) {
    editor().showDialog();
    ASSERT_TRUE(editor().newTexture({32, 32, Solid}));
    // The object's bytes and the step count are both kept, so that a half-applied edit or an empty
    // undo step would be noticed.
    const Bytes before = qdoOf(*object_);
    const int steps = history().undoStack().index();
    // Set only after the small texture exists, so the limit applies to the 512 x 512 request
    // alone. The fixture's TearDown unsets it.
    setenv(kMemoryLimitVariable, "1M", 1);
    EXPECT_FALSE(editor().newTexture({512, 512, Clouds}));
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].title, "Vorpel: Memory");
    EXPECT_TRUE(
        messages_.messages[0].text.startsWith("The edit was not applied: the new texture needs"))
        << messages_.messages[0].text.toStdString();
    EXPECT_EQ(qdoOf(*object_), before);
    EXPECT_EQ(history().undoStack().index(), steps);
    EXPECT_EQ(inEditor<QListWidget>("textureList")->count(), 1);
}

TEST_F(TextureEditorTest, RecipesImportWithLineNumberedErrorsAndExportAsTheToolWrites) {
    const QString bad = folder_.filePath("bad.txt");
    const QString good = folder_.filePath("good.txt");
    // The first recipe goes wrong on its second line, with 300 for a field that ends at 255; the
    // second holds two textures of different sizes.
    for (const auto& [path, text] : {std::pair{bad, "texture 64x64\n  Clouds redOctaves=300\n"},
                                     std::pair{good,
                                               "texture 64x64\n  Clouds redOctaves=4\n  Emboss\n"
                                               "texture 32x128\n  Solid red=9\n"}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    chooser_.answers = {bad};
    frame_->action(CommandId::ImportRecipe)->trigger();
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].title, "Import Texture Recipe");
    EXPECT_TRUE(
        messages_.messages[0].text.contains("line 2: redOctaves=300 is out of range (0..255)"))
        << messages_.messages[0].text.toStdString();
    // A recipe that fails to parse must leave the library as it was, without a texture from its
    // valid first line.
    EXPECT_EQ(object_->textures.count(), 0u);

    chooser_.answers = {good};
    frame_->action(CommandId::ImportRecipe)->trigger();
    ASSERT_EQ(object_->textures.count(), 2u);
    Bytes built;
    RecipeError error;
    // Builds the same text without the window, which gives the bytes for both the import check
    // here and the library export below.
    ASSERT_TRUE(BuildQdlFromText(built, fileText(good.toStdString()), error));
    EXPECT_EQ(qdlOf(object_->textures), built);
    EXPECT_EQ(history().undoStack().undoText(), "Import Texture Recipe");

    const QString qdl = folder_.filePath("out.QDL");
    const QString recipe = folder_.filePath("out.qdl.txt");
    // The answers are used in order, so the library's path has to come before the recipe's, as the
    // two commands are triggered.
    chooser_.answers = {qdl, recipe};
    frame_->action(CommandId::ExportLibrary)->trigger();
    frame_->action(CommandId::ExportRecipe)->trigger();
    EXPECT_EQ(fileBytes(qdl), built);
    std::string dumped;
    // The exported recipe is compared with a dump of the built stream and not with good.txt, whose
    // layout and omitted fields an export need not repeat.
    ASSERT_EQ(DumpQdlText(dumped, built.data(), built.size()).code, kQdlRead);
    EXPECT_EQ(fileText(recipe.toStdString()), dumped);
}

}  // namespace
}  // namespace vorpel
