/* vp_draw_gl.h: drawing a built player with OpenGL 1.x, as the modeler's
 * preview draws the object (fixed function, immediate mode, ARB_multitexture
 * for the Textured+Env mode). The host owns the context, the window and the
 * camera; a GL context must be current for every call.
 *
 * What vp_draw does, so another back end (WebGL, ...) can do the same:
 *   once:        blending off.
 *   when the stack is not empty: blending on, lighting on, then per layer:
 *     glBlendFunc(blendSrc, blendDst); glColor4ub(color);
 *     material diffuse (GL_FRONT) = (R/256, G/256, B/256, 1);
 *     cullFace 0: culling off, else on with glCullFace(cullFace);
 *     by renderMode, over vp_result():
 *       0 Shaded FN: texturing off; triangles, face normal then the 3 positions
 *       1 Shaded VN: texturing off; triangles, per corner its normal, position
 *       2 Wireframe: line width wireSize; GL_LINES over the Shaded FN stream
 *       3 Points: point size pointSize; every vertex position, no normal
 *       4 Show Normals: GL_LINES p, p + 0.2 * n per vertex, no normal
 *       5 Textured: unit 0 texture textureId in textureMode (none: untextured),
 *         colour (1,1,1,1); triangles: face colour, per corner (u, v), normal,
 *         position; texturing off after
 *       6 Textured+Env: as 5 on unit 0, and on unit 1 envTextureId in
 *         envTextureMode with sphere-map generation of s and t
 *       7 Outline: Shaded FN scaled by outlineSize * f32(1/127) + 1
 *       8 Lights Enable / 9 Lights Disable: lighting on / off
 *   Texture mode index: 0 GL_MODULATE, 1 GL_DECAL, 2 GL_BLEND, 3 GL_REPLACE,
 *   4 GL_ADD, other: mode unchanged.
 */
#ifndef VP_DRAW_GL_H
#define VP_DRAW_GL_H

#include "vorpel_player.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The fixed state the modeler's preview sets once when its context is made,
 * as far as it differs from a new context's: depth test (GL_LEQUAL),
 * texturing, culling, line width 2, point size 3, lighting with light 0
 * directional from (1, 1, 1, 0) in eye space (the modelview matrix is reset
 * to identity first, and left current), blending (GL_SRC_ALPHA,
 * GL_ONE_MINUS_SRC_ALPHA). Call once, the new context current, before the
 * host changes any of GL's initial state it does not set itself. */
void vp_gl_setup(void);

/* The host's look-up of GL entry points by name (eglGetProcAddress,
 * glXGetProcAddressARB, wglGetProcAddress, SDL_GL_GetProcAddress ...): the
 * function, or NULL when the context has none of that name. */
typedef void (*vp_gl_proc)(void);
typedef vp_gl_proc (*vp_gl_lookup)(const char* name);

/* Creates one GL texture object per library texture (glName set in each) as
 * the preview uploads them, and fetches glActiveTextureARB through lookup
 * for Textured+Env (lookup may be NULL, or find none: such layers then draw
 * as Textured, unit 1 unused). Call once after vp_build, the context
 * current. */
void vp_upload(vp_player* player, vp_gl_lookup lookup);

/* Draws every layer over vp_result() under the current modelview matrix. */
void vp_draw(const vp_player* player);

#ifdef __cplusplus
}
#endif

#endif /* VP_DRAW_GL_H */
