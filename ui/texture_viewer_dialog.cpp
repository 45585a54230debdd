/*
 * Keeps a drop-down, a filter check box and a picture in step with the object's texture library.
 * The library is fetched through the panel hooks on each use rather than cached, and a list index
 * doubles as the texture id. Refilling the list ends in ShowSelectedTexture, which a change of
 * selection also runs. A click on the check box goes the other way: the flag is written to the
 * texture, then applied by the renderer, then the preview is repainted.
 */
#include "ui/texture_viewer_dialog.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSignalBlocker>
#include <cstring>

#include "model/model_object.h"
#include "render/preview_renderer.h"
#include "texture/gpu/texture_upload.h"
#include "texture/texture_library.h"
#include "ui/control_tooltips.h"
#include "ui/panel_hooks.h"
#include "ui/texture_picture.h"
#include "ui_texture_viewer_dialog.h"

namespace vorpel {

CTextureViewerDlg::CTextureViewerDlg(PanelHooks& panelHooks, QWidget* parent)
    : QDialog(parent), hooks_(panelHooks), ui_(std::make_unique<Ui::TextureViewerDialog>()) {
    setObjectName(QStringLiteral("textureViewerDialog"));
    ui_->setupUi(this);
    connect(ui_->textureList, &QComboBox::currentIndexChanged, this,
            &CTextureViewerDlg::ShowSelectedTexture);
    // clicked is emitted for user clicks but not for setChecked, so ShowSelectedTexture can set
    // the box without filterClicked writing back.
    connect(ui_->filterCheck, &QCheckBox::clicked, this, &CTextureViewerDlg::filterClicked);
    connect(ui_->reloadButton, &QPushButton::clicked, this, &CTextureViewerDlg::RefreshTextureList);
    connect(ui_->closeButton, &QPushButton::clicked, this, &QDialog::hide);
    RefreshTextureList();
    applyControlToolTips(*this);
}

// Defined here because unique_ptr needs the complete Ui type, which the header only
// forward-declares.
CTextureViewerDlg::~CTextureViewerDlg() = default;

// The first show centres the dialog on the mouse pointer, within the screen.
void CTextureViewerDlg::showDialog() {
    if (!shownBefore_) {
        shownBefore_ = true;
        adjustSize();
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(QCursor::pos());
        // Null when the pointer is on no screen; the dialog then stays centred on it, unclamped.
        if (const QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
            const QRect area = screen->availableGeometry();
            // The outer max wins when the dialog is larger than the area, keeping its left edge
            // visible. With an area of 0 to 1919 and a width of 400, left is at most 1519.
            frame.moveLeft(
                std::max(area.left(), std::min(frame.left(), area.right() - frame.width())));
            frame.moveTop(
                std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height())));
        }
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void CTextureViewerDlg::setLibraryState(int state) {
    ui_->libraryStateText->setText(QString::fromLatin1(LibraryStateText(state)));
}

// Texture 0 is selected whenever there is one, so that a library of a single
// texture shows it too.
void CTextureViewerDlg::RefreshTextureList() {
    const uint32_t count = hooks_.object().textures.count();
    {
        // Without the blocker, clearing and refilling would run ShowSelectedTexture on a
        // half-filled list.
        const QSignalBlocker blocker(ui_->textureList);
        ui_->textureList->clear();
        for (uint32_t id = 0; id < count; ++id)
            ui_->textureList->addItem(QStringLiteral("Texture %1").arg(id));
        ui_->textureList->setCurrentIndex(count > 0 ? 0 : -1);
    }
    ShowSelectedTexture();
}

void CTextureViewerDlg::ShowSelectedTexture() {
    previewImage_ = QImage();
    ui_->previewPicture->clear();
    const int selected = ui_->textureList->currentIndex();
    TextureLibrary& library = hooks_.object().textures;
    // The index is -1 for an empty list, and the library may have shrunk since the list was
    // filled.
    if (selected < 0 || static_cast<uint32_t>(selected) >= library.count()) return;
    const TextureImage& image = library.texture(static_cast<uint32_t>(selected)).image;
    ui_->filterCheck->setChecked(image.linearFilter == 1);
    previewImage_ = texturePicture(image);
    if (!previewImage_.isNull()) ui_->previewPicture->setPixmap(QPixmap::fromImage(previewImage_));
}

void CTextureViewerDlg::filterClicked(bool checked) {
    const int selected = ui_->textureList->currentIndex();
    TextureLibrary& library = hooks_.object().textures;
    if (selected < 0 || static_cast<uint32_t>(selected) >= library.count()) return;
    TextureImage& image = library.texture(static_cast<uint32_t>(selected)).image;
    image.linearFilter = checked ? 1 : 0;
    hooks_.MakePreviewCurrent();
    hooks_.renderer().applyTextureFilter(image);
    hooks_.RepaintPreview();
}

}  // namespace vorpel
