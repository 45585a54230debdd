// Lighting: slider and range formulas, the digits-only range, colours picked
// (or cancelled) and reset, Enable, and the light reaching GL and the preview.
#include "ui/lighting_dialog.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <array>

#include "render/light_settings.h"
#include "render/preview_renderer.h"
#include "ui/colour_chooser.h"
#include "ui/support/fake_panel.h"

namespace vorpel {
namespace {

using test::FakePanel;
using test::FakePreview;

// The tests move the dialog's controls and follow the values into the renderer's LightSettings, GL
// light 0 and the drawn frame. A coordinate is (slider * 0.00002 - 0.5) * range, so sliders from 0
// to 50000 cover minus half to plus half the range. The dialog refers to the panel and must be
// declared after it.
class LightingDialogTest : public ::testing::Test {
  protected:
    void SetUp() override { setColourChooser(&colours); }
    void TearDown() override { setColourChooser(nullptr); }

    template <typename T>
    T* control(const char* name) {
        T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
        // ASSERT macros need a void function, so this only records the failure; a null pointer
        // still goes back to the caller.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The axis must be 0, 1 or 2 and matches the index into the light's position.
    QSlider* slider(int axis) {
        const char* names[] = {"xSlider", "ySlider", "zSlider"};
        return control<QSlider>(names[axis]);
    }
    // Sends real key events so that the edit filters them as it would for a user. The old text is
    // deleted first, so the field is briefly empty on each call, and an empty text leaves it so.
    void typeRange(const QString& text) {
        QLineEdit* edit = control<QLineEdit>("maxRangeEdit");
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    void click(const char* name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    LightSettings& light() { return panel.renderer().light; }
    // GL light 0's colour as GL holds it.
    std::array<float, 4> glLight(GLenum parameter) {
        // glGetLightfv reads from the current context, so the preview's context has to be made
        // current first.
        panel.MakePreviewCurrent();
        std::array<float, 4> value{};
        glGetLightfv(GL_LIGHT0, parameter, value.data());
        return value;
    }

    ScriptedColourChooser colours;
    FakePanel panel{FakePreview::Offscreen, 256, 256};
    CLightingDlg dialog{panel, nullptr};
};

TEST_F(LightingDialogTest, DefaultLightShowsAtFiveEighthsWithRangeEight) {
    dialog.showDialog();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(slider(axis)->minimum(), 0);
        EXPECT_EQ(slider(axis)->maximum(), 50000);
        // 31250 * 0.00002 is 0.625, five eighths; less 0.5 that leaves 0.125, and times the range
        // of 8 gives the coordinate 1.
        EXPECT_EQ(slider(axis)->value(), 31250) << axis;
        EXPECT_NEAR(light().position[axis], 1.0f, 1e-6f) << axis;
    }
    EXPECT_EQ(control<QLineEdit>("maxRangeEdit")->text(), "8");
    EXPECT_TRUE(control<QCheckBox>("enableCheck")->isChecked());
}

TEST_F(LightingDialogTest, CoordinatesFollowSlidersAndRange) {
    dialog.showDialog();
    // The sliders stay at 31250 while the range doubles, so each coordinate becomes 0.125 * 16 =
    // 2.
    typeRange(QStringLiteral("16"));
    EXPECT_EQ(dialog.maxRange(), 16);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(light().position[axis], 2.0f, 2e-6f) << "doubled";

    typeRange(QStringLiteral("8"));
    const struct {
        int axis, position;
        float coordinate;
    } cases[] = {{0, 0, -4.0f}, {1, 50000, 4.0f}, {2, 25000, 0.0f}, {0, 12500, -2.0f}};
    for (const auto& c : cases) {
        slider(c.axis)->setValue(c.position);
        EXPECT_NEAR(light().position[c.axis], c.coordinate, 1e-6f)
            << c.axis << " at " << c.position;
    }
    // Compared without tolerance, so the dialog has to calculate in float and in this order;
    // double precision or regrouped factors could change the last bit.
    EXPECT_EQ(light().position[0], (12500 * 0.00002f - 0.5f) * 8) << "single precision, to the bit";

    // An empty field counts as a range of 0, which puts the light at the origin.
    typeRange(QString());
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(light().position[axis], 0.0f) << "no range";
    dialog.hide();
    dialog.showDialog();  // a range of 0 has no grid: the sliders stay where they are
    EXPECT_EQ(slider(0)->value(), 12500);
    EXPECT_EQ(slider(1)->value(), 50000);
}

TEST_F(LightingDialogTest, RangeTakesAtMostEightDigits) {
    dialog.showDialog();
    // The minus sign and the letter are refused, leaving 123456789012, of which the first eight
    // digits are kept.
    typeRange(QStringLiteral("-1a23456789012"));
    EXPECT_EQ(control<QLineEdit>("maxRangeEdit")->text(), "12345678");
    EXPECT_EQ(dialog.maxRange(), 12345678);
}

// Showing again snaps the light to the grid it already is on: no slider moves,
// however often the dialog is shown.
TEST_F(LightingDialogTest, StatePersistsBetweenShows) {
    dialog.showDialog();
    typeRange(QStringLiteral("16"));
    const int positions[] = {40000, 12345, 3};
    for (int axis = 0; axis < 3; ++axis) slider(axis)->setValue(positions[axis]);
    // Each show turns coordinates back into slider positions. If 12345 came back as 12344 through
    // truncation, repeated shows would make the drift plain.
    for (int show = 0; show < 4; ++show) {
        click("closeButton");
        EXPECT_FALSE(dialog.isVisible());
        dialog.showDialog();
    }
    EXPECT_EQ(control<QLineEdit>("maxRangeEdit")->text(), "16");
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(slider(axis)->value(), positions[axis]) << axis;
    EXPECT_NEAR(light().position[0], 4.8f, 1e-5f);
}

// Lights set elsewhere (outside the range) sit at the slider's end.
TEST_F(LightingDialogTest, LightOutsideTheRangeShowsAtTheEnds) {
    // With the range of 8 the sliders reach from -4 to 4, so 10 and -10 are clamped, and showing
    // the dialog also stores the clamped value.
    light().position[0] = 10.0f;
    light().position[1] = -10.0f;
    dialog.showDialog();
    EXPECT_EQ(slider(0)->value(), 50000);
    EXPECT_EQ(slider(1)->value(), 0);
    EXPECT_NEAR(light().position[0], 4.0f, 1e-6f) << "snapped to the grid";
}

TEST_F(LightingDialogTest, EnableSetsTheFlag) {
    dialog.showDialog();
    QCheckBox* enable = control<QCheckBox>("enableCheck");
    // A check box reacts only on its indicator and label. The middle of a wide one may miss both,
    // so the click goes near the left edge.
    const QPoint box(6, enable->height() / 2);
    QTest::mouseClick(enable, Qt::LeftButton, {}, box);
    EXPECT_EQ(light().enabled, 0);
    QTest::mouseClick(enable, Qt::LeftButton, {}, box);
    EXPECT_EQ(light().enabled, 1);
}

TEST_F(LightingDialogTest, PickedDiffuseReachesGlAndTheLightMarker) {
    ASSERT_TRUE(panel.setup.ok);
    dialog.showDialog();
    for (int axis = 0; axis < 3; ++axis) slider(axis)->setValue(25000);  // the marker in mid-frame
    light().diffuse[3] = 0.5f;
    colours.answers = {QColor(255, 128, 0)};
    click("diffuseColorButton");
    ASSERT_EQ(colours.requests.size(), 1u);
    EXPECT_EQ(colours.requests[0].initial, QColor(255, 255, 255));
    EXPECT_EQ(light().diffuse[0], 1.0f);
    // Written as a multiplication by 1/255 because the check is exact and a division by 255 may
    // round differently.
    EXPECT_EQ(light().diffuse[1], 128 * (1.0f / 255.0f));
    EXPECT_EQ(light().diffuse[2], 0.0f);
    EXPECT_EQ(light().diffuse[3], 0.5f) << "alpha unchanged";
    EXPECT_EQ(glLight(GL_DIFFUSE)[1], light().diffuse[1]);

    panel.RepaintPreview();
    const QImage frame = panel.frame();
    int marker = 0, other = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            // Skips the cleared background. No mesh was generated, so each remaining pixel must
            // belong to the light marker.
            if (pixel == qRgba(0, 0, 0, 0)) continue;
            if (qRed(pixel) == 255 && qGreen(pixel) == 128 && qBlue(pixel) == 0)
                ++marker;
            else
                ++other;
        }
    EXPECT_GT(marker, 0) << "the marker takes the diffuse colour";
    EXPECT_EQ(other, 0);
}

// A cancelled picker leaves the stored floats exactly as they were.
TEST_F(LightingDialogTest, CancelledPickerChangesNoColour) {
    dialog.showDialog();
    // 0.3 * 255 = 76.5 is shown as 76, and 76 / 255 is about 0.298. Writing the picker's starting
    // colour back on cancel would thus alter the stored value.
    light().ambient[0] = 0.3f;
    light().ambient[1] = 0.7f;
    colours.answers = {std::nullopt};
    click("ambientColorButton");
    ASSERT_EQ(colours.requests.size(), 1u);
    EXPECT_EQ(colours.requests[0].initial, QColor(76, 178, 0)) << "trunc(component * 255)";
    EXPECT_EQ(light().ambient[0], 0.3f);
    EXPECT_EQ(light().ambient[1], 0.7f);
}

TEST_F(LightingDialogTest, ResetColorsRestoresWhiteDiffuseAndBlackAmbient) {
    dialog.showDialog();
    // The first answer goes to the diffuse button and the second to the ambient one, following the
    // order of the clicks.
    colours.answers = {QColor(10, 20, 30), QColor(40, 50, 60)};
    click("diffuseColorButton");
    click("ambientColorButton");
    EXPECT_EQ(glLight(GL_AMBIENT)[2], 60 * (1.0f / 255.0f));
    click("resetColorsButton");
    const std::array<float, 4> white{1, 1, 1, 1}, black{0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(light().diffuse[i], white[static_cast<size_t>(i)]);
        EXPECT_EQ(light().ambient[i], black[static_cast<size_t>(i)]);
    }
    // Nothing is repainted between the click and this reading, so the reset itself has to pass the
    // colours to GL.
    EXPECT_EQ(glLight(GL_DIFFUSE), white);
    EXPECT_EQ(glLight(GL_AMBIENT), black);
}

}  // namespace
}  // namespace vorpel
