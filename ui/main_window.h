#pragma once
// CMainFrame: the modeler's main window. Menus, the two toolbars and the
// status bar come from the command table; the client area is an outer
// splitter with the control panel (350 pixels) on the right and, on the
// left, a nested splitter with the 3D preview above the 45-pixel stage slider.
// Every command goes to the control panel.

#include <QMainWindow>
#include <functional>
#include <map>

#include "ui/action_table.h"

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;

namespace vorpel {

class CControls;
class CDlgAnim;
class CModelObject;
class CPerspective;

inline constexpr int kSliderPaneHeight = 45;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Builds menus, toolbars, status bar and the panes, hidden; create() then
    // sets up the preview's GL. The object must outlive the frame.
    explicit CMainFrame(CModelObject& object, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Creates the preview's GL context and runs the control panel's start-up.
    // When GL set-up fails, shows the set-up messages and then "Error setting
    // up splitter frames!" / "Init Error!" and returns false: the window must
    // not be shown. Call once, before show().
    bool create();

    // Keeps the window geometry and toolbar layout in the settings store
    // (organisation and application "Vorpel"): restores them now and saves
    // them when the window closes. Off by default, so that tests start alike.
    void rememberLayout();

    // Asked when the window is about to close; false keeps it open. None by
    // default.
    void setCloseGuard(std::function<bool()> mayClose) { closeGuard_ = std::move(mayClose); }

    // Loads a QDO file, or imports a QDL file (by its extension, in any case),
    // as the command-line file of the program.
    void openFile(const QString& path);

    CControls& controls() const { return *controls_; }
    // The right-hand pane: the control panel in a scroll area, 350 pixels wide.
    QWidget& controlPanelPane() const;
    CPerspective& preview() const { return *preview_; }
    CDlgAnim& sliderPane() const { return *sliderPane_; }
    QSplitter& outerSplitter() const { return *outerSplitter_; }
    QSplitter& nestedSplitter() const { return *nestedSplitter_; }

    QMenu* fileMenu() const { return fileMenu_; }
    // Empty and hidden until actions are added to it; then it shows, between
    // File and View. editToolBar() likewise.
    QMenu* editMenu() const { return editMenu_; }
    QMenu* viewMenu() const { return viewMenu_; }
    QMenu* meshesMenu() const { return meshesMenu_; }
    QMenu* helpMenu() const { return helpMenu_; }
    QToolBar* standardToolBar() const { return standardToolBar_; }
    QToolBar* operationsToolBar() const { return operationsToolBar_; }
    QToolBar* editToolBar() const { return editToolBar_; }

    // The action of a command of the command table.
    QAction* action(CommandId command) const;

    // Puts the panes back to their sizes: the panel 350 pixels wide, the
    // slider pane 45 pixels high, the preview the rest (at least 1 pixel wide).
    void layOutPanes();

    // Command handlers, one per row of the command table.
    void newObject(bool);
    void saveObject(bool);
    void takeScreenshot(bool);
    void loadObject(bool);
    void importLibrary(bool);
    void exitProgram(bool);
    void showStandardToolbar(bool checked);
    void showOperationsToolbar(bool checked);
    void showStatusBar(bool checked);
    void toggleAutoRotate(bool);
    void toggleAutoRedraw(bool);
    void resetViewport(bool);
    void toggleBoundBox(bool);
    void showTextureLibrary(bool);
    void showLighting(bool);
    void editVertexShader(bool);
    void generateSphere(bool);
    void generateQuad(bool);
    void displaceMesh(bool);
    void cloneMesh(bool);
    void recalculateNormals(bool);
    void changeTextureMapping(bool);
    void showObjectInfo(bool);
    void showAbout(bool);
    void fitObject(bool);
    void showGettingStarted(bool);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createMenus();
    QToolBar* createToolBar(ToolbarId toolbar, const QString& title, const QString& objectName,
                            const QString& imagePath);
    void createEditPlaces();
    void createStatusBar();
    void createPanes();
    void followVisibility();

    CModelObject& object_;
    std::map<CommandId, QAction*> actions_;
    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* meshesMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QToolBar* standardToolBar_ = nullptr;
    QToolBar* operationsToolBar_ = nullptr;
    QToolBar* editToolBar_ = nullptr;
    QLabel* readyLabel_ = nullptr;
    QSplitter* outerSplitter_ = nullptr;
    QSplitter* nestedSplitter_ = nullptr;
    CControls* controls_ = nullptr;
    CPerspective* preview_ = nullptr;
    CDlgAnim* sliderPane_ = nullptr;
    bool ready_ = false;
    bool rememberLayout_ = false;
    std::function<bool()> closeGuard_;
};

}  // namespace vorpel
