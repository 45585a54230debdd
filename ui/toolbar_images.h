#pragma once
// Toolbar button pictures: 24-bit strips of 32 x 32 pictures side by side, in
// which pure red marks the transparent pixels.

#include <QIcon>
#include <QImage>
#include <QString>
#include <vector>

namespace vorpel {

inline constexpr int kToolbarButtonSize = 32;

// Cuts `strip` into pictures `buttonWidth` pixels wide, left to right, each as
// tall as the strip: width / buttonWidth of them (integer division). Every
// pixel of exactly (255, 0, 0) becomes fully transparent, every other pixel
// keeps its colour and is opaque. Empty for a null strip or a width below 1.
std::vector<QImage> CutButtonImages(const QImage& strip, int buttonWidth);

// Loads the strip at `resourcePath` (e.g. ":/toolbar_standard.png") and
// returns its first `buttonCount` pictures as icons, 32 x 32 each; image i
// belongs to the toolbar's i-th button that is not a separator. Empty when the
// strip cannot be loaded, is not 32 pixels high or holds fewer than
// `buttonCount` pictures: the caller then keeps its buttons without images.
std::vector<QIcon> LoadToolbarImages(const QString& resourcePath, int buttonCount);

// The "Fit Object" button's picture, drawn: a ball inside four corner marks.
QIcon FitObjectImage();

}  // namespace vorpel
