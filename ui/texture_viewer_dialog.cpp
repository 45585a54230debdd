#include "ui/control_tooltips.h"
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
#include "ui/panel_hooks.h"
#include "ui_texture_viewer_dialog.h"

namespace vorpel {

QImage texturePreviewImage(const TextureImage& image) {
    if (!image.hasPixels() || image.components != 3) return QImage();
    const int width = image.width;
    const int height = image.height;
    QImage picture(width, height, QImage::Format_RGB888);
    const size_t rowBytes = size_t{3} * static_cast<size_t>(width);
    for (int line = 0; line < height; ++line) {
        const size_t row = static_cast<size_t>(height - 1 - line);
        std::memcpy(picture.scanLine(line), image.pixels.data() + row * rowBytes, rowBytes);
    }
    return picture;
}

CTextureViewerDlg::CTextureViewerDlg(PanelHooks& panelHooks, QWidget* parent)
    : QDialog(parent), hooks(panelHooks), ui(std::make_unique<Ui::TextureViewerDialog>()) {
    setObjectName(QStringLiteral("textureViewerDialog"));
    ui->setupUi(this);
    connect(ui->textureList, &QComboBox::currentIndexChanged, this, &CTextureViewerDlg::ShowSelectedTexture);
    connect(ui->filterCheck, &QCheckBox::clicked, this, &CTextureViewerDlg::filterClicked);
    connect(ui->reloadButton, &QPushButton::clicked, this, &CTextureViewerDlg::RefreshTextureList);
    connect(ui->closeButton, &QPushButton::clicked, this, &QDialog::hide);
    RefreshTextureList();
    applyControlToolTips(*this);
}

CTextureViewerDlg::~CTextureViewerDlg() = default;

// The first show centres the dialog on the mouse pointer, within the screen.
void CTextureViewerDlg::showDialog() {
    if (!shownBefore) {
        shownBefore = true;
        adjustSize();
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(QCursor::pos());
        if (const QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
            const QRect area = screen->availableGeometry();
            frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width())));
            frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height())));
        }
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void CTextureViewerDlg::setLibraryState(int state) {
    ui->libraryStateText->setText(QString::fromLatin1(LibraryStateText(state)));
}

// Texture 0 is selected whenever there is one, so that a library of a single
// texture shows it too.
void CTextureViewerDlg::RefreshTextureList() {
    const uint32_t count = hooks.object().textures.count();
    {
        const QSignalBlocker blocker(ui->textureList);
        ui->textureList->clear();
        for (uint32_t id = 0; id < count; ++id) ui->textureList->addItem(QStringLiteral("Texture %1").arg(id));
        ui->textureList->setCurrentIndex(count > 0 ? 0 : -1);
    }
    ShowSelectedTexture();
}

void CTextureViewerDlg::ShowSelectedTexture() {
    previewImage = QImage();
    ui->previewPicture->clear();
    const int selected = ui->textureList->currentIndex();
    TextureLibrary& library = hooks.object().textures;
    if (selected < 0 || static_cast<uint32_t>(selected) >= library.count()) return;
    const TextureImage& image = library.texture(static_cast<uint32_t>(selected)).image;
    ui->filterCheck->setChecked(image.linearFilter == 1);
    previewImage = texturePreviewImage(image);
    if (!previewImage.isNull()) ui->previewPicture->setPixmap(QPixmap::fromImage(previewImage));
}

void CTextureViewerDlg::filterClicked(bool checked) {
    const int selected = ui->textureList->currentIndex();
    TextureLibrary& library = hooks.object().textures;
    if (selected < 0 || static_cast<uint32_t>(selected) >= library.count()) return;
    TextureImage& image = library.texture(static_cast<uint32_t>(selected)).image;
    image.linearFilter = checked ? 1 : 0;
    hooks.MakePreviewCurrent();
    hooks.renderer().applyTextureFilter(image);
    hooks.RepaintPreview();
}

}  // namespace vorpel
