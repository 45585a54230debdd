#pragma once
// "Sphere Generation": the modeless dialog that replaces the mesh stack by a
// superellipsoid base entry built from its controls.

#include <QDialog>

#include "ui/mesh_dialog_controls.h"

class QLineEdit;
class QPushButton;
class QSlider;

namespace vorpel {

class PanelHooks;
struct SphereParams;

class CSphereDlg : public QDialog {
    Q_OBJECT
  public:
    // Builds the dialog hidden, with the default sphere in its controls.
    CSphereDlg(PanelHooks& hooks, QWidget* parent);

    // Shows the dialog (the same window and values as last time) and raises it.
    void showDialog();

    // "Generate Sphere": when both edits hold 1..499, replaces the stack by one
    // BaseSphere entry of the controls' values, evaluates, redraws and shows
    // entry 0's counts; otherwise changes nothing and says nothing.
    void generate();

  private:
    bool readControls(SphereParams& params) const;

    PanelHooks& hooks_;
    QLineEdit* segmentsEdit_ = nullptr;
    QLineEdit* ringsEdit_ = nullptr;
    QSlider* n1Slider_ = nullptr;
    QSlider* n2Slider_ = nullptr;
    QSlider* sinPeriodSlider_ = nullptr;
    QSlider* cosPeriodSlider_ = nullptr;
    MeshInfoLabels info_;
};

}  // namespace vorpel
