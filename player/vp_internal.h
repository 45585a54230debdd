/* vp_internal.h: what the player's files share; not for hosts. */
#ifndef VP_INTERNAL_H
#define VP_INTERNAL_H

#include "vorpel_player.h"
#include "vp_features.h"

#ifdef __cplusplus
extern "C" {
#endif

struct vp_player {
    uint32_t textureCount, layerCount, stageCount;
    vp_texture* textures;
    vp_layer* layers;
    vp_mesh* stages;
    vp_mesh result;
#ifdef VP_USE_RENDER_TEXTURED_ENV
    void (*activeTexture)(void); /* the host's glActiveTextureARB (vp_upload), or 0 */
#endif
};

/* One op of a texture recipe as the stream holds it; block points at the
 * bytes of its parameter block, which the reader has checked are there. */
typedef struct vp_op {
    uint8_t kind, opacity, blendMode;
    const uint8_t* block;
} vp_op;

/* Texture engine (vp_textures.c). */
int vp_op_supported(const vp_op* op);
/* Whether an op draws text through the host (a Text op with characters). */
int vp_op_draws_text(const vp_op* op);
/* The scratch bytes generating a texture of this size needs beyond its pixels. */
uint64_t vp_texture_scratch_bytes(uint32_t width, uint32_t height, int hasText);
/* Runs one op of the recipe on the texture (called in recipe order after
 * the pixels are cleared). */
void vp_run_op(vp_texture* texture, const vp_op* op, uint8_t* scratch, const vp_input* input);

/* Mesh stack (vp_mesh.c). */
void vp_mesh_new(vp_mesh* mesh);
/* Vertex and face counts of a sphere; 0 when they do not fit 32 bits. */
int vp_sphere_counts(const uint8_t* block, uint32_t* vertices, uint32_t* faces);
void vp_quad_counts(const uint8_t* block, uint32_t* vertices, uint32_t* faces);
void vp_generate_sphere(vp_mesh* mesh, const uint8_t* block);
void vp_generate_quad(vp_mesh* mesh, const uint8_t* block);
void vp_displace(vp_mesh* mesh, const vp_texture* texture, const uint8_t* block);
void vp_recalculate_normals(vp_mesh* mesh);
void vp_apply_mapping(vp_mesh* mesh);
void vp_blend_meshes(vp_mesh* destination, const vp_mesh* a, const vp_mesh* b, float t);

#ifdef __cplusplus
}
#endif

#endif /* VP_INTERNAL_H */
