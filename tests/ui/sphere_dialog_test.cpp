// "Sphere Generation": what the edits accept, what one press of the button
// builds, and the counts it shows.
#include "ui/sphere_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "tests/support/object_recipes.h"
#include "ui/message_presenter.h"
#include "ui/support/fake_panel.h"

namespace vorpel {
namespace {

// Gives each test a new dialog on a fake panel whose model holds two entries: a quad, and a clone
// with one modifier. Member order matters: the dialog takes hooks in its constructor, so hooks is
// declared before it and destroyed after it.
class SphereDialogTest : public ::testing::Test {
  protected:
    SphereDialogTest() : dialog(hooks, nullptr) {
        setMessagePresenter(&messages);
        // A stack of several entries, so that a refusal and a replacement both show.
        hooks.model.addEntry(recipes::quadEntry());
        hooks.model.addEntry(
            recipes::withModifiers(recipes::cloneEntry(), {recipes::normalRecalculation()}));
    }
    // The body runs before the members are destroyed, so the global presenter is cleared while
    // messages still exists.
    ~SphereDialogTest() override { setMessagePresenter(nullptr); }

    template <typename Widget>
    Widget* child(const char* name) {
        auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
        // EXPECT rather than ASSERT, because gtest's fatal macros need a void function; the name
        // in the output tells which lookup failed.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void setEdits(const char* segments, const char* rings) {
        child<QLineEdit>("segmentsEdit")->setText(QString::fromLatin1(segments));
        child<QLineEdit>("ringsEdit")->setText(QString::fromLatin1(rings));
    }
    void pressGenerate() {
        QTest::mouseClick(child<QPushButton>("sphereGenerateButton"), Qt::LeftButton);
    }

    RecordingMessagePresenter messages;
    test::FakePanel hooks;
    CSphereDlg dialog;
};

TEST_F(SphereDialogTest, CountsOutsideTheRangeChangeNothingAndSayNothing) {
    struct Case {
        const char* name;
        const char* segments;
        const char* rings;
    };
    const Case kCases[] = {
        {"SegmentsZero", "0", "50"}, {"SegmentsAbove", "500", "50"}, {"RingsZero", "50", "0"},
        {"RingsAbove", "50", "500"}, {"NotANumber", "many", "50"},   {"Empty", "", "50"},
        {"Negative", "50", "-3"},
    };
    // The cases share one dialog and model with no reset in between, so the checks after the loop
    // cover all seven presses together.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        setEdits(c.segments, c.rings);
        pressGenerate();
        // Ends the test if the count is wrong, since the next lines index both entries.
        ASSERT_EQ(hooks.model.entryCount(), 2u);
        EXPECT_EQ(hooks.model.meshStack[0].kind, BaseQuad);
        EXPECT_EQ(hooks.model.meshStack[1].modifierCount(), 1u);
    }
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(hooks.regenerations, 0);
    EXPECT_TRUE(hooks.edits.empty());
    EXPECT_EQ(child<QLabel>("polysCountLabel")->text(), "0");
    EXPECT_EQ(child<QLabel>("vertexCountLabel")->text(), "0");
}

// No edit or slider is touched, so the sphere must equal a default SphereParams, and the fixture's
// two entries give way to a single base without modifiers.
TEST_F(SphereDialogTest, DefaultsReplaceTheStackAndShowTheCounts) {
    // Return in an edit presses the default button, "Generate Sphere".
    dialog.showDialog();
    QTest::keyClick(child<QLineEdit>("ringsEdit"), Qt::Key_Return);

    ASSERT_EQ(hooks.model.entryCount(), 1u);
    const MeshEntry& base = hooks.model.meshStack[0];
    EXPECT_EQ(base.kind, BaseSphere);
    EXPECT_EQ(base.sphere, SphereParams{});
    EXPECT_EQ(base.modifierCount(), 0u);
    // 50 segments and 50 rings leave 49 inner rings: 2 x 50 x 49 = 4900 faces, and 50 x 49 + 2
    // poles = 2452 vertices.
    EXPECT_EQ(base.mesh.faceCount, 4900u);
    EXPECT_EQ(hooks.model.result.vertexCount, 2452u);
    EXPECT_EQ(child<QLabel>("polysCountLabel")->text(), "4900");
    EXPECT_EQ(child<QLabel>("vertexCountLabel")->text(), "2452");

    // Evaluated and redrawn once; listed after the labels were rebuilt.
    EXPECT_EQ(hooks.regenerations, 1);
    // back() on an empty vector is undefined, so an empty list has to end the test here.
    ASSERT_FALSE(hooks.listedDescriptions.empty());
    EXPECT_EQ(hooks.listedDescriptions.back(),
              std::vector<std::string>{"[50-50-50-50-10000-10000]"});
    EXPECT_EQ(base.name, "Base: Sphere");
    ASSERT_EQ(hooks.edits.size(), 1u);
    EXPECT_EQ(hooks.edits[0].what, "Generate Sphere");
    EXPECT_LT(hooks.edits[0].mergeKey, 0);
    EXPECT_TRUE(messages.messages.empty());
}

// The six values all differ, so two controls wired to each other's field cannot pass unnoticed.
TEST_F(SphereDialogTest, EveryControlReachesItsField) {
    setEdits(" 12abc", "+7");  // read as C's atoi reads them
    child<QSlider>("n1Slider")->setValue(1);
    child<QSlider>("n2Slider")->setValue(200);
    child<QSlider>("sinPeriodSlider")->setValue(60000);
    child<QSlider>("cosPeriodSlider")->setValue(3);
    pressGenerate();
    ASSERT_EQ(hooks.model.entryCount(), 1u);
    // In field order: 12 from " 12abc" (the leading space is skipped and reading stops at the
    // first letter), 7 from "+7", then the four sliders as set above.
    const SphereParams expected = {12, 7, 1, 200, 60000, 3};
    EXPECT_EQ(hooks.model.meshStack[0].sphere, expected);
    // 12 segments x 6 inner rings + 2 poles; twice as many faces as band quads.
    EXPECT_EQ(child<QLabel>("vertexCountLabel")->text(), "74");
    EXPECT_EQ(child<QLabel>("polysCountLabel")->text(), "144");

    // The edits hold at most seven characters, and 1 and 499 are accepted.
    EXPECT_EQ(child<QLineEdit>("segmentsEdit")->maxLength(), 7);
    // The edges of the accepted range, next to the 0 and 500 refused in the first test. This press
    // replaces the sphere built above, so entry 0 holds the new counts.
    setEdits("1", "499");
    pressGenerate();
    EXPECT_EQ(hooks.model.meshStack[0].sphere.segments, 1);
    EXPECT_EQ(hooks.model.meshStack[0].sphere.rings, 499);
}

// Each slider is first moved off its default to a value of its own, so a button that reset the
// wrong pair, or only half of its own, would show.
TEST_F(SphereDialogTest, ResetButtonsPutTheirPairBack) {
    auto* n1 = child<QSlider>("n1Slider");
    auto* n2 = child<QSlider>("n2Slider");
    auto* sinPeriod = child<QSlider>("sinPeriodSlider");
    auto* cosPeriod = child<QSlider>("cosPeriodSlider");
    n1->setValue(7);
    n2->setValue(9);
    sinPeriod->setValue(11);
    cosPeriod->setValue(13);

    QTest::mouseClick(child<QPushButton>("resetExponentsButton"), Qt::LeftButton);
    EXPECT_EQ(n1->value(), 50);
    EXPECT_EQ(n2->value(), 50);
    EXPECT_EQ(sinPeriod->value(), 11);  // the other pair keeps its values

    QTest::mouseClick(child<QPushButton>("resetPeriodsButton"), Qt::LeftButton);
    EXPECT_EQ(sinPeriod->value(), 10000);
    EXPECT_EQ(cosPeriod->value(), 10000);
    // Moving controls alone changes nothing.
    EXPECT_EQ(hooks.model.entryCount(), 2u);
    EXPECT_EQ(hooks.regenerations, 0);
}

}  // namespace
}  // namespace vorpel
