/* vp_draw_gl.c: the layers drawn with OpenGL 1.x as the modeler's preview
 * draws them: fixed function, immediate mode, one glBegin/glEnd block a
 * layer; textures on unit 0, the environment texture on unit 1. Only GL 1.1
 * is linked: the multitexture entry point comes from the host's look-up. */
#include "vp_draw_gl.h"

#include <GL/gl.h>

#include "vp_internal.h"

/* Only what differs from a new context's state: the preview also sets a
 * clear colour of (0, 0, 0, 0), a clear depth of 1, light 0's ambient
 * (0, 0, 0, 1) and diffuse (1, 1, 1, 1) and the colour (1, 1, 1, 1), which
 * GL starts with (and every layer sets its colour), and unit 0's sphere-map
 * texture generation, which the drawing never turns on. */
void vp_gl_setup(void) {
    /* A directional light from (1, 1, 1), given in eye space. */
    static const GLfloat kLightPosition[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glLineWidth(2.0f);
    glPointSize(3.0f);
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, kLightPosition);
    glEnable(GL_LIGHT0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

/* Level 0 only: the preview builds mipmaps, but its minification filter is
 * not mipmapped, so only level 0 is ever sampled. Nearest texels; the
 * preview's GL_REPEAT on s and t is what a texture object starts with. */
void vp_upload(vp_player* player, vp_gl_lookup lookup) {
    uint32_t id;
    GLenum filter;
#ifdef VP_USE_RENDER_TEXTURED_ENV
    player->activeTexture = lookup ? lookup("glActiveTextureARB") : 0;
#endif
    (void)lookup;
    /* Rows of 3 x 32 .. 3 x 512 bytes suit every unpack alignment (1, 2, 4,
     * 8): the preview's 1 is not needed. */
    glEnable(GL_TEXTURE_2D);
    for (id = 0; id < player->textureCount; ++id) {
        vp_texture* texture = player->textures + id;
        GLuint name = texture->glName;
        if (!name) glGenTextures(1, &name);
        texture->glName = name;
        glBindTexture(GL_TEXTURE_2D, name);
        for (filter = GL_TEXTURE_MAG_FILTER; filter <= GL_TEXTURE_MIN_FILTER; ++filter) {
            glTexParameteri(GL_TEXTURE_2D, filter, GL_NEAREST);
        }
        glTexImage2D(GL_TEXTURE_2D, 0, 3, texture->width, texture->height, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, texture->pixels);
    }
}

#if defined(VP_USE_RENDER_SHADED_FN) || defined(VP_USE_RENDER_SHADED_VN) ||   \
    defined(VP_USE_RENDER_WIREFRAME) || defined(VP_USE_RENDER_POINTS) ||      \
    defined(VP_USE_RENDER_SHOW_NORMALS) || defined(VP_USE_RENDER_TEXTURED) || \
    defined(VP_USE_RENDER_TEXTURED_ENV) || defined(VP_USE_RENDER_OUTLINE)
#define VP_USE_STREAMS 1
#endif

#ifdef VP_USE_STREAMS
enum { VP_FACE_NORMALS, VP_VERTEX_NORMALS, VP_LINES, VP_POINTS, VP_NORMAL_LINES, VP_TEXTURED };

/* One stream of the mesh in one block. */
static void vp_stream(const vp_mesh* mesh, int stream) {
    static const GLenum kPrimitives[6] = {GL_TRIANGLES, GL_TRIANGLES, GL_LINES,
                                          GL_POINTS,    GL_LINES,     GL_TRIANGLES};
    uint32_t f;
    int c;
    glBegin(kPrimitives[stream]);
#if defined(VP_USE_RENDER_POINTS) || defined(VP_USE_RENDER_SHOW_NORMALS)
    uint32_t k;
    if (stream == VP_POINTS || stream == VP_NORMAL_LINES) {
        for (k = 0; k < mesh->vertexCount; ++k) {
            const vp_vertex* v = mesh->vertices + k;
            glVertex3fv(&v->position.x);
            if (stream == VP_NORMAL_LINES) {
                glVertex3f(v->position.x + 0.2f * v->normal.x, v->position.y + 0.2f * v->normal.y,
                           v->position.z + 0.2f * v->normal.z);
            }
        }
    }
#endif
    for (f = 0; stream != VP_POINTS && stream != VP_NORMAL_LINES && f < mesh->faceCount; ++f) {
        const vp_face* face = mesh->faces + f;
        if (stream == VP_TEXTURED) glColor4fv(face->colour);
        if (stream == VP_FACE_NORMALS || stream == VP_LINES) glNormal3fv(&face->normal.x);
        for (c = 0; c < 3; ++c) {
            const vp_vertex* v = mesh->vertices + face->corners[c];
            if (stream == VP_TEXTURED) glTexCoord2f(v->u, v->v);
            if (stream == VP_VERTEX_NORMALS || stream == VP_TEXTURED) glNormal3fv(&v->normal.x);
            glVertex3fv(&v->position.x);
        }
    }
    glEnd();
}
#endif

#if defined(VP_USE_RENDER_TEXTURED) || defined(VP_USE_RENDER_TEXTURED_ENV)
/* Texturing of the active unit: the layer's texture bound in its mode, or
 * off when the id names no uploaded texture. */
static void vp_use_texture(const vp_player* player, uint8_t id, uint8_t mode) {
    static const uint16_t kModes[5] = {GL_MODULATE, GL_DECAL, GL_BLEND, GL_REPLACE, GL_ADD};
    const vp_texture* texture = vp_texture_at(player, id);
    if (!texture || !texture->glName) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture->glName);
    if (mode < 5) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, kModes[mode]);
}
#endif

#if defined(VP_USE_RENDER_TEXTURED) || defined(VP_USE_RENDER_TEXTURED_ENV)
#ifdef VP_USE_RENDER_TEXTURED_ENV
typedef void(GLAPIENTRY* vp_active_texture_fn)(GLenum unit);
#endif

/* Unit 0 gets the layer's texture; Textured+Env adds unit 1, sphere-mapped.
 * Immediate-mode texture coordinates always go to unit 0 and no client
 * array is used, so the client-side unit is left as it is. A build without
 * Textured+Env never leaves unit 0 and so never selects it. */
static void vp_draw_textured(const vp_player* player, const vp_layer* layer) {
#ifdef VP_USE_RENDER_TEXTURED_ENV
    const vp_active_texture_fn activeTexture = (vp_active_texture_fn)player->activeTexture;
    /* Without the host's glActiveTextureARB the layer draws as Textured. */
    const int env = layer->renderMode == 6 && activeTexture;
    if (activeTexture) activeTexture(GL_TEXTURE0);
#endif
    vp_use_texture(player, layer->textureId, layer->textureMode);
#ifdef VP_USE_RENDER_TEXTURED_ENV
    if (env) {
        /* Unit 1 keeps the layer's own environment mode. */
        activeTexture(GL_TEXTURE1);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        vp_use_texture(player, layer->envTextureId, layer->envTextureMode);
    }
#endif
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    vp_stream(&player->result, VP_TEXTURED);
#ifdef VP_USE_RENDER_TEXTURED_ENV
    if (env) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_2D);
        activeTexture(GL_TEXTURE0);
    }
#endif
    glDisable(GL_TEXTURE_2D);
}
#endif

void vp_draw(const vp_player* player) {
    /* The material diffuse colour; its alpha stays 1. */
    GLfloat diffuse[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    uint32_t i;
    int c;
    glDisable(GL_BLEND);
    if (player->stageCount == 0) return;
    glEnable(GL_BLEND);
    glEnable(GL_LIGHTING);
    for (i = 0; i < player->layerCount; ++i) {
        const vp_layer* layer = player->layers + i;
        glBlendFunc(layer->blendSrc, layer->blendDst);
        glColor4ub(layer->color[0], layer->color[1], layer->color[2], layer->color[3]);
        /* 256, not 255: a byte of 255 gives 0.99609375. */
        for (c = 0; c < 3; ++c) diffuse[c] = (float)layer->color[c] / 256.0f;
        glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        if (layer->cullFace == 0) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(layer->cullFace);
        }
        switch (layer->renderMode) {
#if defined(VP_USE_RENDER_SHADED_FN) || defined(VP_USE_RENDER_SHADED_VN)
#ifdef VP_USE_RENDER_SHADED_FN
            case 0:
#endif
#ifdef VP_USE_RENDER_SHADED_VN
            case 1:
#endif
                glDisable(GL_TEXTURE_2D);
                vp_stream(&player->result, layer->renderMode);
                break;
#endif
#ifdef VP_USE_RENDER_WIREFRAME
            case 2:
                glLineWidth(layer->wireSize);
                vp_stream(&player->result, VP_LINES);
                break;
#endif
#ifdef VP_USE_RENDER_POINTS
            case 3:
                glPointSize(layer->pointSize);
                vp_stream(&player->result, VP_POINTS);
                break;
#endif
#ifdef VP_USE_RENDER_SHOW_NORMALS
            case 4:
                vp_stream(&player->result, VP_NORMAL_LINES);
                break;
#endif
#if defined(VP_USE_RENDER_TEXTURED) || defined(VP_USE_RENDER_TEXTURED_ENV)
#ifdef VP_USE_RENDER_TEXTURED
            case 5:
#endif
#ifdef VP_USE_RENDER_TEXTURED_ENV
            case 6:
#endif
                vp_draw_textured(player, layer);
                break;
#endif
#ifdef VP_USE_RENDER_OUTLINE
            case 7: {
                /* f32(outlineSize * f32(1/127) + 1): 127 gives 2. */
                const float scale = (float)layer->outlineSize * (1.0f / 127.0f) + 1.0f;
                glPushMatrix();
                glScalef(scale, scale, scale);
                vp_stream(&player->result, VP_FACE_NORMALS);
                glPopMatrix();
                break;
            }
#endif
#ifdef VP_USE_RENDER_LIGHTS_ENABLE
            case 8:
                glEnable(GL_LIGHTING);
                break;
#endif
#ifdef VP_USE_RENDER_LIGHTS_DISABLE
            case 9:
                glDisable(GL_LIGHTING);
                break;
#endif
            default:
                break;
        }
    }
}
