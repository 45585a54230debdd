#include "render/preview_renderer.h"

#include "model/model_object.h"

namespace vorpel {

// Placeholder until the frame code lands: every call is safe and draws nothing.
struct PreviewRenderer::Impl {
    ScreenshotResult lastScreenshot;
};

PreviewRenderer::PreviewRenderer() : impl_(std::make_unique<Impl>()) {}
PreviewRenderer::~PreviewRenderer() = default;

GlSetupReport PreviewRenderer::init(const GlProcLookup&) {
    GlSetupReport report;
    report.ok = true;
    return report;
}
void PreviewRenderer::resize(int width, int height, bool minimized) {
    if (width <= 0 || height <= 0 || minimized) {
        return;
    }
    settings.viewportWidth = width;
    settings.viewportHeight = height;
}
void PreviewRenderer::drawFrame(const CModelObject&) {}
const ScreenshotResult& PreviewRenderer::lastScreenshot() const { return impl_->lastScreenshot; }
bool PreviewRenderer::mouseMove(const MouseState& mouse, int x, int y) {
    return ApplyMouseMove(camera, mouse, x, y);
}
void PreviewRenderer::meshChanged() {}
void PreviewRenderer::uploadLibrary(TextureLibrary&) {}
void PreviewRenderer::releaseLibrary(TextureLibrary&) {}
void PreviewRenderer::applyTextureFilter(TextureImage&) {}
VertexProgramCompile PreviewRenderer::compileVertexProgram(const std::string&) { return {}; }
bool PreviewRenderer::vertexProgramsAvailable() const { return false; }
void PreviewRenderer::giveLightPosition() {}
void PreviewRenderer::giveLightDiffuse() {}
void PreviewRenderer::giveLightAmbient() {}

}  // namespace vorpel
