#pragma once
// Undo and redo, the live byte budget, never losing work, recent files, drops
// and exports, wired into the main window from one call:
// - Edit menu and toolbar: "Undo <what>" (Ctrl+Z, Alt+Backspace) and
//   "Redo <what>" (Ctrl+Shift+Z, Ctrl+Y) over every edit the control panel
//   reports;
// - a permanent status-bar field with the byte budget;
// - the title with the file name and a mark for unsaved changes; closing,
//   "New" and "Load QDO" with unsaved changes ask Save, Discard or Cancel;
// - an autosave to the state folder and the offer to restore it after a crash;
// - the last four QDO or QDL files in the File menu, and dropped files;
// - File > Export: mesh as OBJ, textures as PNG, C array to file.

#include <QObject>
#include <QString>

class QAction;
class QMenu;

namespace vorpel {

class Autosave;
class ByteBudgetField;
class CMainFrame;
class EditHistory;
class RecentFiles;

struct HistoryOptions {
    // Where the autosave lives; empty: Autosave::defaultFolder().
    QString stateFolder;
    // Offer to restore a crashed session's object once the event loop runs.
    bool offerRestoreAtStart = true;
};

inline constexpr const char* kUnsavedTitle = "Unsaved changes";
inline constexpr const char* kRestoreTitle = "Restore autosaved object";

class HistoryFeatures : public QObject {
    Q_OBJECT

  public:
    // The frame must have been created (CMainFrame::create); the features are
    // a child of the frame and live as long as it does.
    HistoryFeatures(CMainFrame& frame, const HistoryOptions& options);
    ~HistoryFeatures() override;

    EditHistory& history() { return *history_; }
    Autosave& autosave() { return *autosave_; }
    RecentFiles& recentFiles() { return *recentFiles_; }
    ByteBudgetField& budgetField() { return *budgetField_; }
    QAction* undoAction() const { return undoAction_; }
    QAction* redoAction() const { return redoAction_; }
    QMenu* exportMenu() const { return exportMenu_; }
    // The QDO file the object was last loaded from or saved to; empty for a new object.
    const QString& documentPath() const { return documentPath_; }

    // With unsaved changes, asks whether to save them first (`action` ends the
    // question: "before closing"); true when the object may be replaced.
    bool maySaveOrDiscard(const QString& action);

    // Offers the autosave of a session that crashed; true when it was restored.
    bool offerRestore();

    // A dropped or recent file: a .QDO file loads (after the unsaved-changes
    // question), a .QDL file is imported.
    void openFile(const QString& path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createEditActions();
    void createFileMenuItems();
    void rebuildRecentMenu();
    void connectControlPanel();
    void objectEdited(const QString& what, int mergeKey);
    void objectChanged();
    void setDocument(const QString& path);
    void updateTitle();
    void showStatus(const QString& text);

    CMainFrame& frame_;
    EditHistory* history_ = nullptr;
    Autosave* autosave_ = nullptr;
    RecentFiles* recentFiles_ = nullptr;
    ByteBudgetField* budgetField_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    QAction* recentSeparator_ = nullptr;
    QList<QAction*> recentActions_;
    QString documentPath_;
    QString baseTitle_;
};

// Creates the features on the frame (once) and returns them.
HistoryFeatures& installHistoryFeatures(CMainFrame& frame, const HistoryOptions& options = {});

// The features installed on the frame, or null.
HistoryFeatures* historyFeaturesOf(CMainFrame& frame);

}  // namespace vorpel
