// The mesh parameter dialogs and Object information inside the real window:
// opened from the control panel, editing the object the preview draws.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include "fileio/object_file.h"
#include "ui/quad_dialog.h"
#include "ui/sphere_dialog.h"
#include "ui/support/pattern_textures.h"
#include "ui/support/window_fixture.h"

namespace vorpel {
namespace {

// Works the mesh dialogs from the control panel's buttons and checks what each step leaves in the
// mesh stack, the labels and the preview picture. The sphere and quad dialogs are modeless and are
// reached through the panel. The displace, mapping and information dialogs are modal, so one
// lambda opens the dialog and a second works it while it is open. Their sliders and radio buttons
// change the object at once, which is why the checks stand inside the second lambda and the stack
// rows are read again after closing.
class MeshDialogsWindowTest : public test::WindowFixture {
  protected:
    // The widget type appears only in the return type, so the caller has to spell it out, as in
    // in<QLabel>(dialog, "fileSizeLabel"). The search covers nested children and needs both the
    // object name and the type to match.
    template <typename Widget>
    Widget& in(QWidget& dialog, const char* name) {
        auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
        // ADD_FAILURE stands here because the fatal ASSERT macros compile only in functions that
        // return void.
        if (widget == nullptr) ADD_FAILURE() << "no widget named " << name;
        return *widget;
    }
    // Leaves the dialog's edit boxes as they are, so the sphere has the values the dialog offers.
    // The tests that call this need a base entry in the stack before their own command.
    void generateDefaultSphere() {
        click("generateSphereButton");
        QTest::mouseClick(&in<QPushButton>(*panel().sphereDialog(), "sphereGenerateButton"),
                          Qt::LeftButton);
    }
};

TEST_F(MeshDialogsWindowTest, GenerationDialogsTakeTurnsAndReplaceTheStack) {
    click("generateSphereButton");
    CSphereDlg& sphere = *panel().sphereDialog();
    CQuadDlg& quad = *panel().quadDialog();
    EXPECT_TRUE(sphere.isVisible());
    EXPECT_FALSE(quad.isVisible());
    EXPECT_EQ(sphere.windowTitle(), "Sphere Generation");

    const QImage empty = previewPicture();
    // setText bypasses a line edit's validator, so 500 really reaches the Generate button. The
    // button has to refuse it by itself, leaving the stack empty and showing no message box.
    in<QLineEdit>(sphere, "segmentsEdit").setText(QStringLiteral("500"));
    QTest::mouseClick(&in<QPushButton>(sphere, "sphereGenerateButton"), Qt::LeftButton);
    EXPECT_TRUE(stackRows().empty());
    EXPECT_TRUE(messages.messages.empty());

    in<QLineEdit>(sphere, "segmentsEdit").setText(QStringLiteral("50"));
    QTest::mouseClick(&in<QPushButton>(sphere, "sphereGenerateButton"), Qt::LeftButton);
    EXPECT_EQ(stackRows(), std::vector<std::string>{"[0] Base: Sphere|[50-50-50-50-10000-10000]"});
    // 50 segments and 50 rings give 49 rows of vertices between the poles: 49 * 50 + 2 = 2452
    // vertices, and 2 * 49 * 50 = 4900 triangles.
    EXPECT_EQ(find<QLabel>("polygonsLabel").text(), "4900");
    EXPECT_EQ(in<QLabel>(sphere, "polysCountLabel").text(), "4900");
    EXPECT_EQ(in<QLabel>(sphere, "vertexCountLabel").text(), "2452");
    EXPECT_NE(previewPicture(), empty);

    click("generateQuadButton");
    EXPECT_FALSE(sphere.isVisible());
    EXPECT_TRUE(quad.isVisible());
    QTest::mouseClick(&in<QPushButton>(quad, "quadGenerateButton"), Qt::LeftButton);
    // A single row shows that the quad took the sphere's place and was not appended to it. Its 10
    // by 10 vertices make 9 * 9 cells of two triangles, which is 162.
    EXPECT_EQ(stackRows(), std::vector<std::string>{"[0] Base: Quad|[10-10-127-127]"});
    EXPECT_EQ(in<QLabel>(quad, "polysCountLabel").text(), "162");
    EXPECT_EQ(in<QLabel>(quad, "vertexCountLabel").text(), "100");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(MeshDialogsWindowTest, DisplaceWithASingleTextureFollowsEverySliderStep) {
    generateDefaultSphere();
    test::addPatternTextures(object().textures, 1);
    // Taken after the texture is added, so that only the displacement can make a later picture
    // differ.
    const QImage plain = previewPicture();

    withModalDialog([&] { click("displaceButton"); },
                    [&](QDialog& dialog) {
                        EXPECT_EQ(dialog.windowTitle(), "Displace texture");
                        EXPECT_EQ(in<QComboBox>(dialog, "textureCombo").currentIndex(), 0);
                        // With one texture the only valid index is 0, so the dialog has to store 0
                        // in the new entry as well as show it in the list.
                        EXPECT_EQ(object().meshStack[1].displace.textureId, 0)
                            << "the default 1 names no texture";
                        const QImage displaced = previewPicture();
                        EXPECT_NE(displaced, plain);

                        auto& amount = in<QSlider>(dialog, "amountSlider");
                        amount.setFocus();
                        // One key step takes the amount from 255 to 254. The entry and the picture
                        // must follow before Finish is pressed.
                        QTest::keyClick(&amount, Qt::Key_Left);
                        EXPECT_EQ(object().meshStack[1].displace.amount, 254);
                        EXPECT_NE(previewPicture(), displaced);
                        QTest::keyClick(&amount, Qt::Key_Home);
                        // Amount 0 moves no vertex: the preview is the plain sphere's again.
                        EXPECT_EQ(previewPicture(), plain);
                        QTest::mouseClick(&in<QPushButton>(dialog, "finishButton"), Qt::LeftButton);
                    });
    // Finish keeps the last value set with the slider, so the row shows amount 0.
    EXPECT_EQ(stackRows().at(1), "[1] Displace|[TexID: 0-Opp:0-Amount:0]");
}

TEST_F(MeshDialogsWindowTest, TextureMappingRadioZStoresThirteen) {
    generateDefaultSphere();
    withModalDialog([&] { click("textureMappingButton"); },
                    [&](QDialog& dialog) {
                        EXPECT_EQ(dialog.windowTitle(), "Mapping Properties");
                        // The new modifier starts from the result's mapping: sphere mapping.
                        EXPECT_TRUE(in<QRadioButton>(dialog, "sphereMappingRadio").isChecked());
                        QTest::mouseClick(&in<QRadioButton>(dialog, "linearZRadio"),
                                          Qt::LeftButton);
                        // The sphere is the last entry, so the modifier belongs to entry 0. The
                        // mapping types run from 10 for sphere mapping to 13 for linear Z, and the
                        // evaluated result must carry the new type while the dialog is still open.
                        EXPECT_EQ(object().meshStack[0].modifiers.at(0).mappingType, 13);
                        EXPECT_EQ(object().result.mappingType, 13);
                        dialog.close();
                    });
    // Closing the dialog is no cancel: the type chosen by the radio button stays. Row 0 is the
    // sphere and row 1 the modifier listed under it.
    EXPECT_EQ(stackRows().at(1), "+ [0] Text. Mapping|");
    EXPECT_EQ(object().meshStack[0].modifiers.at(0).mappingType, 13);
}

TEST_F(MeshDialogsWindowTest, ObjectInfoShowsTheImageAndCopiesTheText) {
    generateDefaultSphere();
    ObjectFile file("", object());
    // The image is built here independently of the dialog, so its length is the expected value for
    // the label and for the array size.
    ASSERT_TRUE(file.buildImage());
    withModalDialog([&] { click("objectInfoButton"); },
                    [&](QDialog& dialog) {
                        EXPECT_EQ(dialog.windowTitle(), "Object information");
                        EXPECT_EQ(in<QLabel>(dialog, "fileSizeLabel").text(),
                                  QString::number(file.length()));
                        QTest::mouseClick(&in<QPushButton>(dialog, "copyButton"), Qt::LeftButton);
                        QTest::mouseClick(&in<QPushButton>(dialog, "okButton"), Qt::LeftButton);
                    });
    // The array is declared two bytes shorter than the file image: an image of 100 bytes would
    // give OBJ[98]. The clipboard is read after the dialog has closed, so the copied text must
    // outlive it.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(
        QStringLiteral("unsigned char OBJ[%1]={").arg(file.length() - 2)));
}

}  // namespace
}  // namespace vorpel
