#pragma once
// "Quad Generation": the modeless dialog that replaces the mesh stack by a
// subdivided flat quad base entry built from its sliders.

#include <QDialog>

#include "ui/mesh_dialog_controls.h"

class QSlider;

namespace vorpel {

class PanelHooks;

class CQuadDlg : public QDialog {
    Q_OBJECT
  public:
    // Builds the dialog hidden, with the default quad in its sliders.
    CQuadDlg(PanelHooks& hooks, QWidget* parent);

    // Shows the dialog (the same window and values as last time) and raises it.
    void showDialog();

    // "Generate Quad": replaces the stack by one BaseQuad entry of the
    // sliders' values, evaluates, redraws and shows entry 0's counts.
    void generate();

  private:
    PanelHooks& hooks_;
    QSlider* columnsSlider_ = nullptr;
    QSlider* rowsSlider_ = nullptr;
    QSlider* sizeXSlider_ = nullptr;
    QSlider* sizeYSlider_ = nullptr;
    MeshInfoLabels info_;
};

}  // namespace vorpel
