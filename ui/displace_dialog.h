#pragma once
// "Displace texture": the modal dialog that edits one Displace entry of the
// mesh stack in place, re-evaluating the stack after every change so that the
// preview follows each movement of a control.

#include <QDialog>
#include <QImage>
#include <cstdint>

class QComboBox;
class QLabel;
class QSlider;

namespace vorpel {

class PanelHooks;
struct DisplaceParams;
struct TextureImage;

class CDisplaceDlg : public QDialog {
    Q_OBJECT
  public:
    // Loads the controls from meshStack[entryIndex].displace and runs the
    // texture selection once: a stored texture id that names no texture of a
    // non-empty library becomes 0 and the stack is evaluated.
    // entryIndex: below the entry count; the entry is a Displace entry.
    CDisplaceDlg(PanelHooks& hooks, uint32_t entryIndex, QWidget* parent);

    // The selected texture's pixels as shown: row 0 of the texture at the
    // bottom. Null when no texture is selected or it has no pixels.
    const QImage& picture() const { return picture_; }

  private:
    DisplaceParams* params();
    void selectTexture(int item);
    void selectOperation(int item);
    void moveAmount(int position);
    void applyEdit(const QString& what, int mergeKey);
    void showPicture(const TextureImage* image);

    PanelHooks& hooks_;
    uint32_t entryIndex_;
    QLabel* pictureLabel_ = nullptr;
    QComboBox* textureCombo_ = nullptr;
    QComboBox* operationCombo_ = nullptr;
    QSlider* amountSlider_ = nullptr;
    QImage picture_;
    // Set while an amount change is evaluated: notifications that arrive
    // meanwhile do nothing.
    bool evaluatingAmount_ = false;
};

}  // namespace vorpel
