// "Quad Generation": one press of the button builds the base quad from the
// four sliders, replaces the stack and shows the counts.
#include "ui/quad_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "ui/support/fake_panel.h"

namespace vorpel {
namespace {

// Opens the dialog on a FakePanel, moves its sliders, presses its buttons by name and reads what
// reached the panel's model. The fake also records regenerations, listed descriptions and edits,
// which shows whether a press had an effect beyond the dialog itself.
class QuadDialogTest : public ::testing::Test {
  protected:
    QuadDialogTest() : dialog(hooks, nullptr) {}

    template <typename Widget>
    Widget* child(const char* name) {
        auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
        // A missing widget is reported by name, but the null pointer is still returned to the
        // caller.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void pressGenerate() {
        QTest::mouseClick(child<QPushButton>("quadGenerateButton"), Qt::LeftButton);
    }

    // Must stay declared before the dialog: members are built in this order and destroyed in
    // reverse, so the panel outlives the dialog that refers to it.
    test::FakePanel hooks;
    CQuadDlg dialog;
};

TEST_F(QuadDialogTest, DefaultsReplaceTheStackAndShowTheCounts) {
    MeshEntry sphere;
    hooks.model.addEntry(sphere);
    // Two entries beforehand, so that replacing the stack (1 left) differs from adding to it (3)
    // or changing one in place (2).
    hooks.model.addEntry(sphere);
    pressGenerate();

    ASSERT_EQ(hooks.model.entryCount(), 1u);
    const MeshEntry& base = hooks.model.meshStack[0];
    EXPECT_EQ(base.kind, BaseQuad);
    EXPECT_EQ(base.quad, QuadParams{});
    // 10 columns and 10 rows of vertices leave 9 x 9 cells of two triangles each: 162 faces over
    // 100 vertices.
    EXPECT_EQ(child<QLabel>("polysCountLabel")->text(), "162");
    EXPECT_EQ(child<QLabel>("vertexCountLabel")->text(), "100");
    EXPECT_EQ(hooks.regenerations, 1);
    ASSERT_FALSE(hooks.listedDescriptions.empty());
    EXPECT_EQ(hooks.listedDescriptions.back(), std::vector<std::string>{"[10-10-127-127]"});
    // The removal of the old entries and the new quad are reported together as one edit.
    ASSERT_EQ(hooks.edits.size(), 1u);
    EXPECT_EQ(hooks.edits[0].what, "Generate Quad");
}

TEST_F(QuadDialogTest, EachSliderReachesItsFieldAndRangesHoldTheLimits) {
    struct Case {
        const char* slider;
        int minimum, maximum;
    };
    const Case kCases[] = {
        {"columnsSlider", 2, 200},
        {"rowsSlider", 2, 200},
        {"sizeXSlider", 1, 255},
        {"sizeYSlider", 1, 255},
    };
    for (const Case& c : kCases) {
        auto* slider = child<QSlider>(c.slider);
        EXPECT_EQ(slider->minimum(), c.minimum) << c.slider;
        EXPECT_EQ(slider->maximum(), c.maximum) << c.slider;
    }
    // Four different values, three of them at a limit, so that two swapped fields cannot go
    // unnoticed.
    child<QSlider>("columnsSlider")->setValue(3);
    child<QSlider>("rowsSlider")->setValue(200);
    child<QSlider>("sizeXSlider")->setValue(1);
    child<QSlider>("sizeYSlider")->setValue(255);
    pressGenerate();
    // The sizes come first in QuadParams and the subdivisions after them, unlike the order of the
    // sliders above.
    const QuadParams expected = {1, 255, 3, 200};
    EXPECT_EQ(hooks.model.meshStack[0].quad, expected);
    EXPECT_EQ(child<QLabel>("vertexCountLabel")->text(), "600");
    EXPECT_EQ(child<QLabel>("polysCountLabel")->text(), "796");  // 2 x 2 x 199
}

TEST_F(QuadDialogTest, ResetButtonsPutTheirPairBack) {
    child<QSlider>("columnsSlider")->setValue(5);
    child<QSlider>("rowsSlider")->setValue(6);
    child<QSlider>("sizeXSlider")->setValue(7);
    child<QSlider>("sizeYSlider")->setValue(8);
    QTest::mouseClick(child<QPushButton>("resetSubdivisionsButton"), Qt::LeftButton);
    EXPECT_EQ(child<QSlider>("columnsSlider")->value(), 10);
    EXPECT_EQ(child<QSlider>("rowsSlider")->value(), 10);
    // The first reset must leave the size pair alone, hence 7 and not 127 at this point.
    EXPECT_EQ(child<QSlider>("sizeXSlider")->value(), 7);
    QTest::mouseClick(child<QPushButton>("resetSizeButton"), Qt::LeftButton);
    EXPECT_EQ(child<QSlider>("sizeXSlider")->value(), 127);
    EXPECT_EQ(child<QSlider>("sizeYSlider")->value(), 127);
    // The resets only move sliders; the mesh waits for the generate button.
    EXPECT_EQ(hooks.regenerations, 0);
}

}  // namespace
}  // namespace vorpel
