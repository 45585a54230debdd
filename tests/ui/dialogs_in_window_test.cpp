// The four dialogs inside the real main window, after loading the example
// rock as a new user would: the menu, toolbar, button and key that open each
// one, and the preview following what they change.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "model/model_object.h"
#include "render/vertex_program.h"
#include "session/object_session.h"
#include "ui/colour_chooser.h"
#include "ui/control_panel.h"
#include "ui/file_chooser.h"
#include "ui/layer_properties_dialog.h"
#include "ui/lighting_dialog.h"
#include "ui/main_window.h"
#include "ui/message_presenter.h"
#include "ui/preview_widget.h"
#include "ui/texture_viewer_dialog.h"
#include "ui/vertex_shader_dialog.h"

namespace vorpel {
namespace {

class DialogsInWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setMessagePresenter(&messages);
        setFileChooser(&files);
        setColourChooser(&colours);
        ASSERT_TRUE(frame.create());
        frame.resize(1000, 720);
        frame.show();
        // The preview tests read drawn pixels, so the window has to be on the screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.openFile(QStringLiteral(VORPEL_EXAMPLES_DIR "/rock.qdo"));
        ASSERT_GT(object.textures.count(), 0u) << "the example brings its textures";
        ASSERT_GT(object.entryCount(), 0u);
        // Messages from loading are dropped, so a test can count its own from zero.
        messages.messages.clear();
    }
    void TearDown() override {
        // The presenters are members of the fixture and die after this call, so the global
        // pointers to them must be cleared here.
        setMessagePresenter(nullptr);
        setFileChooser(nullptr);
        setColourChooser(nullptr);
    }

    template <typename T>
    T* find(const QObject& owner, const char* name) {
        // ASSERT_NE needs a function returning void, so a missing widget is reported by its name
        // and null is still returned.
        T* widget = owner.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    CControls& panel() { return frame.controls(); }
    QImage previewFrame() {
        // Draws straight away, so the picture shows the latest change and does not depend on a
        // pending paint event.
        frame.preview().repaintNow();
        return frame.preview().grabFramebuffer();
    }
    // With VORPEL_GRAB_DIR set, keeps a picture of the widget there to look at.
    static void grabIfAsked(QWidget& widget, const char* name) {
        // An unset variable and an empty one both mean that no picture is kept.
        const QByteArray folder = qgetenv("VORPEL_GRAB_DIR");
        if (!folder.isEmpty())
            widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') +
                               QLatin1String(name));
    }
    static int differingPixels(const QImage& a, const QImage& b) {
        // Compares only the area the two pictures share. A pixel counts once however small the
        // difference, which is why callers ask for more than 100 and not just for one.
        int count = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    }
    // Runs `inside` once the modal dialog that `open` starts is up, then closes it.
    void whileModal(const std::function<void()>& open,
                    const std::function<void(QWidget&)>& inside) {
        // A modal dialog blocks `open` in its own event loop, so the work has to come from a timer
        // that fires inside that loop. The timer polls every 10 ms until a modal widget is active.
        bool ran = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || ran) return;
            // Set, and the timer stopped, before `inside` runs, because `inside` may process
            // events itself and must not be entered twice.
            ran = true;
            poll.stop();
            inside(*modal);
            // Closing the dialog ends its loop and lets `open` return. This also happens after a
            // failed ASSERT in `inside`, which leaves only that callback.
            modal->close();
        });
        poll.start();
        open();
        // If no dialog came up, the timer is still running here.
        poll.stop();
        EXPECT_TRUE(ran) << "no modal dialog opened";
    }

    RecordingMessagePresenter messages;
    ScriptedFileChooser files;
    ScriptedColourChooser colours;
    // The order of these members matters: the object reference and the window both use the
    // session, so it is built before them and destroyed after them.
    ObjectSession session;
    CModelObject& object = session.object();
    CMainFrame frame{session};
};

TEST_F(DialogsInWindowTest, TextureLibraryShowsTheRocksTextures) {
    // Found by type and before anything is opened, since the panel creates the viewer in advance
    // and only shows it later.
    auto* viewer = panel().findChild<CTextureViewerDlg*>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->isVisible()) << "created hidden";
    QAction* menuItem = frame.action(CommandId::TextureLibrary);
    ASSERT_NE(menuItem, nullptr);
    EXPECT_EQ(menuItem->text(), "Texture Library");
    // The menu and the toolbar share one action, so triggering it stands for both.
    EXPECT_TRUE(frame.operationsToolBar()->actions().contains(menuItem));
    menuItem->trigger();
    ASSERT_TRUE(viewer->isVisible());

    QComboBox* list = find<QComboBox>(*viewer, "textureList");
    EXPECT_EQ(static_cast<uint32_t>(list->count()), object.textures.count());
    EXPECT_EQ(list->currentIndex(), 0);
    const TextureImage& first = object.textures.texture(0).image;
    // The preview takes the size of the selected texture, here the first one.
    EXPECT_EQ(viewer->preview().size(), QSize(first.width, first.height));
    EXPECT_EQ(find<QLabel>(*viewer, "libraryStateText")->text(), "LIBRARY LOADED OK!");
    grabIfAsked(*viewer, "texture_viewer.png");

    // Closing only hides the viewer; the same instance is shown again by the panel's button.
    find<QPushButton>(*viewer, "closeButton")->click();
    EXPECT_FALSE(viewer->isVisible());
    QTest::mouseClick(find<QPushButton>(panel(), "viewTexturesButton"), Qt::LeftButton);
    EXPECT_TRUE(viewer->isVisible());
}

TEST_F(DialogsInWindowTest, DoubleClickedLayerIsEditedAndThePreviewFollows) {
    QListWidget* layers = find<QListWidget>(panel(), "layerList");
    ASSERT_GT(layers->count(), 0);
    // Taken before the edit, as the picture to compare the wireframe with.
    const QImage before = previewFrame();

    QListWidgetItem* item = layers->item(0);
    layers->setCurrentItem(item);
    const QRect place = layers->visualItemRect(item);
    // The view pairs a double-click with the press before it, as a real one has.
    QTest::mouseClick(layers->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(layers->viewport(), Qt::LeftButton, {}, place.center());
    auto* dialog = panel().findChild<CLayerPropertiesDlg*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->attachedLayer(), std::optional<uint32_t>(0));

    QComboBox* type = find<QComboBox>(*dialog, "layerTypeList");
    // Choosing a type changes the layer at once, with no button to confirm it. The object, the
    // panel's list and the dialog's own title must all agree afterwards.
    type->setCurrentIndex(type->findText(QStringLiteral("Wireframe")));
    EXPECT_EQ(object.layers[0].renderMode, Wireframe);
    EXPECT_EQ(layers->item(0)->text(), "Wireframe") << "the panel's list follows";
    EXPECT_EQ(find<QLabel>(*dialog, "layerNameText")->text(), "Wireframe");
    EXPECT_GT(differingPixels(before, previewFrame()), 100) << "the preview draws the new look";
    grabIfAsked(*dialog, "layer_properties.png");
    grabIfAsked(frame, "window_wireframe.png");
}

// Undo brings the layer back as it was, and the dialog shows it; undoing the
// layer's addition lets the dialog go of a layer that no longer exists.
TEST_F(DialogsInWindowTest, UndoRevertsLayerEditsAndTheDialogFollows) {
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    // The history that Undo walks back is kept from here on, so adding the layer is its first
    // step. The work is stored in a temporary folder of this test.
    frame.keepWork(WorkOptions{state.path(), false});
    // The layer count before the addition is also the index the new layer will get.
    const uint32_t added = object.layerCount();
    QTest::mouseClick(find<QPushButton>(panel(), "addLayerButton"), Qt::LeftButton);
    ASSERT_EQ(object.layerCount(), added + 1);
    panel().showLayerProperties(added);
    auto* dialog = panel().findChild<CLayerPropertiesDlg*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());

    QComboBox* pointSize = find<QComboBox>(*dialog, "pointSizeList");
    // Two changes of the same control in a row, to show that they merge into a single undo step.
    pointSize->setCurrentIndex(9);
    pointSize->setCurrentIndex(12);
    EXPECT_EQ(object.layers[added].pointSize, 12);
    frame.action(CommandId::Undo)->trigger();  // one step for the one control
    // Back to the size from before both changes. Without merging, the first undo would stop at the
    // value chosen with index 9.
    EXPECT_EQ(object.layers[added].pointSize, 2);
    EXPECT_EQ(pointSize->currentText(), "2");
    EXPECT_TRUE(dialog->isVisible());

    frame.action(CommandId::Undo)->trigger();  // the added layer goes
    // The index the dialog held is now past the end, so the dialog must both hide and let go of
    // it.
    EXPECT_EQ(object.layerCount(), added);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->attachedLayer().has_value());
}

TEST_F(DialogsInWindowTest, LightingMovesAndColoursTheLight) {
    QAction* menuItem = frame.action(CommandId::Lighting);
    ASSERT_NE(menuItem, nullptr);
    EXPECT_EQ(menuItem->text(), "Lighting properties");
    menuItem->trigger();
    auto* dialog = panel().findChild<CLightingDlg*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(find<QSlider>(*dialog, "xSlider")->value(), 31250);

    const QImage before = previewFrame();
    find<QSlider>(*dialog, "xSlider")->setValue(0);
    // The lower end of the slider stands for -4 in the light's x position.
    EXPECT_NEAR(frame.preview().renderer().light.position[0], -4.0f, 1e-6f);
    const QImage moved = previewFrame();
    EXPECT_GT(differingPixels(before, moved), 100) << "the rock is lit from elsewhere";

    // The scripted chooser gives this answer when the button asks for a colour.
    colours.answers = {QColor(255, 0, 0)};
    find<QPushButton>(*dialog, "diffuseColorButton")->click();
    // glGetLightfv reads whichever context is current, so the preview's must be made current
    // first. GL_DIFFUSE fills four floats.
    panel().MakePreviewCurrent();
    GLfloat diffuse[4] = {};
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_EQ(diffuse[0], 1.0f);
    EXPECT_EQ(diffuse[1], 0.0f);
    // Compared with the picture taken after the move, so only the change of colour counts.
    EXPECT_GT(differingPixels(moved, previewFrame()), 100) << "the rock is lit in red";
    grabIfAsked(*dialog, "lighting.png");

    // Opening the dialog again must not put the sliders back to their starting values.
    find<QPushButton>(panel(), "lightingButton")->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(find<QSlider>(*dialog, "xSlider")->value(), 0) << "shown as it was";
}

// Ctrl+V opens the editor on the default program; an edited program that
// colours every vertex red compiles, and with "ON" the rock is drawn red.
TEST_F(DialogsInWindowTest, EditedVertexProgramCompilesAndDrawsWithOn) {
    if (!frame.preview().renderer().vertexProgramsAvailable()) GTEST_SKIP() << "no vertex programs";
    // The panel's keys act while the focus is in the panel of the active
    // window. Other test programs share the display and may hold the X focus,
    // so the window is made active for the application directly.
    QApplication::setActiveWindow(&frame);
    QWidget* focus = find<QPushButton>(panel(), "regenerateAllButton");
    focus->setFocus();
    whileModal([&] { QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier); },
               [&](QWidget& modal) {
                   auto* editor = qobject_cast<CVertexShaderDlg*>(&modal);
                   ASSERT_NE(editor, nullptr);
                   QString text = editor->programText();
                   // The editor holds 61 characters fewer than the stored program, one for each of
                   // its 61 line ends.
                   EXPECT_EQ(text.size() + 61, static_cast<qsizetype>(kDefaultVertexProgram.size()))
                       << "the default program, one LF for each CR LF";
                   // The original line writes only the w component; the new one writes the whole
                   // colour. If the text were not found, the program would stay as it was and the
                   // count of red pixels below would show it.
                   text.replace(QStringLiteral("MOV\t oColor.w, diffuseCol.w;"),
                                QStringLiteral("MOV\t oColor, {1, 0, 0, 1};"));
                   find<QPlainTextEdit>(modal, "programEdit")->setPlainText(text);
                   find<QPushButton>(modal, "compileButton")->click();
                   grabIfAsked(modal, "vertex_shader.png");
               });
    // SetUp emptied the list, so the one message comes from compiling.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "All OK!!");

    QCheckBox* on = find<QCheckBox>(panel(), "vertexProgramCheck");
    on->setChecked(true);
    const QImage frameWithProgram = previewFrame();
    int red = 0;
    for (int y = 0; y < frameWithProgram.height(); ++y)
        for (int x = 0; x < frameWithProgram.width(); ++x) {
            const QRgb p = frameWithProgram.pixel(x, y);
            // The limits leave some room around pure red, and the count only has to show that a
            // good part of the rock is covered.
            red += qRed(p) > 200 && qGreen(p) < 30 && qBlue(p) < 30;
        }
    EXPECT_GT(red, 500);
    on->setChecked(false);
}

TEST_F(DialogsInWindowTest, VertexShaderMenuAndButtonOpenTheEditor) {
    QAction* menuItem = frame.action(CommandId::VertexShader);
    ASSERT_NE(menuItem, nullptr);
    EXPECT_EQ(menuItem->text(), "Vertex Shader editor (beta!)");
    int opened = 0;
    // Called once for each route that opens the editor. The cast gives null for any other dialog,
    // so a wrong one is noticed as well as a missing one.
    const auto seen = [&](QWidget& modal) {
        EXPECT_NE(qobject_cast<CVertexShaderDlg*>(&modal), nullptr);
        ++opened;
    };
    whileModal([&] { menuItem->trigger(); }, seen);
    whileModal([&] { find<QPushButton>(panel(), "vertexShaderButton")->click(); }, seen);
    EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace vorpel
