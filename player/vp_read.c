/* vp_read.c: reading an object and building it into the caller's block.
 *
 * One walk over the input serves both calls. vp_size walks it without a
 * block: every byte is bounds-checked, every feature and count checked, and
 * the block's bytes added up. vp_build walks it once more in the same way and
 * then again with the block, which fills it: that walk cannot fail.
 *
 * The block holds, in order: the player, the layers, the stage records, the
 * textures and their pixels, and then either the engine's scratch (while the
 * textures are generated) or the stages' geometry (afterwards), whichever is
 * larger. */
#include <stddef.h>

#include "vp_internal.h"

#define VP_MAX_IMAGE_BYTES (16u * 1024u * 1024u) /* what the modeler reads at most */
#define VP_MAX_LIBRARY_BYTES 65535u              /* library positions are 16-bit */

typedef struct vp_reader {
    const uint8_t* at;
    const uint8_t* end;
    int bad; /* a read went past the end; every later read gives 0 */
} vp_reader;

static uint8_t vp_byte(vp_reader* r) {
    if (r->at >= r->end) {
        r->bad = 1;
        return 0;
    }
    return *r->at++;
}

/* The next n bytes, or (bad set) none: callers look at bad before using them. */
static const uint8_t* vp_take(vp_reader* r, size_t n) {
    const uint8_t* at = r->at;
    if ((size_t)(r->end - r->at) < n) {
        r->bad = 1;
        r->at = r->end;
    } else {
        r->at += n;
    }
    return at;
}

typedef struct vp_builder {
    const vp_input* input;
    uint8_t* base; /* NULL while only counting */
    uint64_t at, peak;
} vp_builder;

/* The next bytes of the block, 8-aligned; NULL while only counting. */
static void* vp_claim(vp_builder* b, uint64_t bytes) {
    void* claimed = b->base ? b->base + b->at : 0;
    b->at += (bytes + 7) & ~(uint64_t)7;
    if (b->at > b->peak) b->peak = b->at;
    return claimed;
}

/* ---- Texture library stream --------------------------------------------------- */

/* kind, then for kinds below 100 opacity and blend mode, then the block of
 * the kind: Text's 8 bytes are followed by length - 1 characters. */
static void vp_read_op(vp_reader* r, vp_op* op) {
    static const uint8_t kBlockBytes[9] = {3, 3, 6, 7, 21, 7, 10, 8, 3};
    size_t bytes = 0;
    op->kind = vp_byte(r);
    op->opacity = 255;
    op->blendMode = 0;
    if (op->kind < 100) {
        op->opacity = vp_byte(r);
        op->blendMode = vp_byte(r);
        if (op->kind < 9) bytes = kBlockBytes[op->kind];
    } else if (op->kind == 150) {
        bytes = 11;
    }
    op->block = vp_take(r, bytes);
    if (op->kind == 7 && !r->bad && op->block[7] > 1) vp_take(r, op->block[7] - 1u);
}

/* Size codes 5 .. 9 give 32 .. 512; any other code 256. */
static uint16_t vp_texture_side(uint8_t code) {
    return (uint16_t)(code >= 5 && code <= 9 ? 32u << (code - 5) : 256u);
}

enum { VP_LIBRARY_CHECK, VP_LIBRARY_USE };

/* Reads a library stream from r, which ends at byte 65535 of it at the
 * latest, whatever follows. With VP_LIBRARY_USE its textures become the
 * player's, each claimed with its pixels and (with a block) generated as its
 * ops are read. failure: the code for a stream that does not read. */
static int vp_read_library(vp_builder* b, vp_reader* r, vp_player* player, int use, int failure) {
    uint32_t count, t, k;
    vp_texture* textures;
    if ((size_t)(r->end - r->at) > VP_MAX_LIBRARY_BYTES) r->end = r->at + VP_MAX_LIBRARY_BYTES;
    if (vp_byte(r) != 76 || vp_byte(r) != 15) return failure;
    count = vp_byte(r);
    if (r->bad) return failure;
    textures = use ? (vp_texture*)vp_claim(b, count * (uint64_t)sizeof(vp_texture)) : 0;
    if (textures) {
        player->textures = textures;
        player->textureCount = count;
    }
    for (t = 0; t < count; ++t) {
        vp_texture* texture = textures ? textures + t : 0;
        const uint16_t width = vp_texture_side(vp_byte(r));
        const uint16_t height = vp_texture_side(vp_byte(r));
        const uint32_t ops = vp_byte(r), size = 3u * width * height;
        uint8_t* scratch = 0;
        if (use) {
            uint8_t* pixels = (uint8_t*)vp_claim(b, size);
            /* The engine's scratch is given back once the texture is made:
             * the next texture's pixels, and at last the geometry, take its
             * place. */
            const uint64_t mark = b->at;
            scratch = (uint8_t*)vp_claim(b, vp_texture_scratch_bytes(width, height, 1));
            b->at = mark;
            if (texture) {
                texture->width = width;
                texture->height = height;
                texture->glName = 0;
                texture->pixels = pixels;
                for (k = 0; k < size; ++k) pixels[k] = 0;
            }
        }
        for (k = 0; k < ops && !r->bad; ++k) {
            vp_op op;
            vp_read_op(r, &op);
            if (r->bad || !use) continue;
            if (!vp_op_supported(&op)) return VP_ERR_FEATURE;
#ifdef VP_USE_GENERATOR_TEXT
            if (vp_op_draws_text(&op) && !b->input->glyphs) return VP_ERR_NO_GLYPHS;
#endif
            if (texture) vp_run_op(texture, &op, scratch, b->input);
        }
        if (r->bad) return failure;
    }
    return VP_OK;
}

/* ---- Mesh stack ------------------------------------------------------------------ */

enum { VP_SPHERE = 0, VP_QUAD = 1, VP_DISPLACE = 2, VP_CLONE = 3 };

static int vp_entry_compiled(uint8_t kind) {
    switch (kind) {
#ifdef VP_USE_ENTRY_SPHERE
        case VP_SPHERE:
#endif
#ifdef VP_USE_ENTRY_QUAD
        case VP_QUAD:
#endif
#ifdef VP_USE_ENTRY_DISPLACE
        case VP_DISPLACE:
#endif
#ifdef VP_USE_ENTRY_CLONE
        case VP_CLONE:
#endif
        case 4: /* the first unknown kind */
            return 1;
        default:
            return kind > 3; /* unknown kinds do nothing, in every build */
    }
}

static int vp_modifier_compiled(uint8_t kind, uint8_t mappingType) {
    (void)mappingType;
    switch (kind) {
#ifdef VP_USE_MODIFIER_NORMALS
        case 1:
            return 1;
#endif
#ifdef VP_USE_MODIFIER_MAPPING
        case 2:
            switch (mappingType) {
#ifdef VP_USE_MAPPING_SPHERE
                case 10:
#endif
#ifdef VP_USE_MAPPING_LINEAR_X
                case 11:
#endif
#ifdef VP_USE_MAPPING_LINEAR_Y
                case 12:
#endif
#ifdef VP_USE_MAPPING_LINEAR_Z
                case 13:
#endif
                case 14: /* the first unknown type */
                    return 1;
                default:
                    return mappingType < 10 || mappingType > 13;
            }
#endif
        default:
            return kind != 1 && kind != 2;
    }
}

static void vp_copy_bytes(void* to, const void* from, uint64_t bytes) {
    uint8_t* out = (uint8_t*)to;
    const uint8_t* in = (const uint8_t*)from;
    while (bytes--) *out++ = *in++;
}

/* Runs one entry's modifiers, records from `at` on (already checked). */
static void vp_run_modifiers(vp_mesh* mesh, const uint8_t* at, uint32_t count) {
    uint32_t m;
    for (m = 0; m < count; ++m) {
        const uint8_t kind = *at++;
#ifdef VP_USE_MODIFIER_NORMALS
        if (kind == 1) vp_recalculate_normals(mesh);
#endif
        if (kind == 2) {
#ifdef VP_USE_MODIFIER_MAPPING
            mesh->mappingType = at[0];
            mesh->uOffset = at[1];
            mesh->vOffset = at[2];
            vp_apply_mapping(mesh);
#endif
            at += 3;
        }
    }
    (void)mesh;
}

/* Reads and evaluates entry `index`: a copy of the stage before (the base
 * entry starts from an empty mesh), its operation, its modifiers. A stage
 * shares the arrays of the one before when nothing of it changes them. */
static int vp_read_entry(vp_builder* b, vp_reader* r, vp_player* player, uint32_t index,
                         vp_mesh* stage) {
    static const uint8_t kParameterBytes[4] = {10, 4, 3, 0};
    const uint8_t kind = vp_byte(r);
    const uint32_t modifiers = vp_byte(r);
    const uint8_t* block = vp_take(r, kind < 4 ? kParameterBytes[kind] : 0);
    const uint8_t* records = r->at;
    const int base = kind == VP_SPHERE || kind == VP_QUAD;
    int ownsVertices = base || kind == VP_DISPLACE, ownsFaces = base;
    uint32_t m;
    vp_mesh before;
    if (index > 0) {
        before = stage[-1];
    } else {
        vp_mesh_new(&before);
    }
    for (m = 0; m < modifiers; ++m) {
        const uint8_t modifier = vp_byte(r);
        const uint8_t* mapping = modifier == 2 ? vp_take(r, 3) : 0;
        if (r->bad) return VP_ERR_TRUNCATED;
        if (!vp_modifier_compiled(modifier, mapping ? mapping[0] : 0)) return VP_ERR_FEATURE;
        ownsVertices |= modifier == 1 || modifier == 2;
        ownsFaces |= modifier == 1;
    }
    if (r->bad) return VP_ERR_TRUNCATED;
    if (!vp_entry_compiled(kind)) return VP_ERR_FEATURE;
    *stage = before;
    if (kind == VP_SPHERE && !vp_sphere_counts(block, &stage->vertexCount, &stage->faceCount)) {
        return VP_ERR_TOO_LARGE;
    }
#ifdef VP_USE_ENTRY_QUAD
    if (kind == VP_QUAD) vp_quad_counts(block, &stage->vertexCount, &stage->faceCount);
#endif
    if (ownsVertices)
        stage->vertices = (vp_vertex*)vp_claim(b, stage->vertexCount * (uint64_t)sizeof(vp_vertex));
    if (ownsFaces)
        stage->faces = (vp_face*)vp_claim(b, stage->faceCount * (uint64_t)sizeof(vp_face));
    if (!b->base) return VP_OK;
    if (!base) {
        if (ownsVertices)
            vp_copy_bytes(stage->vertices, before.vertices,
                          before.vertexCount * (uint64_t)sizeof(vp_vertex));
        if (ownsFaces)
            vp_copy_bytes(stage->faces, before.faces, before.faceCount * (uint64_t)sizeof(vp_face));
    }
    switch (kind) {
#ifdef VP_USE_ENTRY_SPHERE
        case VP_SPHERE:
            vp_generate_sphere(stage, block);
            break;
#endif
#ifdef VP_USE_ENTRY_QUAD
        case VP_QUAD:
            vp_generate_quad(stage, block);
            break;
#endif
#ifdef VP_USE_ENTRY_DISPLACE
        case VP_DISPLACE:
            vp_displace(stage, vp_texture_at(player, block[1]), block);
            break;
#endif
        default:
            break;
    }
    vp_run_modifiers(stage, records, modifiers);
    (void)player;
    return VP_OK;
}

/* ---- Layers ------------------------------------------------------------------------ */

static int vp_render_compiled(uint8_t mode) {
    switch (mode) {
#ifdef VP_USE_RENDER_SHADED_FN
        case 0:
#endif
#ifdef VP_USE_RENDER_SHADED_VN
        case 1:
#endif
#ifdef VP_USE_RENDER_WIREFRAME
        case 2:
#endif
#ifdef VP_USE_RENDER_POINTS
        case 3:
#endif
#ifdef VP_USE_RENDER_SHOW_NORMALS
        case 4:
#endif
#ifdef VP_USE_RENDER_TEXTURED
        case 5:
#endif
#ifdef VP_USE_RENDER_TEXTURED_ENV
        case 6:
#endif
#ifdef VP_USE_RENDER_OUTLINE
        case 7:
#endif
#ifdef VP_USE_RENDER_LIGHTS_ENABLE
        case 8:
#endif
#ifdef VP_USE_RENDER_LIGHTS_DISABLE
        case 9:
#endif
        case 10: /* the first unknown mode */
            return 1;
        default:
            return mode > 9; /* unknown modes draw nothing, in every build */
    }
}

/* 11 fixed bytes, then what the render mode stores: the wire size (2, 7),
 * the point size (3), or the texture's five bytes (5) and the environment
 * texture's two (6), which the record keeps side by side. The rest keeps the
 * values of a new layer (the outline size is never stored: 5). */
static int vp_read_layer(vp_reader* r, vp_layer* layer) {
    static const vp_layer kNewLayer = {
        1, {200, 200, 200, 255}, 1, 0, 0, 2, 2, 0, 3, {0, 0, 0}, 0, 4, 5};
    /* Per render mode 0 .. 7: where in the record the stored bytes go, and
     * how many there are; other modes store none. */
    static const uint8_t kTailAt[8] = {0,
                                       0,
                                       offsetof(vp_layer, wireSize),
                                       offsetof(vp_layer, pointSize),
                                       0,
                                       offsetof(vp_layer, textureId),
                                       offsetof(vp_layer, textureId),
                                       offsetof(vp_layer, wireSize)};
    static const uint8_t kTailBytes[8] = {0, 0, 1, 1, 0, 5, 7, 1};
    vp_layer read = kNewLayer;
    const uint8_t* fixed = vp_take(r, 11);
    const uint8_t* stored;
    int count = 0;
    if (r->bad) return VP_ERR_TRUNCATED;
    read.renderMode = fixed[0];
    vp_copy_bytes(read.color, fixed + 1, 4);
    read.blendSrc = (uint16_t)(fixed[5] | fixed[6] << 8);
    read.blendDst = (uint16_t)(fixed[7] | fixed[8] << 8);
    read.cullFace = (uint16_t)(fixed[9] | fixed[10] << 8);
    if (read.renderMode < 8) count = kTailBytes[read.renderMode];
    stored = vp_take(r, (size_t)count);
    if (r->bad) return VP_ERR_TRUNCATED;
    /* The record's bytes, so that the tail may run across its fields. */
    if (count) vp_copy_bytes((uint8_t*)&read + kTailAt[read.renderMode], stored, (uint64_t)count);
    if (!vp_render_compiled(read.renderMode)) return VP_ERR_FEATURE;
    if (layer) *layer = read;
    return VP_OK;
}

/* ---- The whole object ------------------------------------------------------------- */

static int vp_walk(vp_builder* b, vp_player** built) {
    const vp_input* in = b->input;
    vp_reader r;
    vp_player* player;
    vp_layer* layers;
    vp_mesh* stages;
    vp_mesh planned[2]; /* the stage before and this one, while only counting */
    uint32_t entries, layerCount, i;
    int flag, image, result;
    if (!in || (in->objectLength && !in->object) || (in->libraryLength && !in->library)) {
        return VP_ERR_ARGUMENT;
    }
    if (!in->object) return VP_ERR_TRUNCATED;
    r.at = in->object;
    r.end = in->object + in->objectLength;
    r.bad = 0;
    image = in->objectLength > 0 && in->object[0] == 'O';
    if (in->objectLength > VP_MAX_IMAGE_BYTES - (image ? 0 : 2)) return VP_ERR_TOO_LARGE;
    if (image) {
        vp_byte(&r);
        if (vp_byte(&r) != 2 && !r.bad) return VP_ERR_VERSION;
    }
    flag = vp_byte(&r);
    entries = vp_byte(&r);
    layerCount = vp_byte(&r);
    if (r.bad) return VP_ERR_TRUNCATED;
    player = (vp_player*)vp_claim(b, sizeof(vp_player));
    layers = (vp_layer*)vp_claim(b, layerCount * (uint64_t)sizeof(vp_layer));
    stages = (vp_mesh*)vp_claim(b, entries * (uint64_t)sizeof(vp_mesh));
    if (player) {
        player->textureCount = 0;
        player->textures = 0;
        player->layers = layers;
        player->layerCount = layerCount;
        player->stages = stages;
        player->stageCount = entries;
#ifdef VP_USE_RENDER_TEXTURED_ENV
        player->activeTexture = 0;
#endif
    }
    /* A separate library must read even when the object has its own, which
     * then replaces it, as when the modeler loads an object after a QDL. */
    if (in->library) {
        vp_reader library = {in->library, in->library + in->libraryLength, 0};
        result = vp_read_library(b, &library, player, flag ? VP_LIBRARY_CHECK : VP_LIBRARY_USE,
                                 VP_ERR_LIBRARY_FILE);
        if (result != VP_OK) return result;
    }
    if (flag) {
        vp_reader own = r;
        result = vp_read_library(b, &own, player, VP_LIBRARY_USE, VP_ERR_LIBRARY);
        if (result != VP_OK) return result;
        r.at = own.at;
    }
    for (i = 0; i < entries; ++i) {
        vp_mesh* stage = stages ? stages + i : planned + (i > 0);
        if (!stages && i > 1) planned[0] = planned[1];
        result = vp_read_entry(b, &r, player, i, stage);
        if (result != VP_OK) return result;
    }
    for (i = 0; i < layerCount; ++i) {
        result = vp_read_layer(&r, layers ? layers + i : 0);
        if (result != VP_OK) return result;
    }
    /* The drawn mesh: its own vertices (a morph rewrites them), the last
     * stage's faces. */
    {
        const vp_mesh* last = entries == 0 ? 0
                              : stages     ? stages + entries - 1
                                           : planned + (entries > 1);
        vp_vertex* vertices =
            (vp_vertex*)vp_claim(b, last ? last->vertexCount * (uint64_t)sizeof(vp_vertex) : 0);
        if (player) {
            if (last) {
                player->result = *last;
                player->result.vertices = vertices;
                vp_copy_bytes(vertices, last->vertices,
                              last->vertexCount * (uint64_t)sizeof(vp_vertex));
            } else {
                vp_mesh_new(&player->result);
            }
            *built = player;
        }
    }
    return VP_OK;
}

int vp_size(const vp_input* input, uint64_t* bytes) {
    vp_builder b = {0, 0, 0, 0};
    int result;
    if (!bytes) return VP_ERR_ARGUMENT;
    b.input = input;
    result = vp_walk(&b, 0);
    /* 7 more bytes for aligning the block. */
    if (result == VP_OK) *bytes = b.peak + 7;
    return result;
}

int vp_build(vp_player** player, void* block, uint64_t blockBytes, const vp_input* input) {
    vp_builder b = {0, 0, 0, 0};
    uint64_t need;
    int result;
    if (!player || !block) return VP_ERR_ARGUMENT;
    result = vp_size(input, &need);
    if (result != VP_OK) return result;
    if (blockBytes < need) return VP_ERR_BLOCK;
    b.input = input;
    b.base = (uint8_t*)block + ((8 - ((uintptr_t)block & 7)) & 7);
    return vp_walk(&b, player);
}

/* ---- What was built ---------------------------------------------------------------- */

uint32_t vp_texture_count(const vp_player* player) { return player->textureCount; }

const vp_texture* vp_texture_at(const vp_player* player, uint32_t id) {
    return id < player->textureCount ? player->textures + id : 0;
}

vp_texture* vp_texture_mutable(vp_player* player, uint32_t id) {
    return id < player->textureCount ? player->textures + id : 0;
}

uint32_t vp_layer_count(const vp_player* player) { return player->layerCount; }

const vp_layer* vp_layer_at(const vp_player* player, uint32_t index) {
    return index < player->layerCount ? player->layers + index : 0;
}

uint32_t vp_stage_count(const vp_player* player) { return player->stageCount; }

const vp_mesh* vp_stage(const vp_player* player, uint32_t stage) {
    return stage < player->stageCount ? player->stages + stage : 0;
}

const vp_mesh* vp_result(const vp_player* player) { return &player->result; }

/* t = f32(position * 0.0001f), i = trunc(t * e) with e = stages - 1; the
 * weight of stage i + 1 is 1 - (l/e - t) / ((l - g)/e), g = i and l = g + 1,
 * all in single precision, as the slider pane computes it. */
vp_blend vp_blend_at(int32_t position, uint32_t stageCount) {
    vp_blend blend;
    float t, e, g, l;
    if (position < 0) position = 0;
    if (position > 10000) position = 10000;
    if (stageCount == 0) stageCount = 1;
    t = (float)position * 0.0001f;
    e = (float)(stageCount - 1);
    blend.first = blend.second = (uint32_t)(t * e);
    blend.weight = 1.0f;
    g = (float)blend.first;
    if (g == e) return blend;
    l = g + 1.0f;
    blend.second = blend.first + 1;
    blend.weight = 1.0f - (l / e - t) / ((l - g) / e);
    return blend;
}

int vp_morph(vp_player* player, float t) {
    vp_blend blend;
    if (!player || !(t >= 0.0f && t <= 1.0f) || player->stageCount == 0) return VP_ERR_ARGUMENT;
    /* The slider position nearest t * 10000, halves away from zero. */
    blend = vp_blend_at((int32_t)((double)t * 10000.0 + 0.5), player->stageCount);
    vp_blend_meshes(&player->result, player->stages + blend.first, player->stages + blend.second,
                    blend.weight);
    return VP_OK;
}
