#pragma once
// What the dialogs may ask of the control panel that owns them. The control
// panel implements it; dialogs hold a reference and never reach into the
// panel's widgets.

#include <QString>

namespace vorpel {

class CModelObject;
class PreviewRenderer;

class PanelHooks {
  public:
    virtual ~PanelHooks() = default;

    // The one edited object.
    virtual CModelObject& object() = 0;
    // The preview engine of the 3D pane (camera, light, settings, textures on the GPU).
    virtual PreviewRenderer& renderer() = 0;

    // Re-evaluates the whole mesh stack and repaints the preview. The panel's
    // lists are rebuilt by RefreshLists (and by the command that opened a
    // modal dialog, once it closes).
    virtual void RegenerateAndRedraw() = 0;
    // Rebuilds the panel's lists (stack, layers) from the object.
    virtual void RefreshLists() = 0;
    // Repaints the 3D preview synchronously: it has drawn before this returns.
    virtual void RepaintPreview() = 0;
    // Makes the preview's GL context current, for GL calls outside a draw
    // (light colours, texture filters, compiling a vertex program).
    virtual void MakePreviewCurrent() = 0;

    // Called after every change of the object by a dialog, once the change is
    // applied: `what` names the edit for the Edit menu ("Displace amount"),
    // and consecutive changes with the same non-negative `mergeKey` (one
    // slider drag, one control) form one undo step.
    virtual void ObjectEdited(const QString& what, int mergeKey) = 0;

    // A setting of the preview that lives in a layer but not in the QDO file
    // (the outline size) changed: no undo step, no unsaved mark. Nothing by
    // default.
    virtual void PreviewSettingChanged() {}

    // Tells the user, in the main window's status bar, what an edit did
    // beyond what the dialog shows. Nothing by default.
    virtual void ShowStatusMessage(const QString& text) { (void)text; }
};

}  // namespace vorpel
