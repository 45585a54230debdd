#pragma once
// The program's single light, given to GL light 0.

#include <cstdint>

struct GLUquadric;

namespace vorpel {

struct LightSettings {
    // Non-zero: every frame gives the position again under the camera, so the
    // light turns with the object; zero keeps the eye-space position last given.
    int32_t enabled = 1;
    // Made by the renderer's init (normals GLU_NONE, draw style GLU_FILL) and
    // owned by that renderer; null before.
    GLUquadric* markerQuadric = nullptr;
    // Given to GL with w = 0: a directional light shining from (x, y, z).
    float position[3] = {1.0f, 1.0f, 1.0f};
    float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace vorpel
