#pragma once
// Draws a line of 8-bit ANSI text into a square RGB canvas with the system's
// fonts (FreeType, faces found by fontconfig). The rest of the engine sees
// only this interface.

#include <cstdint>
#include <span>
#include <vector>

namespace vorpel {

struct TextBitmapRequest {
    int32_t x = 0;           // left edge of the first character cell, pixels from the left
    int32_t y = 0;           // top edge of the first character cell, pixels from the top
    int32_t cellHeight = 0;  // ascender + descender of the font, pixels; 0 or less draws nothing
    std::span<const uint8_t> characters;  // Windows-1252 bytes, all drawn (no terminator)
    const char* faceName = "Arial";       // family name; an unknown one gets the best match
    uint8_t red = 255, green = 255, blue = 255;
};

// Replaces canvas with side x side RGB pixels, row 0 at the top, all black,
// and draws the request's characters over it once: antialiased, in the
// request's colour, transparent background, what falls outside clipped.
// side: 0 gives an empty canvas. With no usable font at all the canvas stays
// black. Safe to call from several threads at once (calls are serialised).
void RenderTextBitmap(std::vector<uint8_t>& canvas, const TextBitmapRequest& request,
                      uint16_t side);

// The Unicode code point of a Windows-1252 byte. The five bytes that code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control
// of the same value.
char32_t Windows1252ToUnicode(uint8_t byte);

}  // namespace vorpel
