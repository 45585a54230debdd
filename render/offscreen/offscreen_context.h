#pragma once
// A headless OpenGL context for the command-line renderer, the GL tests and
// the benchmarks: Mesa's surfaceless EGL platform (no display needed), the
// desktop GL API with a compatibility profile, and a framebuffer object of
// width x height (RGBA8 colour, 24-bit depth) bound for drawing and reading.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorpel {

class OffscreenContext {
  public:
    // Makes the context current with its framebuffer bound and the viewport
    // (0, 0, width, height). On failure returns null and sets error to what is
    // missing (no EGL, no surfaceless platform, no desktop GL, no framebuffer
    // objects...). width, height: 1..16384.
    static std::unique_ptr<OffscreenContext> create(int width, int height, std::string& error);

    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // The GL entry point of that name (core or extension), or null.
    void* procAddress(const char* name) const;

    // Makes this context current again (with its framebuffer bound).
    bool makeCurrent();

    enum class RowOrder { TopFirst, BottomFirst };
    // The framebuffer's pixels as RGB bytes, width * height * 3, rows without
    // padding. TopFirst gives image order (row 0 is the top of the picture, as
    // PNG stores it); BottomFirst gives GL's order (row 0 is the bottom).
    // Finishes pending drawing first.
    std::vector<uint8_t> readPixels(RowOrder order) const;

    // The driver's GL_RENDERER and GL_VERSION strings, for messages.
    std::string rendererDescription() const;

  private:
    OffscreenContext() = default;
    struct Egl;
    std::unique_ptr<Egl> egl_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace vorpel
