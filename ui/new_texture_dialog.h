#pragma once
// "New Texture": the size of a new texture (32 to 512 texels a side, as the
// library stores them) and its first operation.

#include <QDialog>
#include <cstdint>

class QComboBox;

namespace vorpel {

struct NewTextureChoice {
    uint16_t width = 256;
    uint16_t height = 256;
    uint8_t firstKind = 0;  // a TextureOpKind
};

class CNewTextureDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CNewTextureDlg(QWidget* parent = nullptr);
    NewTextureChoice choice() const;

  private:
    QComboBox* widthList_ = nullptr;
    QComboBox* heightList_ = nullptr;
    QComboBox* kindList_ = nullptr;
};

}  // namespace vorpel
