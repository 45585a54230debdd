#pragma once
// "Lighting": the light's position inside a symmetric range, its diffuse and
// ambient colours and its Enable flag. Created once, hidden, by the control
// panel; every change goes to GL light 0 at once.

#include <QDialog>
#include <cstdint>
#include <memory>

namespace Ui {
class LightingDialog;
}

class QSlider;

namespace vorpel {

class PanelHooks;
struct LightSettings;

class CLightingDlg : public QDialog {
    Q_OBJECT
  public:
    CLightingDlg(PanelHooks& hooks, QWidget* parent);
    ~CLightingDlg() override;

    // Attaches the preview's light (hooks_.renderer().light), sets the sliders
    // and the Enable box from it, snaps its coordinates to the slider grid
    // and shows the dialog.
    void showDialog();

    // The light coordinates span -maxRange/2 .. +maxRange/2; 8 at start.
    int32_t maxRange() const { return range_; }

  private:
    void sliderMoved(int axis, int position);
    void rangeEdited(const QString& text);
    void recomputePosition();
    void pickColour(float (&colour)[4], const QString& title, void (*give)(PanelHooks&));
    void resetColours();
    void givePosition();
    QSlider* slider(int axis) const;

    PanelHooks& hooks_;
    std::unique_ptr<Ui::LightingDialog> ui_;
    LightSettings* light_ = nullptr;
    int32_t range_ = 8;
};

}  // namespace vorpel
