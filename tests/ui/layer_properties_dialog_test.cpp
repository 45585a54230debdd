// Layer Properties: the controls show the attached layer, every list writes
// its field at once, the layer type renames the layer, and the dialog never
// edits a layer that no longer exists.
#include "ui/layer_properties_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "model/model_object.h"
#include "ui/colour_chooser.h"
#include "ui/support/fake_panel.h"

namespace vorpel {
namespace {

using test::FakePanel;
using test::FakePreview;

// Each test acts on a real dialog through its named widgets, then compares those widgets, the
// layer in the panel's object and the edits the panel recorded. The object starts with one layer,
// so layer() is valid until a test clears or erases it. The dialog takes the panel in its
// constructor, so the panel must be declared first; destruction then runs the other way round.
class LayerPropertiesTest : public ::testing::Test {
  protected:
    void SetUp() override { setColourChooser(&colours); }
    // gtest calls this before it destroys the fixture, so the global pointer to the colours member
    // is taken back while that member still exists.
    void TearDown() override { setColourChooser(nullptr); }

    // Gives null when no combo box has this object name. choose() checks for that; direct callers
    // dereference the result at once, so they must use an existing name.
    QComboBox* list(const char* name) {
        return dialog.findChild<QComboBox*>(QString::fromLatin1(name));
    }
    QString text(const char* name) {
        return dialog.findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    // Selects through setCurrentIndex(), which signals a change only when the index really
    // differs. Picking the entry already shown would therefore reach no handler. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    void choose(const char* listName, const QString& entry) {
        QComboBox* box = list(listName);
        ASSERT_NE(box, nullptr) << listName;
        // The default search is exact and case-sensitive, so "ONE" does not stop at
        // "ONE_MINUS_DST_ALPHA". A missing entry gives -1.
        const int position = box->findText(entry);
        ASSERT_GE(position, 0) << listName << " has no entry " << entry.toStdString();
        box->setCurrentIndex(position);
    }
    // Looks the layer up afresh on each call, because references into the list may not survive
    // layers being added or erased.
    Layer& layer(uint32_t index = 0) { return panel.object().layers[index]; }

    ScriptedColourChooser colours;
    FakePanel panel{FakePreview::Offscreen};
    CLayerPropertiesDlg dialog{panel, nullptr};
};

TEST_F(LayerPropertiesTest, NewLayerShowsItsDefaults) {
    // The name is empty only before a first layer was attached. Once an attached layer is deleted,
    // the same label reads "No Layer Selected".
    EXPECT_TRUE(text("layerNameText").isEmpty()) << "no layer before the first double-click";
    EXPECT_FALSE(list("blendSrcList")->isEnabled());
    dialog.showForLayer(0);
    EXPECT_TRUE(list("blendSrcList")->isEnabled());
    ASSERT_TRUE(dialog.isVisible());
    // The id belongs to the layer type, not to the position: layer 0 shows 1 as "Shaded VN" and 7
    // once it is an "Outline".
    EXPECT_EQ(text("layerIdText"), "1");
    EXPECT_EQ(text("layerNameText"), "Shaded VN");
    const struct {
        const char* list;
        const char* shown;
    } expected[] = {
        {"layerTypeList", "Shaded VN"},
        {"blendSrcList", "ONE"},
        {"blendDstList", "ZERO"},
        {"cullFaceList", "BOTH"},
        {"textureModeList", "GL_REPLACE"},
        {"envTextureModeList", "GL_ADD"},
        {"wireSizeList", "2"},
        {"pointSizeList", "2"},
        {"outlineSizeList", "5"},
    };
    for (const auto& row : expected)
        EXPECT_EQ(list(row.list)->currentText(), row.shown) << row.list;
    EXPECT_EQ(list("layerTypeList")->count(), 10);
    EXPECT_EQ(list("blendSrcList")->count(), 9);
    EXPECT_EQ(list("blendDstList")->count(), 8);
    // Row 249 reads 249, so row number and point size agree and the list counts from 0.
    EXPECT_EQ(list("pointSizeList")->itemText(249), "249");
    EXPECT_TRUE(panel.edits.empty()) << "showing a layer edits nothing";
}

// The layer is not reset between rows, so each pick works on top of the earlier ones. A new row
// must choose an entry that is not already selected, or no edit is recorded and the size check
// fails.
TEST_F(LayerPropertiesTest, EveryListStoresItsFieldAtOnce) {
    // Must come before the dialog is shown: with an empty library the two texture lists have no
    // entries, and the "Texture 1" and "Texture 2" rows could not be chosen.
    panel.loadTextures(3);
    dialog.showForLayer(0);
    const struct {
        const char* list;
        const char* entry;
        // A lambda without captures converts to this plain function pointer, so each row brings
        // its own reader. The braces in int{...} reject a field type that might not fit an int.
        int (*field)(const Layer&);
        int stored;
        // Identifies the field that was edited: both blendDst rows expect 1098, while different
        // fields have different keys.
        int mergeKey;
    } cases[] = {
        {"blendDstList", "SRC_COLOR", [](const Layer& l) { return int{l.blendDst}; }, 0x0300, 1098},
        {"blendDstList", "ONE_MINUS_DST_ALPHA", [](const Layer& l) { return int{l.blendDst}; },
         0x0305, 1098},
        {"blendSrcList", "SRC_ALPHA_SATURATE", [](const Layer& l) { return int{l.blendSrc}; },
         0x0308, 1097},
        {"blendSrcList", "DST_COLOR", [](const Layer& l) { return int{l.blendSrc}; }, 0x0306, 1097},
        {"cullFaceList", "FRONT", [](const Layer& l) { return int{l.cullFace}; }, 0x0404, 1099},
        {"cullFaceList", "BACK", [](const Layer& l) { return int{l.cullFace}; }, 0x0405, 1099},
        {"pointSizeList", "249", [](const Layer& l) { return int{l.pointSize}; }, 249, 1110},
        {"wireSizeList", "0", [](const Layer& l) { return int{l.wireSize}; }, 0, 1111},
        // The outline size is a preview setting: stored, but no edit of the object (mergeKey -1:
        // none).
        {"outlineSizeList", "127", [](const Layer& l) { return int{l.outlineSize}; }, 127, -1},
        {"textureModeList", "GL_MODULATE", [](const Layer& l) { return int{l.textureMode}; }, 0,
         1102},
        {"envTextureModeList", "GL_BLEND", [](const Layer& l) { return int{l.envTextureMode}; }, 2,
         1103},
        {"textureIdList", "Texture 2", [](const Layer& l) { return int{l.textureId}; }, 2, 1095},
        {"envTextureIdList", "Texture 1", [](const Layer& l) { return int{l.envTextureId}; }, 1,
         1096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.entry);
        // Starts each row from an empty record, so the size check below counts the edits of this
        // one pick.
        panel.edits.clear();
        choose(c.list, QString::fromLatin1(c.entry));
        EXPECT_EQ(c.field(layer()), c.stored);
        if (c.mergeKey < 0) {
            EXPECT_TRUE(panel.edits.empty());
            continue;
        }
        // Has to be an ASSERT, since the next line indexes the first edit.
        ASSERT_EQ(panel.edits.size(), 1u);
        EXPECT_EQ(panel.edits[0].mergeKey, c.mergeKey);
    }
    EXPECT_EQ(layer().renderMode, ShadedVN) << "no other field moved";
    EXPECT_EQ(layer().color[0], 200);
}

// One pick must reach the render mode, the layer's name, both labels and the panel's own layer
// list.
TEST_F(LayerPropertiesTest, LayerTypeRenamesTheLayerAndThePanelList) {
    dialog.showForLayer(0);
    choose("layerTypeList", "Outline");
    EXPECT_EQ(layer().renderMode, Outline);
    EXPECT_EQ(layer().name, "Outline");
    EXPECT_EQ(text("layerIdText"), "7");
    EXPECT_EQ(text("layerNameText"), "Outline");
    ASSERT_EQ(panel.layerList.size(), 1u);
    EXPECT_EQ(panel.layerList[0], "Outline");
    ASSERT_FALSE(panel.edits.empty());
    // Looks at the last edit only, so the test does not fix how many edits a type change records.
    EXPECT_EQ(panel.edits.back().mergeKey, 1101);
}

TEST_F(LayerPropertiesTest, TextureListsFollowTheLibrary) {
    dialog.showForLayer(0);
    EXPECT_EQ(list("textureIdList")->count(), 0);
    EXPECT_EQ(list("envTextureIdList")->count(), 0);

    panel.loadTextures(3);
    // The dialog is told after the library has changed, and refills both texture lists from it.
    dialog.objectChanged();
    for (const char* name : {"textureIdList", "envTextureIdList"}) {
        QComboBox* box = list(name);
        ASSERT_EQ(box->count(), 3) << name;
        EXPECT_EQ(box->itemText(0), "Texture 0");
        EXPECT_EQ(box->itemText(2), "Texture 2");
        EXPECT_EQ(box->currentIndex(), 0) << name;
    }
    // Adding the first item to an empty combo box moves its index from -1 to 0, which by itself
    // signals a change. That must not be taken for a user's pick.
    EXPECT_TRUE(panel.edits.empty()) << "refilling the lists edits nothing";
}

// Values read from a file may have no entry: the list then keeps or shows no
// selection, and nothing is written back until the user picks an entry.
TEST_F(LayerPropertiesTest, ValuesWithoutAnEntryAreKeptAsTheyAre) {
    layer().blendSrc = 0x7777;
    layer().cullFace = 0x0408;
    layer().wireSize = 250;
    // No textures are loaded here, so the texture list is empty and an id of 4 cannot match an
    // entry.
    layer().textureId = 4;
    dialog.showForLayer(0);
    // The blend and cull lists leave their selection alone, while the size and texture lists below
    // go to index -1.
    EXPECT_EQ(list("blendSrcList")->currentText(), "ONE") << "selection as it was";
    EXPECT_EQ(list("cullFaceList")->currentText(), "BOTH");
    EXPECT_EQ(list("wireSizeList")->currentIndex(), -1);
    EXPECT_EQ(list("textureIdList")->currentIndex(), -1);
    // The list shows "ONE" while the field holds 0x7777; storing what the list shows would lose
    // the value from the file.
    EXPECT_EQ(layer().blendSrc, 0x7777);
    EXPECT_EQ(layer().cullFace, 0x0408);
    EXPECT_EQ(layer().wireSize, 250);
    EXPECT_EQ(layer().textureId, 4);
    EXPECT_TRUE(panel.edits.empty());
}

TEST_F(LayerPropertiesTest, ColourPickerSetsRgbAndCancelChangesNothing) {
    // QColor(10, 20, 30) carries an alpha of 255, so copying the whole picked colour would
    // overwrite this 77 and be noticed.
    layer().color[3] = 77;
    dialog.showForLayer(0);
    QPushButton* button = dialog.findChild<QPushButton*>(QStringLiteral("colorButton"));
    ASSERT_NE(button, nullptr);

    // The answers are used in order, one per click: a colour for the first, and nullopt, a cancel,
    // for the second.
    colours.answers = {QColor(10, 20, 30), std::nullopt};
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(colours.requests.size(), 1u);
    EXPECT_EQ(colours.requests[0].initial, QColor(200, 200, 200));
    EXPECT_EQ(layer().color[0], 10);
    EXPECT_EQ(layer().color[1], 20);
    EXPECT_EQ(layer().color[2], 30);
    EXPECT_EQ(layer().color[3], 77) << "alpha is never edited";
    ASSERT_EQ(panel.edits.size(), 1u);
    EXPECT_EQ(panel.edits[0].mergeKey, 1100);

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(colours.requests.size(), 2u);
    // The second request starts from the colour just stored, so the picker is opened with the
    // layer's present colour and not the one first shown.
    EXPECT_EQ(colours.requests[1].initial, QColor(10, 20, 30));
    EXPECT_EQ(layer().color[0], 10);
    EXPECT_EQ(layer().color[2], 30);
    EXPECT_EQ(panel.edits.size(), 1u) << "a cancelled picker is no edit";
}

// The dialog's attachment is an index, so the panel has to report each move and deletion after
// changing the list. Here the attached index goes from 1 to 2 with the swap, back to 1 when layer
// 0 is erased, and then to none.
TEST_F(LayerPropertiesTest, FollowsItsLayerWhenMovedAndLetsGoWhenDeleted) {
    CModelObject& object = panel.object();
    object.addLayer(Layer(&object.textures));
    object.addLayer(Layer(&object.textures));
    dialog.showForLayer(1);

    // DN on layer 1: the panel exchanges layers 1 and 2.
    std::swap(object.layers[1], object.layers[2]);
    dialog.layerMoved(1, 2);
    choose("pointSizeList", "9");
    EXPECT_EQ(object.layers[2].pointSize, 9);
    // Layer 1 now holds the other swapped layer; a dialog still using the old index would have
    // changed it.
    EXPECT_EQ(object.layers[1].pointSize, 2);

    // Deleting layer 0 moves the attached layer up by one.
    object.layers.erase(object.layers.begin());
    dialog.layerDeleted(0);
    ASSERT_EQ(dialog.attachedLayer(), std::optional<uint32_t>(1));
    choose("wireSizeList", "7");
    EXPECT_EQ(object.layers[1].wireSize, 7);

    // Deleting the attached layer hides the dialog and nothing is edited after.
    object.layers.erase(object.layers.begin() + 1);
    dialog.layerDeleted(1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.attachedLayer().has_value());
    EXPECT_EQ(text("layerNameText"), "No Layer Selected");
    EXPECT_FALSE(list("blendSrcList")->isEnabled());
    // The earlier picks left edits behind, so the count is compared with itself and not with zero.
    const size_t edits = panel.edits.size();
    // Disabling a widget stops user input but not setCurrentIndex(), so the change signal still
    // fires and the dialog has to ignore it without a layer.
    list("wireSizeList")->setCurrentIndex(3);
    EXPECT_EQ(panel.edits.size(), edits);
    EXPECT_EQ(object.layers[0].wireSize, 2);
}

TEST_F(LayerPropertiesTest, ReplacedObjectWithoutTheLayerHidesTheDialog) {
    dialog.showForLayer(0);
    // Empties the layer list, so the attached index 0 no longer names a layer when objectChanged()
    // looks.
    panel.object().clear();
    dialog.objectChanged();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.attachedLayer().has_value());
    dialog.showForLayer(0);
    EXPECT_FALSE(dialog.isVisible()) << "no layer 0 to show";
}

// The preview draws the layer's new colour in the frame after the change.
TEST_F(LayerPropertiesTest, PreviewFollowsAColourChange) {
    ASSERT_TRUE(panel.setup.ok);
    panel.generateSphere();
    // Lit pixels of the sphere: grey (R = G = B) before, red after the change.
    const auto count = [](const QImage& frame, bool red) {
        // A bool adds 0 or 1. A pixel of (200, 0, 0) counts as red and (90, 90, 90) as grey, while
        // a black background or anything as dark as (30, 30, 30) is neither.
        int pixels = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb p = frame.pixel(x, y);
                const bool isRed = qRed(p) > qGreen(p) + 40 && qGreen(p) == qBlue(p);
                const bool isGrey = qRed(p) > 40 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
                pixels += red ? isRed : isGrey;
            }
        return pixels;
    };
    const QImage before = panel.frame();
    EXPECT_GT(count(before, false), 500);
    EXPECT_EQ(count(before, true), 0);

    dialog.showForLayer(0);
    colours.answers = {QColor(255, 0, 0)};
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("colorButton")),
                      Qt::LeftButton);
    const QImage after = panel.frame();
    EXPECT_GT(count(after, true), 500);
    // No grey may remain, so the whole visible sphere has changed and the frame is not a stale
    // one.
    EXPECT_EQ(count(after, false), 0);
}

}  // namespace
}  // namespace vorpel
