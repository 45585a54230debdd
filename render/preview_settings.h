#pragma once
// The switches and timings shared by the user interface and the preview.

#include <cstdint>
#include <string>

namespace vorpel {

// Fields hold their start-up values; the control panel sets programDirectory
// (see StartupDirectory) before the first draw.
struct PreviewSettings {
    bool showBounds = false;
    bool resetView = false;  // true only during the one draw that follows "Reset"
    bool autoRotate = false;
    bool autoRedraw = true;
    bool vertexProgramOn = false;
    bool displaceSubtract = false;   // false: the displace command adds
    bool screenshotRequest = false;  // one-shot: the draw that takes the screenshot clears it
    float morphFactor = 1.0f;
    int32_t renderTimeMs = 0;  // duration of the last draw, finished on the GPU
    int32_t redrawPeriodMs = 100;
    int32_t viewportWidth = 0;  // 0 until the preview was sized once
    int32_t viewportHeight = 0;
    // Directory below which screenshots go to "screens/"; ends in '/' (an
    // empty text means the current directory).
    std::string programDirectory;
};

// The current working directory followed by '/', or "./" when it cannot be
// read: the start-up value of programDirectory.
std::string StartupDirectory();

}  // namespace vorpel
