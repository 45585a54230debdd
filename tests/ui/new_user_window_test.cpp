// The window as a new user meets it: the keys of the panel, the limits the
// edit boxes show, the preview's wheel and Fit Object, tooltips and shortcuts
// everywhere, the Getting Started guide and a window that does not draw
// while nobody can see it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QWheelEvent>

#include "render/camera.h"
#include "render/preview_renderer.h"
#include "ui/getting_started.h"
#include "ui/preview_widget.h"
#include "ui/sphere_dialog.h"
#include "ui/support/window_fixture.h"

namespace vorpel {
namespace {

// Plays a first session in the real window: keys, wheel, shortcuts and typed values go in as Qt
// events, and the widgets, the camera and the mesh stack are read back. Tests that need a stack
// with modifiers load the rock example first. Preview tests read and write the renderer's own
// camera and compare its distance, the count of drawn frames or a picture of the view. The tooltip
// test walks the widget tree, and the last test waits on the real redraw timer, so it depends on
// elapsed time.
class NewUserWindowTest : public test::WindowFixture {
  protected:
    // Two entries are the least the tests need: the key test moves a modifier from the second
    // entry to the first, and the sphere test needs a stack worth reporting as replaced.
    void loadRock() {
        frame().openFile(QString::fromStdString(test::examplePath("rock.qdo")));
        ASSERT_GE(object().entryCount(), 2u);
    }
    // The event is aimed at the middle of the preview and carries only an angle, with an empty
    // pixel delta, as a plain mouse wheel sends it. An angle of 120 is one notch. sendEvent
    // returns after the widget has handled it, so the caller can read the camera at once.
    void sendWheel(int angleDelta) {
        CPerspective& preview = frame().preview();
        const QPointF at(preview.width() / 2.0, preview.height() / 2.0);
        QWheelEvent wheel(at, preview.mapToGlobal(at), QPoint(), QPoint(0, angleDelta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&preview, &wheel);
    }
    // Returns a reference to the camera the preview draws with, so assigning to a field changes
    // the view itself. Tests that need an earlier value copy the field first.
    Camera& camera() { return frame().preview().renderer().camera; }
};

// ---- Keys of the control panel ---------------------------------------------------

TEST_F(NewUserWindowTest, ArrowKeysGoToTheFocusedDropDownListAndStillMoveStackRows) {
    loadRock();
    auto& modes = find<QComboBox>("renderModeCombo");
    modes.setFocus();
    // Focus arrives through the window system and may take a few turns of the event loop. A key
    // sent earlier would not test what a focused list does with it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return modes.hasFocus(); }));
    const int before = modes.currentIndex();
    const std::vector<std::string> rows = stackRows();
    QTest::keyClick(&modes, Qt::Key_Down);
    EXPECT_EQ(modes.currentIndex(), before + 1) << "Down chooses the next render mode";
    QTest::keyClick(&modes, Qt::Key_Up);
    EXPECT_EQ(modes.currentIndex(), before);
    EXPECT_EQ(stackRows(), rows) << "the mesh stack did not move";

    auto& layers = find<QListWidget>("layerList");
    layers.setFocus();
    layers.setCurrentRow(0);
    QTest::keyClick(&layers, Qt::Key_Down);
    EXPECT_EQ(layers.currentRow(), 1) << "Down moves the layer list's selection";
    EXPECT_EQ(stackRows(), rows);

    // With the stack list focused, Down and Up move the selected row.
    auto& stack = find<QTreeWidget>("meshStackList");
    stack.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack.hasFocus(); }));
    // Row 0 is the base entry, row 1 the displace entry and row 2 its modifier. Up lifts the
    // modifier over the displace entry's row, so it lands in row 1, directly below the base, and
    // its text stays the same.
    selectStackRow(2);  // the displace entry's first modifier
    const std::string moved = rows[2];
    QTest::keyClick(&stack, Qt::Key_Up);
    EXPECT_NE(stackRows(), rows) << "Up moved the modifier";
    EXPECT_EQ(stackRows()[1], moved) << "the modifier became the base entry's";
}

// ---- Sphere limits and the replaced stack -----------------------------------------

TEST_F(NewUserWindowTest, SphereEditBoxesTakeOnlyOneTo499AndAReplacedStackIsSaidInTheStatusBar) {
    loadRock();
    panel().showSphereDialog();
    CSphereDlg* sphere = panel().sphereDialog();
    auto* segments = sphere->findChild<QLineEdit*>(QStringLiteral("segmentsEdit"));
    ASSERT_NE(segments, nullptr);
    struct Typed {
        const char* keys;
        const char* shown;
    };
    // Keys arrive one at a time and a refused key leaves the text as it was. For "500" the last 0
    // would pass the limit, so "50" stays; "4990" stops at "499" in the same way. The x and the
    // minus sign are dropped, but the digits around them are taken.
    const Typed typed[] = {
        {"500", "50"}, {"499", "499"}, {"4990", "499"}, {"12x", "12"}, {"-3", "3"}};
    for (const Typed& t : typed) {
        segments->clear();
        QTest::keyClicks(segments, QString::fromLatin1(t.keys));
        EXPECT_EQ(segments->text(), QString::fromLatin1(t.shown)) << "typed " << t.keys;
    }
    EXPECT_FALSE(segments->toolTip().isEmpty());

    // Read before Generate, because the status bar must name the number of entries that were lost,
    // not the single one that remains.
    const uint32_t entries = object().entryCount();
    segments->setText(QStringLiteral("40"));
    QTest::mouseClick(sphere->findChild<QPushButton*>(QStringLiteral("sphereGenerateButton")),
                      Qt::LeftButton);
    EXPECT_EQ(object().entryCount(), 1u);
    const QString said = frame().statusBar()->currentMessage();
    EXPECT_TRUE(said.contains(QStringLiteral("%1 entries").arg(entries))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Edit > Undo"))) << said.toStdString();

    // A base over a base replaces nothing worth saying.
    frame().statusBar()->clearMessage();
    // The stack now holds only a base. The message was cleared first, since the old one would
    // otherwise still be showing and hide the result of this click.
    QTest::mouseClick(sphere->findChild<QPushButton*>(QStringLiteral("sphereGenerateButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(frame().statusBar()->currentMessage().isEmpty());
}

// ---- The preview: wheel, drag rate and Fit Object --------------------------------

TEST_F(NewUserWindowTest, WheelMovesTheObjectNearerAndFartherMoreGentlyThanTheMiddleDrag) {
    loadRock();
    const float start = camera().distance;
    // The count is taken before the wheel event and compared right after it, with no event loop in
    // between, so a redraw by the timer cannot satisfy the check.
    const int framesBefore = frame().preview().framesDrawn();
    sendWheel(120);  // one notch away from the user: nearer
    const float nearer = camera().distance;
    EXPECT_LT(nearer, start);
    EXPECT_GT(frame().preview().framesDrawn(), framesBefore) << "the wheel redraws at once";
    sendWheel(-120);
    // Subtracting a step and adding it back need not give the same float bit for bit, hence the
    // tolerance.
    EXPECT_NEAR(camera().distance, start, 1e-4f);
    // One notch moves as far as three pixels of middle drag on this object.
    const float scale = DistanceScale(object().result);
    // The step grows with the object: at scale 1 a notch moves the camera by 0.3, at scale 20 by
    // 6.
    EXPECT_NEAR(start - nearer, 3 * 0.1f * scale, 1e-4f);
    // Many notches stop in front of the eye.
    for (int i = 0; i < 100; ++i) sendWheel(120);
    // Without a stop, 100 notches would cover 30 times the object's scale and could carry the
    // camera through the object. The distance has to stay above zero.
    EXPECT_GT(camera().distance, 0.0f);
}

TEST_F(NewUserWindowTest, MiddleDragRateFollowsTheObjectsSize) {
    struct Case {
        const char* name;
        Vec3 min, max;
        float rate;  // distance per pixel
    };
    // The rate is a tenth of the box's largest half extent. The large box has half extents 20, 5
    // and 1, so it moves 2.0 per pixel; the unit box gives 0.1, which rules out the half diagonal
    // of 1.73 as the measure.
    const Case cases[] = {
        {"UnitSphere", {-1, -1, -1}, {1, 1, 1}, 0.1f},
        {"Tiny", {-0.05f, -0.05f, -0.05f}, {0.05f, 0.05f, 0.05f}, 0.005f},
        {"Large", {-20, -5, -1}, {20, 5, 1}, 2.0f},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        // Only the count and the bounds are filled in, as the scale needs no vertex data. The
        // count must not be zero, because an empty mesh gets the fixed scale 1 checked at the end.
        mesh.vertexCount = 8;
        mesh.boundsMin = c.min;
        mesh.boundsMax = c.max;
        Camera moved;
        moved.lastMouseY = 0;
        // The pointer goes from y 0 to y 100 with the middle button down, and dragging down
        // increases the distance. For the tiny box that is 100 * 0.005 = 0.5.
        ApplyMouseMove(moved, MouseState{false, true, false, false}, 0, 100, DistanceScale(mesh));
        EXPECT_NEAR(moved.distance - kDefaultCameraDistance, 100 * c.rate, 1e-3f) << c.name;
    }
    Mesh empty;
    EXPECT_EQ(DistanceScale(empty), 1.0f);
}

TEST_F(NewUserWindowTest, FitObjectFramesTheWholeResultFromMenuKeyAndToolbar) {
    loadRock();
    QAction* fit = frame().action(CommandId::FitObject);
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->text(), "&Fit Object");
    EXPECT_EQ(fit->shortcut(), QKeySequence(Qt::Key_F));
    EXPECT_TRUE(frame().viewMenu()->actions().contains(fit));
    EXPECT_TRUE(frame().operationsToolBar()->actions().contains(fit));
    EXPECT_FALSE(fit->icon().isNull());

    // Thrown far away and off to the side, then framed again.
    camera().distance = 60.0f;
    // The pan matters as well as the distance: coming nearer without centring again would leave
    // the object off to the side.
    camera().panX = 4.0f;
    camera().angleY = 30.0f;
    const QImage lost = previewPicture();
    frame().preview().setFocus();
    QTest::keyClick(&frame().preview(), Qt::Key_F);
    // Fitting may change the distance and the pan, but the angle the user has turned to must
    // survive.
    EXPECT_EQ(camera().angleY, 30.0f) << "the view direction stays";
    EXPECT_LT(camera().distance, 10.0f);
    const QImage framed = previewPicture();
    // The object fills a good part of the view, and touches none of its edges.
    auto covered = [](const QImage& picture) {
        // Samples every second pixel in both directions and returns the share brighter than grey
        // 10, which counts as drawn. A picture of 400 by 300 gives 200 * 150 = 30000 samples. This
        // relies on a background darker than that.
        int drawn = 0;
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2) drawn += qGray(picture.pixel(x, y)) > 10;
        return double(drawn) / double((picture.width() / 2) * (picture.height() / 2));
    };
    EXPECT_LT(covered(lost), 0.02);
    EXPECT_GT(covered(framed), 0.1);
    // Scans the top and bottom rows in full, since the coarse sampling above could miss a thin
    // part of the object touching an edge.
    for (int x = 0; x < framed.width(); ++x) {
        ASSERT_LT(qGray(framed.pixel(x, 0)), 10) << "top edge " << x;
        ASSERT_LT(qGray(framed.pixel(x, framed.height() - 1)), 10) << "bottom edge " << x;
    }

    // The camera is thrown out again, otherwise the toolbar button would find the object already
    // framed and the check would pass without it.
    camera().distance = 60.0f;
    QWidget* button = frame().operationsToolBar()->widgetForAction(fit);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_LT(camera().distance, 10.0f);
}

// ---- Tooltips, menus and the guide -------------------------------------------------

// The controls of `root` (buttons, lists, edits, sliders) that have no tooltip.
std::vector<std::string> controlsWithoutTooltip(const QWidget& root) {
    std::vector<std::string> missing;
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        const bool control = qobject_cast<const QAbstractButton*>(widget) ||
                             qobject_cast<const QComboBox*>(widget) ||
                             qobject_cast<const QLineEdit*>(widget) ||
                             qobject_cast<const QAbstractSlider*>(widget) ||
                             qobject_cast<const QAbstractItemView*>(widget);
        // findChildren also descends into dialogs owned by the panel. Comparing the windows leaves
        // those out, so a dialog is examined only when it is passed as the root itself. Names
        // starting with qt_ belong to helper widgets that Qt creates inside its own controls.
        if (!control || widget->objectName().startsWith(QLatin1String("qt_")) ||
            widget->window() != root.window())
            continue;
        if (qobject_cast<const QScrollBar*>(widget) || qobject_cast<const QHeaderView*>(widget))
            continue;  // parts of a list or an editor
        // The object name, or the class name for an unnamed widget, goes into the list, so a
        // failed comparison prints which control is meant.
        if (widget->toolTip().isEmpty())
            missing.push_back(widget->objectName().isEmpty()
                                  ? std::string(widget->metaObject()->className())
                                  : widget->objectName().toStdString());
    }
    return missing;
}

TEST_F(NewUserWindowTest, EveryControlOfThePanelAndTheDialogsHasATooltip) {
    loadRock();
    EXPECT_EQ(controlsWithoutTooltip(panel()), std::vector<std::string>{}) << "control panel";
    // The modeless dialogs, made at start-up.
    for (const char* name : {"lightingDialog", "layerPropertiesDialog", "textureViewerDialog",
                             "sphereDialog", "quadDialog"}) {
        auto* dialog = panel().findChild<QDialog*>(QString::fromLatin1(name));
        ASSERT_NE(dialog, nullptr) << name;
        EXPECT_EQ(controlsWithoutTooltip(*dialog), std::vector<std::string>{}) << name;
    }
    // The modal ones, while they are open.
    const std::function<void()> openers[] = {
        [&] { frame().action(CommandId::DisplaceMesh)->trigger(); },
        [&] { frame().action(CommandId::TextureMapping)->trigger(); },
        [&] { frame().action(CommandId::VertexShader)->trigger(); },
        [&] { frame().action(CommandId::ObjectInfo)->trigger(); },
    };
    // The openers run one after another. Each modal dialog is rejected at the end of its check,
    // because the command that opened it does not return while the dialog is open.
    for (const auto& open : openers) {
        withModalDialog(open, [](QDialog& dialog) {
            EXPECT_EQ(controlsWithoutTooltip(dialog), std::vector<std::string>{})
                << dialog.objectName().toStdString();
            dialog.reject();
        });
    }
    // Controls with a key say it.
    EXPECT_TRUE(find<QPushButton>("generateSphereButton").toolTip().contains("Ctrl+G"));
    EXPECT_TRUE(find<QPushButton>("deleteMeshButton").toolTip().contains("Delete"));
}

TEST_F(NewUserWindowTest, MenusShowTheShortcutsOfTheirCommands) {
    const std::pair<CommandId, const char*> keyed[] = {
        {CommandId::GenerateSphere, "Ctrl+G"}, {CommandId::DisplaceMesh, "Ctrl+D"},
        {CommandId::TextureMapping, "Ctrl+T"}, {CommandId::VertexShader, "Ctrl+V"},
        {CommandId::FitObject, "F"},           {CommandId::GettingStarted, "F1"},
    };
    for (const auto& [command, keys] : keyed) {
        QAction* item = frame().action(command);
        ASSERT_NE(item, nullptr);
        // The shortcut is compared as portable text such as "Ctrl+G", the same on each platform.
        EXPECT_EQ(item->shortcut().toString(), QString::fromLatin1(keys))
            << item->text().toStdString();
    }
    // Ctrl+G acts wherever the focus is in the window, and opens the sphere dialog.
    frame().preview().setFocus();
    // The key goes to the preview and not to the panel that owns the Generate Sphere button, which
    // shows that the shortcut holds for the whole window.
    QTest::keyClick(&frame().preview(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(panel().sphereDialog()->isVisible());
}

TEST_F(NewUserWindowTest, F1OpensTheIllustratedGuideFromTheProgramItself) {
    QAction* help = frame().action(CommandId::GettingStarted);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(frame().helpMenu()->actions().contains(help));
    // Qt delivers shortcuts only in the active window, so the frame is activated before the key is
    // sent.
    frame().activateWindow();
    QTest::keyClick(&frame(), Qt::Key_F1);
    auto* guide = frame().findChild<QDialog*>(QStringLiteral("gettingStartedDialog"));
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(guide->windowTitle(), "Getting Started");
    auto* text = guide->findChild<QTextBrowser*>(QStringLiteral("guideText"));
    ASSERT_NE(text, nullptr);
    const QString plain = text->toPlainText();
    for (const char* topic :
         {"The first object", "The mesh stack", "Layers", "Textures", "The byte budget"})
        EXPECT_TRUE(plain.contains(QLatin1String(topic))) << topic;
    // Its pictures come with the program.
    const QString html = text->toHtml();
    int pictures = 0;
    for (const char* picture :
         {"qrc:/guide/window.png", "qrc:/guide/layer_properties.png", "qrc:/guide/rock.png"}) {
        EXPECT_TRUE(html.contains(QLatin1String(picture))) << picture;
        // The page uses a qrc URL while QImage wants a resource path, so mid(3) cuts "qrc" and
        // leaves ":/guide/window.png". A picture that fails to load is null and adds nothing, so
        // the sum must reach 3.
        pictures += !QImage(QString::fromLatin1(picture).mid(3)).isNull();
    }
    EXPECT_EQ(pictures, 3);
    // Asked again, the same window comes back.
    EXPECT_EQ(showGettingStartedGuide(&frame()), guide);
}

// ---- No drawing for nobody ---------------------------------------------------------

TEST_F(NewUserWindowTest, AHiddenOrMinimisedWindowIsNotRedrawnByTheTimer) {
    QTimer& timer = panel().redrawTimer();
    ASSERT_TRUE(timer.isActive()) << "Auto Redraw is on at start-up";
    // The duration of one screen refresh in whole milliseconds, rounded down: at 60 Hz it is 1000
    // / 60 = 16. A shorter timer interval would draw frames the screen never shows.
    const int refresh = static_cast<int>(1000.0 / frame().screen()->refreshRate());
    EXPECT_GE(timer.interval(), refresh) << "never faster than the screen";
    const int shown = frame().preview().framesDrawn();
    // Three intervals leave room for a late timer event. qWait keeps the event loop running,
    // without which the timer could not fire.
    QTest::qWait(3 * timer.interval());
    EXPECT_GT(frame().preview().framesDrawn(), shown) << "shown, it is redrawn";

    frame().hide();
    // The count is read after hide(), so a frame drawn up to that moment is not held against the
    // hidden window.
    const int hidden = frame().preview().framesDrawn();
    QTest::qWait(3 * timer.interval());
    EXPECT_EQ(frame().preview().framesDrawn(), hidden) << "hidden, it is not";
    // Minimising shows the window again in the sense of Qt, so a test for visibility alone would
    // not stop the drawing. The count must still equal the one taken after hiding.
    frame().showMinimized();
    QTest::qWait(3 * timer.interval());
    EXPECT_EQ(frame().preview().framesDrawn(), hidden) << "minimised, it is not";
}

}  // namespace
}  // namespace vorpel
