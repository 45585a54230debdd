/* vp_glyphs_freetype.c: the player's text rasteriser for Linux hosts. It
 * makes the same requests of fontconfig and FreeType as the modeler and
 * lays the glyphs over the canvas in the same way, so the text pixels are
 * the modeler's. */
#include "vp_glyphs_freetype.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

/* 0x80 .. 0x9F of Windows-1252; the rest of the code page is Latin-1. The
 * five bytes it leaves undefined map to the C1 control of the same value. */
static const uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

static FT_ULong vp_unicode(uint8_t byte) {
    return byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : byte;
}

int vp_glyphs_freetype_open(vp_glyphs_freetype* fonts) {
    FT_Library library = 0;
    int i;
    fonts->config = FcInitLoadConfigAndFonts();
    fonts->library = FT_Init_FreeType(&library) == 0 ? library : 0;
    for (i = 0; i < 3; ++i) {
        fonts->faces[i] = 0;
        fonts->tried[i] = 0;
    }
    return fonts->library ? 0 : -1;
}

void vp_glyphs_freetype_close(vp_glyphs_freetype* fonts) {
    int i;
    for (i = 0; i < 3; ++i) {
        if (fonts->faces[i]) FT_Done_Face((FT_Face)fonts->faces[i]);
        fonts->faces[i] = 0;
    }
    if (fonts->library) FT_Done_FreeType((FT_Library)fonts->library);
    if (fonts->config) FcConfigDestroy((FcConfig*)fonts->config);
    fonts->library = fonts->config = 0;
}

/* fontconfig's best match for a regular, upright, scalable face of the
 * family, opened with FreeType; NULL when there is none. */
static FT_Face vp_open_face(vp_glyphs_freetype* fonts, const char* family) {
    FcConfig* config = (FcConfig*)fonts->config;
    FcPattern* pattern;
    FcPattern* match;
    FcResult result = FcResultNoMatch;
    FcChar8* file = 0;
    int index = 0;
    FT_Face face = 0;
    if (!fonts->library || !config || !(pattern = FcPatternCreate())) return 0;
    FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)family);
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_NORMAL);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        if (FT_New_Face((FT_Library)fonts->library, (const char*)file, index, &face) != 0) {
            face = 0;
        } else if (!FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            face = 0;
        }
    }
    FcPatternDestroy(match);
    return face;
}

/* Coverage 0 .. 255 of the text colour over the pixel, rounded to nearest. */
static void vp_lay(uint8_t* canvas, int32_t side, const uint8_t* colour, int32_t column,
                   int32_t row, uint32_t coverage) {
    uint8_t* pixel;
    int c;
    if (coverage == 0 || column < 0 || row < 0 || column >= side || row >= side) return;
    pixel = canvas + 3 * ((size_t)row * (size_t)side + (size_t)column);
    for (c = 0; c < 3; ++c) {
        pixel[c] = (uint8_t)((colour[c] * coverage + pixel[c] * (255 - coverage) + 127) / 255);
    }
}

static uint32_t vp_coverage(const FT_Bitmap* bitmap, const uint8_t* row, uint32_t column) {
    if (bitmap->pixel_mode == FT_PIXEL_MODE_MONO) {
        return (row[column >> 3] >> (7 - (column & 7))) & 1 ? 255 : 0;
    }
    if (bitmap->num_grays == 256 || bitmap->num_grays < 2) return row[column];
    return row[column] * 255u / (bitmap->num_grays - 1u);
}

static void vp_draw_glyph(uint8_t* canvas, int32_t side, const uint8_t* colour,
                          const FT_Bitmap* bitmap, int32_t left, int32_t top) {
    const uint8_t* first = bitmap->buffer;
    uint32_t r, c;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY && bitmap->pixel_mode != FT_PIXEL_MODE_MONO)
        return;
    if (bitmap->rows == 0 || bitmap->width == 0) return;
    /* A negative pitch stores the rows bottom first. */
    if (bitmap->pitch < 0) first -= (ptrdiff_t)bitmap->pitch * (ptrdiff_t)(bitmap->rows - 1);
    for (r = 0; r < bitmap->rows; ++r) {
        const uint8_t* row = first + (ptrdiff_t)bitmap->pitch * (ptrdiff_t)r;
        for (c = 0; c < bitmap->width; ++c) {
            vp_lay(canvas, side, colour, left + (int32_t)c, top + (int32_t)r,
                   vp_coverage(bitmap, row, c));
        }
    }
}

void vp_glyphs_freetype_draw(void* user, uint8_t* canvas, int32_t side, const vp_text* text) {
    vp_glyphs_freetype* fonts = (vp_glyphs_freetype*)user;
    const uint8_t colour[3] = {text->red, text->green, text->blue};
    const int which = text->faceName[0] == 'V' ? 1 : text->faceName[0] == 'C' ? 2 : 0;
    FT_Size_RequestRec request;
    FT_Face face;
    FT_Pos pen;
    int32_t baseline;
    uint32_t k;
    if (side <= 0 || text->count == 0 || text->cellHeight <= 0) return;
    if (!fonts->tried[which]) {
        fonts->faces[which] = vp_open_face(fonts, text->faceName);
        fonts->tried[which] = 1;
    }
    face = (FT_Face)fonts->faces[which];
    if (!face) return;
    /* ascender + |descender| spans the cell; the width follows the height. */
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.width = 0;
    request.height = (FT_Long)text->cellHeight * 64;
    request.horiResolution = 0;
    request.vertResolution = 0;
    if (FT_Request_Size(face, &request) != 0) return;
    /* The cell's top is the ascender above the baseline. */
    baseline = text->y + (int32_t)((face->size->metrics.ascender + 32) >> 6);
    pen = (FT_Pos)text->x * 64;
    for (k = 0; k < text->count; ++k) {
        const FT_UInt glyph = FT_Get_Char_Index(face, vp_unicode(text->characters[k]));
        FT_GlyphSlot slot;
        if (FT_Load_Glyph(face, glyph,
                          FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) {
            continue;
        }
        slot = face->glyph;
        vp_draw_glyph(canvas, side, colour, &slot->bitmap,
                      (int32_t)((pen + 32) >> 6) + slot->bitmap_left, baseline - slot->bitmap_top);
        pen += slot->advance.x;
    }
}
