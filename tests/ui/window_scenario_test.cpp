// A new user's session through the real window: generate a sphere, import the
// example library, displace it with texture 1, map it, add a textured layer,
// scrub the stage slider, save, start anew and load the file back. The file's
// bytes, the lists and the preview's picture must be those before the save.
// Also takes the README's picture of the window with the rock example.
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fileio/object_file.h"
#include "render/preview_renderer.h"
#include "tests/support/encoded_bytes.h"
#include "ui/preview_widget.h"
#include "ui/slider_pane.h"
#include "ui/sphere_dialog.h"
#include "ui/support/window_fixture.h"

namespace vorpel::test {
namespace {

using Bytes = std::vector<uint8_t>;
using test::qdoOf;
using Rows = std::vector<std::string>;

std::vector<Vec3> positions(const Mesh& mesh) {
    std::vector<Vec3> all;
    for (uint32_t i = 0; i < mesh.liveVertexCount(); ++i) all.push_back(mesh.vertices[i].position);
    return all;
}

void expectSamePositions(const Mesh& actual, const Mesh& expected, const char* what) {
    const std::vector<Vec3> a = positions(actual);
    const std::vector<Vec3> b = positions(expected);
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_TRUE(a[i].x == b[i].x && a[i].y == b[i].y && a[i].z == b[i].z)
            << what << ": vertex " << i;
    }
}

// Points of the preview where the object, its edge and the background are.
std::vector<QPoint> probePoints(const QImage& picture) {
    const int w = picture.width();
    const int h = picture.height();
    return {{w / 2, h / 2}, {w / 2 + w / 10, h / 2 - h / 12},
            {w / 3, h / 2}, {w / 2, h / 3},
            {5, 5},         {w - 5, h - 5}};
}

class WindowScenarioTest : public WindowFixture {};

TEST_F(WindowScenarioTest, ANewUsersObjectSurvivesSaveNewAndLoad) {
    // Generate a sphere with the dialog's defaults.
    click("generateSphereButton");
    ASSERT_TRUE(panel().sphereDialog()->isVisible());
    QTest::mouseClick(panel().sphereDialog()->findChild<QPushButton*>("sphereGenerateButton"),
                      Qt::LeftButton);
    EXPECT_EQ(stackRows(), Rows{"[0] Base: Sphere|[50-50-50-50-10000-10000]"});
    EXPECT_EQ(find<QLabel>("polygonsLabel").text(), "4900");
    EXPECT_EQ(find<QLabel>("vertexLabel").text(), "2452");

    // Import the example library.
    files.answers = {QString::fromStdString(examplePath("textures.qdl"))};
    click("loadQdlButton");
    ASSERT_GE(object().textures.count(), 2u);
    EXPECT_TRUE(messages.messages.empty());

    // Displace with texture 1, a little.
    withModalDialog([this] { click("displaceButton"); },
                    [](QDialog& dialog) {
                        EXPECT_EQ(dialog.windowTitle(), "Displace texture");
                        dialog.findChild<QComboBox*>("textureCombo")->setCurrentIndex(1);
                        dialog.findChild<QSlider*>("amountSlider")->setValue(40);
                        QTest::mouseClick(dialog.findChild<QPushButton*>("finishButton"),
                                          Qt::LeftButton);
                    });
    ASSERT_EQ(object().entryCount(), 2u);
    EXPECT_EQ(object().meshStack[1].displace.textureId, 1);
    EXPECT_EQ(object().meshStack[1].displace.amount, 40);

    // A texture mapping along Z.
    withModalDialog([this] { click("textureMappingButton"); },
                    [](QDialog& dialog) {
                        EXPECT_EQ(dialog.windowTitle(), "Mapping Properties");
                        QTest::mouseClick(dialog.findChild<QRadioButton*>("linearZRadio"),
                                          Qt::LeftButton);
                        dialog.close();
                    });
    ASSERT_EQ(object().meshStack[1].modifierCount(), 1u);
    EXPECT_EQ(object().meshStack[1].modifiers[0].mappingType, LinearZ);

    // A textured layer on top.
    find<QComboBox>("renderModeCombo").setCurrentIndex(Textured);
    click("addLayerButton");
    EXPECT_EQ(layerRows(), (Rows{"Shaded VN", "Textured"}));

    // Scrub the stage slider: at the start the base mesh, at the end the
    // finished object.
    QSlider& stage = frame().sliderPane().slider();
    stage.setValue(0);
    expectSamePositions(object().result, object().meshStack[0].mesh, "slider at 0");
    EXPECT_EQ(panel().renderer().settings.morphFactor, 0.0f);
    stage.setValue(kStageSliderMaximum);
    expectSamePositions(object().result, object().meshStack[1].mesh, "slider at the end");

    const Rows stackBefore = stackRows();
    const Rows layersBefore = layerRows();
    const QString polygonsBefore = find<QLabel>("polygonsLabel").text();
    const QImage pictureBefore = previewPicture();
    const QRgb center = pictureBefore.pixel(pictureBefore.width() / 2, pictureBefore.height() / 2);
    EXPECT_NE(qRed(center) + qGreen(center) + qBlue(center), 0)
        << "the object covers the middle of the preview";
    EXPECT_EQ(pictureBefore.pixel(5, 5) & 0xFFFFFF, 0u) << "the background is black";

    // Save, start anew, load.
    const std::string path = tempDir() + "/scene.QDO";
    const Bytes imageBefore = qdoOf(object());
    files.answers = {QString::fromStdString(tempDir() + "/scene")};
    frame().action(CommandId::SaveObject)->trigger();
    const Bytes saved = fileBytes(path);
    EXPECT_EQ(saved, imageBefore);

    messages.answers = {MessageAnswer::Yes};
    frame().action(CommandId::NewObject)->trigger();
    EXPECT_TRUE(stackRows().empty());
    EXPECT_EQ(object().textures.count(), 0u);

    files.answers = {QString::fromStdString(path)};
    frame().action(CommandId::LoadObject)->trigger();
    EXPECT_EQ(messages.messages.size(), 1u) << "only the New question";
    EXPECT_EQ(qdoOf(object()), saved);
    EXPECT_EQ(fileBytes(path), saved) << "loading leaves the file as it was";
    EXPECT_EQ(stackRows(), stackBefore);
    EXPECT_EQ(layerRows(), layersBefore);
    EXPECT_EQ(find<QLabel>("polygonsLabel").text(), polygonsBefore);

    const QImage pictureAfter = previewPicture();
    ASSERT_EQ(pictureAfter.size(), pictureBefore.size());
    for (const QPoint& point : probePoints(pictureBefore)) {
        EXPECT_EQ(pictureAfter.pixel(point), pictureBefore.pixel(point))
            << point.x() << ", " << point.y();
    }
    EXPECT_EQ(pictureAfter, pictureBefore);
}

// The README's picture: the window at its default size with the rock example
// loaded. Written to docs/window.png when VORPEL_UPDATE_SCREENSHOT is set,
// to the test's own folder otherwise.
TEST_F(WindowScenarioTest, WindowWithTheRockExample) {
    frame().resize(1120, 880);
    frame().openFile(QString::fromStdString(examplePath("rock.qdo")));
    ASSERT_TRUE(messages.messages.empty());
    ASSERT_GT(object().entryCount(), 0u);
    // Moved back and turned a little, as with the middle and left buttons, so
    // that the whole rock and its rim show.
    Camera& camera = frame().controls().renderer().camera;
    camera.distance = 5.0f;
    camera.angleX = 15.0f;
    camera.angleY = 25.0f;
    QTest::qWait(300);
    frame().preview().repaintNow();
    // The window's own grab blends the preview by its alpha (0 where nothing
    // is drawn); on screen the preview is opaque, black behind the object.
    QImage window = frame().grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage preview = frame().preview().grabFramebuffer();
    QPainter painter(&window);
    painter.drawImage(frame().preview().mapTo(&frame(), QPoint(0, 0)),
                      preview.convertToFormat(QImage::Format_RGB32));
    painter.end();
    const QRgb center = preview.pixel(preview.width() / 2, preview.height() / 2);
    EXPECT_NE(qRed(center) + qGreen(center) + qBlue(center), 0)
        << "the rock is in the middle of the preview";

    const bool update = std::getenv("VORPEL_UPDATE_SCREENSHOT") != nullptr;
    const std::string target =
        update ? std::string(VORPEL_SOURCE_DIR) + "/docs/window.png" : tempDir() + "/window.png";
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    EXPECT_TRUE(window.save(QString::fromStdString(target), "PNG"));
}

}  // namespace
}  // namespace vorpel::test
