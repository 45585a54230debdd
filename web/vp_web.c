/* vp_web.c: the page's way into the player, compiled with it to WebAssembly.
 *
 * The page holds one object at a time. Loading builds the new one into a
 * block of its own and lets the old one go only when that succeeded, so a
 * file that does not read leaves the object on the page as it was. Every
 * other call reads what the player built; the script reads the arrays
 * straight from the module's memory (the layouts of vorpel_player.h).
 */
#include <emscripten.h>
#include <stdlib.h>
#include <string.h>

#include "vorpel_player.h"

static vp_player* shown;
static void* shownBlock;
static uint64_t shownBytes;

/* Text in the browser: the page draws the cell with the canvas's own fonts. */
EM_JS(void, vpw_draw_text, (uint8_t * canvas, int32_t side, const vp_text* text),
      { Module.drawText(canvas, side, text); });

static void drawGlyphs(void* user, uint8_t* canvas, int32_t side, const vp_text* text) {
    (void)user;
    vpw_draw_text(canvas, side, text);
}

/* Scratch for the page to copy a file into: freed by the page after the load. */
EMSCRIPTEN_KEEPALIVE uint8_t* vpw_alloc(uint32_t bytes) {
    return (uint8_t*)malloc(bytes ? bytes : 1);
}
EMSCRIPTEN_KEEPALIVE void vpw_free(void* bytes) { free(bytes); }

/* Builds the object (a whole QDO image or the bytes of its C array), with
 * an optional separate library; a VP_ code, VP_OK when it now is the one
 * shown. A block the browser cannot give is reported as VP_ERR_TOO_LARGE. */
EMSCRIPTEN_KEEPALIVE int vpw_load(const uint8_t* object, uint32_t objectLength,
                                  const uint8_t* library, uint32_t libraryLength) {
    vp_input input;
    memset(&input, 0, sizeof input);
    input.object = object;
    input.objectLength = objectLength;
    input.library = libraryLength ? library : NULL;
    input.libraryLength = libraryLength;
    input.glyphs = drawGlyphs;
    uint64_t bytes = 0;
    int code = vp_size(&input, &bytes);
    if (code != VP_OK) return code;
    if (bytes > 0x7fffffffu) return VP_ERR_TOO_LARGE;
    void* block = malloc(bytes ? (size_t)bytes : 1);
    if (!block) return VP_ERR_TOO_LARGE;
    vp_player* player = NULL;
    code = vp_build(&player, block, bytes, &input);
    if (code != VP_OK) {
        free(block);
        return code;
    }
    free(shownBlock);
    shownBlock = block;
    shownBytes = bytes;
    shown = player;
    return VP_OK;
}

EMSCRIPTEN_KEEPALIVE double vpw_block_bytes(void) { return (double)shownBytes; }

EMSCRIPTEN_KEEPALIVE uint32_t vpw_texture_count(void) {
    return shown ? vp_texture_count(shown) : 0;
}

/* The texture's width, height and pixels, in out[0..2]; 0 when none. */
EMSCRIPTEN_KEEPALIVE int vpw_texture(uint32_t id, uint32_t* out) {
    const vp_texture* texture = shown ? vp_texture_at(shown, id) : NULL;
    if (!texture) return 0;
    out[0] = texture->width;
    out[1] = texture->height;
    out[2] = (uint32_t)(uintptr_t)texture->pixels;
    return 1;
}

EMSCRIPTEN_KEEPALIVE uint32_t vpw_layer_count(void) { return shown ? vp_layer_count(shown) : 0; }

/* The layer's fields as 32-bit integers in out[0..15], in the order
 * renderMode, R, G, B, A, blendSrc, blendDst, cullFace, wireSize, pointSize,
 * textureId, textureMode, envTextureId, envTextureMode, outlineSize. */
EMSCRIPTEN_KEEPALIVE int vpw_layer(uint32_t index, int32_t* out) {
    const vp_layer* layer = shown ? vp_layer_at(shown, index) : NULL;
    if (!layer) return 0;
    const int32_t fields[15] = {layer->renderMode,   layer->color[0],       layer->color[1],
                                layer->color[2],     layer->color[3],       layer->blendSrc,
                                layer->blendDst,     layer->cullFace,       layer->wireSize,
                                layer->pointSize,    layer->textureId,      layer->textureMode,
                                layer->envTextureId, layer->envTextureMode, layer->outlineSize};
    memcpy(out, fields, sizeof fields);
    return 1;
}

EMSCRIPTEN_KEEPALIVE uint32_t vpw_stage_count(void) { return shown ? vp_stage_count(shown) : 0; }

/* A mesh as out[0..3]: vertex count, face count, vertices, faces.
 * stage: a stage index, or -1 for the mesh the layers draw. */
EMSCRIPTEN_KEEPALIVE int vpw_mesh(int32_t stage, uint32_t* out) {
    if (!shown) return 0;
    const vp_mesh* mesh = stage < 0 ? vp_result(shown) : vp_stage(shown, (uint32_t)stage);
    if (!mesh) return 0;
    out[0] = mesh->vertexCount;
    out[1] = mesh->faceCount;
    out[2] = (uint32_t)(uintptr_t)mesh->vertices;
    out[3] = (uint32_t)(uintptr_t)mesh->faces;
    return 1;
}

/* The stage slider at position 0 .. 10000, as the modeler's slider pane. */
EMSCRIPTEN_KEEPALIVE int vpw_slide(int32_t position) {
    if (!shown || vp_stage_count(shown) == 0) return VP_ERR_ARGUMENT;
    return vp_morph(shown, (float)position / 10000.0f);
}
