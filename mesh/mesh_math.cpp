#include "mesh/mesh_math.h"

#include <array>
#include <cmath>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/parallel_for.h"

namespace vorpel {

// length = sqrt(x*x + y*y + z*z) in double; component = f32(component / length).
void normalize(Vec3& v) {
    const double x = v.x;
    const double y = v.y;
    const double z = v.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0) {
        v = {0.0f, 0.0f, 0.0f};
        return;
    }
    v.x = static_cast<float>(x / length);
    v.y = static_cast<float>(y / length);
    v.z = static_cast<float>(z / length);
}

namespace {

Vec3& vectorAt(char* bytes, size_t k, size_t strideBytes) {
    return *reinterpret_cast<Vec3*>(bytes + k * strideBytes);
}

#if defined(__SSE2__)
// normalize of two vectors at once: the same operations, each correctly
// rounded, in the two lanes; a zero length selects zero components.
void normalizePair(Vec3& a, Vec3& b) {
    const __m128d x = _mm_set_pd(b.x, a.x);
    const __m128d y = _mm_set_pd(b.y, a.y);
    const __m128d z = _mm_set_pd(b.z, a.z);
    const __m128d squares =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z));
    const __m128d length = _mm_sqrt_pd(squares);
    const __m128d isZero = _mm_cmpeq_pd(length, _mm_setzero_pd());
    // Dividing by 1 instead of 0 keeps the lanes finite; they are zeroed.
    const __m128d divisor =
        _mm_or_pd(_mm_and_pd(isZero, _mm_set1_pd(1.0)), _mm_andnot_pd(isZero, length));
    alignas(16) float out[3][4];
    _mm_store_ps(out[0], _mm_cvtpd_ps(_mm_andnot_pd(isZero, _mm_div_pd(x, divisor))));
    _mm_store_ps(out[1], _mm_cvtpd_ps(_mm_andnot_pd(isZero, _mm_div_pd(y, divisor))));
    _mm_store_ps(out[2], _mm_cvtpd_ps(_mm_andnot_pd(isZero, _mm_div_pd(z, divisor))));
    a = {out[0][0], out[1][0], out[2][0]};
    b = {out[0][1], out[1][1], out[2][1]};
}
#endif

size_t normalizeInPairs(char* bytes, size_t count, size_t strideBytes) {
    size_t k = 0;
#if defined(__SSE2__)
    for (; k + 2 <= count; k += 2) {
        normalizePair(vectorAt(bytes, k, strideBytes), vectorAt(bytes, k + 1, strideBytes));
    }
#else
    (void)bytes;
    (void)count;
    (void)strideBytes;
#endif
    return k;
}

#if defined(__x86_64__) || defined(__i386__)
// Four and eight at a time, in the wider registers where the processor has
// them: the same operations in more lanes (square root and division are
// correctly rounded in every width), for a quarter and an eighth of the
// instructions. Written with intrinsics only, which are inlined into these
// functions and nowhere else.
__attribute__((target("avx2"))) size_t normalizeInFours(char* bytes, size_t count,
                                                        size_t strideBytes) {
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        alignas(16) float in[3][4];
        for (size_t lane = 0; lane < 4; ++lane) {
            const Vec3& v = vectorAt(bytes, k + lane, strideBytes);
            in[0][lane] = v.x;
            in[1][lane] = v.y;
            in[2][lane] = v.z;
        }
        const __m256d x = _mm256_cvtps_pd(_mm_load_ps(in[0]));
        const __m256d y = _mm256_cvtps_pd(_mm_load_ps(in[1]));
        const __m256d z = _mm256_cvtps_pd(_mm_load_ps(in[2]));
        const __m256d squares = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)), _mm256_mul_pd(z, z));
        const __m256d length = _mm256_sqrt_pd(squares);
        const __m256d isZero = _mm256_cmp_pd(length, _mm256_setzero_pd(), _CMP_EQ_OQ);
        const __m256d divisor = _mm256_blendv_pd(length, _mm256_set1_pd(1.0), isZero);
        _mm_store_ps(in[0], _mm256_cvtpd_ps(_mm256_andnot_pd(isZero, _mm256_div_pd(x, divisor))));
        _mm_store_ps(in[1], _mm256_cvtpd_ps(_mm256_andnot_pd(isZero, _mm256_div_pd(y, divisor))));
        _mm_store_ps(in[2], _mm256_cvtpd_ps(_mm256_andnot_pd(isZero, _mm256_div_pd(z, divisor))));
        for (size_t lane = 0; lane < 4; ++lane) {
            vectorAt(bytes, k + lane, strideBytes) = {in[0][lane], in[1][lane], in[2][lane]};
        }
    }
    return k;
}

// In eight lanes the square root and the divisions cost more than the rest,
// so that path takes neither: y, close to 1 / sqrt(s), from the processor's
// estimate refined by two Newton steps, q = RN(c * y), and f32(RN(c / L)),
// L = RN(sqrt(s)), proven from q. With u = 2^-53 and 0 < s < infinity, every
// value below stays inside the normal double range (2^-298 <= s < 2^258 from
// the squares of floats, |c| >= 2^-149 or c = 0, |c| <= sqrt(s)), so each
// rounding moves its value by a relative amount of at most u:
// - the estimate y0 = (1 + a0) / sqrt(s) has |a0| < 2^-14;
// - a step y' = RN(y RN(1.5 - RN(h RN(y y)))), h = s / 2 (exact), with
//   y = (1 + a) / sqrt(s): h y y = (1 + a)^2 / 2, and with its roundings
//   y' = (1 + a') / sqrt(s), |a'| <= 1.5 a^2 + 0.5 |a|^3 + 3.01 u (the two
//   rounded products enter halved, the difference and the last product whole);
//   so |a1| < 1.51 * 2^-28 and |y2 sqrt(s) - 1| = |a2| < 3.44 u;
// - L = sqrt(s)(1 + d0), q = (c / sqrt(s))(1 + a2)(1 + d1), t = RN(c / L)
//   = (c / sqrt(s))(1 + d2) / (1 + d0), |d0|, |d1|, |d2| <= u;
// - t / q = (1 + d2) / ((1 + d0)(1 + a2)(1 + d1)), so |t - q| < 6.45 u |q|
//   < e |q|, e = 2^-48 (32 u, a factor of almost five).
// Hence t lies between the reals q (1 - e) and q (1 + e). Rounding to double and
// then to float is monotone and t is a double, so f32(RN(q (1 - e))) and
// f32(RN(q (1 + e))) enclose f32(t): where they have the same bits they are it
// (c = +-0 gives q = +-0 at both ends, as c / L does). Where a lane is not
// proven, or s is zero, infinite or NaN (L is then zero, infinite or NaN), the
// eight take the square root and the divisions. A component's quotient falls
// within e of a float midpoint about once in 2^23, a group of eight of random
// directions about once in 2^19, so that fall-back costs nothing measurable.
// The estimate's bits may differ between processors; only its bound is used.
// In four lanes the divisions are cheaper than the extra steps (and there is
// no estimate in double), so that path keeps them.
constexpr double kQuotientMargin = 0x1p-48;

// f32(c / L), L = sqrt(squares), by division in eight lanes, zero where the
// length is zero.
__attribute__((target("avx512f"))) void divideInEights(const __m512d (&components)[3],
                                                       __m512d squares, __m256 (&out)[3]) {
    constexpr __mmask8 kAllLanes = 0xFF;
    // The zero-masked forms with every lane selected: the plain ones start
    // from an undefined register, which GCC 12 warns about here.
    const __m512d length = _mm512_maskz_sqrt_pd(kAllLanes, squares);
    const __mmask8 nonZero = _mm512_cmp_pd_mask(length, _mm512_setzero_pd(), _CMP_NEQ_UQ);
    const __m512d divisor = _mm512_mask_blend_pd(nonZero, _mm512_set1_pd(1.0), length);
    for (size_t axis = 0; axis < 3; ++axis) {
        const __m512d quotient = _mm512_maskz_div_pd(nonZero, components[axis], divisor);
        out[axis] = _mm512_maskz_cvtpd_ps(kAllLanes, quotient);
    }
}

// One Newton step towards 1 / sqrt(s), half = s / 2: every product rounded.
__attribute__((target("avx512f"))) __m512d towardsInverseRoot(__m512d y, __m512d half) {
    const __m512d step =
        _mm512_sub_pd(_mm512_set1_pd(1.5), _mm512_mul_pd(half, _mm512_mul_pd(y, y)));
    return _mm512_mul_pd(y, step);
}

// Lanes 0-7 of a sixteen-float register, and eight floats widened with
// zeros: the zero-masked forms again, for the same reason.
__attribute__((target("avx512f"))) __m256 lowEight(__m512 v) {
    return _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xF, _mm512_castps_pd(v), 0));
}

__attribute__((target("avx512f"))) __m512 eightPlusZeros(__m256 v) {
    return _mm512_castpd_ps(
        _mm512_maskz_insertf64x4(0xFF, _mm512_setzero_pd(), _mm256_castps_pd(v), 0));
}

// Eight vectors as x in lanes 0-7 of the first, y of the second, z of the
// third: one three-float load a vector (the masked lane is never read, so a
// vector at the end of an array is safe), then one permute an axis. The loops
// over halves and axes here and below are unrolled by pragma: rolled, GCC 12
// keeps their registers in memory, a store and a load an iteration.
__attribute__((target("avx512f,avx512vl"))) void loadEight(const char* bytes, size_t strideBytes,
                                                           __m512 (&axes)[3]) {
    constexpr __mmask8 kThreeFloats = 0x7;
    __m512 halves[2];
#pragma GCC unroll 4
    for (size_t half = 0; half < 2; ++half) {
        const char* first = bytes + 4 * half * strideBytes;
        __m512 four = _mm512_zextps128_ps512(_mm_maskz_loadu_ps(kThreeFloats, first));
        four = _mm512_insertf32x4(four, _mm_maskz_loadu_ps(kThreeFloats, first + strideBytes), 1);
        four =
            _mm512_insertf32x4(four, _mm_maskz_loadu_ps(kThreeFloats, first + 2 * strideBytes), 2);
        four =
            _mm512_insertf32x4(four, _mm_maskz_loadu_ps(kThreeFloats, first + 3 * strideBytes), 3);
        halves[half] = four;
    }
#pragma GCC unroll 4
    for (int axis = 0; axis < 3; ++axis) {
        const __m512i lanes =
            _mm512_setr_epi32(axis, 4 + axis, 8 + axis, 12 + axis, 16 + axis, 20 + axis, 24 + axis,
                              28 + axis, 0, 0, 0, 0, 0, 0, 0, 0);
        axes[axis] = _mm512_permutex2var_ps(halves[0], lanes, halves[1]);
    }
}

// The inverse of loadEight: three floats stored a vector, nothing between.
__attribute__((target("avx512f,avx512vl"))) void storeEight(char* bytes, size_t strideBytes,
                                                            const __m256 (&axes)[3]) {
    constexpr __mmask8 kAllLanes = 0xFF;
    constexpr __mmask8 kFourLanes = 0xF;
    constexpr __mmask8 kThreeFloats = 0x7;
    const __m512 xy = _mm512_castpd_ps(_mm512_maskz_insertf64x4(
        kAllLanes, _mm512_castps_pd(eightPlusZeros(axes[0])), _mm256_castps_pd(axes[1]), 1));
    const __m512 z = eightPlusZeros(axes[2]);
#pragma GCC unroll 4
    for (int half = 0; half < 2; ++half) {
        const int j = 4 * half;
        const __m512i lanes = _mm512_setr_epi32(j, 8 + j, 16 + j, 0, j + 1, 9 + j, 17 + j, 0, j + 2,
                                                10 + j, 18 + j, 0, j + 3, 11 + j, 19 + j, 0);
        const __m512 four = _mm512_permutex2var_ps(xy, lanes, z);
        char* first = bytes + j * strideBytes;
        _mm_mask_storeu_ps(first, kThreeFloats, _mm512_maskz_extractf32x4_ps(kFourLanes, four, 0));
        _mm_mask_storeu_ps(first + strideBytes, kThreeFloats,
                           _mm512_maskz_extractf32x4_ps(kFourLanes, four, 1));
        _mm_mask_storeu_ps(first + 2 * strideBytes, kThreeFloats,
                           _mm512_maskz_extractf32x4_ps(kFourLanes, four, 2));
        _mm_mask_storeu_ps(first + 3 * strideBytes, kThreeFloats,
                           _mm512_maskz_extractf32x4_ps(kFourLanes, four, 3));
    }
}

__attribute__((target("avx512f,avx512vl"))) size_t normalizeInEights(char* bytes, size_t count,
                                                                     size_t strideBytes) {
    constexpr __mmask8 kAllLanes = 0xFF;
    const __m512d below = _mm512_set1_pd(1.0 - kQuotientMargin);
    const __m512d above = _mm512_set1_pd(1.0 + kQuotientMargin);
    size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        char* first = bytes + k * strideBytes;
        __m512 axes[3];
        loadEight(first, strideBytes, axes);
        const __m512d c[3] = {_mm512_maskz_cvtps_pd(kAllLanes, lowEight(axes[0])),
                              _mm512_maskz_cvtps_pd(kAllLanes, lowEight(axes[1])),
                              _mm512_maskz_cvtps_pd(kAllLanes, lowEight(axes[2]))};
        const __m512d squares =
            _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(c[0], c[0]), _mm512_mul_pd(c[1], c[1])),
                          _mm512_mul_pd(c[2], c[2]));
        const __m512d half = _mm512_mul_pd(squares, _mm512_set1_pd(0.5));
        __m512d inverseRoot = _mm512_maskz_rsqrt14_pd(kAllLanes, squares);
        inverseRoot = towardsInverseRoot(inverseRoot, half);
        inverseRoot = towardsInverseRoot(inverseRoot, half);
        __mmask8 proven = _mm512_cmp_pd_mask(squares, _mm512_setzero_pd(), _CMP_GT_OQ) &
                          _mm512_cmp_pd_mask(squares, _mm512_set1_pd(INFINITY), _CMP_LT_OQ);
        __m256 out[3];
#pragma GCC unroll 4
        for (size_t axis = 0; axis < 3; ++axis) {
            const __m512d quotient = _mm512_mul_pd(c[axis], inverseRoot);
            out[axis] = _mm512_maskz_cvtpd_ps(kAllLanes, _mm512_mul_pd(quotient, below));
            const __m256 high = _mm512_maskz_cvtpd_ps(kAllLanes, _mm512_mul_pd(quotient, above));
            proven &=
                _mm256_cmpeq_epi32_mask(_mm256_castps_si256(out[axis]), _mm256_castps_si256(high));
        }
        if (proven != kAllLanes) divideInEights(c, squares, out);
        storeEight(first, strideBytes, out);
    }
    return k;
}
#endif

using NormalizeRun = size_t (*)(char*, size_t, size_t);

NormalizeRun normalizeRun(InstructionSet set) {
    switch (set) {
#if defined(__x86_64__) || defined(__i386__)
        case InstructionSet::Avx512:
            return normalizeInEights;
        case InstructionSet::Avx2:
            return normalizeInFours;
#endif
        default:
            return normalizeInPairs;
    }
}

}  // namespace

void normalizeEachOn(InstructionSet set, Vec3* first, size_t count, size_t strideBytes) {
    char* bytes = reinterpret_cast<char*>(first);
    size_t k = normalizeRun(set)(bytes, count, strideBytes);
    // The tail: pairs, then one by one.
    k += normalizeInPairs(bytes + k * strideBytes, count - k, strideBytes);
    for (; k < count; ++k) normalize(vectorAt(bytes, k, strideBytes));
}

void normalizeEach(Vec3* first, size_t count, size_t strideBytes) {
    normalizeEachOn(widestInstructionSet(), first, count, strideBytes);
}

// e1 = p1 - p2, e2 = p0 - p2, n = e1 x e2: every subtraction and product in
// single precision, each product rounded before the difference.
Vec3 faceNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    Vec3 n = faceCross(p0, p1, p2);
    normalize(n);
    return n;
}

// Each chunk keeps the first of its extreme values; merging the chunks in
// index order keeps the first of the whole mesh, so the bits equal those of
// one pass in vertex order.
void updateBounds(Mesh& mesh) {
    constexpr size_t kGrainVertices = 16384;
    const uint32_t count = mesh.liveVertexCount();
    // On the stack: bounds are updated after every allocation has succeeded
    // and must not fail themselves.
    std::array<RunBounds, kMaxParallelChunks> chunkBounds;
    const size_t chunkCount = parallelChunkCount(count, kGrainVertices);
    parallelFor(count, kGrainVertices, [&](size_t chunk, size_t begin, size_t end) {
        RunBounds bounds;
        for (size_t k = begin; k < end; ++k) bounds.add(mesh.vertices[k].position);
        chunkBounds[chunk] = bounds;
    });
    setBoundsFromRuns(mesh, chunkBounds.data(), chunkCount);
}

void setBoundsFromRuns(Mesh& mesh, const RunBounds* runs, size_t count) {
    RunBounds total;
    for (size_t run = 0; run < count; ++run) total.merge(runs[run]);
    mesh.boundsMax = total.maximum;
    mesh.boundsMin = total.minimum;
}

}  // namespace vorpel
