#include "mesh/displacement_run.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vorpel {

namespace {

constexpr float kAmountStep = kDisplaceAmount.factor;
constexpr float kBrightnessStep = 0.0026041667f;  // single-precision 1/384, bits 0x3B2AAAAB
constexpr size_t kBytesPerTexel = 3;

// f32((red + green + blue) * 1/384f) on the integer sum: white gives 1.9921875.
float texelBrightness(const TextureImage& image, uint32_t x, uint32_t y) {
    const size_t offset = (size_t{y} * image.width + x) * kBytesPerTexel;
    const uint8_t* texel = image.pixels.data() + offset;
    const int sum = texel[0] + texel[1] + texel[2];
    return static_cast<float>(sum) * kBrightnessStep;
}

// position = f32(position +- f32(m * normal)) per component.
void pushAlongNormal(Vertex& vertex, float m, bool subtract) {
    const Vec3 step = {m * vertex.normal.x, m * vertex.normal.y, m * vertex.normal.z};
    Vec3& p = vertex.position;
    if (subtract) {
        p = {p.x - step.x, p.y - step.y, p.z - step.z};
    } else {
        p = {p.x + step.x, p.y + step.y, p.z + step.z};
    }
}

void displaceOneByOne(Vertex* written, const Vertex* source, const Displacement* displacement,
                      size_t begin, size_t end, RunBounds& bounds) {
    for (size_t k = begin; k < end; ++k) {
        Vertex vertex = source[k];
        if (displacement) displacement->apply(vertex);
        written[k] = vertex;
        bounds.add(vertex.position);
    }
}

#if defined(__x86_64__) || defined(__i386__)

// The vector paths read a texel's three bytes as the 32-bit word at its
// offset, or, for a texel within four bytes of the end, at one byte before
// it: the offsets and the word addresses are 32-bit lanes.
bool wordsReachEveryTexel(const TextureImage& image) {
    return image.pixels.size() >= 4 && image.pixels.size() <= INT32_MAX;
}

float& axisOf(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The bounds of [begin, end) from registers of the greatest and least
// values met in each lane, a vertex's x, y, z in lanes 0-2 of each eight,
// found in any order. Strict comparisons keep the first of equal values,
// and only a zero can equal a value of other bits (+0 and -0): where the
// extreme is zero it is the run's first zero on that axis, as when one
// vertex after the other was added.
RunBounds boundsOfLanes(const float* greatest, const float* least, size_t lanes,
                        const Vertex* written, size_t begin, size_t end) {
    RunBounds bounds;
    for (int axis = 0; axis < 3; ++axis) {
        float& maximum = axisOf(bounds.maximum, axis);
        float& minimum = axisOf(bounds.minimum, axis);
        maximum = greatest[axis];
        minimum = least[axis];
        for (size_t lane = 8 + axis; lane < lanes; lane += 8) {
            maximum = std::max(maximum, greatest[lane]);
            minimum = std::min(minimum, least[lane]);
        }
        if (maximum == 0.0f) maximum = firstZeroCoordinate(written, begin, end, axis);
        if (minimum == 0.0f) minimum = firstZeroCoordinate(written, begin, end, axis);
    }
    return bounds;
}

// What a vector path needs to find the texel under each lane's u, v and
// to read its bytes.
struct TexelWords {
    const uint8_t* pixels;
    int32_t lastWord;  // the offset of the last four bytes
    int32_t width;
    float lastColumn;
    float lastRow;

    explicit TexelWords(const TextureImage& image)
        : pixels(image.pixels.data()),
          lastWord(static_cast<int32_t>(image.pixels.size() - 4)),
          width(image.width),
          lastColumn(static_cast<float>(image.width - 1)),
          lastRow(static_cast<float>(image.height - 1)) {}
};

// ---- Sixteen vertices a step: AVX-512 ----

#define VORPEL_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline

// Lane operations below use the zero-masked intrinsics with every lane
// selected where the plain ones start from an undefined register, which
// GCC 12 warns about.
constexpr __mmask16 kAllLanes = 0xFFFF;

VORPEL_AVX512 __m512 greater(__m512 a, __m512 b) { return _mm512_maskz_max_ps(kAllLanes, a, b); }
VORPEL_AVX512 __m512 lesser(__m512 a, __m512 b) { return _mm512_maskz_min_ps(kAllLanes, a, b); }

VORPEL_AVX512 __m512 wrapUnitInSixteen(__m512 t) {
    const __m512 one = _mm512_set1_ps(1.0f);
    __m512 wrapped = _mm512_add_ps(t, _mm512_set1_ps(2.0f));
    wrapped = _mm512_mask_mov_ps(wrapped, _mm512_cmp_ps_mask(t, _mm512_set1_ps(-1.0f), _CMP_GE_OQ),
                                 _mm512_add_ps(t, one));
    wrapped =
        _mm512_mask_mov_ps(wrapped, _mm512_cmp_ps_mask(t, one, _CMP_GT_OQ), _mm512_sub_ps(t, one));
    const __mmask16 inside = _mm512_mask_cmp_ps_mask(
        _mm512_cmp_ps_mask(t, _mm512_setzero_ps(), _CMP_GE_OQ), t, one, _CMP_LE_OQ);
    return _mm512_mask_mov_ps(wrapped, inside, t);
}

// greater(f, 0) is f > 0 ? f : 0, so NaN and -0 become +0 as texelIndex makes them
// (or leaves -0, which truncates alike); lesser(f, last) is f < last ? f : last.
VORPEL_AVX512 __m512i texelIndexInSixteen(__m512 t, float last) {
    const __m512 lastLane = _mm512_set1_ps(last);
    const __m512 f = _mm512_mul_ps(lastLane, wrapUnitInSixteen(t));
    const __m512 clamped = lesser(greater(f, _mm512_setzero_ps()), lastLane);
    return _mm512_maskz_cvttps_epi32(kAllLanes, clamped);
}

// One gather of the sixteen words: on the processors measured it took less
// time than sixteen loads of three bytes each.
VORPEL_AVX512 __m512i texelSumsInSixteen(const TexelWords& texels, __m512 u, __m512 v) {
    const __m512i x = texelIndexInSixteen(u, texels.lastColumn);
    const __m512i y = texelIndexInSixteen(v, texels.lastRow);
    const __m512i texel =
        _mm512_add_epi32(_mm512_mullo_epi32(y, _mm512_set1_epi32(texels.width)), x);
    const __m512i offset = _mm512_add_epi32(_mm512_maskz_slli_epi32(kAllLanes, texel, 1), texel);
    const __m512i word =
        _mm512_maskz_min_epi32(kAllLanes, offset, _mm512_set1_epi32(texels.lastWord));
    const __m512i bytes =
        _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), kAllLanes, word, texels.pixels, 1);
    // Bytes 0-2 of the word, or 1-3 where it starts one byte early: a
    // multiply-add of the bytes by 1, 1, 1, 0 (or 0, 1, 1, 1) into pairs,
    // then of the pairs.
    const __m512i weights =
        _mm512_mask_mov_epi32(_mm512_set1_epi32(0x00010101), _mm512_cmpneq_epi32_mask(word, offset),
                              _mm512_set1_epi32(0x01010100));
    const __m512i pairs = _mm512_maddubs_epi16(bytes, weights);
    return _mm512_madd_epi16(pairs, _mm512_set1_epi16(1));
}

template <bool kSubtract>
__attribute__((target("avx512f,avx512bw,avx512vl"))) size_t displaceInSixteens(
    Vertex* written, const Vertex* source, const Displacement& displacement, size_t begin,
    size_t end, RunBounds& bounds) {
    const TexelWords texels(displacement.image);
    const __m512 scale = _mm512_set1_ps(displacement.scale);
    const __m512 brightnessStep = _mm512_set1_ps(kBrightnessStep);
    // u, v of two vertices from each of two registers, then of four from two
    // of those, then u apart from v.
    const __m512i uvOfFour =
        _mm512_setr_epi32(6, 7, 14, 15, 22, 23, 30, 31, 6, 7, 14, 15, 22, 23, 30, 31);
    const __m512i uvOfEight =
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
    const __m512i evens =
        _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odds = _mm512_add_epi32(evens, _mm512_set1_epi32(1));
    const __m512i firstOfPair = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
    constexpr __mmask16 kPositions = 0x0707;  // of the two vertices in a register
    __m512 greatest[2] = {_mm512_set1_ps(kBoundsMaxStart), _mm512_set1_ps(kBoundsMaxStart)};
    __m512 least[2] = {_mm512_set1_ps(kBoundsMinStart), _mm512_set1_ps(kBoundsMinStart)};
    size_t k = begin;
    for (; k + 16 <= end; k += 16) {
        const float* in = &source[k].position.x;
        float* out = &written[k].position.x;
        __m512 pairs[8];
        for (int i = 0; i < 8; ++i) pairs[i] = _mm512_loadu_ps(in + 16 * i);
        __m512 fours[4];
        for (int i = 0; i < 4; ++i) {
            fours[i] = _mm512_permutex2var_ps(pairs[2 * i], uvOfFour, pairs[2 * i + 1]);
        }
        const __m512 eights[2] = {_mm512_permutex2var_ps(fours[0], uvOfEight, fours[1]),
                                  _mm512_permutex2var_ps(fours[2], uvOfEight, fours[3])};
        const __m512 u = _mm512_permutex2var_ps(eights[0], evens, eights[1]);
        const __m512 v = _mm512_permutex2var_ps(eights[0], odds, eights[1]);
        const __m512 sums = _mm512_maskz_cvtepi32_ps(kAllLanes, texelSumsInSixteen(texels, u, v));
        const __m512 m = _mm512_mul_ps(_mm512_mul_ps(sums, brightnessStep), scale);
        for (int i = 0; i < 8; ++i) {
            const __m512i pick = _mm512_add_epi32(firstOfPair, _mm512_set1_epi32(2 * i));
            const __m512 mm = _mm512_maskz_permutexvar_ps(kAllLanes, pick, m);
            // Each vertex's normal where its position is.
            const __m512 normals = _mm512_castsi512_ps(_mm512_maskz_alignr_epi32(
                kAllLanes, _mm512_castps_si512(pairs[i]), _mm512_castps_si512(pairs[i]), 3));
            const __m512 step = _mm512_mul_ps(mm, normals);
            const __m512 moved = kSubtract
                                     ? _mm512_mask_sub_ps(pairs[i], kPositions, pairs[i], step)
                                     : _mm512_mask_add_ps(pairs[i], kPositions, pairs[i], step);
            _mm512_storeu_ps(out + 16 * i, moved);
            greatest[i & 1] = greater(moved, greatest[i & 1]);
            least[i & 1] = lesser(moved, least[i & 1]);
        }
    }
    if (k == begin) return begin;
    alignas(64) float high[16];
    alignas(64) float low[16];
    _mm512_store_ps(high, greater(greatest[0], greatest[1]));
    _mm512_store_ps(low, lesser(least[0], least[1]));
    bounds = boundsOfLanes(high, low, 16, written, begin, k);
    return k;
}

__attribute__((target("avx512f,avx512bw,avx512vl"))) size_t displaceInSixteens(
    Vertex* written, const Vertex* source, const Displacement& displacement, size_t begin,
    size_t end, RunBounds& bounds) {
    return displacement.subtract
               ? displaceInSixteens<true>(written, source, displacement, begin, end, bounds)
               : displaceInSixteens<false>(written, source, displacement, begin, end, bounds);
}

// ---- Eight vertices a step: AVX2 ----

#define VORPEL_AVX2 __attribute__((target("avx2"), always_inline)) inline

VORPEL_AVX2 __m256 wrapUnitInEight(__m256 t) {
    const __m256 one = _mm256_set1_ps(1.0f);
    __m256 wrapped = _mm256_add_ps(t, _mm256_set1_ps(2.0f));
    wrapped = _mm256_blendv_ps(wrapped, _mm256_add_ps(t, one),
                               _mm256_cmp_ps(t, _mm256_set1_ps(-1.0f), _CMP_GE_OQ));
    wrapped = _mm256_blendv_ps(wrapped, _mm256_sub_ps(t, one), _mm256_cmp_ps(t, one, _CMP_GT_OQ));
    const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(t, _mm256_setzero_ps(), _CMP_GE_OQ),
                                        _mm256_cmp_ps(t, one, _CMP_LE_OQ));
    return _mm256_blendv_ps(wrapped, t, inside);
}

// As texelIndexInSixteen.
VORPEL_AVX2 __m256i texelIndexInEight(__m256 t, float last) {
    const __m256 lastLane = _mm256_set1_ps(last);
    const __m256 f = _mm256_mul_ps(lastLane, wrapUnitInEight(t));
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(f, _mm256_setzero_ps()), lastLane));
}

// As texelSumsInSixteen.
VORPEL_AVX2 __m256i texelSumsInEight(const TexelWords& texels, __m256 u, __m256 v) {
    const __m256i x = texelIndexInEight(u, texels.lastColumn);
    const __m256i y = texelIndexInEight(v, texels.lastRow);
    const __m256i texel =
        _mm256_add_epi32(_mm256_mullo_epi32(y, _mm256_set1_epi32(texels.width)), x);
    const __m256i offset = _mm256_add_epi32(_mm256_slli_epi32(texel, 1), texel);
    const __m256i word = _mm256_min_epi32(offset, _mm256_set1_epi32(texels.lastWord));
    const __m256i bytes =
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels.pixels), word, 1);
    const __m256i weights =
        _mm256_blendv_epi8(_mm256_set1_epi32(0x01010100), _mm256_set1_epi32(0x00010101),
                           _mm256_cmpeq_epi32(word, offset));
    const __m256i pairs = _mm256_maddubs_epi16(bytes, weights);
    return _mm256_madd_epi16(pairs, _mm256_set1_epi16(1));
}

// A vertex a register: u, v of the eight from the upper halves, two
// vertices, then four at a time.
VORPEL_AVX2 void texelCoordinatesOfEight(const __m256 (&vertices)[8], __m256& u, __m256& v) {
    __m256 us[2];
    __m256 vs[2];
    for (int h = 0; h < 2; ++h) {
        const __m256d first =
            _mm256_castps_pd(_mm256_unpackhi_ps(vertices[4 * h], vertices[4 * h + 1]));
        const __m256d second =
            _mm256_castps_pd(_mm256_unpackhi_ps(vertices[4 * h + 2], vertices[4 * h + 3]));
        us[h] = _mm256_castpd_ps(_mm256_unpacklo_pd(first, second));
        vs[h] = _mm256_castpd_ps(_mm256_unpackhi_pd(first, second));
    }
    u = _mm256_permute2f128_ps(us[0], us[1], 0x31);
    v = _mm256_permute2f128_ps(vs[0], vs[1], 0x31);
}

template <bool kSubtract>
__attribute__((target("avx2"))) size_t displaceInEights(Vertex* written, const Vertex* source,
                                                        const Displacement& displacement,
                                                        size_t begin, size_t end,
                                                        RunBounds& bounds) {
    const TexelWords texels(displacement.image);
    const __m256 scale = _mm256_set1_ps(displacement.scale);
    const __m256 brightnessStep = _mm256_set1_ps(kBrightnessStep);
    const __m256i normalAtPosition = _mm256_setr_epi32(3, 4, 5, 3, 4, 5, 6, 7);
    __m256 greatest[2] = {_mm256_set1_ps(kBoundsMaxStart), _mm256_set1_ps(kBoundsMaxStart)};
    __m256 least[2] = {_mm256_set1_ps(kBoundsMinStart), _mm256_set1_ps(kBoundsMinStart)};
    size_t k = begin;
    for (; k + 8 <= end; k += 8) {
        const float* in = &source[k].position.x;
        float* out = &written[k].position.x;
        __m256 vertices[8];
        for (int i = 0; i < 8; ++i) vertices[i] = _mm256_loadu_ps(in + 8 * i);
        __m256 u, v;
        texelCoordinatesOfEight(vertices, u, v);
        const __m256 sums = _mm256_cvtepi32_ps(texelSumsInEight(texels, u, v));
        const __m256 m = _mm256_mul_ps(_mm256_mul_ps(sums, brightnessStep), scale);
        for (int i = 0; i < 8; ++i) {
            const __m256 mm = _mm256_permutevar8x32_ps(m, _mm256_set1_epi32(i));
            const __m256 normals = _mm256_permutevar8x32_ps(vertices[i], normalAtPosition);
            const __m256 step = _mm256_mul_ps(mm, normals);
            const __m256 pushed =
                kSubtract ? _mm256_sub_ps(vertices[i], step) : _mm256_add_ps(vertices[i], step);
            const __m256 moved = _mm256_blend_ps(vertices[i], pushed, 0x07);
            _mm256_storeu_ps(out + 8 * i, moved);
            greatest[i & 1] = _mm256_max_ps(moved, greatest[i & 1]);
            least[i & 1] = _mm256_min_ps(moved, least[i & 1]);
        }
    }
    if (k == begin) return begin;
    alignas(32) float high[8];
    alignas(32) float low[8];
    _mm256_store_ps(high, _mm256_max_ps(greatest[0], greatest[1]));
    _mm256_store_ps(low, _mm256_min_ps(least[0], least[1]));
    bounds = boundsOfLanes(high, low, 8, written, begin, k);
    return k;
}

__attribute__((target("avx2"))) size_t displaceInEights(Vertex* written, const Vertex* source,
                                                        const Displacement& displacement,
                                                        size_t begin, size_t end,
                                                        RunBounds& bounds) {
    return displacement.subtract
               ? displaceInEights<true>(written, source, displacement, begin, end, bounds)
               : displaceInEights<false>(written, source, displacement, begin, end, bounds);
}

#undef VORPEL_AVX512
#undef VORPEL_AVX2

#endif

}  // namespace

float wrapUnit(float t) {
    if (t >= 0.0f && t <= 1.0f) return t;
    if (t > 1.0f) return t - 1.0f;
    if (t >= -1.0f) return t + 1.0f;
    return t + 2.0f;
}

// Coordinates beyond -2 .. 2 (extreme offsets) and NaN (a flat linear
// mapping) stay inside the image.
uint32_t texelIndex(float t, uint16_t size) {
    const float last = static_cast<float>(size - 1);
    float f = last * wrapUnit(t);
    if (std::isnan(f)) f = 0.0f;
    // Comparisons rather than fmin / fmax calls; -0 and +0 truncate alike.
    if (f < 0.0f) f = 0.0f;
    if (f > last) f = last;
    return static_cast<uint32_t>(f);
}

bool hasRgbTexels(const TextureImage* image) {
    return image && image->hasPixels() &&
           image->pixels.size() >= kBytesPerTexel * image->width * image->height;
}

Displacement::Displacement(const TextureImage& texture, const DisplaceParams& params)
    : image(texture),
      scale(static_cast<float>(params.amount) * kAmountStep),
      subtract(params.operation != 0) {}

void Displacement::apply(Vertex& vertex) const {
    const uint32_t x = texelIndex(vertex.u, image.width);
    const uint32_t y = texelIndex(vertex.v, image.height);
    const float m = texelBrightness(image, x, y) * scale;
    pushAlongNormal(vertex, m, subtract);
}

void displaceRunOn(InstructionSet set, Vertex* written, const Vertex* source,
                   const Displacement* displacement, size_t begin, size_t end, RunBounds& bounds) {
    bounds = RunBounds();
    size_t k = begin;
#if defined(__x86_64__) || defined(__i386__)
    if (displacement && wordsReachEveryTexel(displacement->image)) {
        if (set == InstructionSet::Avx512) {
            k = displaceInSixteens(written, source, *displacement, begin, end, bounds);
        } else if (set == InstructionSet::Avx2) {
            k = displaceInEights(written, source, *displacement, begin, end, bounds);
        }
    }
#endif
    (void)set;
    // The rest after the last whole step, one by one from the bounds so far.
    displaceOneByOne(written, source, displacement, k, end, bounds);
}

void displaceRun(Vertex* written, const Vertex* source, const Displacement* displacement,
                 size_t begin, size_t end, RunBounds& bounds) {
    displaceRunOn(widestInstructionSet(), written, source, displacement, begin, end, bounds);
}

}  // namespace vorpel
