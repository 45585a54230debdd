// Exports from the window and the byte budget widgets, without the window:
// files equal to what vorpel-cli writes from the saved object, messages for
// what cannot be exported, progress that leaves the pixels as they are.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "fileio/byte_budget.h"
#include "fileio/c_array_export.h"
#include "fileio/gltf_export.h"
#include "fileio/obj_writer.h"
#include "fileio/object_file.h"
#include "fileio/png_writer.h"
#include "model/stack_evaluation.h"
#include "tests/support/object_recipes.h"
#include "ui/byte_budget_field.h"
#include "ui/export_commands.h"
#include "ui/file_chooser.h"
#include "ui/message_presenter.h"
#include "ui/work_progress.h"

namespace vorpel {
namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened reads as empty, so comparing it with the expected, non-empty text
// fails the test when an export wrote nothing.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The length comes from size(), not from a terminating zero, so the comparison covers the whole
// text.
QByteArray asBytes(const std::string& text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The seed varies phaseA alone: seed 3 gives 300 and seed 9 gives 900. The product is computed as
// int, and even seed 255 gives 25500, which fits the cast to uint16_t.
Texture plasmaTexture(uint8_t seed) {
    TextureOp op(Plasma);
    op.plasma.phaseA = uint16_t(seed * 100);
    op.plasma.colourA[0] = 255;
    return recipes::textureOf(64, 64, {op});
}

// A displaced sphere over a two-texture library, evaluated as the window has it.
void fillObject(CModelObject& object) {
    // Later tests depend on the counts made here. Two textures give "2 of 2 textures", two entries
    // and one layer give the rows of the breakdown, and 256 further layers bring the total to 257.
    object.textures.textures = {plasmaTexture(3), plasmaTexture(9)};
    object.textures.GenerateAll();
    object.addEntry(recipes::sphereEntry(16, 12));
    object.addEntry(recipes::displaceEntry(1, 120));
    object.addLayer(Layer(&object.textures));
    regenerateAll(object);
}

// Runs the export commands with a null parent widget. A scripted chooser supplies the target paths
// and a recorder collects the messages, so no dialog has to be answered by hand.
class ExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setFileChooser(&chooser_);
        setMessagePresenter(&messages_);
        fillObject(object_);
    }
    void TearDown() override {
        // The setters were given addresses of fixture members. They are reset before those members
        // are destroyed, so that a later test cannot reach them.
        setFileChooser(nullptr);
        setMessagePresenter(nullptr);
    }
    QString path(const char* name) const { return folder_.filePath(name); }

    // The object as Save QDO and Load QDO give it back, evaluated.
    void reloadSaved(CModelObject& reloaded) {
        // The round trip stays in memory: the image is built from object_, read into the empty
        // target and then evaluated. A failed ASSERT leaves this helper alone and not the test,
        // which is why callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ObjectFile saved("", object_);
        ASSERT_TRUE(saved.buildImage());
        ObjectFile reader("", reloaded);
        ASSERT_EQ(reader.loadImage(saved.image().data(), saved.image().size()), kQdoRead);
        ASSERT_TRUE(regenerateAll(reloaded));
    }

    ScriptedFileChooser chooser_;
    RecordingMessagePresenter messages_;
    QTemporaryDir folder_;
    CModelObject object_;
};

TEST_F(ExportTest, MeshEqualsTheOneEvaluatedFromTheSavedObject) {
    // The slider pane may show a blend; the export is the stack's own result.
    object_.result.release();
    // The answer has no extension. The export has to add it, since both the status and the file
    // read below use rock.obj.
    chooser_.answers = {path("rock")};
    const QString status = exportMeshAsObj(nullptr, object_);
    EXPECT_TRUE(status.contains("rock.obj")) << status.toStdString();
    ASSERT_EQ(chooser_.requests.size(), 1u);
    EXPECT_EQ(chooser_.requests[0].kind, FileDialogKind::Save);

    CModelObject reloaded;
    ASSERT_NO_FATAL_FAILURE(reloadSaved(reloaded));
    size_t nonFinite = 0;
    // The expected text comes from the reloaded object, so a mesh that depended on state which is
    // not saved would show up as a difference. The count in nonFinite is required by the call and
    // is not checked.
    EXPECT_EQ(readAll(path("rock.obj")), asBytes(meshObjText(reloaded.result, nonFinite)));
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(ExportTest, TexturesAreWrittenAsTheCommandLineToolNamesThem) {
    chooser_.answers = {folder_.path()};
    const QString status = exportTexturesAsPng(nullptr, object_);
    EXPECT_TRUE(status.startsWith("2 of 2 textures")) << status.toStdString();
    EXPECT_EQ(chooser_.requests.at(0).kind, FileDialogKind::Folder);
    // The expected names come from textureExportFileName and the expected bytes from encoding the
    // same images again, so the test follows the shared naming rule instead of spelling it out.
    for (uint32_t id = 0; id < 2; ++id) {
        Bytes png;
        std::string reason;
        ASSERT_TRUE(encodePng(png, object_.textures.texture(id).image, reason));
        const QString name = QString::fromStdString(textureExportFileName(id, "png"));
        EXPECT_EQ(readAll(folder_.filePath(name)),
                  QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())));
    }
}

TEST_F(ExportTest, CArrayFileHoldsTheObjectInformationText) {
    chooser_.answers = {path("rock")};
    EXPECT_FALSE(exportCArray(nullptr, object_).isEmpty());
    // The expected text is made from a separately built image of the same object. Again the chosen
    // name lacks its extension, and the command must supply ".h".
    ObjectFile image("", object_);
    ASSERT_TRUE(image.buildImage());
    EXPECT_EQ(readAll(path("rock.h")), asBytes(objectCArrayText(image.image())));
}

TEST_F(ExportTest, GltfEqualsTheOneExportedFromTheSavedObject) {
    object_.result.release();
    CModelObject reloaded;
    ASSERT_NO_FATAL_FAILURE(reloadSaved(reloaded));
    // The chosen name decides the container. Plain "rock" becomes the binary rock.glb, while
    // "rock.gltf" keeps its name and is written as text. Both are compared with an export of the
    // same reloaded object.
    for (const auto& [name, container] :
         {std::pair{"rock", GltfContainer::Binary}, std::pair{"rock.gltf", GltfContainer::Text}}) {
        SCOPED_TRACE(name);
        chooser_.answers = {path(name)};
        const QString status = exportGltfFile(nullptr, object_);
        EXPECT_TRUE(status.contains("1 morph target)")) << status.toStdString();
        Bytes expected;
        GltfExportReport report;
        std::string reason;
        ASSERT_TRUE(exportGltf(expected, report, reloaded, container, reason));
        const QString written = container == GltfContainer::Binary ? path("rock.glb") : path(name);
        EXPECT_EQ(readAll(written), QByteArray(reinterpret_cast<const char*>(expected.data()),
                                               qsizetype(expected.size())));
    }
    EXPECT_TRUE(messages_.messages.empty());
}

// One row of the refusal table. The commands share one signature and the spoil lambdas capture
// nothing, so both fit in plain function pointers.
struct RefusalCase {
    const char* name;
    QString (*command)(QWidget*, const CModelObject&);
    void (*spoil)(CModelObject&);
    MessageIcon icon;
    const char* title;
    bool asksForTarget;  // the refusal comes after the file chooser
};

// The rows that spoil the object are refused before a target is asked for. The "Unwritable" rows
// leave the object intact and fail at the write, because the chosen folder does not exist.
const RefusalCase kRefusals[] = {
    {"EmptyStack", exportMeshAsObj, [](CModelObject& o) { o.meshStack.clear(); },
     MessageIcon::Warning, "Export Mesh as OBJ", false},
    {"EmptyLibrary", exportTexturesAsPng, [](CModelObject& o) { o.textures.clear(); },
     MessageIcon::Warning, "Export Textures as PNG", false},
    {"TooManyLayers", exportCArray,
     [](CModelObject& o) {
         // Added to the layer from fillObject, these make 257.
         for (int i = 0; i < 256; ++i) o.addLayer(Layer());
     },
     MessageIcon::Error, "Export C array", false},
    {"UnwritableMesh", exportMeshAsObj, [](CModelObject&) {}, MessageIcon::Error,
     "Export Mesh as OBJ", true},
    {"UnwritableCArray", exportCArray, [](CModelObject&) {}, MessageIcon::Error, "Export C array",
     true},
    {"GltfOfEmptyStack", exportGltfFile, [](CModelObject& o) { o.meshStack.clear(); },
     MessageIcon::Warning, "Export glTF", false},
    {"UnwritableGltf", exportGltfFile, [](CModelObject&) {}, MessageIcon::Error, "Export glTF",
     true},
};

TEST_F(ExportTest, WhatCannotBeExportedIsSaidAndNothingIsWritten) {
    for (const RefusalCase& refusal : kRefusals) {
        SCOPED_TRACE(refusal.name);
        // A fresh object for each row, since spoil changes it. The two recordings are cleared as
        // well, so the sizes checked below count this row alone.
        CModelObject object;
        fillObject(object);
        refusal.spoil(object);
        chooser_.requests.clear();
        messages_.messages.clear();
        // Queued for every row, though the early refusals never ask for it. The leftover is
        // cleared at the end of the pass so that it cannot answer the next row.
        chooser_.answers = {path("missing-folder/out")};
        EXPECT_TRUE(refusal.command(nullptr, object).isEmpty());
        EXPECT_EQ(chooser_.requests.size(), refusal.asksForTarget ? 1u : 0u);
        ASSERT_EQ(messages_.messages.size(), 1u);
        EXPECT_EQ(messages_.messages[0].icon, refusal.icon);
        EXPECT_EQ(messages_.messages[0].title, refusal.title);
        chooser_.answers.clear();
    }
    // A failed export must not create the missing folder either.
    EXPECT_FALSE(QFile::exists(path("missing-folder")));
}

TEST(WorkProgress, TexturesGeneratedInBatchesEqualGenerateAll) {
    TextureLibrary batched, whole;
    for (uint8_t seed = 0; seed < 37; ++seed) {
        batched.textures.push_back(plasmaTexture(seed));
        whole.textures.push_back(plasmaTexture(seed));
    }
    // Both libraries hold the same 37 recipes, so splitting the work into batches must not change
    // a single pixel. The null parent lets this run without a window.
    ASSERT_TRUE(generateTexturesWithProgress(nullptr, batched));
    ASSERT_TRUE(whole.GenerateAll());
    for (size_t id = 0; id < whole.textures.size(); ++id) {
        ASSERT_EQ(batched.textures[id].image.pixels, whole.textures[id].image.pixels) << id;
    }
}

TEST(ByteBudgetWidgets, FieldAndBreakdownShowTheImageSize) {
    CModelObject object;
    fillObject(object);
    ObjectFile image("", object);
    ASSERT_TRUE(image.buildImage());
    // Measured independently of the field, to supply the two numbers that the built image does not
    // give.
    const ByteBudget budget = measureByteBudget(object);

    ByteBudgetField field;
    field.showObject(object);
    EXPECT_EQ(field.shownBudget().qdoBytes, image.length());
    EXPECT_EQ(field.text(), QString("QDO %1 B | C array %2 B | zlib ~%3 B (est.)")
                                .arg(image.length())
                                .arg(budget.cArrayBytes)
                                .arg(budget.compressedBytes));

    ByteBreakdownView view;
    view.showObject(object);
    // Header, library, two entries, one layer, total.
    ASSERT_EQ(view.topLevelItemCount(), 6);
    EXPECT_EQ(view.topLevelItem(1)->childCount(), 3);  // library header and two recipes
    EXPECT_EQ(view.topLevelItem(5)->text(0), "Total");
    EXPECT_EQ(view.topLevelItem(5)->text(1), QString::number(image.length()));

    // With the layer already present this makes 257, and the object can no longer be saved. The
    // field must then replace its sizes with a refusal and give the reason in the tooltip.
    for (int i = 0; i < 256; ++i) object.addLayer(Layer());
    field.showObject(object);
    EXPECT_EQ(field.text(), "QDO: cannot be saved");
    EXPECT_TRUE(field.toolTip().contains("257 layers")) << field.toolTip().toStdString();
}

}  // namespace
}  // namespace vorpel
