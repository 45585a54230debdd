#include "render/screenshot.h"

#include "render/preview_settings.h"

namespace vorpel {

std::string ScreenshotPath(const std::string& programDirectory, int number) {
    std::string path = programDirectory;
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += "screens/screen";
    if (number < 10) {
        path += '0';
    }
    return path + std::to_string(number) + ".tga";
}
std::vector<uint8_t> EncodeTga(const uint8_t*, int, int) { return {}; }
ScreenshotResult WriteScreenshotFile(const std::string&, const uint8_t*, int, int) { return {}; }
ScreenshotResult SaveScreenshot(const PreviewSettings&) { return {}; }

}  // namespace vorpel
