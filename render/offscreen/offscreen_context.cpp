/*
 * Provides an OpenGL context without a window and an image to draw into, and reads that image
 * back. Creation runs in a fixed order, display, context, then framebuffer, as each step needs the
 * one before; the first failure fills the error text and gives up. The nested Egl struct owns
 * every handle and releases whatever was made, so a half-finished creation cleans up the same way
 * as a complete one. Drawing and reading both use the framebuffer object, and need this context to
 * be current.
 */
#include "render/offscreen/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "render/gl_extension_list.h"

namespace vorpel {

namespace {

// Also bounds the read-back: 16384 x 16384 pixels at 3 bytes are 805306368 bytes.
constexpr int kMaxSide = 16384;

// The framebuffer object entry points: GL 3.0 names, else the EXT ones.
struct FramebufferFunctions {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;

    // One missing entry point is enough to refuse, so the calls in createFramebuffer need no null
    // checks of their own.
    bool complete() const {
        return genFramebuffers && bindFramebuffer && deleteFramebuffers && genRenderbuffers &&
               bindRenderbuffer && deleteRenderbuffers && renderbufferStorage &&
               framebufferRenderbuffer && checkFramebufferStatus;
    }
};

template <typename Function>
void load(Function& function, const char* name, const char* extName) {
    function = reinterpret_cast<Function>(eglGetProcAddress(name));
    if (function == nullptr) {
        function = reinterpret_cast<Function>(eglGetProcAddress(extName));
    }
}

FramebufferFunctions loadFramebufferFunctions() {
    FramebufferFunctions f;
    load(f.genFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT");
    load(f.bindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT");
    load(f.deleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT");
    load(f.genRenderbuffers, "glGenRenderbuffers", "glGenRenderbuffersEXT");
    load(f.bindRenderbuffer, "glBindRenderbuffer", "glBindRenderbufferEXT");
    load(f.deleteRenderbuffers, "glDeleteRenderbuffers", "glDeleteRenderbuffersEXT");
    load(f.renderbufferStorage, "glRenderbufferStorage", "glRenderbufferStorageEXT");
    load(f.framebufferRenderbuffer, "glFramebufferRenderbuffer", "glFramebufferRenderbufferEXT");
    load(f.checkFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT");
    return f;
}

// The desktop GL versions and extensions a framebuffer object needs.
bool framebufferObjectsListed() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Looks only at the first character of the version: "4.6" passes, while "2.1" has to list one
    // of the extensions. The strings can be read only while a context is current.
    const bool gl3 = version != nullptr && version[0] >= '3' && version[0] <= '9';
    return gl3 || ExtensionListed(extensions, "GL_ARB_framebuffer_object") ||
           ExtensionListed(extensions, "GL_EXT_framebuffer_object");
}

}  // namespace

// Handles start at their empty values and are set as creation proceeds, so the destructor can tell
// which ones exist.
struct OffscreenContext::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    FramebufferFunctions fbo;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;

    // GL objects can be deleted only with their context current, so that comes first. If it cannot
    // be made current, the separate deletions are skipped and only the context is destroyed.
    ~Egl() {
        if (context != EGL_NO_CONTEXT &&
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            if (framebuffer != 0) {
                fbo.bindFramebuffer(GL_FRAMEBUFFER, 0);
                fbo.deleteFramebuffers(1, &framebuffer);
            }
            if (colour != 0) {
                fbo.deleteRenderbuffers(1, &colour);
            }
            if (depth != 0) {
                fbo.deleteRenderbuffers(1, &depth);
            }
        }
        if (display != EGL_NO_DISPLAY) {
            // A context that is still current is only marked for deletion, so it is released
            // first. This leaves the thread without a current context; code using another one must
            // make it current again.
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (context != EGL_NO_CONTEXT) {
                eglDestroyContext(display, context);
            }
            // The display is not terminated: EGL hands every context of the
            // process the same one, and terminating it unloads the driver
            // while its own allocations are still live.
        }
    }

    // Opens Mesa's surfaceless platform; error says what is missing.
    bool openDisplay(std::string& error) {
        // Client extensions are asked for with no display, because they tell which platforms a
        // display can be opened on.
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!ExtensionListed(clientExtensions, "EGL_MESA_platform_surfaceless")) {
            error =
                "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless); install Mesa's "
                "EGL "
                "(libegl-mesa0)";
            return false;
        }
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) {
            error = "EGL lacks eglGetPlatformDisplayEXT";
            return false;
        }
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
            // Back to the empty value, so the destructor makes no calls on a display that was not
            // initialised.
            display = EGL_NO_DISPLAY;
            error =
                "EGL could not open the surfaceless display (no usable GPU or software renderer)";
            return false;
        }
        return true;
    }

    // A desktop GL context (compatibility profile: the fixed-function pipeline).
    bool createContext(std::string& error) {
        const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
        // Needed because every eglMakeCurrent here passes EGL_NO_SURFACE for both drawing and
        // reading.
        if (!ExtensionListed(extensions, "EGL_KHR_surfaceless_context")) {
            error =
                "EGL cannot make a context current without a surface (EGL_KHR_surfaceless_context)";
            return false;
        }
        // EGL's default API is OpenGL ES, and the choice is kept per thread, so this must come
        // before eglCreateContext on the same thread.
        if (!eglBindAPI(EGL_OPENGL_API)) {
            error = "EGL offers no desktop OpenGL API";
            return false;
        }
        // No colour or depth sizes are asked for, since the image lives in renderbuffers with
        // formats of their own.
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint configCount = 0;
        if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) ||
            configCount < 1) {
            // Having no matching configuration is fatal only if the display cannot create a
            // context without one.
            if (!ExtensionListed(extensions, "EGL_KHR_no_config_context")) {
                error = "EGL has no configuration for desktop OpenGL";
                return false;
            }
            config = EGL_NO_CONFIG_KHR;
        }
        // No version asked: the driver gives its newest compatibility context.
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
        if (context == EGL_NO_CONTEXT) {
            error = "EGL could not create a desktop OpenGL context";
            return false;
        }
        if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            error = "EGL could not make the OpenGL context current";
            return false;
        }
        return true;
    }

    bool createFramebuffer(int width, int height, std::string& error) {
        // Checked before loading, because eglGetProcAddress may return a non-null pointer even for
        // a function the driver does not support.
        if (!framebufferObjectsListed()) {
            error =
                "the OpenGL driver has no framebuffer objects (needs GL 3.0 or "
                "GL_ARB_framebuffer_object)";
            return false;
        }
        fbo = loadFramebufferFunctions();
        if (!fbo.complete()) {
            error = "the OpenGL driver lacks framebuffer object entry points";
            return false;
        }
        fbo.genRenderbuffers(1, &colour);
        fbo.bindRenderbuffer(GL_RENDERBUFFER, colour);
        fbo.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        fbo.genRenderbuffers(1, &depth);
        fbo.bindRenderbuffer(GL_RENDERBUFFER, depth);
        fbo.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        fbo.genFramebuffers(1, &framebuffer);
        fbo.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        // The attachments are judged together; on failure the names already generated stay in the
        // struct for the destructor to delete.
        if (fbo.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error =
                "the OpenGL driver cannot render into an RGBA8 + 24-bit depth framebuffer of that "
                "size";
            return false;
        }
        bindForDrawing(width, height);
        return true;
    }

    // Shared by creation and makeCurrent. The viewport is set explicitly because a context first
    // made current without a surface has no window size to take it from.
    void bindForDrawing(int width, int height) const {
        fbo.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glViewport(0, 0, width, height);
    }
};

std::unique_ptr<OffscreenContext> OffscreenContext::create(int width, int height,
                                                           std::string& error) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        error = "the image size must be 1 to 16384 pixels each way";
        return nullptr;
    }
    std::unique_ptr<OffscreenContext> result(new OffscreenContext());
    result->egl_ = std::make_unique<Egl>();
    Egl& egl = *result->egl_;
    if (!egl.openDisplay(error) || !egl.createContext(error) ||
        !egl.createFramebuffer(width, height, error)) {
        // Destroying the partly built result runs the Egl destructor, which frees what the earlier
        // steps made.
        return nullptr;
    }
    result->width_ = width;
    result->height_ = height;
    return result;
}

// Defined here because the owning pointer needs the complete Egl type to delete it.
OffscreenContext::~OffscreenContext() = default;

void* OffscreenContext::procAddress(const char* name) const {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

// Besides switching contexts, this binds the framebuffer and resets the buffers and viewport, so
// changes made to them since are undone. On failure none of that is touched.
bool OffscreenContext::makeCurrent() {
    if (!eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl_->context)) {
        return false;
    }
    egl_->bindForDrawing(width_, height_);
    return true;
}

// Returns tightly packed RGB rows, three bytes a pixel, from the framebuffer bound for reading in
// the current context.
std::vector<uint8_t> OffscreenContext::readPixels(RowOrder order) const {
    const size_t rowBytes = size_t{3} * static_cast<size_t>(width_);
    std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(height_));
    glFinish();
    GLint previousAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    // The default alignment of 4 pads rows: at width 5 a row is 15 bytes but would take 16,
    // shifting later rows and writing past the vector. The previous value is put back after the
    // read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    // GL delivers the bottom row first, so rows are swapped in pairs from the outside in. With
    // height 5, rows 0 and 4 and rows 1 and 3 change places and row 2 stays; a single row needs no
    // swap.
    if (order == RowOrder::TopFirst) {
        std::vector<uint8_t> row(rowBytes);
        for (size_t top = 0, bottom = static_cast<size_t>(height_) - 1; top < bottom;
             ++top, --bottom) {
            std::memcpy(row.data(), &pixels[top * rowBytes], rowBytes);
            std::memcpy(&pixels[top * rowBytes], &pixels[bottom * rowBytes], rowBytes);
            std::memcpy(&pixels[bottom * rowBytes], row.data(), rowBytes);
        }
    }
    return pixels;
}

// glGetString returns null without a current context, and the fallback words then keep null out of
// the string.
std::string OffscreenContext::rendererDescription() const {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(renderer ? renderer : "unknown renderer") + ", OpenGL " +
           (version ? version : "unknown");
}

}  // namespace vorpel
