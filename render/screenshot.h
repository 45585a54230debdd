#pragma once
// The preview's frame saved as the next free screens/screenNN.tga.

#include <cstdint>
#include <string>
#include <vector>

namespace vorpel {

struct PreviewSettings;

inline constexpr int kScreenshotNumbers = 99;  // screen00.tga .. screen98.tga
inline constexpr size_t kTgaHeaderSize = 18;

struct ScreenshotResult {
    bool ok = false;
    std::string path;   // the file written, when ok
    std::string error;  // why no file was written, when not ok
};

// programDirectory + "screens/screenNN.tga" (a '/' is added after a directory
// that lacks one). number: 0..98.
std::string ScreenshotPath(const std::string& programDirectory, int number);

// The bytes of an uncompressed 24-bit TGA with lower-left origin: the 18-byte
// header, then rgbBottomFirst's rows (bottom row first, no padding) with each
// pixel stored blue, green, red.
// width, height: 0..65535; rgbBottomFirst: width * height * 3 bytes.
std::vector<uint8_t> EncodeTga(const uint8_t* rgbBottomFirst, int width, int height);

// Writes the pixels to the first of screen00.tga .. screen98.tga that does not
// exist below programDirectory, creating the "screens" folder when missing.
// Never overwrites: when all 99 names exist nothing is written and the result
// says so. The file is written beside its name and renamed into place.
ScreenshotResult WriteScreenshotFile(const std::string& programDirectory,
                                     const uint8_t* rgbBottomFirst, int width, int height);

// Reads the current read framebuffer's rectangle (0, 0, viewportWidth,
// viewportHeight) and writes it as above. Needs a current GL context with the
// finished frame; a viewport of 0 x 0 writes nothing and is reported.
ScreenshotResult SaveScreenshot(const PreviewSettings& settings);

}  // namespace vorpel
