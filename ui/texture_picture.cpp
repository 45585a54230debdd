/*
 * Copies the first three components of each texel into a new RGB888 image, so the picture shares
 * no memory with the texture.
 */
#include "ui/texture_picture.h"

#include <cstring>

#include "texture/texture_library.h"

namespace vorpel {

QImage texturePicture(const TextureImage& image) {
    if (!image.hasPixels() || image.components < 3) return {};
    const int width = image.width;
    const int height = image.height;
    QImage picture(width, height, QImage::Format_RGB888);
    for (int row = 0; row < height; ++row) {
        const uint8_t* texel = image.pixels.data() + size_t{image.components} * width * row;
        // Scan lines are fetched one by one because QImage pads each to a multiple of 4 bytes: a
        // width of 5 takes 16, not 15.
        uchar* out = picture.scanLine(height - 1 - row);
        for (int column = 0; column < width; ++column, texel += image.components, out += 3) {
            std::memcpy(out, texel, 3);
        }
    }
    return picture;
}

}  // namespace vorpel
