#pragma once
// CMainFrame: the modeler's main window. Menus, the three toolbars and the
// status bar come from the command table; the client area is an outer
// splitter with the control panel (350 pixels) on the right and, on the
// left, a nested splitter with the 3D preview above the 45-pixel stage slider.
// The window keeps the edit history (undo and redo), the byte budget field
// in the status bar and, once it keeps the user's work, the title with the
// document's name, the autosave, the unsaved-changes questions, the recent
// files and dropped files.

#include <QMainWindow>
#include <QString>
#include <map>
#include <memory>

#include "ui/action_table.h"

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;

namespace vorpel {

class Autosave;
class ByteBudgetField;
class CControls;
class CDlgAnim;
class DocumentTitle;
class EditHistory;
class RecentFiles;
class CModelObject;
class CPerspective;
class ObjectSession;

inline constexpr int kSliderPaneHeight = 45;

struct WorkOptions {
    // Where the autosave lives; empty: Autosave::defaultFolder().
    QString stateFolder;
    // Offer to restore a crashed session's object once the event loop runs.
    bool offerRestoreAtStart = true;
};

class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    // Builds menus, toolbars, status bar and the panes, hidden; create() then
    // sets up the preview's GL. The session must outlive the frame.
    explicit CMainFrame(ObjectSession& session, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Creates the preview's GL context, runs the control panel's start-up and
    // starts the edit history from the object it leaves. When GL set-up
    // fails, shows the set-up messages and then "Error setting up splitter
    // frames!" / "Init Error!" and returns false: the window must not be
    // shown. Call once, before show().
    bool create();

    // From now on, keeps the user's work: the title names the document and
    // marks unsaved changes, closing, "New" and "Load QDO" with unsaved
    // changes ask Save, Discard or Cancel, the object is autosaved to
    // options.stateFolder, the File menu lists the recent files and dropped
    // files open; with offerRestoreAtStart, a crashed session's object is
    // offered once the event loop runs. Call once, after create().
    void keepWork(const WorkOptions& options = {});

    // Keeps the window geometry and toolbar layout in the settings store
    // (organisation and application "Vorpel"): restores them now and saves
    // them when the window closes. Off by default, so that tests start alike.
    void rememberLayout();

    // Loads a QDO file, or imports a QDL file (by its extension, in any case),
    // as the command-line file of the program.
    void openFile(const QString& path);
    // A dropped or recent file: one that no longer exists is reported and
    // leaves the recent list; a .QDO file loads after the unsaved-changes
    // question; a .QDL file is imported.
    void openDocument(const QString& path);

    // With unsaved changes (while keeping work), asks whether to save them
    // first (`action` ends the question: "before closing"); true when the
    // object may be replaced.
    bool maySaveOrDiscard(const QString& action);
    // Offers the autosave of a session that crashed; true when it was restored.
    bool offerRestore();

    // A command's result in the status bar for a few seconds; empty: nothing.
    void showStatus(const QString& text);

    CControls& controls() const { return *controls_; }
    // The right-hand pane: the control panel in a scroll area, 350 pixels wide.
    QWidget& controlPanelPane() const;
    CPerspective& preview() const { return *preview_; }
    CDlgAnim& sliderPane() const { return *sliderPane_; }
    QSplitter& outerSplitter() const { return *outerSplitter_; }
    QSplitter& nestedSplitter() const { return *nestedSplitter_; }
    // Made by create().
    EditHistory& history() const { return *history_; }
    ByteBudgetField& budgetField() const { return *budgetField_; }
    // Made by keepWork(); null before.
    RecentFiles* recentFiles() const { return recentFiles_; }
    Autosave* autosave() const { return autosave_; }
    // The QDO file the object was last loaded from or saved to; empty for a new object.
    const QString& documentPath() const;

    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* exportMenu() const { return exportMenu_; }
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

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void createActions();
    void createMenus();
    QToolBar* createToolBar(ToolbarId toolbar, const QString& title, const QString& objectName,
                            const QString& imagePath);
    void createStatusBar();
    void createPanes();
    void followVisibility();
    void startHistory();
    void followControlPanel();
    void rebuildRecentMenu();
    void objectEdited(const QString& what, int mergeKey);
    // The object belongs to path now; onDisk: what the file holds (null: the
    // object as it is, just saved or made new).
    void setDocument(const QString& path, const std::vector<uint8_t>* onDisk = nullptr);
    // An undo or redo brought back the file the object belonged to.
    void followHistoryDocument(const QString& path);
    void updateTitle();

    ObjectSession& session_;
    std::map<CommandId, QAction*> actions_;
    QMenu* fileMenu_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* meshesMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QToolBar* standardToolBar_ = nullptr;
    QToolBar* operationsToolBar_ = nullptr;
    QToolBar* editToolBar_ = nullptr;
    QLabel* readyLabel_ = nullptr;
    ByteBudgetField* budgetField_ = nullptr;
    QSplitter* outerSplitter_ = nullptr;
    QSplitter* nestedSplitter_ = nullptr;
    CControls* controls_ = nullptr;
    CPerspective* preview_ = nullptr;
    CDlgAnim* sliderPane_ = nullptr;
    EditHistory* history_ = nullptr;
    Autosave* autosave_ = nullptr;
    RecentFiles* recentFiles_ = nullptr;
    QList<QAction*> recentActions_;
    std::unique_ptr<DocumentTitle> title_;
    bool ready_ = false;
    std::vector<uint8_t> untitledSaved_;
    bool rememberLayout_ = false;
    bool keepingWork_ = false;
};

}  // namespace vorpel
