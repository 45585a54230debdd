#pragma once
// "Texture Library Viewer": lists the textures of the object's library,
// previews the selected one upright at its natural size, shows the library
// state and switches one texture's linear filtering on the GPU. Created once,
// hidden, by the control panel.

#include <QDialog>
#include <QImage>
#include <memory>

namespace Ui {
class TextureViewerDialog;
}

namespace vorpel {

class PanelHooks;
struct TextureImage;

class CTextureViewerDlg : public QDialog {
    Q_OBJECT
  public:
    CTextureViewerDlg(PanelHooks& hooks, QWidget* parent);
    ~CTextureViewerDlg() override;

    // Shows the dialog as it was when it was last hidden.
    void showDialog();
    // Shows the text of a library state code (0..4; any other code shows
    // "Undefined state :?").
    void setLibraryState(int state);
    // Refills the list from the library ("Texture 0" ...), selects Texture 0
    // when there is one and shows the selection.
    void RefreshTextureList();

    // The preview of the selected texture; null when nothing is shown.
    const QImage& preview() const { return previewImage_; }

  private:
    void ShowSelectedTexture();
    void filterClicked(bool checked);

    PanelHooks& hooks_;
    std::unique_ptr<Ui::TextureViewerDialog> ui_;
    QImage previewImage_;
    bool shownBefore_ = false;
};

}  // namespace vorpel
