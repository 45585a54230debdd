#include "texture/text_rasteriser.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>
#include <string>

namespace vorpel {
namespace {

// 0x80..0x9F of Windows-1252; the rest of the code page is Latin-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

// FreeType and fontconfig state, created on first use and kept for the life
// of the process. One FT_Library and its faces must not be used from two
// threads at once, so every use holds the mutex.
class FontSystem {
  public:
    // Never destroyed: a texture may still be generating while the process exits.
    static FontSystem& instance() {
        static FontSystem* const system = new FontSystem;
        return *system;
    }

    std::mutex mutex;

    // The face fontconfig picks for a family name, loaded once; null when
    // there is no usable font. Call with the mutex held.
    FT_Face face(const std::string& family) {
        auto found = faces.find(family);
        if (found == faces.end()) found = faces.emplace(family, openFace(family)).first;
        return found->second;
    }

  private:
    FontSystem() {
        config = FcInitLoadConfigAndFonts();
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }

    FT_Face openFace(const std::string& family) {
        if (library == nullptr || config == nullptr) return nullptr;
        std::string path;
        int index = 0;
        if (!matchFont(family, path, index)) return nullptr;
        FT_Face opened = nullptr;
        if (FT_New_Face(library, path.c_str(), index, &opened) != 0) return nullptr;
        if (!FT_IS_SCALABLE(opened)) {
            FT_Done_Face(opened);
            return nullptr;
        }
        return opened;
    }

    // fontconfig's best match for a regular, upright, scalable face of the
    // family: a metric-compatible substitute when the family itself is
    // missing, some other face when nothing is closer.
    bool matchFont(const std::string& family, std::string& path, int& index) {
        FcPattern* pattern = FcPatternCreate();
        if (pattern == nullptr) return false;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_NORMAL);  // weight 400
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        if (match == nullptr) return false;
        FcChar8* file = nullptr;
        const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
        if (found) path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        FcPatternDestroy(match);
        return found;
    }

    FcConfig* config = nullptr;
    FT_Library library = nullptr;
    std::map<std::string, FT_Face> faces;
};

struct Canvas {
    uint8_t* pixels;
    int32_t side;
    uint8_t colour[3];

    // Lays coverage 0..255 of the text colour over the pixel, rounding to nearest.
    void blend(int32_t column, int32_t row, uint32_t coverage) {
        if (coverage == 0 || column < 0 || row < 0 || column >= side || row >= side) return;
        uint8_t* pixel = pixels + 3 * (static_cast<size_t>(row) * side + column);
        for (int c = 0; c < 3; ++c) {
            pixel[c] = static_cast<uint8_t>(
                (colour[c] * coverage + pixel[c] * (255 - coverage) + 127) / 255);
        }
    }
};

uint32_t coverageAt(const FT_Bitmap& bitmap, const uint8_t* row, uint32_t column) {
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        return (row[column >> 3] >> (7 - (column & 7))) & 1 ? 255 : 0;
    }
    if (bitmap.num_grays == 256 || bitmap.num_grays < 2) return row[column];
    return row[column] * 255u / (bitmap.num_grays - 1u);
}

// Lays one rendered glyph over the canvas, its top-left pixel at (left, top).
void drawGlyph(Canvas& canvas, const FT_Bitmap& bitmap, int32_t left, int32_t top) {
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return;
    if (bitmap.rows == 0 || bitmap.width == 0) return;  // spaces
    // A negative pitch stores the rows bottom first.
    const uint8_t* firstRow = bitmap.buffer;
    if (bitmap.pitch < 0) firstRow -= static_cast<ptrdiff_t>(bitmap.pitch) * (bitmap.rows - 1);
    for (uint32_t r = 0; r < bitmap.rows; ++r) {
        const uint8_t* row = firstRow + static_cast<ptrdiff_t>(bitmap.pitch) * r;
        for (uint32_t col = 0; col < bitmap.width; ++col) {
            canvas.blend(left + static_cast<int32_t>(col), top + static_cast<int32_t>(r),
                         coverageAt(bitmap, row, col));
        }
    }
}

// Sizes the face so that ascender + |descender| spans cellHeight pixels, the
// horizontal scale following the vertical one.
bool setCellHeight(FT_Face face, int32_t cellHeight) {
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.width = 0;
    request.height = static_cast<FT_Long>(cellHeight) * 64;
    return FT_Request_Size(face, &request) == 0;
}

void drawLine(Canvas& canvas, FT_Face face, const TextBitmapRequest& request) {
    // The cell's top is the ascender above the baseline.
    const int32_t ascender = static_cast<int32_t>((face->size->metrics.ascender + 32) >> 6);
    const int32_t baseline = request.y + ascender;
    FT_Pos pen = static_cast<FT_Pos>(request.x) * 64;
    for (const uint8_t byte : request.characters) {
        const FT_UInt glyph = FT_Get_Char_Index(face, Windows1252ToUnicode(byte));
        if (FT_Load_Glyph(face, glyph,
                          FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) {
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        const int32_t left = static_cast<int32_t>((pen + 32) >> 6) + slot->bitmap_left;
        drawGlyph(canvas, slot->bitmap, left, baseline - slot->bitmap_top);
        pen += slot->advance.x;
    }
}

}  // namespace

char32_t Windows1252ToUnicode(uint8_t byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kWindows1252High[byte - 0x80];
    return byte;
}

void RenderTextBitmap(std::vector<uint8_t>& canvas, const TextBitmapRequest& request,
                      uint16_t side) {
    canvas.assign(size_t{3} * side * side, 0);
    if (side == 0 || request.characters.empty() || request.cellHeight <= 0) return;
    Canvas target{canvas.data(), side, {request.red, request.green, request.blue}};
    FontSystem& fonts = FontSystem::instance();
    const std::lock_guard<std::mutex> lock(fonts.mutex);
    FT_Face face = fonts.face(request.faceName != nullptr ? request.faceName : "");
    if (face == nullptr || !setCellHeight(face, request.cellHeight)) return;
    drawLine(target, face, request);
}

}  // namespace vorpel

#if defined(__SANITIZE_ADDRESS__)
#define VORPEL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORPEL_LEAK_CHECKED 1
#endif
#endif

#ifdef VORPEL_LEAK_CHECKED
// fontconfig loses a few bytes of its own while parsing its configuration
// files, out of reach of any caller; without this every sanitized program
// that draws text would fail its exit-time leak check. libdbus does the same
// with one error buffer when Qt's widgets find no session bus (window tests),
// and Mesa's GLX driver with its one-time set-up when a test makes a context;
// its software rasteriser keeps the text of the last vertex program error.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
