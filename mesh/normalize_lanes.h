#pragma once
// normalize of eight vectors at once, held by axis in the lanes of three
// registers: for normalizeEach, and for the loops that compute face normals
// or sum vertex normals in registers and normalize them there before they
// store them. The same bits
// as normalize on each vector. Inline, with the instruction sets in their
// attributes, so that it is inlined into the callers of those sets alone.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cmath>
#include <cstddef>

namespace vorpel {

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
inline constexpr double kQuotientMargin = 0x1p-48;

// f32(c / L), L = sqrt(squares), by division in eight lanes, zero where the
// length is zero.
__attribute__((target("avx512f"))) inline void divideInEights(const __m512d (&components)[3],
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
__attribute__((target("avx512f"))) inline __m512d towardsInverseRoot(__m512d y, __m512d half) {
    const __m512d step =
        _mm512_sub_pd(_mm512_set1_pd(1.5), _mm512_mul_pd(half, _mm512_mul_pd(y, y)));
    return _mm512_mul_pd(y, step);
}

// x, y, z of eight vectors in lanes 0-7 of `in`, their normalize in `out`.
__attribute__((target("avx512f,avx512vl"))) inline void normalizeEightInLanes(const __m256 (&in)[3],
                                                                              __m256 (&out)[3]) {
    constexpr __mmask8 kAllLanes = 0xFF;
    const __m512d below = _mm512_set1_pd(1.0 - kQuotientMargin);
    const __m512d above = _mm512_set1_pd(1.0 + kQuotientMargin);
    const __m512d c[3] = {_mm512_maskz_cvtps_pd(kAllLanes, in[0]),
                          _mm512_maskz_cvtps_pd(kAllLanes, in[1]),
                          _mm512_maskz_cvtps_pd(kAllLanes, in[2])};
    const __m512d squares =
        _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(c[0], c[0]), _mm512_mul_pd(c[1], c[1])),
                      _mm512_mul_pd(c[2], c[2]));
    const __m512d half = _mm512_mul_pd(squares, _mm512_set1_pd(0.5));
    __m512d inverseRoot = _mm512_maskz_rsqrt14_pd(kAllLanes, squares);
    inverseRoot = towardsInverseRoot(inverseRoot, half);
    inverseRoot = towardsInverseRoot(inverseRoot, half);
    __mmask8 proven = _mm512_cmp_pd_mask(squares, _mm512_setzero_pd(), _CMP_GT_OQ) &
                      _mm512_cmp_pd_mask(squares, _mm512_set1_pd(INFINITY), _CMP_LT_OQ);
#pragma GCC unroll 4
    for (size_t axis = 0; axis < 3; ++axis) {
        const __m512d quotient = _mm512_mul_pd(c[axis], inverseRoot);
        out[axis] = _mm512_maskz_cvtpd_ps(kAllLanes, _mm512_mul_pd(quotient, below));
        const __m256 high = _mm512_maskz_cvtpd_ps(kAllLanes, _mm512_mul_pd(quotient, above));
        proven &=
            _mm256_cmpeq_epi32_mask(_mm256_castps_si256(out[axis]), _mm256_castps_si256(high));
    }
    if (proven != kAllLanes) divideInEights(c, squares, out);
}

// Lanes 0-7 of a sixteen-float register, and eight floats widened with
// zeros: the zero-masked forms again, for the same reason.
__attribute__((target("avx512f"))) inline __m256 lowEight(__m512 v) {
    return _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xF, _mm512_castps_pd(v), 0));
}

__attribute__((target("avx512f"))) inline __m512 eightPlusZeros(__m256 v) {
    return _mm512_castpd_ps(
        _mm512_maskz_insertf64x4(0xFF, _mm512_setzero_pd(), _mm256_castps_pd(v), 0));
}

// Lanes 0-7 (h = 0) or 8-15 (h = 1) of a sixteen-float register.
__attribute__((target("avx512f"))) inline __m256 halfOf(__m512 v, int h) {
    return h == 0 ? lowEight(v)
                  : _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xF, _mm512_castps_pd(v), 1));
}

// Four vectors of four floats in one register, the first in lanes 0-3.
__attribute__((target("avx512f"))) inline __m512 fourInOne(__m128 a, __m128 b, __m128 c, __m128 d) {
    __m512 v = _mm512_zextps128_ps512(a);
    v = _mm512_insertf32x4(v, b, 1);
    v = _mm512_insertf32x4(v, c, 2);
    return _mm512_insertf32x4(v, d, 3);
}

// Eight vectors, four to a register (vector j's x, y, z in lanes 4j to
// 4j + 2 of the first register for j < 4, of the second for the rest), into
// lanes 0-7 by axis: one permute an axis. The loops over
// halves and axes here and in the callers are unrolled by pragma: rolled,
// GCC 12 keeps their registers in memory, a store and a load an iteration.
__attribute__((target("avx512f,avx512vl"))) inline void axesOfEight(const __m512 (&fours)[2],
                                                                    __m256 (&axes)[3]) {
#pragma GCC unroll 4
    for (int axis = 0; axis < 3; ++axis) {
        const __m512i lanes =
            _mm512_setr_epi32(axis, 4 + axis, 8 + axis, 12 + axis, 16 + axis, 20 + axis, 24 + axis,
                              28 + axis, 0, 0, 0, 0, 0, 0, 0, 0);
        axes[axis] = lowEight(_mm512_permutex2var_ps(fours[0], lanes, fours[1]));
    }
}

// Eight vectors from x, y, z in lanes 0-7 of `axes` into records strideBytes
// apart from `bytes`: three floats stored a vector, nothing between.
__attribute__((target("avx512f,avx512vl"))) inline void storeEight(char* bytes, size_t strideBytes,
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

// Eight vectors as `fours` holds them (see axesOfEight), normalized, into
// records strideBytes apart from `bytes` as storeEight stores them.
__attribute__((target("avx512f,avx512vl"))) inline void storeEightNormalized(
    const __m512 (&fours)[2], char* bytes, size_t strideBytes) {
    __m256 axes[3];
    axesOfEight(fours, axes);
    __m256 unit[3];
    normalizeEightInLanes(axes, unit);
    storeEight(bytes, strideBytes, unit);
}

}  // namespace vorpel
#endif
