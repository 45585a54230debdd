/* The smallest complete use of the run-time player: the rock example, as
 * `vorpel-cli carray` prints it, rebuilt at start and shown turning.
 *
 *   vorpel-player-demo                          a window (X11), Esc to quit
 *   vorpel-player-demo --frames N --out IMAGE   N frames offscreen, the last
 *                                               written as a TGA picture
 *
 * The player comes in with rock_features.h (`vorpel-cli features`), so it
 * holds only what the rock uses. The window and the context are EGL's. */
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "rock_object.h" /* unsigned char OBJ[...]={...}; from vorpel-cli carray */
#include "vorpel_player.h"
#include "vp_draw_gl.h"

enum { kWidth = 640, kHeight = 480 };

/* glFrustum of a 45-degree vertical field of view, near 0.01, far 1000. */
static void set_projection(int width, int height) {
    const double top = 0.01 * 0.41421356237309503, right = top * width / height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-right, right, -top, top, 0.01, 1000.0);
    glMatrixMode(GL_MODELVIEW);
}

static void draw_frame(const vp_player* player, int frame) {
    static const GLfloat kLight[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glTranslatef(0.0f, 0.0f, -3.0f);
    glRotatef(frame * 0.5f, 0.0f, 1.0f, 0.0f);
    glRotatef(frame * 0.2f, 1.0f, 0.0f, 0.0f);
    glLightfv(GL_LIGHT0, GL_POSITION, kLight);
    vp_draw(player);
}

/* 24-bit uncompressed TGA, rows bottom first as GL reads them. */
static int write_tga(const char* path, int width, int height) {
    unsigned char header[18] = {0, 0, 2};
    unsigned char* pixels = (unsigned char*)malloc((size_t)width * height * 3);
    FILE* file = fopen(path, "wb");
    int k, ok = file && pixels;
    header[12] = (unsigned char)width;
    header[13] = (unsigned char)(width >> 8);
    header[14] = (unsigned char)height;
    header[15] = (unsigned char)(height >> 8);
    header[16] = 24;
    if (ok) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
        for (k = 0; k < width * height; ++k) { /* TGA stores blue, green, red */
            const unsigned char red = pixels[3 * k];
            pixels[3 * k] = pixels[3 * k + 2];
            pixels[3 * k + 2] = red;
        }
        ok = fwrite(header, 1, 18, file) == 18 &&
             fwrite(pixels, 1, (size_t)width * height * 3, file) == (size_t)width * height * 3;
    }
    if (file && fclose(file) != 0) ok = 0;
    free(pixels);
    return ok;
}

/* An EGL context for desktop OpenGL, on a window of the X display or, with
 * no display, on a pbuffer of Mesa's surfaceless platform. */
static int make_context(Display* x, Window window, EGLDisplay* display, EGLSurface* surface) {
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 x ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_DEPTH_SIZE,
                                 24,
                                 EGL_NONE};
    const EGLint pbuffer[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    EGLContext context;
    if (x) {
        *display = eglGetDisplay((EGLNativeDisplayType)x);
    } else {
        PFNEGLGETPLATFORMDISPLAYEXTPROC platform =
            (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
        *display = platform ? platform(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, NULL)
                            : EGL_NO_DISPLAY;
    }
    if (*display == EGL_NO_DISPLAY || !eglInitialize(*display, NULL, NULL) ||
        !eglBindAPI(EGL_OPENGL_API) || !eglChooseConfig(*display, attributes, &config, 1, &count) ||
        count < 1) {
        return 0;
    }
    *surface = x ? eglCreateWindowSurface(*display, config, (EGLNativeWindowType)window, NULL)
                 : eglCreatePbufferSurface(*display, config, pbuffer);
    context = eglCreateContext(*display, config, EGL_NO_CONTEXT, NULL);
    return *surface != EGL_NO_SURFACE && context != EGL_NO_CONTEXT &&
           eglMakeCurrent(*display, *surface, *surface, context);
}

int main(int argc, char** argv) {
    vp_input input;
    vp_player* player;
    uint64_t bytes;
    void* block;
    Display* x = NULL;
    Window window = 0;
    EGLDisplay display;
    EGLSurface surface;
    const char* out = NULL;
    int frames = 0, frame, code;
    if (argc == 5 && strcmp(argv[1], "--frames") == 0 && strcmp(argv[3], "--out") == 0) {
        frames = atoi(argv[2]);
        out = argv[4];
    } else if (argc != 1) {
        fputs("usage: vorpel-player-demo [--frames N --out IMAGE.tga]\n", stderr);
        return 1;
    }

    /* Size, build: the whole object lives in one block. */
    memset(&input, 0, sizeof input);
    input.object = OBJ;
    input.objectLength = sizeof OBJ;
    if ((code = vp_size(&input, &bytes)) != VP_OK || !(block = malloc((size_t)bytes)) ||
        (code = vp_build(&player, block, bytes, &input)) != VP_OK) {
        fprintf(stderr, "vorpel-player-demo: the player refuses the object (code %d)\n", code);
        return 2;
    }

    if (!out) {
        if (!(x = XOpenDisplay(NULL))) {
            fputs("vorpel-player-demo: no X display (use --frames N --out IMAGE.tga)\n", stderr);
            return 4;
        }
        window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, kWidth, kHeight, 0, 0, 0);
        XStoreName(x, window, "Vorpel player");
        XSelectInput(x, window, KeyPressMask);
        XMapWindow(x, window);
    }
    if (!make_context(x, window, &display, &surface)) {
        fputs("vorpel-player-demo: no usable OpenGL through EGL\n", stderr);
        return 4;
    }
    if (x) eglSwapInterval(display, 1);
    vp_gl_setup();
    set_projection(kWidth, kHeight);
    vp_upload(player, eglGetProcAddress);

    /* Draw: the rock turns; a key press ends the window. */
    for (frame = 0; out ? frame < frames : frames >= 0; ++frame) {
        draw_frame(player, frame);
        eglSwapBuffers(display, surface);
        while (x && XPending(x)) {
            XEvent event;
            XNextEvent(x, &event);
            if (event.type == KeyPress) frames = -1;
        }
        if (frames < 0) break;
    }
    code = out && !write_tga(out, kWidth, kHeight) ? 3 : 0;
    if (code) fprintf(stderr, "vorpel-player-demo: cannot write %s\n", out);
    eglTerminate(display);
    if (x) XCloseDisplay(x);
    free(block);
    return code;
}
