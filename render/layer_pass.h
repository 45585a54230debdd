#pragma once
// One frame's scene after the camera is set: the light marker, the bounding
// box, every layer over the result mesh, and a requested screenshot.

#include <cstdint>

#include "render/gl_functions.h"

namespace vorpel {

class CModelObject;
class MeshDrawer;
struct LightSettings;
struct PreviewSettings;
struct ScreenshotResult;

// What the pass reads besides the object: the renderer's state.
struct LayerPassContext {
    PreviewSettings& settings;  // screenshotRequest is cleared after the screenshot
    const LightSettings& light;
    const GlFunctions& gl;
    uint32_t vertexProgramId;
    // The material diffuse colour given to GL: every layer overwrites its
    // first three values; the fourth stays 1.
    float* materialDiffuse;
    MeshDrawer& drawer;
    ScreenshotResult& screenshot;  // replaced when a screenshot is taken
};

// Draws the layers of object over object.result with the camera transform on
// the modelview matrix. GL state is changed per layer and not restored.
void RenderLayers(const CModelObject& object, LayerPassContext& context);

// The light's diffuse-coloured marker sphere at its position; lighting off
// while it is drawn, on afterwards.
void DrawLightMarker(const LightSettings& light);

// The red outline of the box spanned by the two corners, at line width 1.
void DrawBoundingBox(const float minimum[3], const float maximum[3]);

}  // namespace vorpel
