/*
 * Saves the preview as a numbered TGA file. SaveScreenshot reads the frame from GL into a tightly
 * packed RGB buffer and passes it to WriteScreenshotFile, which checks the size, finds a free
 * name, has EncodeTga build the whole file in memory and then writes it. Failures along the way
 * come back as text in ScreenshotResult, with ok left false.
 */
#include "render/screenshot.h"

#include <GL/gl.h>

#include <filesystem>
#include <new>
#include <system_error>

#include "fileio/atomic_file.h"
#include "render/preview_settings.h"

namespace vorpel {

namespace {

constexpr uint8_t kTgaTrueColour = 2;
constexpr uint8_t kTgaBitsPerPixel = 24;
constexpr int kTgaMaxSide = 65535;

// Low byte first, as TGA stores it: 800 (0x0320) becomes 0x20, 0x03.
void putLittle16(uint8_t* at, int value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

bool pathExists(const std::string& path) {
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link also counts as taken.
    const auto status = std::filesystem::symlink_status(path, error);
    // A name that cannot be checked counts as taken, so it is never overwritten.
    return status.type() != std::filesystem::file_type::not_found;
}

}  // namespace

std::string ScreenshotPath(const std::string& programDirectory, int number) {
    std::string path = programDirectory;
    // An empty directory gets no slash, which keeps the path relative instead of starting at the
    // root.
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += "screens/screen";
    if (number < 10) {
        path += '0';
    }
    return path + std::to_string(number) + ".tga";
}

std::vector<uint8_t> EncodeTga(const uint8_t* rgbBottomFirst, int width, int height) {
    // Widened before multiplying: 65535 x 65535 is beyond a 32-bit int.
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Zero-filling supplies the header fields not set below. An 800 x 600 picture takes 18 +
    // 1,440,000 bytes.
    std::vector<uint8_t> file(kTgaHeaderSize + 3 * pixelCount, 0);
    file[2] = kTgaTrueColour;
    putLittle16(&file[12], width);
    putLittle16(&file[14], height);
    file[16] = kTgaBitsPerPixel;
    // Image descriptor 0: lower-left origin, so GL's bottom-first rows go as they are.
    uint8_t* out = file.data() + kTgaHeaderSize;
    for (size_t i = 0; i < pixelCount; ++i) {
        out[3 * i] = rgbBottomFirst[3 * i + 2];
        out[3 * i + 1] = rgbBottomFirst[3 * i + 1];
        out[3 * i + 2] = rgbBottomFirst[3 * i];
    }
    return file;
}

ScreenshotResult WriteScreenshotFile(const std::string& programDirectory,
                                     const uint8_t* rgbBottomFirst, int width, int height) {
    ScreenshotResult result;
    // Checked before the pixels are touched, so SaveScreenshot may pass null together with a bad
    // size.
    if (width <= 0 || height <= 0 || width > kTgaMaxSide || height > kTgaMaxSide) {
        result.error = "The preview has no size a TGA file can hold (" + std::to_string(width) +
                       " x " + std::to_string(height) + "): nothing was saved.";
        return result;
    }
    const std::filesystem::path folder =
        std::filesystem::path(ScreenshotPath(programDirectory, 0)).parent_path();
    std::error_code folderError;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(folder, folderError);
    if (folderError) {
        result.error =
            "Cannot create the folder \"" + folder.string() + "\": " + folderError.message() + ".";
        return result;
    }
    int number = 0;
    // The lowest free number wins, so gaps are filled: with 00, 01 and 03 present, 02 is used.
    while (number < kScreenshotNumbers && pathExists(ScreenshotPath(programDirectory, number))) {
        ++number;
    }
    if (number == kScreenshotNumbers) {
        result.error = "screen00.tga to screen98.tga all exist in \"" + folder.string() +
                       "\": move or delete some to save more screenshots.";
        return result;
    }
    const std::string path = ScreenshotPath(programDirectory, number);
    std::string reason;
    std::vector<uint8_t> file;
    try {
        file = EncodeTga(rgbBottomFirst, width, height);
    } catch (const std::bad_alloc&) {
        result.error = "Not enough memory for the screenshot: nothing was saved.";
        return result;
    }
    if (!writeFileAtomically(path, file, &reason)) {
        result.error = "Cannot write \"" + path + "\": " + reason;
        return result;
    }
    result.ok = true;
    result.path = path;
    return result;
}

ScreenshotResult SaveScreenshot(const PreviewSettings& settings) {
    const int width = settings.viewportWidth;
    const int height = settings.viewportHeight;
    if (width <= 0 || height <= 0 || width > kTgaMaxSide || height > kTgaMaxSide) {
        return WriteScreenshotFile(settings.programDirectory, nullptr, width, height);
    }
    std::vector<uint8_t> pixels;
    try {
        pixels.resize(3 * static_cast<size_t>(width) * static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
        ScreenshotResult result;
        result.error = "Not enough memory for the screenshot: nothing was saved.";
        return result;
    }
    // GL's default alignment of 4 pads rows: a width of 5 needs 15 bytes but would take 16,
    // skewing the picture and overrunning the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return WriteScreenshotFile(settings.programDirectory, pixels.data(), width, height);
}

}  // namespace vorpel
