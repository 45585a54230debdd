#pragma once
// A texture's pixels as a picture the dialogs show.

#include <QImage>

namespace vorpel {

struct TextureImage;

// The texture as an RGB picture, the right way up (the texture's row 0 is the
// picture's bottom row; a texel's first three components are its colour).
// Empty when the texture has no pixels or fewer than three components.
QImage texturePicture(const TextureImage& image);

}  // namespace vorpel
