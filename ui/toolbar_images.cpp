/*
 * Turns a strip of button pictures into icons in two steps, cutting with a colour mask and then
 * wrapping each picture as a pixmap, and draws one further icon in code. LoadToolbarImages gives
 * the requested number of icons or none, so a caller never has to handle a partly filled set.
 */
#include "ui/toolbar_images.h"

#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

namespace vorpel {

std::vector<QImage> CutButtonImages(const QImage& strip, int buttonWidth) {
    std::vector<QImage> pictures;
    if (strip.isNull() || buttonWidth < 1) return pictures;
    // Gives one 32-bit QRgb per pixel, whatever the strip's own format, which the pointer steps
    // below rely on.
    const QImage source = strip.convertToFormat(QImage::Format_RGB32);
    // Leftover columns are dropped: a strip 100 wide cut at 32 gives 3 pictures and ignores the
    // last 4 columns.
    const int count = source.width() / buttonWidth;
    pictures.reserve(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index) {
        QImage picture(buttonWidth, source.height(), QImage::Format_ARGB32);
        for (int y = 0; y < source.height(); ++y) {
            const QRgb* in =
                reinterpret_cast<const QRgb*>(source.constScanLine(y)) + index * buttonWidth;
            QRgb* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < buttonWidth; ++x) {
                // Only exact pure red is the mask colour: (255, 0, 1) is drawn.
                const QRgb rgb = in[x] & 0x00FFFFFFu;
                out[x] = rgb == 0x00FF0000u ? 0u : (rgb | 0xFF000000u);
            }
        }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

std::vector<QIcon> LoadToolbarImages(const QString& resourcePath, int buttonCount) {
    const QImage strip(resourcePath);
    if (strip.isNull() || strip.height() != kToolbarButtonSize || buttonCount < 0) return {};
    std::vector<QImage> pictures = CutButtonImages(strip, kToolbarButtonSize);
    if (pictures.size() < static_cast<size_t>(buttonCount)) return {};
    std::vector<QIcon> icons;
    icons.reserve(static_cast<size_t>(buttonCount));
    for (int index = 0; index < buttonCount; ++index) {
        icons.emplace_back(QPixmap::fromImage(pictures[static_cast<size_t>(index)]));
    }
    return icons;
}

QIcon FitObjectImage() {
    QImage picture(kToolbarButtonSize, kToolbarButtonSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before painting.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient centres on (13, 13), up and left of the ball's own centre (16, 16), so the ball
    // looks lit from there.
    QRadialGradient ball(QPointF(13, 13), 10);
    ball.setColorAt(0, QColor(150, 200, 255));
    ball.setColorAt(1, QColor(20, 70, 160));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ball);
    painter.drawEllipse(QRectF(8, 8, 16, 16));
    painter.setPen(QPen(QColor(40, 40, 40), 2.5, Qt::SolidLine, Qt::SquareCap));
    constexpr int kIn = 3, kOut = 29, kArm = 7;
    for (const QPoint corner :
         {QPoint(kIn, kIn), QPoint(kOut, kIn), QPoint(kIn, kOut), QPoint(kOut, kOut)}) {
        // Arms point inwards: (3, 3) reaches (10, 3) and (3, 10), while (29, 29) reaches (22, 29)
        // and (29, 22).
        const int dx = corner.x() == kIn ? kArm : -kArm;
        const int dy = corner.y() == kIn ? kArm : -kArm;
        painter.drawLine(corner, corner + QPoint(dx, 0));
        painter.drawLine(corner, corner + QPoint(0, dy));
    }
    painter.end();
    return QIcon(QPixmap::fromImage(picture));
}

}  // namespace vorpel
