#pragma once
// The preview engine's one facade: GL set-up, the camera, the frame with every
// layer, textures, vertex programs and screenshots. No toolkit or window
// system: the caller makes its GL context current before every call and
// supplies a lookup for GL entry points by name.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/camera.h"
#include "render/light_settings.h"
#include "render/preview_settings.h"
#include "render/screenshot.h"
#include "render/vertex_program.h"

namespace vorpel {

class CModelObject;
class MeshDrawer;
class TextureLibrary;
struct TextureImage;

// Returns the GL entry point of that name, or null when the driver lacks it.
using GlProcLookup = std::function<void*(const char* name)>;

// One message box to show, in order.
struct SetupMessage {
    std::string text;
    std::string caption;
    bool error = false;  // error icon; otherwise a plain OK box
};

struct GlSetupReport {
    bool ok = false;  // false: the preview cannot run (multitexturing missing)
    bool vertexProgramsAvailable = false;
    std::vector<SetupMessage> messages;
};

class PreviewRenderer {
  public:
    PreviewRenderer();
    ~PreviewRenderer();  // frees the light's marker quadric; GL objects die with the context
    PreviewRenderer(const PreviewRenderer&) = delete;
    PreviewRenderer& operator=(const PreviewRenderer&) = delete;

    PreviewSettings settings;
    LightSettings light;
    Camera camera;

    // Sets the default GL state and light, loads the multitexture entry points
    // (required) and the vertex program ones (optional; compiles the default
    // program). The report lists the messages to show: "Vorpel needs
    // Multitexturing support" / "InitOpenGL problem" (then ok is false), "Vorpel
    // needs Vertex Shader 1 support" / "InitShaders problem", or the default
    // program's compile error. Call once per context, before anything else.
    GlSetupReport init(const GlProcLookup& lookup);

    // Viewport and 45-degree perspective for a client area of width x height;
    // width or height <= 0, or minimized, changes nothing.
    void resize(int width, int height, bool minimized);

    // Draws the whole frame of object: reset when settings.resetView, camera,
    // automatic turn, the light marker, bounds, every layer over object.result,
    // the screenshot when settings.screenshotRequest (then cleared), glFinish.
    // settings.renderTimeMs := the draw's duration (monotonic milliseconds).
    void drawFrame(const CModelObject& object);

    // drawFrame with another drawer of the mesh streams (a test's
    // immediate-mode definition, a benchmark's baseline).
    void drawFrameWith(const CModelObject& object, MeshDrawer& drawer);

    // Leaves GL, the camera and the settings as drawFrame would, drawing no
    // mesh stream: the state a first frame hands to the next (texturing the
    // uploads left enabled, the last layer's modes), for a caller that shows
    // only the frame after it.
    void setStateOfFrame(const CModelObject& object);

    // What the last requested screenshot did.
    const ScreenshotResult& lastScreenshot() const;

    // Camera rules for one mouse move; true when the caller must redraw at once.
    bool mouseMove(const MouseState& mouse, int x, int y);

    // object.result changed (evaluation, slider blend): the next frame rebuilds
    // its draw arrays from it. Frames in between reuse the arrays they have.
    void meshChanged();

    // UploadTexture / ReleaseTexture for ids 0 .. count - 1.
    void uploadLibrary(TextureLibrary& library);
    void releaseLibrary(TextureLibrary& library);
    void applyTextureFilter(TextureImage& image);

    // Replaces the current vertex program with textCrLf compiled by the driver.
    // On a rejected text the program is deleted: with vertexProgramOn the
    // layers then draw nothing until a compile succeeds. Without vertex
    // program support: not ok, with a message saying so.
    VertexProgramCompile compileVertexProgram(const std::string& textCrLf);
    bool vertexProgramsAvailable() const;

    // Give GL light 0 its position (w = 0), diffuse or ambient colour now.
    void giveLightPosition();
    void giveLightDiffuse();
    void giveLightAmbient();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorpel
