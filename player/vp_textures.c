/* vp_textures.c: the texture engine. Runs a recipe of generators (each paints
 * a fresh layer, scaled by its opacity and blended into the texture) and
 * filters (each reworks the texture so far in place), exactly as the modeler
 * does: double precision in the written order, truncation toward zero, the
 * low 8 bits kept when a value is stored into a byte unless it is clamped.
 *
 * Notation: N = height (rows), M = width (row length); texel (i, j), row i
 * and column j, is at byte 3 * (i * M + j). */
#include <math.h>

#include "vp_internal.h"

/* Single-precision 1/255 (bits 0x3B808081) widened to double. */
#define VP_INV255F 0.003921568859368563

/* Toward zero into 64 bits; NaN, infinities and values beyond the range give
 * the most negative 64-bit integer (low 8 bits 0), as x86 converts them. */
static int64_t vp_trunc(double value) {
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return INT64_MIN;
    return (int64_t)value;
}

static uint8_t vp_low_byte(double value) { return (uint8_t)(vp_trunc(value) & 0xFF); }

static uint8_t vp_clamp_byte(int64_t value) {
    return (uint8_t)(value < 0 ? 0 : value > 255 ? 255 : value);
}

static inline uint32_t vp_u16(const uint8_t* bytes) {
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8;
}

/* x = n ^ (n << 13); v = (x * x * 15731 - 770381838) & 0x7FFFFFFF with 32-bit
 * wrap-around; v * 2^-31, in [0, 1). */
static inline double vp_hash(uint32_t n) {
    const uint32_t x = n ^ (n << 13);
    return (double)((x * x * 15731u - 770381838u) & 0x7FFFFFFFu) * (1.0 / 2147483648.0);
}

/* ((3 - 2t) * (b - a)) * t * t + a in double from single-precision inputs. */
static inline double vp_smooth(float a, float b, float t) {
    const double da = a, dt = t;
    return (3.0 - 2.0 * dt) * ((double)b - da) * dt * dt + da;
}

/* ---- Which ops this build runs ---------------------------------------------- */

static int vp_generator_compiled(uint8_t kind) {
    switch (kind) {
#ifdef VP_USE_GENERATOR_SOLID
        case 0:
#endif
#ifdef VP_USE_GENERATOR_NOISE
        case 1:
#endif
#ifdef VP_USE_GENERATOR_CLOUDS
        case 2:
#endif
#ifdef VP_USE_GENERATOR_CELLS
        case 3:
#endif
#ifdef VP_USE_GENERATOR_PLASMA
        case 4:
#endif
#ifdef VP_USE_GENERATOR_RADIAL_GLOW
        case 5:
#endif
#ifdef VP_USE_GENERATOR_WAVES
        case 6:
#endif
#ifdef VP_USE_GENERATOR_TEXT
        case 7:
#endif
#ifdef VP_USE_GENERATOR_XOR_PATTERN
        case 8:
#endif
        case 9: /* the first unknown kind */
            return 1;
        default:
            return kind > 8; /* unknown generators paint nothing, in every build */
    }
}

static int vp_blend_compiled(uint8_t mode) {
    switch (mode) {
#ifdef VP_USE_BLEND_ADD
        case 0:
#endif
#ifdef VP_USE_BLEND_SUBTRACT
        case 1:
#endif
#ifdef VP_USE_BLEND_AVERAGE
        case 2:
#endif
#ifdef VP_USE_BLEND_MULTIPLY
        case 3:
#endif
#ifdef VP_USE_BLEND_DARKEN
        case 4:
#endif
#ifdef VP_USE_BLEND_LIGHTEN
        case 5:
#endif
#ifdef VP_USE_BLEND_MAGNITUDE
        case 6:
#endif
#ifdef VP_USE_BLEND_AND
        case 7:
#endif
#ifdef VP_USE_BLEND_OR
        case 8:
#endif
#ifdef VP_USE_BLEND_XOR
        case 9:
#endif
        case 10: /* the first unknown mode */
            return 1;
        default:
            return mode > 9; /* unknown modes blend to 0, in every build */
    }
}

static int vp_filter_compiled(uint8_t kind) {
    switch (kind) {
#ifdef VP_USE_FILTER_GREYSCALE
        case 100:
#endif
#ifdef VP_USE_FILTER_POLAR
        case 101:
#endif
#ifdef VP_USE_FILTER_BLUR_DIAMOND
        case 102:
#endif
#ifdef VP_USE_FILTER_MOTION_BLUR
        case 103:
#endif
#ifdef VP_USE_FILTER_EDGE_DIAGONAL
        case 104:
#endif
#ifdef VP_USE_FILTER_EDGE_DETECT
        case 105:
#endif
#ifdef VP_USE_FILTER_SHARPEN
        case 106:
#endif
#ifdef VP_USE_FILTER_SHARPEN_WIDE
        case 107:
#endif
#ifdef VP_USE_FILTER_EDGE_INVERT
        case 108:
#endif
#ifdef VP_USE_FILTER_EMBOSS
        case 109:
#endif
#ifdef VP_USE_FILTER_EMBOSS_WIDE
        case 110:
#endif
#ifdef VP_USE_FILTER_BOX_BLUR
        case 111:
#endif
#ifdef VP_USE_FILTER_BOX_BLUR_WIDE
        case 112:
#endif
#ifdef VP_USE_FILTER_CUSTOM_KERNEL
        case 150:
#endif
        case 113: /* the first unknown kind */
            return 1;
        default:
            return kind > 112 && kind != 150; /* unknown filters do nothing */
    }
}

int vp_op_supported(const vp_op* op) {
    if (op->kind >= 100) return vp_filter_compiled(op->kind);
    return vp_generator_compiled(op->kind) && vp_blend_compiled(op->blendMode);
}

#ifdef VP_USE_GENERATOR_TEXT
/* The characters drawn: up to the first zero byte of the length - 1 stored. */
static uint32_t vp_text_count(const uint8_t* block) {
    const uint32_t limit = block[7] > 0 ? block[7] - 1u : 0u;
    uint32_t count = 0;
    while (count < limit && block[8 + count] != 0) ++count;
    return count;
}
#endif

int vp_op_draws_text(const vp_op* op) {
#ifdef VP_USE_GENERATOR_TEXT
    return op->kind == 7 && op->block[6] > 0 && vp_text_count(op->block) > 0;
#else
    /* Without the Text generator a Text op is refused before it is run. */
    (void)op;
    return 0;
#endif
}

/* The generator layer, and beside it the filters' output copy or the text
 * canvas (side M, which can exceed the texture when M > N). */
uint64_t vp_texture_scratch_bytes(uint32_t width, uint32_t height, int hasText) {
    const uint64_t texels = (uint64_t)width * height;
    const uint64_t canvas = (uint64_t)width * width;
    return 3 * (texels + (hasText && canvas > texels ? canvas : texels));
}

/* ---- Generators ------------------------------------------------------------- */

#ifdef VP_USE_GENERATOR_CLOUDS
/* Sum over octaves k = 1 .. min(octaves, 5) of v * S, S = 256 >> k, v the
 * smooth blend of the four lattice values around (x / S, y / S) on a lattice
 * of trunc(period / S) cells a row. x is the row index, y the column. */
static double vp_octave_noise(float x, float y, int32_t period, int octaves, uint32_t seed) {
    double sum = 0.0;
    int k;
    if (octaves > 5) octaves = 5;
    for (k = 1; k <= octaves; ++k) {
        const int32_t size = 256 >> k;
        const double inv = 1.0 / size;
        const uint32_t cells = (uint32_t)vp_trunc(period * inv);
        const double xs = x * inv, ys = y * inv;
        const int64_t xi = vp_trunc(xs), yi = vp_trunc(ys);
        const float fx = (float)(xs - (double)xi), fy = (float)(ys - (double)yi);
        const uint32_t base = (uint32_t)yi * cells + (uint32_t)xi;
        /* Along x on the upper row of the cell, on the lower one (each
         * rounded to single precision), then along y between the two. */
        double smooth[3];
        int step;
        for (step = 0; step < 3; ++step) {
            const uint32_t at = base + (uint32_t)step * cells + seed;
            const int across = step == 2;
            smooth[step] =
                vp_smooth(across ? (float)smooth[0] : (float)vp_hash(at),
                          across ? (float)smooth[1] : (float)vp_hash(at + 1), across ? fy : fx);
        }
        sum = sum + smooth[2] * size;
    }
    return sum;
}
#endif

#ifdef VP_USE_GENERATOR_CELLS
static inline int64_t vp_abs64(int64_t v) { return v < 0 ? -v : v; }

/* (d1 * 510) / (d3 + d2), d1 <= d2 <= d3 the three smallest distances (from
 * 2s) of (x, y) to the hashed feature points of the 3 x 3 cells around it. */
static double vp_cell_value(float x, float y, int32_t n, int32_t s, uint32_t seed, uint8_t metric) {
    const int32_t stride = n / s + 1;
    const float cs = (float)s;
    const int64_t cx = vp_trunc((double)x / cs), cy = vp_trunc((double)y / cs);
    double d1 = 2.0 * s, d2 = d1, d3 = d1;
    int64_t dy, dx;
    for (dy = -1; dy <= 1; ++dy) {
        for (dx = -1; dx <= 1; ++dx) {
            const int64_t cellX = cx + dx, cellY = cy + dy;
            const uint32_t key = seed + (uint32_t)cellY * (uint32_t)stride + (uint32_t)cellX;
            const double px = vp_hash(key) * cs + (double)(cellX * s);
            const double py = vp_hash(key + 10) * cs + (float)(cellY * s);
            const double ex = x - px, ey = y - py;
            /* City block and largest axis on the truncated axis distances
             * (|trunc(e)| = trunc(|e|)), else the straight line. */
            const int64_t ax = vp_abs64(vp_trunc(ex)), ay = vp_abs64(vp_trunc(ey));
            const double d = metric == 1   ? (double)(ay + ax)
                             : metric == 2 ? (double)(ax > ay ? ax : ay)
                                           : sqrt(ex * ex + ey * ey);
            /* Equal distances do not displace. */
            if (d < d1) {
                d3 = d2;
                d2 = d1;
                d1 = d;
            } else if (d < d2) {
                d3 = d2;
                d2 = d;
            } else if (d < d3) {
                d3 = d;
            }
        }
    }
    return (d1 * 510.0) / (d3 + d2);
}
#endif

#ifdef VP_USE_GENERATOR_PLASMA
static void vp_plasma(uint8_t* layer, uint32_t rows, uint32_t columns, const uint8_t* b) {
    uint8_t sine[512], cosine[512];
    const double period = (double)rows / b[14];
    const double sineAmplitude = (double)(vp_u16(b + 4) + vp_u16(b + 6));
    const double cosineAmplitude = (double)(vp_u16(b + 8) + vp_u16(b + 10));
    const uint32_t offset = vp_u16(b + 12);
    uint32_t t, i, j, p, q, u, v;
    double slopes[3];
    int c;
    for (t = 0; t < rows; ++t) {
        const double angle = (t * 6.283185307179586) / period;
        sine[t] = vp_low_byte(sin(angle) * sineAmplitude + 50.0);
        cosine[t] = vp_low_byte(cos(angle) * cosineAmplitude + 25.0);
    }
    /* Phases beyond the tables are reduced modulo rows before any look-up;
     * u and v advance modulo columns and wrap again modulo rows. */
    p = u = vp_u16(b) % rows;
    q = v = vp_u16(b + 2) % rows;
    for (c = 0; c < 3; ++c) slopes[c] = (b[18 + c] - b[15 + c]) * VP_INV255F;
    for (i = 0; i < rows; ++i) {
        const uint32_t rowTerm = (uint32_t)cosine[u % rows] + cosine[v % rows];
        for (j = 0; j < columns; ++j, layer += 3) {
            const uint32_t s = (2 * ((uint32_t)sine[p] + sine[q] + offset + rowTerm)) % 512;
            const uint32_t tone = s < 255 ? s : 511 - s;
            for (c = 0; c < 3; ++c) {
                layer[c] = (uint8_t)((b[15 + c] + vp_trunc(tone * slopes[c])) & 0xFF);
            }
            q = (q + 1) % rows;
            p = (p + 2) % rows;
        }
        u = (u + 1) % columns;
        v = (v + 2) % columns;
    }
}
#endif

#ifdef VP_USE_GENERATOR_RADIAL_GLOW
/* |log10(v)|, v = ((r / (N >> 1)) * scale) / N held within [0.1, 1.0], then
 * optionally 1 - f and numerator / f. */
static double vp_glow(int32_t i, int32_t j, uint32_t rows, uint32_t columns, const uint8_t* b) {
    const int32_t half = (int32_t)(rows >> 1);
    const int32_t dy = half - i, dx = (int32_t)(columns >> 1) - j;
    const double r = sqrt((double)dx * dx + (double)dy * dy);
    double v = ((r / half) * b[5]) / rows, f;
    if (v >= 1.0) {
        v = 1.0;
    } else if (v < 0.1) {
        v = 0.1;
    }
    f = fabs(log10(v));
    if (b[3] == 1) f = 1.0 - f;
    if (b[4] == 1) f = b[6] / f;
    return f;
}
#endif

#ifdef VP_USE_GENERATOR_WAVES
/* 2 pi in single precision (bits 0x40C90FDB), as the waves take it. */
#define VP_TWO_PI_SINGLE 6.2831854820251465
static double vp_wave_phase(uint32_t t, uint32_t columns, uint8_t frequency) {
    return (((double)t / columns) * VP_TWO_PI_SINGLE) * frequency;
}
#endif

#ifdef VP_USE_GENERATOR_TEXT
static void vp_text_layer(uint8_t* layer, uint32_t rows, uint32_t columns, const uint8_t* b,
                          uint8_t* canvas, const vp_input* input) {
    static const char* const kFaces[3] = {"Arial", "Verdana", "Courier"};
    const uint32_t rowBytes = 3 * columns;
    uint32_t i, k;
    vp_text text;
    for (k = 0; k < rowBytes * rows; ++k) layer[k] = 0;
    text.count = vp_text_count(b);
    if (text.count == 0) return;
    for (k = 0; k < rowBytes * columns; ++k) canvas[k] = 0;
    text.x = b[3];
    text.y = b[4];
    text.cellHeight = b[6];
    text.characters = b + 8;
    text.faceName = kFaces[b[5] == 1 || b[5] == 2 ? b[5] : 0];
    text.red = b[0];
    text.green = b[1];
    text.blue = b[2];
    if (text.cellHeight > 0 && input->glyphs) {
        input->glyphs(input->glyphsUser, canvas, (int32_t)columns, &text);
    }
    /* The canvas is read back bottom row first; rows past its top stay black. */
    for (i = 0; i < rows && i < columns; ++i) {
        const uint8_t* from = canvas + (columns - 1 - i) * rowBytes;
        for (k = 0; k < rowBytes; ++k) layer[i * rowBytes + k] = from[k];
    }
}
#endif

/* Paints generator op->kind into the zeroed layer; unknown kinds leave it 0. */
static void vp_generate(uint8_t* layer, uint32_t rows, uint32_t columns, const vp_op* op,
                        uint8_t* aux, const vp_input* input) {
    const uint8_t* b = op->block;
    uint32_t i, j;
    int c;
    (void)aux;
    (void)input;
    (void)b;
#ifdef VP_USE_GENERATOR_PLASMA
    if (op->kind == 4) {
        vp_plasma(layer, rows, columns, b);
        return;
    }
#endif
#ifdef VP_USE_GENERATOR_TEXT
    if (op->kind == 7) {
        vp_text_layer(layer, rows, columns, b, aux, input);
        return;
    }
#endif
    for (i = 0; i < rows; ++i) {
        for (j = 0; j < columns; ++j, layer += 3) {
            for (c = 0; c < 3; ++c) {
                uint8_t value = 0;
                switch (op->kind) {
#ifdef VP_USE_GENERATOR_SOLID
                    case 0:
                        value = b[c];
                        break;
#endif
#ifdef VP_USE_GENERATOR_NOISE
                    case 1:
                        value = vp_low_byte(vp_hash(i + j * b[c]) * 255.0);
                        break;
#endif
#ifdef VP_USE_GENERATOR_CLOUDS
                    case 2:
                        value = vp_low_byte(
                            vp_octave_noise((float)i, (float)j, (int32_t)rows, b[c], b[3 + c]));
                        break;
#endif
#ifdef VP_USE_GENERATOR_CELLS
                    case 3:
                        /* A cell size of 0 would divide by zero; the smallest cell stands in. */
                        value = vp_low_byte(vp_cell_value((float)i, (float)j, (int32_t)rows,
                                                          b[1 + c] ? b[1 + c] : 1, b[4 + c], b[0]));
                        break;
#endif
#ifdef VP_USE_GENERATOR_RADIAL_GLOW
                    case 5:
                        value =
                            vp_low_byte(b[c] * vp_glow((int32_t)i, (int32_t)j, rows, columns, b));
                        break;
#endif
#ifdef VP_USE_GENERATOR_WAVES
                    case 6: {
                        const double a =
                            0.5 - cos(vp_wave_phase(b[7] ? j : i, columns, b[8])) * 0.5;
                        const float w =
                            (float)((cos(vp_wave_phase(b[6] ? j : i, columns, b[9])) + 1.0) * 0.5);
                        const int64_t sum = vp_trunc(b[c] * a) + vp_trunc(b[3 + c] * (double)w);
                        value = (uint8_t)(sum < 255 ? sum : 255);
                        break;
                    }
#endif
#ifdef VP_USE_GENERATOR_XOR_PATTERN
                    case 8:
                        value = (uint8_t)(b[c] ^ ((i ^ j) & 0xFF));
                        break;
#endif
                    default:
                        break;
                }
                layer[c] = value;
            }
        }
    }
}

/* a = the texture's byte so far, b = the layer's; clamped; unknown modes 0. */
static uint8_t vp_blend_byte(uint8_t mode, int64_t a, int64_t b) {
    int64_t value = 0;
    (void)a;
    (void)b;
    switch (mode) {
#ifdef VP_USE_BLEND_ADD
        case 0:
            value = a + b;
            break;
#endif
#ifdef VP_USE_BLEND_SUBTRACT
        case 1:
            value = a - b;
            break;
#endif
#ifdef VP_USE_BLEND_AVERAGE
        case 2:
            value = vp_trunc((double)(a + b) * 0.5);
            break;
#endif
#ifdef VP_USE_BLEND_MULTIPLY
        /* 1/(255 * 255) as a double, multiplied left to right. */
        case 3:
            value = vp_trunc((double)(a * b) * 1.5378700499807765e-05 * 255.0);
            break;
#endif
#ifdef VP_USE_BLEND_DARKEN
        case 4:
            value = a < b ? a : b;
            break;
#endif
#ifdef VP_USE_BLEND_LIGHTEN
        case 5:
            value = a > b ? a : b;
            break;
#endif
#ifdef VP_USE_BLEND_MAGNITUDE
        /* The divisor is sqrt(2.0) correctly rounded. */
        case 6:
            value = vp_trunc(sqrt((double)(a * a + b * b)) / 1.4142135623730951);
            break;
#endif
#ifdef VP_USE_BLEND_AND
        case 7:
            value = a & b;
            break;
#endif
#ifdef VP_USE_BLEND_OR
        case 8:
            value = a | b;
            break;
#endif
#ifdef VP_USE_BLEND_XOR
        case 9:
            value = a ^ b;
            break;
#endif
        default:
            break;
    }
    return vp_clamp_byte(value);
}

/* ---- Filters ------------------------------------------------------------------ */

#ifdef VP_USE_CONVOLUTION
/* Each channel: clamp(trunc(sum * f32(1 / divisor) + f32(bias))), sum over the
 * k x k neighbourhood of the unfiltered input, wrapping at every edge; kernel
 * rows run along i. A divisor of 0 gives black. */
static void vp_convolve(const int8_t* kernel, int k, uint8_t divisor, uint8_t bias, int rows,
                        int columns, uint8_t* pixels, uint8_t* out) {
    const int half = k >> 1, rowBytes = 3 * columns;
    /* A divisor of 0: every sum times 0 plus 0, black. */
    const double inv = divisor ? (float)(1.0 / divisor) : 0.0, b = divisor ? (float)bias : 0.0;
    int32_t sums[3 * 512];
    int i, j, r, t;
    for (i = 0; i < rows; ++i) {
        for (j = 0; j < rowBytes; ++j) sums[j] = 0;
        /* Tap by tap over the whole row; integer sums are exact in any order. */
        for (r = 0; r < k; ++r) {
            const uint8_t* source = pixels + (i + r - half + rows) % rows * rowBytes;
            for (t = 0; t < k; ++t) {
                const int weight = kernel[r * k + t];
                int from = 3 * ((t - half + columns) % columns);
                if (weight == 0) continue;
                for (j = 0; j < rowBytes; ++j, ++from) {
                    if (from == rowBytes) from = 0;
                    sums[j] += source[from] * weight;
                }
            }
        }
        for (j = 0; j < rowBytes; ++j) {
            out[i * rowBytes + j] = vp_clamp_byte(vp_trunc(sums[j] * inv + b));
        }
    }
    for (i = 0; i < rows * rowBytes; ++i) pixels[i] = out[i];
}

/* The fixed kernels, row by row, as the modeler lists them. */
#if defined(VP_USE_FILTER_BLUR_DIAMOND)
static const int8_t kBlurDiamond[25] = {0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1,
                                        1, 1, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0};
#endif
#if defined(VP_USE_FILTER_SHARPEN_WIDE)
static const int8_t kSharpenWide[25] = {-1, -1, -1, -1, -1, -1, 2,  2,  2,  -1, -1, 2, 8,
                                        2,  -1, -1, 2,  2,  2,  -1, -1, -1, -1, -1, -1};
#endif
#if defined(VP_USE_FILTER_EMBOSS_WIDE)
static const int8_t kEmbossWide[25] = {-1, -1, -1, -1, 0, -1, -1, -1, 0, 1, -1, -1, 0,
                                       1,  1,  -1, 0,  1, 1,  1,  0,  1, 1, 1,  1};
#endif
#if defined(VP_USE_FILTER_EMBOSS)
static const int8_t kEmboss[9] = {-1, -1, 0, -1, 0, 1, 0, 1, 1};
#endif

static inline void vp_copy_kernel(int8_t* kernel, const int8_t* from, int count) {
    int w;
    for (w = 0; w < count; ++w) kernel[w] = from[w];
}

/* The kernel, size, divisor and bias of a convolution filter kind; 0 when the
 * kind is none. */
static int vp_fixed_kernel(uint8_t kind, const uint8_t* block, int8_t* kernel, uint8_t* divisor,
                           uint8_t* bias) {
#ifdef VP_USE_FILTER_EDGE_DIAGONAL
    static const int8_t kEdgeDiagonal[5] = {-1, -2, 6, -2, -1};
#endif
    int k = 3, w;
    *bias = 0;
    *divisor = 1;
#if defined(VP_USE_FILTER_MOTION_BLUR) || defined(VP_USE_FILTER_EDGE_DIAGONAL)
    /* Only these two kernels are sparse; every other one writes all k x k. */
    for (w = 0; w < 81; ++w) kernel[w] = 0;
#endif
    switch (kind) {
#ifdef VP_USE_FILTER_BLUR_DIAMOND
        case 102:
            k = 5;
            vp_copy_kernel(kernel, kBlurDiamond, 25);
            *divisor = 13;
            break;
#endif
#ifdef VP_USE_FILTER_MOTION_BLUR
        case 103:
            k = 9;
            for (w = 0; w < 9; ++w) kernel[w * 10] = 1;
            *divisor = 9;
            break;
#endif
#ifdef VP_USE_FILTER_EDGE_DIAGONAL
        case 104:
            k = 5;
            for (w = 0; w < 5; ++w) kernel[w * 6] = kEdgeDiagonal[w];
            break;
#endif
#if defined(VP_USE_FILTER_EDGE_DETECT) || defined(VP_USE_FILTER_SHARPEN) || \
    defined(VP_USE_FILTER_EDGE_INVERT)
            /* -1 around a centre of 8, 9 or, with the signs turned, -7. */
#ifdef VP_USE_FILTER_EDGE_DETECT
        case 105:
#endif
#ifdef VP_USE_FILTER_SHARPEN
        case 106:
#endif
#ifdef VP_USE_FILTER_EDGE_INVERT
        case 108:
#endif
            for (w = 0; w < 9; ++w) kernel[w] = kind == 108 ? 1 : -1;
            kernel[4] = kind == 105 ? 8 : kind == 106 ? 9 : -7;
            break;
#endif
#ifdef VP_USE_FILTER_SHARPEN_WIDE
        case 107:
            k = 5;
            vp_copy_kernel(kernel, kSharpenWide, 25);
            *divisor = 8;
            break;
#endif
#ifdef VP_USE_FILTER_EMBOSS
        case 109:
            vp_copy_kernel(kernel, kEmboss, 9);
            *bias = 128;
            break;
#endif
#ifdef VP_USE_FILTER_EMBOSS_WIDE
        case 110:
            k = 5;
            vp_copy_kernel(kernel, kEmbossWide, 25);
            *bias = 128;
            break;
#endif
#if defined(VP_USE_FILTER_BOX_BLUR) || defined(VP_USE_FILTER_BOX_BLUR_WIDE)
#ifdef VP_USE_FILTER_BOX_BLUR
        case 111:
#endif
#ifdef VP_USE_FILTER_BOX_BLUR_WIDE
        case 112:
#endif
            k = kind == 111 ? 3 : 9;
            for (w = 0; w < k * k; ++w) kernel[w] = 1;
            *divisor = (uint8_t)(k * k);
            break;
#endif
#ifdef VP_USE_FILTER_CUSTOM_KERNEL
        case 150:
            vp_copy_kernel(kernel, (const int8_t*)block, 9);
            *divisor = block[9];
            *bias = block[10];
            break;
#endif
        default:
            return 0;
    }
    (void)block;
    (void)w;
    return k;
}
#endif

#ifdef VP_USE_FILTER_POLAR
/* Output texel (i, j) = input texel (a, r): the angle of (i - N/2, j - M/2)
 * picks the source row, its distance from the centre the source column. */
static void vp_polar(int rows, int columns, uint8_t* pixels, uint8_t* out) {
    /* Near the single-precision 1/pi but neither it nor the double 1/pi;
     * slightly below 1/pi, so the angle-pi texels stay inside the image. */
    const double kInvPi = 0.31830987732601135;
    const int halfRows = rows >> 1, halfColumns = columns >> 1;
    int i, j, c;
    for (i = 0; i < rows; ++i) {
        const int x = i - halfRows;
        for (j = 0; j < columns; ++j) {
            const int y = j - halfColumns;
            int64_t a = vp_trunc(atan2((double)y, (double)x) * halfRows * kInvPi + halfRows);
            int64_t r = vp_trunc(sqrt((double)(x * x + y * y)));
            a = a < 0 ? 0 : a > rows - 1 ? rows - 1 : a;
            r = r < 0 ? 0 : r > columns - 1 ? columns - 1 : r;
            for (c = 0; c < 3; ++c)
                out[3 * (i * columns + j) + c] = pixels[3 * (a * columns + r) + c];
        }
    }
    for (i = 0; i < 3 * rows * columns; ++i) pixels[i] = out[i];
}
#endif

static void vp_filter(const vp_op* op, int rows, int columns, uint8_t* pixels, uint8_t* out) {
#ifdef VP_USE_FILTER_GREYSCALE
    if (op->kind == 100) {
        int t;
        for (t = 0; t < rows * columns; ++t) {
            uint8_t* texel = pixels + 3 * t;
            /* 1/3 rounded to single precision, so that white stays white. */
            texel[0] = texel[1] = texel[2] =
                vp_low_byte((double)(texel[0] + texel[1] + texel[2]) * 0.3333333432674408);
        }
        return;
    }
#endif
#ifdef VP_USE_FILTER_POLAR
    if (op->kind == 101) {
        vp_polar(rows, columns, pixels, out);
        return;
    }
#endif
#ifdef VP_USE_CONVOLUTION
    {
        int8_t kernel[81];
        uint8_t divisor, bias;
        const int k = vp_fixed_kernel(op->kind, op->block, kernel, &divisor, &bias);
        if (k) vp_convolve(kernel, k, divisor, bias, rows, columns, pixels, out);
    }
#endif
    (void)op;
    (void)rows;
    (void)columns;
    (void)pixels;
    (void)out;
}

void vp_run_op(vp_texture* texture, const vp_op* op, uint8_t* scratch, const vp_input* input) {
    const uint32_t rows = texture->height, columns = texture->width;
    const uint32_t size = 3 * rows * columns;
    uint8_t* pixels = texture->pixels;
    uint32_t k;
    if (op->kind >= 100) {
        vp_filter(op, (int)rows, (int)columns, pixels, scratch);
        return;
    }
    vp_generate(scratch, rows, columns, op, scratch + size, input);
    for (k = 0; k < size; ++k) {
        uint8_t v = scratch[k];
        /* Full opacity is the identity: 255 * v * c rounds down to v. */
        if (op->opacity != 255) v = vp_low_byte((double)op->opacity * v * VP_INV255F);
        pixels[k] = vp_blend_byte(op->blendMode, pixels[k], v);
    }
}
