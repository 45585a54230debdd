// "Displace texture": loading the entry's bytes into the controls, the texture
// id that names no texture, the live re-evaluation of each control and the
// texture's picture.
#include "ui/displace_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "model/stack_evaluation.h"
#include "tests/support/object_recipes.h"
#include "ui/support/fake_panel.h"
#include "ui/support/pattern_textures.h"

namespace vorpel {
namespace {

using test::positionsOf;

// A small sphere, then a Displace entry as the control panel's "QDT displace"
// creates it: texture 1, amount 255.
class DisplaceDialogTest : public ::testing::Test {
  protected:
    // Entry 0 is the sphere and entry 1 the effect, an order that stored() and the index 1 given
    // to the dialog both rely on. The braces hold operation, texture id and amount. Nothing is
    // evaluated here, so the first result comes from opening the dialog.
    void buildStack(int textureCount, DisplaceParams displace = {0, 1, 255}) {
        test::addPatternTextures(hooks.model.textures, textureCount);
        MeshEntry effect = recipes::displaceEntry(0, 0);
        effect.displace = displace;
        hooks.model.addEntry(recipes::sphereEntry(8, 6));
        hooks.model.addEntry(effect);
    }
    DisplaceParams& stored() { return hooks.model.meshStack[1].displace; }

    // The displaced positions a fresh evaluation gives for these parameters.
    std::vector<Vec3> expectedPositions(const DisplaceParams& displace) {
        // Works on a separate object, so asking for the expected values leaves the model under
        // test alone. It gets freshly made pattern textures, so the helper does not suit a test
        // that has painted its own texels.
        CModelObject reference;
        test::addPatternTextures(reference.textures,
                                 static_cast<int>(hooks.model.textures.count()));
        reference.addEntry(hooks.model.meshStack[0]);
        reference.addEntry(hooks.model.meshStack[1]);
        reference.meshStack[1].displace = displace;
        // EXPECT and not ASSERT, because a fatal gtest assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(regenerateAll(reference));
        return positionsOf(reference.result);
    }
    void expectResultPositions(const std::vector<Vec3>& expected) {
        const std::vector<Vec3> actual = positionsOf(hooks.model.result);
        // Guards the indexing below. A mismatch leaves this helper but not the test that called
        // it.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            // Exact comparison without a tolerance: the dialog has to reach the same floats as a
            // fresh evaluation with the same parameters.
            EXPECT_EQ(actual[i].x, expected[i].x) << "vertex " << i;
            EXPECT_EQ(actual[i].y, expected[i].y) << "vertex " << i;
            EXPECT_EQ(actual[i].z, expected[i].z) << "vertex " << i;
        }
    }

    test::FakePanel hooks;
};

TEST_F(DisplaceDialogTest, OpeningSettlesTheTextureIdAndEvaluatesOnce) {
    struct Case {
        const char* name;
        int textures;
        uint8_t storedId;
        int expectedItem;  // -1: nothing selected
        uint8_t expectedId;
        int expectedRegenerations;
    };
    // Three textures have the ids 0 to 2, so 1 stays and 200 falls back to 0. With no textures
    // there is no id to fall back to: the stored 1 is kept and nothing is evaluated.
    const Case kCases[] = {
        {"OneTextureTurnsIdOneIntoZero", 1, 1, 0, 0, 1},
        {"ThreeTexturesKeepIdOne", 3, 1, 1, 1, 1},
        {"IdBeyondTheLibraryBecomesZero", 3, 200, 0, 0, 1},
        {"EmptyLibrarySelectsNothing", 0, 1, -1, 1, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // One fixture serves all the cases, so the model and both records start over here.
        // Otherwise stored() would still read entry 1 of the first case.
        hooks.model.clear();
        hooks.model.textures.clear();
        hooks.regenerations = 0;
        hooks.edits.clear();
        buildStack(c.textures, {0, c.storedId, 255});

        // Lives for one pass of the loop, so it is gone before the next pass clears the model it
        // edits.
        CDisplaceDlg dialog(hooks, 1, nullptr);
        auto* textures = dialog.findChild<QComboBox*>("textureCombo");
        ASSERT_NE(textures, nullptr);
        EXPECT_EQ(textures->count(), c.textures);
        if (c.textures > 0) {
            // Labels count from zero: with three textures the last one reads "Texture 2".
            EXPECT_EQ(textures->itemText(c.textures - 1),
                      QStringLiteral("Texture %1").arg(c.textures - 1));
        }
        EXPECT_EQ(textures->currentIndex(), c.expectedItem);
        EXPECT_EQ(stored().textureId, c.expectedId);
        EXPECT_EQ(hooks.regenerations, c.expectedRegenerations);
        // Only a replaced id is an edit.
        EXPECT_EQ(hooks.edits.size(), c.storedId != c.expectedId ? 1u : 0u);
        if (c.expectedRegenerations > 0) {
            expectResultPositions(expectedPositions({0, c.expectedId, 255}));
        }
    }
}

TEST_F(DisplaceDialogTest, ControlsShowTheStoredBytes) {
    // Three different values, none of them the default of buildStack, so a control tied to the
    // wrong byte shows up.
    buildStack(3, {1, 2, 77});
    CDisplaceDlg dialog(hooks, 1, nullptr);
    EXPECT_EQ(dialog.findChild<QComboBox*>("textureCombo")->currentIndex(), 2);
    auto* operation = dialog.findChild<QComboBox*>("operationCombo");
    ASSERT_EQ(operation->count(), 2);
    EXPECT_EQ(operation->itemText(0), "0 - Add");
    EXPECT_EQ(operation->itemText(1), "1 - Substract");
    EXPECT_EQ(operation->currentIndex(), 1);
    auto* amount = dialog.findChild<QSlider*>("amountSlider");
    EXPECT_EQ(amount->minimum(), 0);
    EXPECT_EQ(amount->maximum(), 255);
    EXPECT_EQ(amount->value(), 77);
    // Filling the controls must not write back to the entry through their change signals.
    EXPECT_EQ(stored(), (DisplaceParams{1, 2, 77}));
}

TEST_F(DisplaceDialogTest, AmountDragEvaluatesAtEveryStepAndZeroMovesNothing) {
    buildStack(3);
    CDisplaceDlg dialog(hooks, 1, nullptr);
    auto* amount = dialog.findChild<QSlider*>("amountSlider");
    ASSERT_NE(amount, nullptr);
    // Opening has already evaluated once, so the drag is counted from here.
    const int opened = hooks.regenerations;
    amount->setFocus();
    // The slider starts at 255 and each key press lowers it by one, so 255 presses end exactly at
    // 0.
    for (int step = 0; step < 255; ++step) QTest::keyClick(amount, Qt::Key_Left);

    EXPECT_EQ(amount->value(), 0);
    EXPECT_EQ(stored().amount, 0);
    EXPECT_EQ(hooks.regenerations - opened, 255);
    // The displaced entry's positions equal its input at amount 0.
    const std::vector<Vec3> input = positionsOf(hooks.model.meshStack[0].mesh);
    expectResultPositions(input);
    // One drag, one undo step: every report carries the same key.
    ASSERT_EQ(hooks.edits.size(), 255u);
    for (const auto& edit : hooks.edits) EXPECT_EQ(edit.mergeKey, hooks.edits.front().mergeKey);
    EXPECT_GE(hooks.edits.front().mergeKey, 0);
}

TEST_F(DisplaceDialogTest, TextureAndOperationChoicesEvaluateAtOnce) {
    buildStack(3);
    CDisplaceDlg dialog(hooks, 1, nullptr);
    const int opened = hooks.regenerations;

    dialog.findChild<QComboBox*>("textureCombo")->setCurrentIndex(2);
    EXPECT_EQ(stored().textureId, 2);
    EXPECT_EQ(hooks.regenerations, opened + 1);
    expectResultPositions(expectedPositions({0, 2, 255}));
    EXPECT_FALSE(dialog.picture().isNull());

    dialog.findChild<QComboBox*>("operationCombo")->setCurrentIndex(1);
    EXPECT_EQ(stored().operation, 1);
    EXPECT_EQ(hooks.regenerations, opened + 2);
    expectResultPositions(expectedPositions({1, 2, 255}));
    // Opening adds no edit here, because id 1 exists among three textures; the two reports are the
    // two choices.
    EXPECT_EQ(hooks.edits.size(), 2u);
}

TEST_F(DisplaceDialogTest, PictureShowsTextureRowZeroAtTheBottom) {
    buildStack(2);
    // Texture 1 with one red texel in row 0, column 2.
    TextureImage& image = hooks.model.textures.texture(1).image;
    // Three bytes per texel, so column 2 of row 0 takes bytes 6 to 8. They are set before the
    // dialog opens, as no control is touched afterwards to renew the picture.
    image.pixels[3 * 2 + 0] = 255;
    image.pixels[3 * 2 + 1] = 0;
    image.pixels[3 * 2 + 2] = 0;
    CDisplaceDlg dialog(hooks, 1, nullptr);

    const QImage& picture = dialog.picture();
    ASSERT_EQ(picture.size(), QSize(8, 8));
    // QImage counts rows downwards, so texture row 0 of eight lies at y = 7.
    EXPECT_EQ(picture.pixel(2, 7), qRgb(255, 0, 0));
    for (int row = 0; row < 8; ++row) {
        // Column 5 is clear of the red texel. Its grey climbs by 3 a row, from 95 in row 0 to 116
        // in row 7, so a picture the wrong way up fails at every row.
        const int value = 40 * 2 + 3 * (row + 5);
        EXPECT_EQ(picture.pixel(5, 7 - row), qRgb(value, value, value)) << "texture row " << row;
    }
}

TEST_F(DisplaceDialogTest, FinishClosesWithTheEditsInPlace) {
    buildStack(3);
    CDisplaceDlg dialog(hooks, 1, nullptr);
    // The value goes into the entry at once, before the dialog is even shown; closing has nothing
    // left to apply and must not take it back.
    dialog.findChild<QSlider*>("amountSlider")->setValue(12);
    dialog.show();
    auto* finish = dialog.findChild<QPushButton*>("finishButton");
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->text(), "Finish and Close Window");
    EXPECT_TRUE(finish->isDefault());
    QTest::mouseClick(finish, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(stored().amount, 12);
}

}  // namespace
}  // namespace vorpel
