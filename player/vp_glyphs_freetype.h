/* vp_glyphs_freetype.h: a text rasteriser for the player on Linux hosts,
 * FreeType glyphs of the face fontconfig picks for the name. It draws the
 * modeler's own text pixels: give it as the player's glyph callback.
 *
 *     vp_glyphs_freetype fonts;
 *     vp_glyphs_freetype_open(&fonts);
 *     vp_input in = {OBJ, sizeof OBJ, NULL, 0, vp_glyphs_freetype_draw, &fonts};
 *     ... vp_size, vp_build ...
 *     vp_glyphs_freetype_close(&fonts);
 *
 * This file is host code: it allocates (inside FreeType and fontconfig) and
 * is not counted in the player's size.
 */
#ifndef VP_GLYPHS_FREETYPE_H
#define VP_GLYPHS_FREETYPE_H

#include "vorpel_player.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Faces are opened on first use, one per face name, and kept until close. */
typedef struct vp_glyphs_freetype {
    void* library;  /* FT_Library */
    void* config;   /* FcConfig* */
    void* faces[3]; /* Arial, Verdana, Courier: FT_Face or NULL */
    uint8_t tried[3];
} vp_glyphs_freetype;

/* 0 on success; -1 when FreeType cannot start (text then draws nothing). */
int vp_glyphs_freetype_open(vp_glyphs_freetype* fonts);
void vp_glyphs_freetype_close(vp_glyphs_freetype* fonts);

/* A vp_glyph_fn; user is the vp_glyphs_freetype. */
void vp_glyphs_freetype_draw(void* user, uint8_t* canvas, int32_t side, const vp_text* text);

#ifdef __cplusplus
}
#endif

#endif /* VP_GLYPHS_FREETYPE_H */
