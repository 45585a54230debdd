#include "mesh/sphere_coordinates.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vorpel {

namespace {

constexpr float kInversePi = 0.31830987f;  // bits 0x3EA2F983
constexpr double kHalfPi = 1.5707963267948966;

// asin(s) = s + s * z * P(z) with z = s * s, for 0 <= s <= 0.5: P fitted at
// the Chebyshev points of [0, 0.25]; its relative error in asin is below
// 1.4e-14 there.
constexpr double kAsinPolynomial[] = {
    0.1666666666666218,     0.07500000003584559,  0.04464285243793872, 0.030382182776212484,
    0.02236606593888501,    0.017441495685492855, 0.01318791613675373, 0.015675662527070935,
    -0.0029397929067241963, 0.0279070314326661,
};
static_assert(std::size(kAsinPolynomial) == 10, "the evaluation below takes ten terms");

// |asin(n) - a(n)| <= |a(n)| * this for the C library's asin of every float n
// in [-1, 1]. Over all of them the largest error of a(n) (the polynomial's,
// its rounding and the library's last bit together) lies between 2^-46 and
// 2^-45 of |a(n)|: this is 32 times that. A wider bracket would only send
// more lanes to the library (one in 10^4 to 10^6 of a sphere's at this width).
constexpr double kAsinRelativeBound = 0x1p-40;

// The chain after asin: f32(asin * 0.31830987f + 0.5 + offset) in double.
// Monotone in asinValue, as every step rounds to nearest and 1/pi > 0.
float coordinateFromAsin(double asinValue, float offset) {
    return static_cast<float>(asinValue * kInversePi + 0.5 + offset);
}

struct AsinBracket {
    double lo, hi;
};

// P(z) by Estrin's scheme: pairs of terms, then pairs of pairs, for short
// dependency chains in the vector paths, which evaluate it in this order.
double asinPolynomial(double z) {
    const double* c = kAsinPolynomial;
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double z8 = z4 * z4;
    const double low = (c[0] + c[1] * z) + (c[2] + c[3] * z) * z2;
    const double high = (c[4] + c[5] * z) + (c[6] + c[7] * z) * z2;
    return (low + high * z4) + (c[8] + c[9] * z) * z8;
}

// a(n) by the polynomial for |n| <= 0.5 and, above, by
// asin(n) = pi/2 - 2 asin(sqrt((1 - |n|) / 2)) (1 - |n| is exact there), the
// sign restored; the bracket is a(n) -+ |a(n)| * bound. The vector paths
// below do these operations in this order.
AsinBracket asinBracket(double x) {
    const double magnitude = std::fabs(x);
    const bool inner = magnitude <= 0.5;
    const double z = inner ? x * x : (1.0 - magnitude) * 0.5;
    const double s = inner ? magnitude : std::sqrt(z);
    const double r = s + s * z * asinPolynomial(z);
    const double m = inner ? r : kHalfPi - 2.0 * r;
    const double a = std::copysign(m, x);
    const double w = m * kAsinRelativeBound;
    return {a - w, a + w};
}

bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

float provenCoordinate(float n, float offset) {
    if (!(std::fabs(n) <= 1.0f)) return sphereCoordinate(n, offset);
    const AsinBracket bracket = asinBracket(n);
    const float lo = coordinateFromAsin(bracket.lo, offset);
    const float hi = coordinateFromAsin(bracket.hi, offset);
    return sameBits(lo, hi) ? lo : sphereCoordinate(n, offset);
}

void setOneByOne(Vertex* vertices, size_t count, float uOffset, float vOffset) {
    for (size_t k = 0; k < count; ++k) {
        vertices[k].u = provenCoordinate(vertices[k].normal.x, uOffset);
        vertices[k].v = provenCoordinate(vertices[k].normal.z, vOffset);
    }
}

void bracketsOneByOne(double* lo, double* hi, const float* n, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        const AsinBracket bracket = asinBracket(n[k]);
        lo[k] = bracket.lo;
        hi[k] = bracket.hi;
    }
}

#if defined(__x86_64__) || defined(__i386__)
constexpr int kFloatsPerVertex = sizeof(Vertex) / sizeof(float);
static_assert(sizeof(Vertex) == kFloatsPerVertex * sizeof(float));

// A vector path's step: u and v of a group of vertices into u and v;
// returns the lanes whose bracket proved nothing (bit k: u of vertex k, bit
// kVShift + k: v of vertex k).
using GroupCoordinates = unsigned (*)(float* u, float* v, const Vertex* group, float uOffset,
                                      float vOffset);
constexpr unsigned kVShift = 8;

// The unproven lanes are few (one in 10^4 to 10^6): the defining form mends
// them (bit k: vertex k of the group).
void mendUnproven(Vertex* group, unsigned uLeft, unsigned vLeft, float uOffset, float vOffset) {
    for (; uLeft != 0; uLeft &= uLeft - 1) {
        Vertex& vertex = group[std::countr_zero(uLeft)];
        vertex.u = sphereCoordinate(vertex.normal.x, uOffset);
    }
    for (; vLeft != 0; vLeft &= vLeft - 1) {
        Vertex& vertex = group[std::countr_zero(vLeft)];
        vertex.v = sphereCoordinate(vertex.normal.z, vOffset);
    }
}

template <size_t Lanes>
size_t setInGroups(GroupCoordinates coordinates, Vertex* vertices, size_t count, float uOffset,
                   float vOffset) {
    size_t k = 0;
    for (; k + Lanes <= count; k += Lanes) {
        Vertex* group = vertices + k;
        alignas(32) float u[Lanes];
        alignas(32) float v[Lanes];
        const unsigned left = coordinates(u, v, group, uOffset, vOffset);
        for (size_t lane = 0; lane < Lanes; ++lane) {
            group[lane].u = u[lane];
            group[lane].v = v[lane];
        }
        mendUnproven(group, left & ((1u << kVShift) - 1), left >> kVShift, uOffset, vOffset);
    }
    return k;
}

// The same operations as asinBracket, each correctly rounded, in four and
// eight double lanes (a vertex is eight floats: four gathered, eight
// permuted out of four loads). Written with intrinsics only, inlined into the
// functions of their instruction set and nowhere else.

struct Bracket4 {
    __m256d lo, hi;
};

// c[k] + c[k + 1] * z
__attribute__((target("avx2"))) inline __m256d termPair4(size_t k, __m256d z) {
    const __m256d c0 = _mm256_set1_pd(kAsinPolynomial[k]);
    return _mm256_add_pd(c0, _mm256_mul_pd(_mm256_set1_pd(kAsinPolynomial[k + 1]), z));
}

__attribute__((target("avx2"))) inline __m256d asinPolynomial4(__m256d z) {
    const __m256d z2 = _mm256_mul_pd(z, z);
    const __m256d z4 = _mm256_mul_pd(z2, z2);
    const __m256d z8 = _mm256_mul_pd(z4, z4);
    const __m256d low = _mm256_add_pd(termPair4(0, z), _mm256_mul_pd(termPair4(2, z), z2));
    const __m256d high = _mm256_add_pd(termPair4(4, z), _mm256_mul_pd(termPair4(6, z), z2));
    return _mm256_add_pd(_mm256_add_pd(low, _mm256_mul_pd(high, z4)),
                         _mm256_mul_pd(termPair4(8, z), z8));
}

__attribute__((target("avx2"))) inline Bracket4 asinBracket4(__m256d x) {
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const __m256d magnitude = _mm256_andnot_pd(signBit, x);
    const __m256d inner = _mm256_cmp_pd(magnitude, _mm256_set1_pd(0.5), _CMP_LE_OQ);
    const __m256d outerZ =
        _mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), magnitude), _mm256_set1_pd(0.5));
    const __m256d z = _mm256_blendv_pd(outerZ, _mm256_mul_pd(x, x), inner);
    const __m256d s = _mm256_blendv_pd(_mm256_sqrt_pd(z), magnitude, inner);
    const __m256d p = asinPolynomial4(z);
    const __m256d r = _mm256_add_pd(s, _mm256_mul_pd(_mm256_mul_pd(s, z), p));
    const __m256d outerM =
        _mm256_sub_pd(_mm256_set1_pd(kHalfPi), _mm256_mul_pd(_mm256_set1_pd(2.0), r));
    const __m256d m = _mm256_blendv_pd(outerM, r, inner);
    const __m256d a = _mm256_or_pd(m, _mm256_and_pd(signBit, x));
    const __m256d w = _mm256_mul_pd(m, _mm256_set1_pd(kAsinRelativeBound));
    return {_mm256_sub_pd(a, w), _mm256_add_pd(a, w)};
}

__attribute__((target("avx2"))) inline __m128 coordinateFromAsin4(__m256d asinValue,
                                                                  __m256d offset) {
    const __m256d scaled = _mm256_mul_pd(asinValue, _mm256_set1_pd(kInversePi));
    return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_add_pd(scaled, _mm256_set1_pd(0.5)), offset));
}

// The coordinates of one field of four vertices (`component` points at the
// first vertex's) into values; returns the lanes left unproven. Out of line:
// u and v inlined together overflow the sixteen registers and run slower.
__attribute__((target("avx2"), noinline)) unsigned coordinatesOfFour(float* values,
                                                                     const float* component,
                                                                     float offset) {
    const __m128i index =
        _mm_setr_epi32(0, kFloatsPerVertex, 2 * kFloatsPerVertex, 3 * kFloatsPerVertex);
    const __m256d x = _mm256_cvtps_pd(_mm_i32gather_ps(component, index, sizeof(float)));
    const Bracket4 bracket = asinBracket4(x);
    const __m256d offsets = _mm256_set1_pd(offset);
    const __m128 lo = coordinateFromAsin4(bracket.lo, offsets);
    const __m128 hi = coordinateFromAsin4(bracket.hi, offsets);
    _mm_store_ps(values, lo);
    const __m128i same = _mm_cmpeq_epi32(_mm_castps_si128(lo), _mm_castps_si128(hi));
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
    const __m256d inRange = _mm256_cmp_pd(magnitude, _mm256_set1_pd(1.0), _CMP_LE_OQ);
    const unsigned proven = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(same))) &
                            static_cast<unsigned>(_mm256_movemask_pd(inRange));
    return ~proven & 0xFu;
}

__attribute__((target("avx2"))) unsigned groupOfFour(float* u, float* v, const Vertex* group,
                                                     float uOffset, float vOffset) {
    const unsigned uLeft = coordinatesOfFour(u, &group->normal.x, uOffset);
    return uLeft | coordinatesOfFour(v, &group->normal.z, vOffset) << kVShift;
}

__attribute__((target("avx2"))) size_t bracketsInFours(double* lo, double* hi, const float* n,
                                                       size_t count) {
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const Bracket4 bracket = asinBracket4(_mm256_cvtps_pd(_mm_loadu_ps(n + k)));
        _mm256_storeu_pd(lo + k, bracket.lo);
        _mm256_storeu_pd(hi + k, bracket.hi);
    }
    return k;
}

// The AVX-512 forms use the zero-masked intrinsics with every lane selected:
// the plain ones start from an undefined register, which GCC 12 warns about.
constexpr __mmask8 kAllLanes = 0xFF;

struct Bracket8 {
    __m512d lo, hi;
};

__attribute__((target("avx512f"))) inline __m512d termPair8(size_t k, __m512d z) {
    const __m512d c0 = _mm512_set1_pd(kAsinPolynomial[k]);
    return _mm512_add_pd(c0, _mm512_mul_pd(_mm512_set1_pd(kAsinPolynomial[k + 1]), z));
}

__attribute__((target("avx512f"))) inline __m512d asinPolynomial8(__m512d z) {
    const __m512d z2 = _mm512_mul_pd(z, z);
    const __m512d z4 = _mm512_mul_pd(z2, z2);
    const __m512d z8 = _mm512_mul_pd(z4, z4);
    const __m512d low = _mm512_add_pd(termPair8(0, z), _mm512_mul_pd(termPair8(2, z), z2));
    const __m512d high = _mm512_add_pd(termPair8(4, z), _mm512_mul_pd(termPair8(6, z), z2));
    return _mm512_add_pd(_mm512_add_pd(low, _mm512_mul_pd(high, z4)),
                         _mm512_mul_pd(termPair8(8, z), z8));
}

__attribute__((target("avx512f"))) inline __m512d magnitudeOf8(__m512d x) {
    const __m512i allButSign = _mm512_set1_epi64(INT64_MAX);
    return _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(x), allButSign));
}

__attribute__((target("avx512f"))) inline Bracket8 asinBracket8(__m512d x) {
    const __m512d magnitude = magnitudeOf8(x);
    const __mmask8 inner = _mm512_cmp_pd_mask(magnitude, _mm512_set1_pd(0.5), _CMP_LE_OQ);
    const __m512d outerZ =
        _mm512_mul_pd(_mm512_sub_pd(_mm512_set1_pd(1.0), magnitude), _mm512_set1_pd(0.5));
    const __m512d z = _mm512_mask_blend_pd(inner, outerZ, _mm512_mul_pd(x, x));
    const __m512d s = _mm512_mask_blend_pd(inner, _mm512_maskz_sqrt_pd(kAllLanes, z), magnitude);
    const __m512d p = asinPolynomial8(z);
    const __m512d r = _mm512_add_pd(s, _mm512_mul_pd(_mm512_mul_pd(s, z), p));
    const __m512d outerM =
        _mm512_sub_pd(_mm512_set1_pd(kHalfPi), _mm512_mul_pd(_mm512_set1_pd(2.0), r));
    const __m512d m = _mm512_mask_blend_pd(inner, outerM, r);
    const __m512i sign = _mm512_and_si512(_mm512_castpd_si512(x), _mm512_set1_epi64(INT64_MIN));
    const __m512d a = _mm512_castsi512_pd(_mm512_or_si512(_mm512_castpd_si512(m), sign));
    const __m512d w = _mm512_mul_pd(m, _mm512_set1_pd(kAsinRelativeBound));
    return {_mm512_sub_pd(a, w), _mm512_add_pd(a, w)};
}

__attribute__((target("avx512f"))) inline __m256 coordinateFromAsin8(__m512d asinValue,
                                                                     __m512d offset) {
    const __m512d scaled = _mm512_mul_pd(asinValue, _mm512_set1_pd(kInversePi));
    const __m512d sum = _mm512_add_pd(_mm512_add_pd(scaled, _mm512_set1_pd(0.5)), offset);
    return _mm512_maskz_cvtpd_ps(kAllLanes, sum);
}

// Eight vertices are four 64-byte lines: two permutes and a blend bring
// their normal.x into lanes 0-7 and their normal.z into lanes 8-15 (fewer
// steps than two gathers).
__attribute__((target("avx512f"))) inline __m512 normalsXZOfEight(const Vertex* group) {
    static_assert(offsetof(Vertex, normal) == 3 * sizeof(float) && kFloatsPerVertex == 8);
    const __m512 first = _mm512_loadu_ps(group);
    const __m512 second = _mm512_loadu_ps(group + 2);
    const __m512 third = _mm512_loadu_ps(group + 4);
    const __m512 fourth = _mm512_loadu_ps(group + 6);
    // In each pair of registers (four vertices, 32 floats) x of vertex k is
    // float 8k + 3 and z float 8k + 5.
    const __m512i fromFirstPair =
        _mm512_setr_epi32(3, 11, 19, 27, 0, 0, 0, 0, 5, 13, 21, 29, 0, 0, 0, 0);
    const __m512i fromSecondPair =
        _mm512_setr_epi32(0, 0, 0, 0, 3, 11, 19, 27, 0, 0, 0, 0, 5, 13, 21, 29);
    const __m512 low = _mm512_permutex2var_ps(first, fromFirstPair, second);
    const __m512 high = _mm512_permutex2var_ps(third, fromSecondPair, fourth);
    return _mm512_mask_blend_ps(0xF0F0, low, high);
}

// The coordinates of eight components n into values; returns the lanes left
// unproven.
__attribute__((target("avx512f,avx512vl"))) inline unsigned coordinatesOfEight(__m256& values,
                                                                               __m256 n,
                                                                               float offset) {
    const __m512d x = _mm512_maskz_cvtps_pd(kAllLanes, n);
    const Bracket8 bracket = asinBracket8(x);
    const __m512d offsets = _mm512_set1_pd(offset);
    values = coordinateFromAsin8(bracket.lo, offsets);
    const __m256 hi = coordinateFromAsin8(bracket.hi, offsets);
    const __mmask8 same =
        _mm256_cmpeq_epi32_mask(_mm256_castps_si256(values), _mm256_castps_si256(hi));
    const __mmask8 inRange =
        _mm512_mask_cmp_pd_mask(same, magnitudeOf8(x), _mm512_set1_pd(1.0), _CMP_LE_OQ);
    return ~static_cast<unsigned>(inRange) & 0xFFu;
}

// u and v of eight vertices (lanes 0-7 of each) into floats 6 and 7 of their
// records, two vertices a store, the rest of the records untouched.
__attribute__((target("avx512f"))) inline void storeCoordinatesOfEight(Vertex* group, __m256 u,
                                                                       __m256 v) {
    static_assert(offsetof(Vertex, u) == 6 * sizeof(float) &&
                  offsetof(Vertex, v) == 7 * sizeof(float));
    constexpr __mmask16 kCoordinatesOfTwo = 0xC0C0;
    const __m512d low =
        _mm512_maskz_insertf64x4(kAllLanes, _mm512_setzero_pd(), _mm256_castps_pd(u), 0);
    const __m512 uv =
        _mm512_castpd_ps(_mm512_maskz_insertf64x4(kAllLanes, low, _mm256_castps_pd(v), 1));
#pragma GCC unroll 4
    for (int pair = 0; pair < 4; ++pair) {
        const int j = 2 * pair;
        const __m512i lanes =
            _mm512_setr_epi32(0, 0, 0, 0, 0, 0, j, 8 + j, 0, 0, 0, 0, 0, 0, j + 1, 9 + j);
        _mm512_mask_storeu_ps(group + j, kCoordinatesOfTwo,
                              _mm512_maskz_permutexvar_ps(0xFFFF, lanes, uv));
    }
}

// Eight vertices a step in one loop: the constants stay in registers and the
// coordinates go straight into the records, a third quicker than a call a
// group that leaves them in a buffer to be copied lane by lane.
__attribute__((target("avx512f,avx512vl"))) size_t setInEights(Vertex* vertices, size_t count,
                                                               float uOffset, float vOffset) {
    size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        Vertex* group = vertices + k;
        const __m512d xz = _mm512_castps_pd(normalsXZOfEight(group));
        const __m256 x = _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xF, xz, 0));
        const __m256 z = _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xF, xz, 1));
        __m256 u, v;
        const unsigned uLeft = coordinatesOfEight(u, x, uOffset);
        const unsigned vLeft = coordinatesOfEight(v, z, vOffset);
        storeCoordinatesOfEight(group, u, v);
        if ((uLeft | vLeft) != 0) mendUnproven(group, uLeft, vLeft, uOffset, vOffset);
    }
    return k;
}

__attribute__((target("avx512f"))) size_t bracketsInEights(double* lo, double* hi, const float* n,
                                                           size_t count) {
    size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const Bracket8 bracket =
            asinBracket8(_mm512_maskz_cvtps_pd(kAllLanes, _mm256_loadu_ps(n + k)));
        _mm512_storeu_pd(lo + k, bracket.lo);
        _mm512_storeu_pd(hi + k, bracket.hi);
    }
    return k;
}
#endif

size_t setInVectors(InstructionSet set, Vertex* vertices, size_t count, float uOffset,
                    float vOffset) {
    switch (set) {
#if defined(__x86_64__) || defined(__i386__)
        case InstructionSet::Avx512:
            return setInEights(vertices, count, uOffset, vOffset);
        case InstructionSet::Avx2:
            return setInGroups<4>(groupOfFour, vertices, count, uOffset, vOffset);
#endif
        default:
            return 0;
    }
}

size_t bracketsInVectors(InstructionSet set, double* lo, double* hi, const float* n, size_t count) {
    switch (set) {
#if defined(__x86_64__) || defined(__i386__)
        case InstructionSet::Avx512:
            return bracketsInEights(lo, hi, n, count);
        case InstructionSet::Avx2:
            return bracketsInFours(lo, hi, n, count);
#endif
        default:
            return 0;
    }
}

}  // namespace

float sphereCoordinate(float n, float offset) {
    return coordinateFromAsin(std::asin(static_cast<double>(n)), offset);
}

void setSphereCoordinatesOn(InstructionSet set, Vertex* vertices, size_t count, float uOffset,
                            float vOffset) {
    const size_t k = setInVectors(set, vertices, count, uOffset, vOffset);
    setOneByOne(vertices + k, count - k, uOffset, vOffset);
}

void setSphereCoordinates(Vertex* vertices, size_t count, float uOffset, float vOffset) {
    setSphereCoordinatesOn(widestInstructionSet(), vertices, count, uOffset, vOffset);
}

void asinBracketsOn(InstructionSet set, double* lo, double* hi, const float* n, size_t count) {
    const size_t k = bracketsInVectors(set, lo, hi, n, count);
    bracketsOneByOne(lo + k, hi + k, n + k, count - k);
}

}  // namespace vorpel
