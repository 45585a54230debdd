#pragma once
// The preview's orbiting camera and the mouse rules that move it. Plain
// arithmetic, no GL: the renderer applies the camera to the modelview matrix.

#include <cstdint>

#include "model/mesh.h"

namespace vorpel {

inline constexpr float kDefaultCameraDistance = 3.0f;

struct Camera {
    float distance = kDefaultCameraDistance;  // object distance from the eye along -Z
    float panX = 0.0f;
    float panY = 0.0f;    // applied negated: larger values move the object down
    float angleY = 0.0f;  // degrees
    float angleX = 0.0f;
    float angleZ = 0.0f;
    // Previous event of a drag, -1 when no drag is under way. Both start at 0,
    // so a first drag measures from (0, 0) unless a button-less move came first.
    int32_t lastMouseX = 0;
    int32_t lastMouseY = 0;
};

// Buttons and keys held during one mouse-move event. Shift has no effect.
struct MouseState {
    bool left = false;
    bool middle = false;
    bool right = false;
    bool control = false;
};

// Distance 3, pans and angles 0; the last mouse positions are kept.
void ResetCamera(Camera& camera);

// One draw's automatic turn: angleY += 0.2, angleX += 0.15, angleZ += 0.3.
void AutoRotateStep(Camera& camera);

// Applies one mouse move at client pixel (x, y): left drag turns (about X and
// Y, or X and Z with Control), middle drag changes the distance by 0.1 x
// distanceScale a pixel, right drag pans by 0.015 a pixel, no button ends the
// drag. Returns true when the camera changed and the caller must redraw at once.
bool ApplyMouseMove(Camera& camera, const MouseState& mouse, int32_t x, int32_t y,
                    float distanceScale = 1.0f);

// How far distance moves for the object's size: half the largest extent of
// its bounds (1 for the unit sphere, so the drag keeps its 0.1 a pixel there),
// kept within 0.01 .. 1000; 1 for a mesh without vertices.
float DistanceScale(const Mesh& mesh);

// The mouse wheel, `notches` turns of it (positive: turned away from the
// user, which brings the object nearer). Each notch moves as far as three
// pixels of middle drag; the object never comes nearer than 0.05 x
// distanceScale, so it cannot pass behind the eye.
void ApplyWheel(Camera& camera, float notches, float distanceScale);

// Frames the mesh's bounds in a view of that aspect (width / height): the
// angles stay, the pans bring the centre of the bounds to the middle of the
// view and the distance lets the bounds' enclosing sphere fill the narrower
// of the two 45-degree-high fields of view. A mesh without vertices resets
// pans and distance.
void FitCamera(Camera& camera, const Mesh& mesh, double aspect);

}  // namespace vorpel
