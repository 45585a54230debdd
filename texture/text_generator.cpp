#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "texture/generator_ops.h"
#include "texture/text_rasteriser.h"

namespace vorpel {

static const char* faceName(uint8_t font) {
    switch (font) {
        case FontVerdana:
            return "Verdana";
        case FontCourier:
            return "Courier";
        default:
            return "Arial";
    }
}

// The characters up to the first zero byte, and never more than length - 1
// of them: length counts the terminator, so 0 and 1 both mean no text.
static size_t textLength(const TextParams& params) {
    const size_t limit =
        std::min<size_t>(params.length > 0 ? params.length - 1u : 0u, params.characters.size());
    size_t count = 0;
    while (count < limit && params.characters[count] != 0) ++count;
    return count;
}

void generateText(uint8_t* layer, uint16_t rows, uint16_t columns, const TextParams& params) {
    const size_t rowBytes = size_t{3} * columns;
    std::memset(layer, 0, rowBytes * rows);
    const size_t count = textLength(params);
    if (count == 0) return;

    TextBitmapRequest request;
    request.x = params.x;
    request.y = params.y;
    request.cellHeight = params.cellHeight;
    request.characters = std::span<const uint8_t>(params.characters.data(), count);
    request.faceName = faceName(params.font);
    request.red = params.red;
    request.green = params.green;
    request.blue = params.blue;
    std::vector<uint8_t> canvas;
    RenderTextBitmap(canvas, request, columns);

    // The canvas is read back bottom row first; layer rows past its top stay black.
    const size_t canvasRows = std::min<size_t>(rows, columns);
    for (size_t i = 0; i < canvasRows; ++i) {
        const size_t canvasRow = columns - 1 - i;
        std::memcpy(layer + i * rowBytes, canvas.data() + canvasRow * rowBytes, rowBytes);
    }
}

}  // namespace vorpel
