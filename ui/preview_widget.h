#pragma once
// CPerspective: the 3D preview pane. A QOpenGLWidget whose context the
// preview engine draws into: set-up, resizes, mouse moves and every frame go
// to the PreviewRenderer it owns, which draws the object's result mesh with
// every layer.

#include <QOpenGLWidget>
#include <functional>
#include <memory>

#include "render/preview_renderer.h"

namespace vorpel {

class CModelObject;

class CPerspective : public QOpenGLWidget {
    Q_OBJECT
  public:
    // The object must outlive the pane.
    CPerspective(CModelObject& object, QWidget* parent);
    ~CPerspective() override;

    PreviewRenderer& renderer() { return *renderer_; }

    // Creates the GL context and sets the renderer up, before the window is
    // shown (the window's native surface must exist: call winId() on it
    // first). Returns false when set-up failed; the set-up messages have then
    // been shown, in order. Later calls return the first result.
    bool setUpGl();
    const GlSetupReport& setupReport() const { return report_; }

    // Draws one frame now: the draw has run when this returns (also while the
    // window is hidden, into the pane's framebuffer).
    void repaintNow();
    // Frames drawn since the pane was made.
    int framesDrawn() const { return framesDrawn_; }
    // True while the pane can be seen: shown, in a window that is not
    // minimised. Periodic redraws skip a pane that cannot be seen.
    bool onScreen() const;

    // View > "Fit Object": frames the whole result mesh and redraws.
    void fitObject();

    // For tests: names of GL entry points that set-up must not find, as with
    // a driver that lacks them. Applies to panes set up afterwards.
    static void hideEntryPointsForTesting(std::function<bool(const char* name)> hidden);

  protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Nearer and farther, as the middle drag but gentler.
    void wheelEvent(QWheelEvent* event) override;

  private:
    CModelObject& object_;
    std::unique_ptr<PreviewRenderer> renderer_;
    GlSetupReport report_;
    bool initialized_ = false;
    bool messagesShown_ = false;
    int framesDrawn_ = 0;
};

}  // namespace vorpel
