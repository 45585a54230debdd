#include "render/camera.h"

namespace vorpel {

namespace {
constexpr float kAutoTurnY = 0.2f;
constexpr float kAutoTurnX = 0.15f;
constexpr float kAutoTurnZ = 0.3f;
constexpr float kDistancePerPixel = 0.1f;
constexpr float kPanPerPixel = 0.015f;
constexpr int32_t kNoDrag = -1;

// Pixel differences are integers turned into floats before scaling.
float pixels(int32_t now, int32_t before) { return static_cast<float>(now - before); }
}  // namespace

void ResetCamera(Camera& camera) {
    camera.panX = 0.0f;
    camera.panY = 0.0f;
    camera.distance = kDefaultCameraDistance;
    camera.angleY = 0.0f;
    camera.angleX = 0.0f;
    camera.angleZ = 0.0f;
}

void AutoRotateStep(Camera& camera) {
    camera.angleY += kAutoTurnY;
    camera.angleX += kAutoTurnX;
    camera.angleZ += kAutoTurnZ;
}

bool ApplyMouseMove(Camera& camera, const MouseState& mouse, int32_t x, int32_t y) {
    bool changed = false;
    if (mouse.left) {
        if (camera.lastMouseX != kNoDrag) {
            camera.angleX += pixels(y, camera.lastMouseY);
            (mouse.control ? camera.angleZ : camera.angleY) += pixels(x, camera.lastMouseX);
            changed = true;
        }
        camera.lastMouseX = x;
        camera.lastMouseY = y;
    } else if (mouse.middle) {
        // Only the vertical position takes part; lastMouseX stays as it was.
        if (camera.lastMouseY != kNoDrag) {
            camera.distance += pixels(y, camera.lastMouseY) * kDistancePerPixel;
            changed = true;
        }
        camera.lastMouseY = y;
    } else if (mouse.right) {
        if (camera.lastMouseX != kNoDrag) {
            camera.panX += pixels(x, camera.lastMouseX) * kPanPerPixel;
            camera.panY += pixels(y, camera.lastMouseY) * kPanPerPixel;
            changed = true;
        }
        camera.lastMouseX = x;
        camera.lastMouseY = y;
    } else {
        camera.lastMouseX = kNoDrag;
        camera.lastMouseY = kNoDrag;
    }
    return changed;
}

}  // namespace vorpel
