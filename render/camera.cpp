/*
 * Moves a Camera from mouse input, or places it from a mesh's bounds, by plain arithmetic on its
 * distance, pans and angles. ApplyMouseMove keeps a drag's state in the camera itself, so the
 * moves of one drag must arrive in order, and a move with no button held ends it. DistanceScale
 * yields the factor that lets drags and wheel turns suit the object's size. FitCamera reads the
 * current angles, so its pans centre the object only until those angles change.
 */
#include "render/camera.h"

#include <algorithm>
#include <cmath>

namespace vorpel {

namespace {
constexpr float kAutoTurnY = 0.2f;
constexpr float kAutoTurnX = 0.15f;
constexpr float kAutoTurnZ = 0.3f;
constexpr float kDistancePerPixel = 0.1f;
constexpr float kPanPerPixel = 0.015f;
constexpr int32_t kNoDrag = -1;
constexpr float kWheelNotchPixels = 3.0f;
constexpr float kNearestDistance = 0.05f;  // in units of distanceScale
constexpr float kMinScale = 0.01f;
constexpr float kMaxScale = 1000.0f;
constexpr double kHalfFieldOfViewRadians = 22.5 * 3.14159265358979323846 / 180.0;
constexpr double kFitMargin = 1.05;

// Only x is compared: a box whose x minimum exceeds its maximum counts as no bounds even when
// there are vertices.
bool hasBounds(const Mesh& mesh) {
    return mesh.vertexCount > 0 && mesh.boundsMin.x <= mesh.boundsMax.x;
}

// The bounds' centre turned as the modelview turns it: by angleZ about Z,
// then angleX about X, then angleY about Y (the draw's glRotate order).
Vec3 turnedCentre(const Camera& camera, const Mesh& mesh) {
    double p[3] = {(mesh.boundsMin.x + mesh.boundsMax.x) * 0.5,
                   (mesh.boundsMin.y + mesh.boundsMax.y) * 0.5,
                   (mesh.boundsMin.z + mesh.boundsMax.z) * 0.5};
    // Both results are worked out before either is stored, since pb still needs the old p[a]. A
    // positive angle turns axis a towards axis b: 90 degrees takes (1, 0) to (0, 1). That is why
    // the turn about Y is given as z, x; the pair x, z would turn the other way.
    auto turn = [&p](double degrees, int a, int b) {
        const double r = degrees * 3.14159265358979323846 / 180.0;
        const double pa = p[a] * std::cos(r) - p[b] * std::sin(r);
        const double pb = p[a] * std::sin(r) + p[b] * std::cos(r);
        p[a] = pa;
        p[b] = pb;
    };
    turn(camera.angleZ, 0, 1);  // about Z: x, y
    turn(camera.angleX, 1, 2);  // about X: y, z
    turn(camera.angleY, 2, 0);  // about Y: z, x
    return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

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

bool ApplyMouseMove(Camera& camera, const MouseState& mouse, int32_t x, int32_t y,
                    float distanceScale) {
    bool changed = false;
    if (mouse.left) {
        // After a button-less move, the first dragged move only records its position and returns
        // false. Turning begins with the next one, at one degree a pixel: y going from 100 to 104
        // adds 4 to angleX.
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
            camera.distance += pixels(y, camera.lastMouseY) * kDistancePerPixel * distanceScale;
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

float DistanceScale(const Mesh& mesh) {
    if (!hasBounds(mesh)) return 1.0f;
    const float extent =
        std::max({mesh.boundsMax.x - mesh.boundsMin.x, mesh.boundsMax.y - mesh.boundsMin.y,
                  mesh.boundsMax.z - mesh.boundsMin.z}) *
        0.5f;
    // A box of 4 x 2 x 1 gives 2. The lower limit keeps a single-point mesh from giving 0, which
    // would stop the wheel and middle drag from moving at all.
    return std::clamp(extent, kMinScale, kMaxScale);
}

void ApplyWheel(Camera& camera, float notches, float distanceScale) {
    // At distance 3 and scale 1, one notch gives 2.7, while ten would give 0 and are held at 0.05.
    // From 0.02, already nearer than that, the limit becomes 0.02 itself.
    const float nearest = kNearestDistance * distanceScale;
    const float moved =
        camera.distance - notches * kWheelNotchPixels * kDistancePerPixel * distanceScale;
    // A wheel turn never pulls an object that is already nearer further in.
    camera.distance = std::max(moved, std::min(nearest, camera.distance));
}

void FitCamera(Camera& camera, const Mesh& mesh, double aspect) {
    if (!hasBounds(mesh)) {
        camera.panX = 0.0f;
        camera.panY = 0.0f;
        camera.distance = kDefaultCameraDistance;
        return;
    }
    const double dx = mesh.boundsMax.x - mesh.boundsMin.x, dy = mesh.boundsMax.y - mesh.boundsMin.y,
                 dz = mesh.boundsMax.z - mesh.boundsMin.z;
    // The floor keeps a mesh of coinciding points from having radius 0, which would put the eye
    // right on it.
    const double radius = std::max(0.5 * std::sqrt(dx * dx + dy * dy + dz * dz), 1e-3);
    const double tanHalf = std::tan(kHalfFieldOfViewRadians);
    // In a view taller than wide the horizontal half angle is the smaller: aspect 0.5 gives about
    // 11.7 degrees instead of 22.5. An aspect of 0 or less is treated like a wide view.
    const double narrower =
        aspect > 0.0 && aspect < 1.0 ? std::atan(tanHalf * aspect) : kHalfFieldOfViewRadians;
    const Vec3 centre = turnedCentre(camera, mesh);
    // The eye sees a point at (panX + x, -panY + y, -distance + z).
    camera.panX = -centre.x;
    camera.panY = centre.y;
    // Sine, not tangent, because the view's edge must touch the sphere's side rather than cut its
    // middle. Radius 1 in a wide view gives about 2.74; adding centre.z measures that from the
    // sphere's centre.
    camera.distance = static_cast<float>(kFitMargin * radius / std::sin(narrower) + centre.z);
}

}  // namespace vorpel
