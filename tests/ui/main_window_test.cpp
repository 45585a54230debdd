// The main window: start-up state, menus and toolbars from the command table,
// the pane sizes, the toolbar check marks, the About box, the Edit places,
// the panel's accelerators and a GL set-up that fails.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <cstring>

#include "session/object_session.h"
#include "ui/about_box.h"
#include "ui/preview_widget.h"
#include "ui/slider_pane.h"
#include "ui/sphere_dialog.h"
#include "ui/support/window_fixture.h"

namespace vorpel::test {
namespace {

// Menu items as text, separators as "-".
std::vector<std::string> itemsOf(const QMenu& menu) {
    std::vector<std::string> items;
    for (const QAction* action : menu.actions()) {
        // The text keeps its & markers, so the expected lists also fix the mnemonic letters. A
        // submenu appears as one item under its title.
        items.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    }
    return items;
}

// Names buttons by tool tip, which Qt derives from the action's text when none was set.
std::vector<std::string> buttonsOf(const QToolBar& bar) {
    std::vector<std::string> buttons;
    for (const QAction* action : bar.actions()) {
        buttons.push_back(action->isSeparator() ? "-" : action->toolTip().toStdString());
    }
    return buttons;
}

using Items = std::vector<std::string>;

// These tests work on the window from outside: they trigger actions from the command table or
// click controls found by object name, then check the widgets, the renderer settings, the object
// and the recorded messages. The failing start-up at the end is a plain TEST, because it needs a
// frame whose create() is refused and has to put its own hooks in place first.
class MainWindowTest : public WindowFixture {};

TEST_F(MainWindowTest, StartsWithOneShadedLayerAnEmptyStackAndTheSwitchesOfStartUp) {
    EXPECT_EQ(layerRows(), Items{"Shaded VN"});
    EXPECT_TRUE(stackRows().empty());
    auto& stack = find<QTreeWidget>("meshStackList");
    ASSERT_EQ(stack.columnCount(), 2);
    EXPECT_EQ(stack.headerItem()->text(0), "Mesh");
    EXPECT_EQ(stack.headerItem()->text(1), "Data");
    EXPECT_TRUE(find<QCheckBox>("autoRedrawCheck").isChecked());
    EXPECT_FALSE(find<QCheckBox>("autoRotateCheck").isChecked());
    EXPECT_FALSE(find<QCheckBox>("showBoundsCheck").isChecked());
    EXPECT_FALSE(find<QCheckBox>("vertexProgramCheck").isChecked());
    EXPECT_EQ(find<QPushButton>("meshOperationButton").text(), "Mesh operation: ADD");
    EXPECT_EQ(find<QLabel>("polygonsLabel").text(), "0");
    EXPECT_EQ(find<QLabel>("vertexLabel").text(), "0");
    EXPECT_EQ(find<QComboBox>("renderModeCombo").currentText(), "Shaded VN");
    EXPECT_EQ(find<QComboBox>("renderModeCombo").count(), 10);
    // The timer belongs to the Auto Redraw box checked above: it runs while the box is on and
    // stops when it is turned off.
    EXPECT_TRUE(panel().redrawTimer().isActive());
    EXPECT_EQ(panel().redrawTimer().interval(), 100);
    EXPECT_EQ(find<QLabel>("readyLabel").text(), "Ready");
    // Only the beginning is compared, so the rest of the title may vary.
    EXPECT_TRUE(frame().windowTitle().startsWith("Vorpel - "));
    EXPECT_EQ(object().entryCount(), 0u);
    EXPECT_EQ(object().textures.count(), 0u);
    EXPECT_FALSE(messages.messages.size() > 1)
        << "start-up shows at most the vertex program notice";
}

TEST_F(MainWindowTest, MenusHoldEveryItemAndSeparatorInOrder) {
    // The two separators in a row before "&Exit" are both expected; itemsOf() does not merge
    // neighbours.
    EXPECT_EQ(itemsOf(*frame().fileMenu()),
              (Items{"New", "-", "&Save QDO", "Save &As...", "Save S&creenshot", "-",
                     "&Load QDO...", "Import QD&L (Texture Library)", "Import Texture Recipe...",
                     "-", "&Export", "-", "-", "&Exit"}));
    // These are the entries behind the "&Export" item, which the File menu lists by title only.
    EXPECT_EQ(itemsOf(*frame().exportMenu()),
              (Items{"Mesh as OBJ...", "glTF...", "Textures as PNG...", "Texture Library (QDL)...",
                     "Texture Recipe (text)...", "C array to file..."}));
    EXPECT_EQ(itemsOf(*frame().viewMenu()),
              (Items{"Standard &Toolbar", "&Basic Operations Toolbar", "&Status Bar", "-",
                     "Auto &Rotate", "Auto Re&draw", "-", "Reset Viewport", "&Fit Object",
                     "&Bound Box", "-", "Texture Library", "Texture Editor", "Lighting properties",
                     "Vertex Shader editor (beta!)"}));
    EXPECT_EQ(itemsOf(*frame().meshesMenu()),
              (Items{"Generate Sphere", "Generate Quad", "-", "Displace Mesh", "Clone last Mesh",
                     "-", "Recalculate mesh normals", "Change texture mapping"}));
    EXPECT_EQ(itemsOf(*frame().helpMenu()), (Items{"&Getting Started", "-", "&About Vorpel..."}));

    // The shortcuts are the ones the menus show; Ctrl+G is not Save's.
    EXPECT_EQ(frame().action(CommandId::SaveObject)->shortcut(), QKeySequence(QKeySequence::Save));
    // A standard key stands for a role and resolves to the platform's own keys, so these checks do
    // not depend on one desktop's habits.
    EXPECT_EQ(frame().action(CommandId::LoadObject)->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(frame().action(CommandId::NewObject)->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(frame().action(CommandId::Exit)->shortcut(), QKeySequence(QKeySequence::Quit));
    // The long status tip and the short tool tip are separate texts; the toolbar test finds this
    // command under the short one.
    EXPECT_EQ(frame().action(CommandId::NewObject)->statusTip(),
              "Resets the object library (Mesh, Layers and textures)");
    EXPECT_EQ(frame().action(CommandId::NewObject)->toolTip(), "Reset all");
}

TEST_F(MainWindowTest, ToolbarsShowTheirButtonsInOrderWithImages) {
    EXPECT_EQ(buttonsOf(*frame().standardToolBar()),
              (Items{"Reset all", "-", "Open QDO", "Save QDO", "TGA screenshot", "-",
                     "Object information", "-", "About"}));
    EXPECT_EQ(buttonsOf(*frame().operationsToolBar()),
              (Items{"Import QDL", "Texture library viewer", "Texture Editor", "Fit Object", "-",
                     "Change Lights", "Vertex Shader editor (beta!)", "-", "Generate a sphere",
                     "Generate a Quad", "Clone last mesh", "Displace", "Change texture mapping",
                     "Recalculate mesh normals"}));
    for (QToolBar* bar : {frame().standardToolBar(), frame().operationsToolBar()}) {
        EXPECT_EQ(bar->windowTitle().isEmpty(), false);
        EXPECT_EQ(bar->iconSize(), QSize(32, 32));
        for (const QAction* action : bar->actions()) {
            // A separator is an action too, but has no icon to check.
            if (action->isSeparator()) continue;
            EXPECT_FALSE(action->icon().isNull()) << action->toolTip().toStdString();
        }
    }
    EXPECT_EQ(frame().standardToolBar()->windowTitle(), "Standard Toolbar");
    EXPECT_EQ(frame().operationsToolBar()->windowTitle(), "Basic Operations Toolbar");
}

TEST_F(MainWindowTest, HidingTheOperationsToolbarFromTheViewMenuClearsItsCheckMark) {
    QAction* item = frame().action(CommandId::OperationsToolbar);
    // The toolbar has to start visible, or the first trigger would show it and the checks below
    // would be the wrong way round.
    ASSERT_TRUE(item->isChecked());
    item->trigger();
    // isVisible() is true only when the parents are shown as well, so this needs a frame that is
    // on screen.
    EXPECT_FALSE(frame().operationsToolBar()->isVisible());
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(frame().operationsToolBar()->isVisible());
    EXPECT_TRUE(item->isChecked());

    QAction* statusItem = frame().action(CommandId::StatusBar);
    statusItem->trigger();
    EXPECT_FALSE(frame().statusBar()->isVisible());
    EXPECT_FALSE(statusItem->isChecked());
}

TEST_F(MainWindowTest, ResizesGiveThePanel350PixelsAndTheSliderPane45) {
    struct SizeCase {
        int width, height;
        int previewWidth;  // -1: the rest of the width
    };
    // The 300 pixel window is narrower than the panel alone. The panel keeps its 350 and the
    // preview shrinks to a single pixel instead of vanishing. The other sizes leave the preview
    // whatever the panel and the splitter handle do not use.
    const SizeCase kSizes[] = {{1000, 700, -1}, {800, 900, -1}, {300, 600, 1}, {1200, 400, -1}};
    for (const SizeCase& size : kSizes) {
        frame().resize(size.width, size.height);
        // Lets the event loop deliver the resize and lay out both splitters; measured at once, the
        // panes could still have their old sizes.
        QTest::qWait(50);
        const int expectedPreview =
            size.previewWidth > 0
                ? size.previewWidth
                : frame().centralWidget()->width() - 350 - frame().outerSplitter().handleWidth();
        EXPECT_EQ(frame().controlPanelPane().width(), 350) << size.width << " x " << size.height;
        // Shorter than its controls, the panel scrolls, never clipped at the side.
        auto* scroll = qobject_cast<QScrollArea*>(&frame().controlPanelPane());
        ASSERT_NE(scroll, nullptr);
        // A visible scroll bar takes its width out of the 350 pixels: with a bar of 16 the
        // controls get 334. A hidden one counts as 0, since its width() need not be zero.
        const int scrollBar =
            scroll->verticalScrollBar()->isVisible() ? scroll->verticalScrollBar()->width() : 0;
        EXPECT_EQ(frame().controls().width() + scrollBar, 350)
            << size.width << " x " << size.height;
        EXPECT_EQ(frame().preview().width(), expectedPreview) << size.width << " x " << size.height;
        EXPECT_EQ(frame().sliderPane().height(), 45) << size.width << " x " << size.height;
        // Preview, handle and slider pane must add up to the full height of the nested splitter,
        // so the preview takes all the change in height.
        EXPECT_EQ(frame().preview().height() + 45 + frame().nestedSplitter().handleWidth(),
                  frame().nestedSplitter().height());
    }
}

TEST_F(MainWindowTest, AboutBoxShowsTheVersionLines) {
    // The box is never shown; its labels exist as soon as it is constructed and can be found by
    // name.
    CAboutBox about(&frame());
    EXPECT_EQ(about.windowTitle(), "About Vorpel tool");
    const struct {
        const char* name;
        const char* text;
    } kLines[] = {{"aboutTitle", "Vorpel tool (QDO)"},
                  {"aboutVersion", "Version 0.71"},
                  {"qdtVersion", "QDT file version: 15"},
                  {"qdlVersion", "QDL file version: 15"},
                  {"qdoVersion", "QDO file version: 2"}};
    for (const auto& line : kLines) {
        auto* label = about.findChild<QLabel*>(line.name);
        ASSERT_NE(label, nullptr) << line.name;
        EXPECT_EQ(label->text(), line.text);
    }
    // A picture that failed to load would leave a null pixmap on the label.
    EXPECT_FALSE(about.findChild<QLabel*>("aboutPicture")->pixmap().isNull());
}

TEST_F(MainWindowTest, UndoAndRedoFollowTheEditsInTheEditMenuAndToolbar) {
    QAction* undo = frame().action(CommandId::Undo);
    QAction* redo = frame().action(CommandId::Redo);
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    // A menu bar holds its menus as actions, so the Edit menu is looked up through its
    // menuAction().
    const QList<QAction*> bar = frame().menuBar()->actions();
    EXPECT_EQ(bar.indexOf(frame().editMenu()->menuAction()), 1) << "between File and View";
    EXPECT_EQ(itemsOf(*frame().editMenu()), (Items{"&Undo", "&Redo"}));
    // Compares pointers, so the toolbar must hold the very same actions as the command table. One
    // change of text or enabled state then shows wherever they are used.
    EXPECT_EQ(frame().editToolBar()->actions(), (QList<QAction*>{undo, redo}));
    EXPECT_FALSE(undo->isEnabled()) << "nothing to undo at start";
    // listFromString() splits at the semicolon, so each action has two shortcuts and their order
    // counts.
    EXPECT_EQ(undo->shortcuts(), QKeySequence::listFromString("Ctrl+Z; Alt+Backspace"));
    EXPECT_EQ(redo->shortcuts(), QKeySequence::listFromString("Ctrl+Shift+Z; Ctrl+Y"));

    click("addLayerButton");
    ASSERT_EQ(object().layerCount(), 2u);
    EXPECT_TRUE(undo->isEnabled());
    // The item takes on the name of the edit it would undo. With nothing to undo it was the bare
    // "&Undo" checked above.
    EXPECT_EQ(undo->text(), "&Undo Add Layer");
    undo->trigger();
    EXPECT_EQ(object().layerCount(), 1u);
    // Undo has to refresh the panel's list as well as the object, or the removed layer would still
    // be shown.
    EXPECT_EQ(layerRows(), Items{"Shaded VN"});
    EXPECT_EQ(redo->text(), "&Redo Add Layer");
    redo->trigger();
    EXPECT_EQ(object().layerCount(), 2u);
}

TEST_F(MainWindowTest, CtrlGInThePanelShowsTheSphereDialogAndNeverSaves) {
    find<QPushButton>("regenerateAllButton").setFocus();
    // The key goes to a button inside the panel, so the accelerator must work while a child
    // control has the focus.
    QTest::keyClick(&find<QPushButton>("regenerateAllButton"), Qt::Key_G, Qt::ControlModifier);
    // Checked before use, since the accessor returns a pointer and the next line dereferences it.
    ASSERT_NE(panel().sphereDialog(), nullptr);
    EXPECT_TRUE(panel().sphereDialog()->isVisible());
    // An empty list shows that the key press asked for no file.
    EXPECT_TRUE(files.requests.empty());
}

TEST_F(MainWindowTest, ViewItemsFlipThePanelsCheckBoxes) {
    // The menu item, the panel's check box and the renderer setting stand for one state, so
    // triggering the item must change the other two.
    frame().action(CommandId::AutoRotate)->trigger();
    EXPECT_TRUE(find<QCheckBox>("autoRotateCheck").isChecked());
    EXPECT_TRUE(panel().renderer().settings.autoRotate);
    frame().action(CommandId::BoundBox)->trigger();
    EXPECT_TRUE(panel().renderer().settings.showBounds);
    // Auto Redraw starts switched on, unlike the other two, so one trigger turns it off and must
    // stop the timer with it.
    frame().action(CommandId::AutoRedraw)->trigger();
    EXPECT_FALSE(find<QCheckBox>("autoRedrawCheck").isChecked());
    EXPECT_FALSE(panel().redrawTimer().isActive());
    for (CommandId command : {CommandId::AutoRotate, CommandId::AutoRedraw, CommandId::BoundBox}) {
        EXPECT_FALSE(frame().action(command)->isCheckable()) << "the state shows on the panel only";
    }
}

// A driver without multitexturing: the set-up messages in turn, then the
// frame's own, and no window.
TEST(MainWindowGlFailure, MissingMultitextureReportsAndRefusesToStart) {
    keepGlDriverLoaded();
    RecordingMessagePresenter messages;
    // Installs a pointer to a local object, so it has to be withdrawn before the function ends.
    setMessagePresenter(&messages);
    // Hides a single entry point by exact name and leaves the others as the driver gives them, so
    // the multitexture check alone causes the failure.
    CPerspective::hideEntryPointsForTesting(
        [](const char* name) { return std::strcmp(name, "glActiveTextureARB") == 0; });
    {
        // The inner block destroys the frame and then the session while the hook and the presenter
        // are still installed. A message sent during destruction would thus be recorded and break
        // the count of three.
        ObjectSession session;
        CMainFrame frame(session);
        EXPECT_FALSE(frame.create());
    }
    // The hook is static and would outlive this test, making later windows in the same process
    // fail too.
    CPerspective::hideEntryPointsForTesting(nullptr);
    setMessagePresenter(nullptr);

    // Stops here on a different count, because the lines below index all three messages.
    ASSERT_EQ(messages.messages.size(), 3u);
    // The messages run from cause to consequence: the missing feature, then the OpenGL set-up that
    // gave up on it, then the frame that could not build its splitters. Their order shows how the
    // failure is passed upwards.
    EXPECT_EQ(messages.messages[0].text, "Vorpel needs Multitexturing support");
    EXPECT_EQ(messages.messages[0].title, "InitOpenGL problem");
    EXPECT_EQ(messages.messages[1].text, "Error setting up OpenGL!");
    EXPECT_EQ(messages.messages[1].title, "Init Error!");
    EXPECT_EQ(messages.messages[1].icon, MessageIcon::Error);
    EXPECT_EQ(messages.messages[2].text, "Error setting up splitter frames!");
    EXPECT_EQ(messages.messages[2].title, "Init Error!");
    EXPECT_EQ(messages.messages[2].icon, MessageIcon::Error);
}

}  // namespace
}  // namespace vorpel::test
