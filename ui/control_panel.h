#pragma once
// CControls: the control panel in the right-hand column of the main window.
// It lists the mesh stack and the layers, carries the preview switches and the
// redraw timer, owns the modeless dialogs and runs the commands (their rules
// live in stack_commands, layer_commands and file_commands). It edits the one
// object directly and rebuilds its lists from it after every change.

#include <QByteArray>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "session/library_gpu.h"
#include "ui/panel_hooks.h"
#include "ui/stack_commands.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QShortcut;
class QSplitter;
class QTreeWidget;

namespace vorpel {

class CLayerPropertiesDlg;
class CLightingDlg;
class CPerspective;
class CQuadDlg;
class CSphereDlg;
class CTextureEditorDlg;
class CTextureViewerDlg;
class ObjectSession;
struct SessionChange;

inline constexpr int kControlPanelWidth = 350;
inline constexpr int kStartRedrawPeriodMs = 100;

// The redraw timer's next period after a draw of renderTimeMs: twice the draw
// time when the draw took longer than the period, else the period unchanged.
int NextRedrawPeriod(int periodMs, int renderTimeMs);

class CControls : public QWidget, public PanelHooks, private LibraryGpu {
    Q_OBJECT
  public:
    // Builds the controls and becomes the session's GPU side; the session
    // must outlive the panel.
    CControls(ObjectSession& session, QWidget* parent);
    ~CControls() override;

    // Links the 3D preview, the pane in row 0 of the main window's nested splitter.
    void linkPreview(QSplitter& nestedSplitter);

    // The start-up sequence: preview switches, "Auto Redraw" ticked and the
    // redraw timer running, the render mode list, one "Shaded VN" layer, the
    // lists, the modeless dialogs (hidden) and the viewer's "LIBRARY EMPTY".
    void startUp();

    // PanelHooks.
    CModelObject& object() override { return object_; }
    PreviewRenderer& renderer() override;
    // Evaluates the stack and repaints the preview at once; the lists are left
    // as they are (the commands rebuild them). An edit beyond the memory
    // budget is refused with a warning: the object goes back to its recorded
    // state (ObjectSession::evaluate).
    void RegenerateAndRedraw() override;

    // The owner of the object's replacements (load, import, New, undo).
    ObjectSession& session() { return session_; }
    // The one place where the window follows a change the session reports:
    // the lists, the dialogs, the texture viewer and the preview.
    void applySessionChange(const SessionChange& change);
    void RefreshLists() override;
    void RepaintPreview() override;
    void MakePreviewCurrent() override;
    void ObjectEdited(const QString& what, int mergeKey) override;
    void ShowStatusMessage(const QString& text) override;
    // The recorded state takes the setting in, so that the next edit's step
    // does not carry it and the object does not look edited.
    void PreviewSettingChanged() override;

    // Rebuilds every layer name and every entry name and description.
    void RefreshDescriptions();
    // Rebuilds the mesh stack list; with entries, also the Info counts of entry 0.
    void RefreshMeshList();
    void RefreshLayerList();

    // The lists' selected rows, -1 when none is selected.
    int selectedStackRow() const;
    int selectedLayer() const;

    // "Reset": puts the camera back during one immediate repaint.
    void ResetView();
    // The View menu's items flip a check box and run its handler.
    void toggleAutoRotate();
    void toggleAutoRedraw();
    void toggleShowBounds();
    // Shows the render time of the last draw in the Render Time field.
    void showRenderTime();
    // The mesh operation button's text follows displaceSubtract.
    void showMeshOperation();
    // The Info group's face and vertex counts.
    void showMeshCounts(uint32_t faceCount, uint32_t vertexCount);
    // The render mode chosen for the next added layer, -1 when none.
    int nextLayerMode() const;

    // The modeless dialogs (made hidden at start-up) and the modal vertex
    // shader editor.
    void showSphereDialog();
    void showQuadDialog();
    void showTextureViewer();
    void showTextureEditor();
    CTextureEditorDlg* textureEditor() const { return textureEditorDlg_; }
    void showLightingDialog();
    void runVertexShaderDialog();
    CSphereDlg* sphereDialog() const { return sphereDlg_; }
    CQuadDlg* quadDialog() const { return quadDlg_; }

    // What the commands tell the texture viewer and the layer dialog; nothing
    // before start-up has made them.
    void setLibraryState(int state);
    void refreshTextureList();
    void showLayerProperties(uint32_t layerIndex);
    void layerDeleted(uint32_t layerIndex);
    void layersExchanged(uint32_t from, uint32_t to);
    void layersReplaced();

    // Asked before "New" and "Load QDO" replace the object; false cancels the
    // command. None by default.
    void setDiscardGuard(std::function<bool()> mayDiscard) {
        discardGuard_ = std::move(mayDiscard);
    }
    bool mayDiscardObject() const { return !discardGuard_ || discardGuard_(); }
    // Whether replacing the object now would lose changes (the discard guard
    // then asks). None by default: nothing unsaved.
    void setUnsavedCheck(std::function<bool()> unsaved) { unsavedCheck_ = std::move(unsaved); }
    bool hasUnsavedChanges() const { return unsavedCheck_ && unsavedCheck_(); }
    // The QDO file the object belongs to (empty: none): where Save writes
    // and where the file dialogs open. The main window keeps it current.
    const QString& documentPath() const { return documentPath_; }
    void setDocumentPath(const QString& path) { documentPath_ = path; }

    QTimer& redrawTimer() { return redrawTimer_; }
    CPerspective* preview() const { return preview_; }

    // Reports that a command changed the file the object belongs to.
    // fileBytes: what the file holds, so that an object that differs from it
    // (a file without textures loaded over a library) shows as unsaved.
    void reportObjectLoaded(const QString& path, const QByteArray& fileBytes) {
        emit objectLoaded(path, fileBytes);
    }
    void reportObjectSaved(const QString& path) { emit objectSaved(path); }
    void reportLibraryImported(const QString& path) { emit libraryImported(path); }
    void reportObjectCleared() { emit objectCleared(); }

  signals:
    // After every change of the object: a short name of the edit and a merge
    // key (-1: a step of its own; equal non-negative keys in a row: one step).
    void objectEdited(const QString& what, int mergeKey);
    // The object was read from, or written to, path.
    void objectLoaded(const QString& path, const QByteArray& fileBytes);
    void objectSaved(const QString& path);
    void libraryImported(const QString& path);
    // "New" left the object as at start-up, belonging to no file.
    void objectCleared();

  private:
    void buildControls();
    QWidget* buildViewportGroup();
    QWidget* buildLayersGroup();
    QWidget* buildTextureLibraryGroup();
    QWidget* buildGenerateGroup();
    QWidget* buildMeshEffectGroup();
    QWidget* buildMeshStackGroup();
    QWidget* buildInfoGroup();
    void installAccelerators();
    void followFocusForArrowKeys(QWidget* focused);
    void createModelessDialogs();
    void redrawTick();
    int refreshIntervalMs() const;
    void autoRedrawClicked(bool checked);

    // LibraryGpu: the viewer says what happens while the preview's GL
    // context frees, generates and uploads the library.
    void releaseLibrary(TextureLibrary& library) override;
    void generateLibrary(TextureLibrary& library) override;
    void uploadLibrary(TextureLibrary& library) override;

    ObjectSession& session_;
    CModelObject& object_;
    CPerspective* preview_ = nullptr;
    QTimer redrawTimer_;
    std::function<bool()> discardGuard_;
    std::function<bool()> unsavedCheck_;
    QString documentPath_;

    QCheckBox* autoRotateCheck_ = nullptr;
    QCheckBox* autoRedrawCheck_ = nullptr;
    QCheckBox* showBoundsCheck_ = nullptr;
    QCheckBox* vertexProgramCheck_ = nullptr;
    QLineEdit* renderTimeEdit_ = nullptr;
    QComboBox* renderModeCombo_ = nullptr;
    QListWidget* layerList_ = nullptr;
    QPushButton* meshOperationButton_ = nullptr;
    QTreeWidget* meshStackList_ = nullptr;
    QLabel* polygonsLabel_ = nullptr;
    QLabel* vertexLabel_ = nullptr;
    // Up and Down move stack rows, unless another control that uses the
    // arrows has the focus.
    QList<QShortcut*> arrowShortcuts_;
    QMetaObject::Connection focusFollower_;

    CLightingDlg* lightingDlg_ = nullptr;
    CLayerPropertiesDlg* layerPropertiesDlg_ = nullptr;
    CTextureViewerDlg* textureViewerDlg_ = nullptr;
    CTextureEditorDlg* textureEditorDlg_ = nullptr;
    CSphereDlg* sphereDlg_ = nullptr;
    CQuadDlg* quadDlg_ = nullptr;
};

}  // namespace vorpel
