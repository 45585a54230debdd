/* vorpel_player.h: the run-time player of Vorpel objects.
 *
 * A demo links these few kilobytes to rebuild an object from the bytes that
 * `vorpel-cli carray` prints (or from a whole QDO image): every texture of its
 * library, every stage of its mesh stack, and the layers that draw it. The
 * results equal the modeler's to the bit.
 *
 * C99, also compiles as C++. No allocation, no global state, no threads; only
 * the C library's math functions. Drawing with OpenGL 1.x is in vp_draw_gl.h,
 * a FreeType + fontconfig text rasteriser for Linux hosts in
 * vp_glyphs_freetype.h.
 *
 * Three calls are a whole demo:
 *
 *     vp_input in = {OBJ, sizeof OBJ};
 *     uint64_t bytes;
 *     vp_player* player;
 *     if (vp_size(&in, &bytes) == VP_OK) {
 *         void* block = malloc((size_t)bytes);           // or a static array
 *         if (vp_build(&player, block, bytes, &in) == VP_OK) {
 *             vp_gl_setup();                              // GL context current
 *             vp_upload(player, eglGetProcAddress);       // or the host's look-up
 *             ... each frame: set the camera, vp_draw(player);
 *         }
 *     }
 *
 * Features can be stripped at compile time (vp_features.h): a player built
 * without something an object uses refuses it with VP_ERR_FEATURE.
 */
#ifndef VORPEL_PLAYER_H
#define VORPEL_PLAYER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes ---------------------------------------------------------
 * Every call that can fail returns one of these; nothing is printed, nothing
 * is kept in errno. A failed call changes nothing the caller can see. */
enum {
    VP_OK = 0,
    VP_ERR_ARGUMENT = -1,     /* a null pointer, or a stage that does not exist */
    VP_ERR_VERSION = -2,      /* a whole QDO image whose version byte is not 2 */
    VP_ERR_TRUNCATED = -3,    /* the object ends before the records it announces */
    VP_ERR_LIBRARY = -4,      /* the embedded texture library does not read */
    VP_ERR_LIBRARY_FILE = -5, /* the separate texture library (QDL) does not read */
    VP_ERR_TOO_LARGE = -6,    /* input above 16 MiB, or a stage above 2^32 vertices */
    VP_ERR_BLOCK = -7,        /* the block is smaller than vp_size said */
    VP_ERR_FEATURE = -8,      /* uses a feature this build of the player leaves out */
    VP_ERR_NO_GLYPHS = -9     /* has text to draw but no glyph callback was given */
};

/* ---- Geometry, as the modeler holds it ------------------------------------
 * The layouts are those of the modeler's records, field for field (and of the
 * `vorpel-cli mesh --format vmesh` dump, little-endian), so a back end can
 * copy or stream them as they are. */
typedef struct vp_vec3 {
    float x, y, z;
} vp_vec3;

typedef struct vp_vertex {
    vp_vec3 position;
    vp_vec3 normal; /* unit length or zero */
    float u, v;
} vp_vertex;

typedef struct vp_face {
    uint32_t corners[3]; /* clockwise seen from the front */
    vp_vec3 normal;
    float colour[4]; /* always (1, 1, 1, 1); given per face by the textured modes */
} vp_face;

typedef struct vp_mesh {
    uint32_t vertexCount;
    uint32_t faceCount;
    vp_vec3 boundsMax; /* -9999999 on each axis when empty */
    vp_vec3 boundsMin; /* 9999999 on each axis when empty */
    uint8_t mappingType, uOffset, vOffset;
    vp_vertex* vertices; /* vertexCount of them, inside the player's block */
    vp_face* faces;      /* faceCount of them */
} vp_mesh;

/* ---- Textures ---------------------------------------------------------------
 * RGB, 3 bytes a texel, `height` rows of `width` texels, row 0 first. The
 * preview uploads them as they are: row 0 is the bottom row in texture
 * coordinates (t = 0), internal format RGB (3 components), GL_UNSIGNED_BYTE,
 * GL_NEAREST for minification and magnification (no mipmap is sampled),
 * GL_REPEAT on s and t. */
typedef struct vp_texture {
    uint16_t width, height; /* 32, 64, 128, 256 or 512 each */
    uint32_t glName;        /* set by vp_upload; 0 before */
    uint8_t* pixels;        /* width * height * 3 bytes, inside the block */
} vp_texture;

/* ---- Layers -------------------------------------------------------------------
 * One render pass over the drawn mesh each, in order; vp_draw_gl.h draws them
 * as the modeler's preview does and documents every field's effect there. */
typedef struct vp_layer {
    uint8_t renderMode;          /* 0 Shaded FN ... 9 Lights Disable; others draw nothing */
    uint8_t color[4];            /* R, G, B, A */
    uint16_t blendSrc, blendDst; /* GL blend factors as their enumeration values */
    uint16_t cullFace;           /* 0 none, 0x0404 GL_FRONT, 0x0405 GL_BACK */
    uint8_t wireSize, pointSize;
    uint8_t textureId, textureMode; /* mode index: 0 MODULATE 1 DECAL 2 BLEND 3 REPLACE 4 ADD */
    uint8_t textureExtra[3];        /* carried, never interpreted */
    uint8_t envTextureId, envTextureMode; /* Textured+Env's sphere-mapped unit 1 */
    uint8_t outlineSize;                  /* always 5: the file does not store it */
} vp_layer;

/* ---- Text -------------------------------------------------------------------
 * The Text generator draws through the host: the player hands a black
 * side x side RGB canvas (3 bytes a pixel, row 0 at the TOP) and one request;
 * the callback draws the characters over it once, antialiased, in the colour,
 * on a transparent background, the top-left corner of the first character
 * cell at (x, y), a cell of cellHeight pixels (ascender + descender), and
 * clips what falls outside. vp_glyphs_freetype.h has the one the modeler's
 * pixels come from. */
typedef struct vp_text {
    int32_t x, y, cellHeight;
    const uint8_t* characters; /* Windows-1252, `count` of them, no terminator */
    uint32_t count;            /* 1 or more */
    const char* faceName;      /* "Arial", "Verdana" or "Courier" */
    uint8_t red, green, blue;
} vp_text;

typedef void (*vp_glyph_fn)(void* user, uint8_t* canvas, int32_t side, const vp_text* text);

/* ---- Input --------------------------------------------------------------------
 * `object`: the bytes of the C array (the QDO image without its first two
 * bytes 'O', 2) or a whole QDO image (first byte 'O'). `library`: an optional
 * texture library stream (a QDL file's bytes), used as the object's library
 * when the object carries none, as the modeler does when a QDL was imported
 * before the object was loaded; NULL when none. `glyphs`: the text rasteriser
 * (NULL when the host has none: an object with text is then refused). */
typedef struct vp_input {
    const uint8_t* object;
    size_t objectLength;
    const uint8_t* library;
    size_t libraryLength;
    vp_glyph_fn glyphs;
    void* glyphsUser;
} vp_input;

typedef struct vp_player vp_player; /* lives in the caller's block */

/* The bytes of the block vp_build needs for this input, from the recipe alone
 * (nothing is generated); every check of vp_build but the block's is made.
 * bytes: set on VP_OK. */
int vp_size(const vp_input* input, uint64_t* bytes);

/* Builds everything into block: every texture's pixels, every stage's mesh,
 * the layers; the drawn mesh is the last stage. block: at least the bytes of
 * vp_size, any alignment; the player keeps pointers into it (and to no input
 * byte) until the block is freed. player: set on VP_OK. */
int vp_build(vp_player** player, void* block, uint64_t blockBytes, const vp_input* input);

/* ---- What was built ---------------------------------------------------------- */
uint32_t vp_texture_count(const vp_player* player);
/* NULL when id names no texture (layers and displacement then use none). */
const vp_texture* vp_texture_at(const vp_player* player, uint32_t id);
vp_texture* vp_texture_mutable(vp_player* player, uint32_t id); /* for a back end's glName */

uint32_t vp_layer_count(const vp_player* player);
const vp_layer* vp_layer_at(const vp_player* player, uint32_t index); /* NULL beyond */

/* Stage n: the mesh of mesh stack entry n after it and its modifiers ran, as
 * `vorpel-cli mesh --stage n` writes it. NULL beyond the last stage. An empty
 * stack has no stage. */
uint32_t vp_stage_count(const vp_player* player);
const vp_mesh* vp_stage(const vp_player* player, uint32_t stage);

/* The mesh the layers draw: a copy of the last stage after vp_build, or the
 * stage slider's blend after vp_morph. An empty stack gives an empty mesh. */
const vp_mesh* vp_result(const vp_player* player);

/* The stage slider: which two stages a position blends, and how. position:
 * 0 .. 10000 (0 the base entry, 10000 the last stage); stageCount: 1 or more.
 * result = first + weight * (second - first), per value, in single precision. */
typedef struct vp_blend {
    uint32_t first, second;
    float weight;
} vp_blend;
vp_blend vp_blend_at(int32_t position, uint32_t stageCount);

/* Sets the drawn mesh to the stage slider's blend at t (0 .. 1, taken as the
 * slider position round(t * 10000)), as `vorpel-cli render --morph t` draws
 * it: vertices, normals, u, v and bounds blended; faces, counts and mapping
 * bytes those of the last stage. A demo calls it every frame to animate the
 * morph. VP_ERR_ARGUMENT when t is outside 0 .. 1 or the stack is empty. */
int vp_morph(vp_player* player, float t);

#ifdef __cplusplus
}
#endif

#endif /* VORPEL_PLAYER_H */
