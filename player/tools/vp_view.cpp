// vp-view: draws one frame of an object offscreen through the run-time
// player's own drawing code (vp_draw_gl.h), with the camera, the light and
// the light marker of the modeler's preview, and writes it as a PNG. The
// picture equals `vorpel-cli render` of the same object and view.
//
// Host code: the offscreen context, the camera and the light marker are the
// host's, as they would be in a demo.
#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <png.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "render/offscreen/offscreen_context.h"

extern "C" {
#include "vorpel_player.h"
#include "vp_draw_gl.h"
#include "vp_glyphs_freetype.h"
}

namespace {

// Turns the command line into one image in a fixed order: main parses the options, has the player
// build the object in memory, and only then opens an OpenGL context, so a bad object is refused
// before any graphics work. Setup, texture upload and drawing follow in that context, and the
// pixels are read back for writePng. drawFrame relies on GL state left by vp_gl_setup, vp_upload
// and earlier frames, so these calls cannot be reordered freely.
constexpr const char* kUsage =
    "usage: vp-view FILE.QDO --out IMAGE.png [--size WxH] [--turn Y,X,Z] [--distance D]\n"
    "               [--library LIB.QDL] [--morph T]\n"
    "\n"
    "Draws one frame of the object through the run-time player into an\n"
    "offscreen OpenGL context (no display needed), as `vorpel-cli render`\n"
    "draws it with the same options, and writes it as an 8-bit RGB PNG.\n"
    "  --size WxH       pixels, 1..8192 each; default 640x480\n"
    "  --turn Y,X,Z     the camera's turns in degrees about Y, X, Z; default 0,0,0\n"
    "  --distance D     the object's distance from the eye; default 3\n"
    "  --morph T        the stage slider's blend at T (0 .. 1)\n"
    "FILE may be a whole QDO image or the bytes of its C array.\n"
    "\n"
    "Exit codes: 0 done, 1 wrong usage, 2 the input does not read or the player\n"
    "refuses it, 3 the image cannot be written, 4 no usable OpenGL.\n";

// Returns the exit code for wrong usage, so main can report and leave in one statement.
int usage(const char* message) {
    std::fprintf(stderr, "vp-view: %s\n%s", message, kUsage);
    return 1;
}

// Reads exactly count numbers separated by single commas and requires the text to end there: with
// count 3, "30,-15,0" passes, while "30,-15" and "30,-15,0," fail. On failure, values may already
// be partly overwritten.
bool parseNumbers(float* values, int count, const std::string& text) {
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int k = 0; k < count; ++k) {
        const auto [last, error] = std::from_chars(at, end, values[k]);
        // from_chars also accepts "inf" and "nan", hence the separate finite test.
        if (error != std::errc() || !std::isfinite(values[k])) return false;
        at = last;
        if (k + 1 < count) {
            if (at == end || *at != ',') return false;
            ++at;
        }
    }
    return at == end;
}

bool readFile(std::vector<uint8_t>& bytes, const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    // An empty file counts as read and gives zero bytes; judging the content is left to vp_size.
    bytes.assign(std::istreambuf_iterator<char>(file), {});
    return !file.bad();
}

// The preview's frame: camera, light marker, light position, then the layers.
void drawFrame(const vp_player* player, GLUquadric* marker, const float turn[3], float distance) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glTranslatef(0.0f, -0.0f, -distance);
    // GL applies the last rotation to the vertices first: Z, then X, then Y, and finally the shift
    // away from the eye.
    glRotatef(turn[0], 0.0f, 1.0f, 0.0f);
    glRotatef(turn[1], 1.0f, 0.0f, 0.0f);
    glRotatef(turn[2], 0.0f, 0.0f, 1.0f);
    // vp_gl_setup and vp_draw can both leave blending on, so it is switched off for the marker.
    glDisable(GL_BLEND);
    // The marker: a small white sphere at the light, unlit.
    glDisable(GL_LIGHTING);
    // The push and pop keep the marker's offset out of the matrix that the layers are drawn with.
    glPushMatrix();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glTranslatef(1.0f, 1.0f, 1.0f);
    gluSphere(marker, static_cast<double>(0.01f), 16, 16);
    glPopMatrix();
    glEnable(GL_LIGHTING);
    // Given again under the camera, so the light stays fixed to the object.
    const float position[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    vp_draw(player);
    glFinish();
}

bool writePng(const std::string& path, const std::vector<uint8_t>& topFirst, int width,
              int height) {
    png_image image;
    // libpng's simplified API needs the whole structure zeroed, its opaque pointer included,
    // before the version is set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 means tightly packed rows, so topFirst must hold width * height * 3 bytes:
    // 921600 for 640x480.
    return png_image_write_to_file(&image, path.c_str(), 0, topFirst.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string object, out, library;
    int width = 640, height = 480;
    float turn[3] = {0.0f, 0.0f, 0.0f};
    float distance = 3.0f;
    // Negative means not given. Zero cannot serve for that, because --morph 0 asks for the base
    // stage.
    float morph = -1.0f;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg[0] != '-') {
            if (!object.empty()) return usage("expects one FILE.QDO");
            object = arg;
            continue;
        }
        // The next argument is taken whatever it starts with, so "--turn -30,0,0" works.
        if (i + 1 == argc) return usage("an option lacks its value");
        const std::string value = argv[++i];
        float size[2];
        if (arg == "--out") {
            out = value;
        } else if (arg == "--library") {
            library = value;
        } else if (arg == "--size") {
            const size_t cross = value.find('x');
            std::string both = value;
            // Lets parseNumbers do the work: "640x480" becomes "640,480". A second x stays and
            // makes the parse fail.
            if (cross != std::string::npos) both[cross] = ',';
            // Every whole number up to 8192 is exact in a float, so comparing with floor rejects
            // sizes such as 640.5 and nothing else.
            if (!parseNumbers(size, 2, both) || size[0] < 1 || size[1] < 1 || size[0] > 8192 ||
                size[1] > 8192 || size[0] != std::floor(size[0]) || size[1] != std::floor(size[1]))
                return usage("--size needs WxH, each from 1 to 8192");
            width = static_cast<int>(size[0]);
            height = static_cast<int>(size[1]);
        } else if (arg == "--turn") {
            if (!parseNumbers(turn, 3, value)) return usage("--turn needs three numbers Y,X,Z");
        } else if (arg == "--distance") {
            if (!parseNumbers(&distance, 1, value)) return usage("--distance needs a number");
        } else if (arg == "--morph") {
            if (!parseNumbers(&morph, 1, value) || morph < 0.0f || morph > 1.0f)
                return usage("--morph needs a number from 0 to 1");
        } else {
            return usage(("unknown option " + arg).c_str());
        }
    }
    if (object.empty() || out.empty()) return usage("expects FILE.QDO and --out IMAGE.png");

    std::vector<uint8_t> objectBytes, libraryBytes;
    if (!readFile(objectBytes, object) || (!library.empty() && !readFile(libraryBytes, library))) {
        std::fprintf(stderr, "vp-view: cannot read the input\n");
        return 2;
    }
    vp_glyphs_freetype fonts;
    vp_glyphs_freetype_open(&fonts);
    vp_input input{};
    input.object = objectBytes.data();
    input.objectLength = objectBytes.size();
    if (!library.empty()) {
        input.library = libraryBytes.data();
        input.libraryLength = libraryBytes.size();
    }
    input.glyphs = vp_glyphs_freetype_draw;
    input.glyphsUser = &fonts;
    uint64_t size = 0;
    int code = vp_size(&input, &size);
    std::vector<uint64_t> block;
    vp_player* player = nullptr;
    if (code == VP_OK) {
        // Eight-byte words give the block its alignment. The extra one covers the remainder of the
        // division: 20 bytes take 3 words, or 24 bytes. The player points into this vector, which
        // must therefore outlive it and never be resized again.
        block.resize(static_cast<size_t>(size / 8 + 1));
        code = vp_build(&player, block.data(), size, &input);
    }
    if (code != VP_OK) {
        std::fprintf(stderr, "vp-view: %s: the player refuses it (code %d)\n", object.c_str(),
                     code);
        return 2;
    }
    // Needs no GL, only a built player. Without it the layers draw the last stage.
    if (morph >= 0.0f) vp_morph(player, morph);

    std::string error;
    const std::unique_ptr<vorpel::OffscreenContext> context =
        vorpel::OffscreenContext::create(width, height, error);
    if (!context) {
        std::fprintf(stderr, "vp-view: no usable OpenGL: %s\n", error.c_str());
        return 4;
    }
    vp_gl_setup();
    GLUquadric* marker = gluNewQuadric();
    gluQuadricNormals(marker, GLU_NONE);
    gluQuadricDrawStyle(marker, GLU_FILL);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The 45 degrees are vertical: at distance 3 the view is about 2.49 units high, and width
    // follows the aspect ratio.
    gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height),
                   static_cast<double>(0.01f), 1000.0);
    glMatrixMode(GL_MODELVIEW);
    // Must precede drawing, as a texture without a GL name is not applied. The look-up supplies
    // glActiveTextureARB for the environment layers.
    vp_upload(player, eglGetProcAddress);
    // Each frame starts from the state the one before left, as in the
    // preview: the second frame is the one shown.
    drawFrame(player, marker, turn, distance);
    // For example, vp_upload leaves GL_TEXTURE_2D enabled while a shaded layer disables it, and
    // the next frame's marker is drawn under whichever was left.
    drawFrame(player, marker, turn, distance);
    // PNG stores the top row first, which is the order writePng passes on unchanged.
    const std::vector<uint8_t> pixels =
        context->readPixels(vorpel::OffscreenContext::RowOrder::TopFirst);
    gluDeleteQuadric(marker);
    vp_glyphs_freetype_close(&fonts);
    if (!writePng(out, pixels, width, height)) {
        std::fprintf(stderr, "vp-view: cannot write %s\n", out.c_str());
        return 3;
    }
    return 0;
}
