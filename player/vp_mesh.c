/* vp_mesh.c: the mesh stack's generators, displacement, modifiers and the
 * stage blend, value for value as the modeler computes them: single
 * precision where a value is a float, double where the modeler takes double
 * (lengths, powers, sines and cosines, asin), in the written order. */
#include <math.h>

#include "vp_internal.h"

#define VP_BOUNDS_MAX_START -9999999.0f
#define VP_BOUNDS_MIN_START 9999999.0f

static inline uint32_t vp_u16le(const uint8_t* bytes) {
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8;
}

/* length = sqrt(x*x + y*y + z*z) in double; component = f32(component / length);
 * a zero length gives the zero vector. */
static inline void vp_normalize(vp_vec3* v) {
    float* c = &v->x;
    double squares = 0.0, length;
    int a;
    /* 0 + x*x is x*x: the sum is (x*x + y*y) + z*z. */
    for (a = 0; a < 3; ++a) squares += (double)c[a] * c[a];
    length = sqrt(squares);
    for (a = 0; a < 3; ++a) c[a] = length == 0.0 ? 0.0f : (float)(c[a] / length);
}

/* Strict comparisons in vertex order: a NaN never becomes a bound, and of
 * equal values (+0, -0) the first one met stays. */
static void vp_update_bounds(vp_mesh* mesh) {
    float* hi = &mesh->boundsMax.x;
    float* lo = &mesh->boundsMin.x;
    uint32_t k;
    int a;
    for (a = 0; a < 3; ++a) {
        hi[a] = VP_BOUNDS_MAX_START;
        lo[a] = VP_BOUNDS_MIN_START;
    }
    for (k = 0; k < mesh->vertexCount; ++k) {
        const float* p = &mesh->vertices[k].position.x;
        for (a = 0; a < 3; ++a) {
            if (p[a] > hi[a]) hi[a] = p[a];
            if (p[a] < lo[a]) lo[a] = p[a];
        }
    }
}

void vp_mesh_new(vp_mesh* mesh) {
    mesh->vertexCount = mesh->faceCount = 0;
    vp_update_bounds(mesh); /* no vertex: the start values */
    mesh->mappingType = 10;
    mesh->uOffset = mesh->vOffset = 125;
    mesh->vertices = 0;
    mesh->faces = 0;
}

#ifdef VP_USE_NORMALS
/* Face normals from e1 = p1 - p2, e2 = p0 - p2, n = e1 x e2 (every product
 * rounded to single precision before its difference), normalized; then every
 * vertex normal the normalized sum of its faces' normals, summed in face
 * order, first to third corner (each face's added as soon as it is made). */
void vp_recalculate_normals(vp_mesh* mesh) {
    vp_vertex* vertices = mesh->vertices;
    uint32_t f, k;
    int c, a;
    for (k = 0; k < mesh->vertexCount; ++k) {
        vertices[k].normal.x = vertices[k].normal.y = vertices[k].normal.z = 0.0f;
    }
    for (f = 0; f < mesh->faceCount; ++f) {
        vp_face* face = mesh->faces + f;
        const vp_vec3 p0 = vertices[face->corners[0]].position;
        const vp_vec3 p1 = vertices[face->corners[1]].position;
        const vp_vec3 p2 = vertices[face->corners[2]].position;
        const float e1x = p1.x - p2.x, e1y = p1.y - p2.y, e1z = p1.z - p2.z;
        const float e2x = p0.x - p2.x, e2y = p0.y - p2.y, e2z = p0.z - p2.z;
        const float yz = e1y * e2z, zy = e1z * e2y, zx = e1z * e2x;
        const float xz = e1x * e2z, xy = e1x * e2y, yx = e1y * e2x;
        const float* normal = &face->normal.x;
        face->normal.x = yz - zy;
        face->normal.y = zx - xz;
        face->normal.z = xy - yx;
        vp_normalize(&face->normal);
        for (c = 0; c < 3; ++c) {
            float* sum = &vertices[face->corners[c]].normal.x;
            for (a = 0; a < 3; ++a) sum[a] += normal[a];
        }
    }
    for (k = 0; k < mesh->vertexCount; ++k) vp_normalize(&vertices[k].normal);
}
#endif

static inline float vp_axis(const vp_vec3* v, int axis) {
    return axis == 0 ? v->x : axis == 1 ? v->y : v->z;
}

/* u, v from the mapping state: offsets o = f32(f32(byte * 0.008f) - 1.0);
 * sphere: f32(asin(n) * f32(1/pi) + 0.5 + o) of the normal's x and z, in
 * double; linear: f32(f32(p - min) / f32(max - min)) + o along two axes of
 * the position, from the current bounds. Other types leave u, v alone. */
void vp_apply_mapping(vp_mesh* mesh) {
    const float uo = (float)((float)mesh->uOffset * 0.008f - 1.0);
    const float vo = (float)((float)mesh->vOffset * 0.008f - 1.0);
    const uint8_t type = mesh->mappingType;
    uint32_t k;
#ifdef VP_USE_MAPPING_SPHERE
    if (type == 10) {
        for (k = 0; k < mesh->vertexCount; ++k) {
            vp_vertex* vertex = mesh->vertices + k;
            vertex->u = (float)(asin((double)vertex->normal.x) * (double)0.31830987f + 0.5 + uo);
            vertex->v = (float)(asin((double)vertex->normal.z) * (double)0.31830987f + 0.5 + vo);
        }
        return;
    }
#endif
#ifdef VP_USE_MAPPING_LINEAR
    if (0
#ifdef VP_USE_MAPPING_LINEAR_X
        || type == 11
#endif
#ifdef VP_USE_MAPPING_LINEAR_Y
        || type == 12
#endif
#ifdef VP_USE_MAPPING_LINEAR_Z
        || type == 13
#endif
    ) {
        /* u along x, y or z; v along the next axis round. */
        const int uAxis = type - 11, vAxis = (type - 10) % 3;
        const float uMin = vp_axis(&mesh->boundsMin, uAxis),
                    uMax = vp_axis(&mesh->boundsMax, uAxis);
        const float vMin = vp_axis(&mesh->boundsMin, vAxis),
                    vMax = vp_axis(&mesh->boundsMax, vAxis);
        for (k = 0; k < mesh->vertexCount; ++k) {
            vp_vertex* vertex = mesh->vertices + k;
            const float uUnit = (vp_axis(&vertex->position, uAxis) - uMin) / (uMax - uMin);
            const float vUnit = (vp_axis(&vertex->position, vAxis) - vMin) / (vMax - vMin);
            vertex->u = uUnit + uo;
            vertex->v = vUnit + vo;
        }
    }
#endif
    (void)type;
    (void)k;
    (void)uo;
    (void)vo;
}

#if defined(VP_USE_ENTRY_SPHERE) || defined(VP_USE_ENTRY_QUAD)
static void vp_face_set(vp_face* face, uint32_t a, uint32_t b, uint32_t c) {
    face->corners[0] = a;
    face->corners[1] = b;
    face->corners[2] = c;
    face->colour[0] = face->colour[1] = face->colour[2] = face->colour[3] = 1.0f;
}

/* The generators' last steps: bounds, normals, their own mapping. */
static void vp_finish_generated(vp_mesh* mesh, uint8_t mappingType) {
    vp_recalculate_normals(mesh);
    mesh->mappingType = mappingType;
    mesh->uOffset = mesh->vOffset = 125;
    vp_apply_mapping(mesh);
}
#endif

/* S = max(segments, 1), R = max(rings, 1): S x (R - 1) + 2 vertices and
 * 2 x S x (R - 1) faces. */
int vp_sphere_counts(const uint8_t* block, uint32_t* vertices, uint32_t* faces) {
    const uint64_t segments = vp_u16le(block) ? vp_u16le(block) : 1;
    const uint64_t rings = vp_u16le(block + 2) ? vp_u16le(block + 2) : 1;
    const uint64_t bands = segments * (rings - 1);
    if (2 * bands > 0xFFFFFFFFu) return 0;
    *vertices = (uint32_t)(bands + 2);
    *faces = (uint32_t)(2 * bands);
    return 1;
}

/* C = max(columns, 2), R = max(rows, 2): C x R vertices, 2 (C - 1)(R - 1) faces. */
void vp_quad_counts(const uint8_t* block, uint32_t* vertices, uint32_t* faces) {
    const uint32_t columns = block[2] > 2 ? block[2] : 2, rows = block[3] > 2 ? block[3] : 2;
    *vertices = columns * rows;
    *faces = 2 * (columns - 1) * (rows - 1);
}

#ifdef VP_USE_ENTRY_SPHERE
/* spow(t, e) = f32(sgn(t) * pow(|t|, e)) in double, with sgn(0) = +1. */
static float vp_signed_power(float t, float e) {
    const double magnitude = pow(fabs((double)t), (double)e);
    return (float)(t < 0.0f ? -magnitude : magnitude);
}

/* A superellipsoid: pole, R - 1 rings of S vertices (theta from -pi by
 * repeated single-precision addition), pole; phi from -pi/2 likewise. */
void vp_generate_sphere(vp_mesh* mesh, const uint8_t* block) {
    const uint32_t S = vp_u16le(block) ? vp_u16le(block) : 1;
    const uint32_t R = vp_u16le(block + 2) ? vp_u16le(block + 2) : 1;
    const float e1 = (float)block[4] * 0.02f, e2 = (float)block[5] * 0.02f;
    const float ps = (float)vp_u16le(block + 6) * 0.0001f;
    const float pc = (float)vp_u16le(block + 8) * 0.0001f;
    const float latitudeStep = 3.1415927f / (float)R, longitudeStep = 6.2831855f / (float)S;
    const uint32_t last = mesh->vertexCount - 1;
    vp_vertex* out = mesh->vertices;
    vp_face* face = mesh->faces;
    float phi = -1.5707964f;
    uint32_t n, k;
    for (n = 0; n <= R; ++n, phi += latitudeStep) {
        const float r = vp_signed_power((float)cos((double)(phi / pc)), e1);
        const float z = vp_signed_power((float)sin((double)(phi / ps)), e1);
        const uint32_t count = n == 0 || n == R ? 1 : S;
        float theta = -3.1415927f;
        for (k = 0; k < count; ++k, theta += longitudeStep, ++out) {
            out->position.x = vp_signed_power((float)cos((double)theta), e2) * r;
            out->position.y = vp_signed_power((float)sin((double)theta), e2) * r;
            out->position.z = z;
        }
    }
    vp_update_bounds(mesh);
    /* Band n lies between vertex rows n and n + 1: a fan from the first
     * pole (vertex 0), two faces a quad, a fan to the second pole (the last
     * vertex). Ring n >= 1 starts at vertex 1 + (n - 1) S. */
    for (n = 0; R >= 2 && n < R; ++n) {
        const uint32_t row = 1 + (n - 1) * S;
        for (k = 0; k < S; ++k) {
            const uint32_t next = k + 1 < S ? k + 1 : 0;
            if (n == 0) {
                vp_face_set(face++, 0, 1 + k, 1 + next);
            } else if (n + 1 == R) {
                vp_face_set(face++, row + next, row + k, last);
            } else {
                vp_face_set(face++, row + k, row + S + k, row + S + next);
                vp_face_set(face++, row + k, row + S + next, row + next);
            }
        }
    }
    vp_finish_generated(mesh, 10);
}
#endif

#ifdef VP_USE_ENTRY_QUAD
/* f32(f32(f32(index * extent) / (count - 1)) - f32(extent * 0.5)). */
static float vp_grid(uint32_t index, uint32_t count, float extent) {
    return (float)index * extent / (float)(count - 1) - extent * 0.5f;
}

/* A flat grid in z = 0, row by row, two faces a cell wound towards +z. */
void vp_generate_quad(vp_mesh* mesh, const uint8_t* block) {
    const float width = (float)block[0] * 0.007874016f, height = (float)block[1] * 0.007874016f;
    const uint32_t C = block[2] > 2 ? block[2] : 2, R = block[3] > 2 ? block[3] : 2;
    vp_vertex* out = mesh->vertices;
    vp_face* face = mesh->faces;
    uint32_t i, j;
    for (i = 0; i < R; ++i) {
        for (j = 0; j < C; ++j, ++out) {
            out->position.x = vp_grid(j, C, width);
            out->position.y = vp_grid(i, R, height);
            out->position.z = 0.0f;
        }
    }
    vp_update_bounds(mesh);
    for (i = 0; i + 1 < R; ++i) {
        for (j = 1; j < C; ++j) {
            const uint32_t a = i * C + j, b = a + C;
            vp_face_set(face++, a, a - 1, b - 1);
            vp_face_set(face++, b - 1, b, a);
        }
    }
    vp_finish_generated(mesh, 11);
}
#endif

#ifdef VP_USE_ENTRY_DISPLACE
/* Folds a texture coordinate by one step into 0 .. 1 (when it is within -2 .. 2). */
static float vp_wrap_unit(float t) {
    if (t >= 0.0f && t <= 1.0f) return t;
    if (t > 1.0f) return t - 1.0f;
    if (t >= -1.0f) return t + 1.0f;
    return t + 2.0f;
}

/* f32((size - 1) * wrap(t)), NaN to 0, clamped into the image, truncated. */
static uint32_t vp_texel_index(float t, uint32_t size) {
    const float last = (float)(size - 1);
    float f = last * vp_wrap_unit(t);
    if (f != f) f = 0.0f;
    if (f < 0.0f) f = 0.0f;
    if (f > last) f = last;
    return (uint32_t)f;
}

/* Every vertex moves along its normal by f32(f32(sum of the texel's bytes *
 * f32(1/384)) * f32(amount * f32(1/255))), added or (operation not 0)
 * subtracted; then the bounds. A texture that does not exist moves nothing. */
void vp_displace(vp_mesh* mesh, const vp_texture* texture, const uint8_t* block) {
    const float scale = (float)block[2] * 0.003921569f;
    uint32_t k;
    for (k = 0; texture && k < mesh->vertexCount; ++k) {
        vp_vertex* vertex = mesh->vertices + k;
        const uint32_t x = vp_texel_index(vertex->u, texture->width);
        const uint32_t y = vp_texel_index(vertex->v, texture->height);
        const uint8_t* texel = texture->pixels + 3 * ((size_t)y * texture->width + x);
        const float m = (float)(texel[0] + texel[1] + texel[2]) * 0.0026041667f * scale;
        const float sx = m * vertex->normal.x, sy = m * vertex->normal.y, sz = m * vertex->normal.z;
        if (block[0] != 0) {
            vertex->position.x -= sx;
            vertex->position.y -= sy;
            vertex->position.z -= sz;
        } else {
            vertex->position.x += sx;
            vertex->position.y += sy;
            vertex->position.z += sz;
        }
    }
    vp_update_bounds(mesh);
}
#endif

/* value = a + t * (b - a), single precision, for every vertex value below the
 * smallest of the three vertex counts and for the bounds. */
static float vp_lerp(float a, float b, float t) { return a + t * (b - a); }

/* n floats side by side (a vertex is 8, a vec3 3). */
static void vp_lerp_floats(float* out, const float* a, const float* b, int n, float t) {
    int c;
    for (c = 0; c < n; ++c) out[c] = vp_lerp(a[c], b[c], t);
}

void vp_blend_meshes(vp_mesh* destination, const vp_mesh* a, const vp_mesh* b, float t) {
    uint32_t count = destination->vertexCount, k;
    if (a->vertexCount < count) count = a->vertexCount;
    if (b->vertexCount < count) count = b->vertexCount;
    for (k = 0; k < count; ++k) {
        vp_lerp_floats((float*)(destination->vertices + k), (const float*)(a->vertices + k),
                       (const float*)(b->vertices + k), 8, t);
    }
    vp_lerp_floats(&destination->boundsMax.x, &a->boundsMax.x, &b->boundsMax.x, 3, t);
    vp_lerp_floats(&destination->boundsMin.x, &a->boundsMin.x, &b->boundsMin.x, 3, t);
}
