#include "mesh/ring_positions.h"

#include <algorithm>
#include <cmath>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vorpel {

namespace {

void ringOneByOne(Vertex* out, const float* terms, RingTerms ring, size_t count,
                  RunBounds& bounds) {
    for (size_t i = 0; i < count; ++i) {
        out[i].position = {terms[2 * i] * ring.r, terms[2 * i + 1] * ring.r, ring.z};
        bounds.add(out[i].position);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The bounds of a run from the greatest and least x and y met in each of
// sixteen lanes (in any order) and the ring's z. Strict comparisons keep the
// first of equal values, and only a zero can equal a value of other bits
// (+0 and -0): where an extreme is zero it is the run's first zero on that
// axis, as when one vertex after the other was added.
RunBounds boundsOfLanes(const float (&greatest)[2][16], const float (&least)[2][16],
                        const Vertex* out, size_t count, float z) {
    RunBounds run;
    float* maximum[2] = {&run.maximum.x, &run.maximum.y};
    float* minimum[2] = {&run.minimum.x, &run.minimum.y};
    for (int axis = 0; axis < 2; ++axis) {
        float high = greatest[axis][0];
        float low = least[axis][0];
        for (int lane = 1; lane < 16; ++lane) {
            high = std::max(high, greatest[axis][lane]);
            low = std::min(low, least[axis][lane]);
        }
        *maximum[axis] = high == 0.0f ? firstZeroCoordinate(out, 0, count, axis) : high;
        *minimum[axis] = low == 0.0f ? firstZeroCoordinate(out, 0, count, axis) : low;
    }
    if (z > run.maximum.z) run.maximum.z = z;
    if (z < run.minimum.z) run.minimum.z = z;
    return run;
}

// Sixteen vertices a step: their c and s apart by two permutes, the
// products in lanes, then two vertex records a register (x and y by one
// permute, z blended in, the rest zero), stored whole. Per-lane extremes
// take the same strict comparisons as RunBounds: max and min return their
// second operand, the extreme so far, for equal values and for NaN.
__attribute__((target("avx512f,avx512vl"))) size_t ringInSixteens(Vertex* out, const float* terms,
                                                                  RingTerms ring, size_t count,
                                                                  RunBounds& bounds) {
    constexpr __mmask16 kAllLanes = 0xFFFF;
    const __m512i evens =
        _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odds = _mm512_add_epi32(evens, _mm512_set1_epi32(1));
    const __m512 r = _mm512_set1_ps(ring.r);
    const __m512 z = _mm512_set1_ps(ring.z);
    __m512 greatest[2] = {_mm512_set1_ps(kBoundsMaxStart), _mm512_set1_ps(kBoundsMaxStart)};
    __m512 least[2] = {_mm512_set1_ps(kBoundsMinStart), _mm512_set1_ps(kBoundsMinStart)};
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512 first = _mm512_loadu_ps(terms + 2 * i);
        const __m512 second = _mm512_loadu_ps(terms + 2 * i + 16);
        const __m512 x = _mm512_mul_ps(_mm512_permutex2var_ps(first, evens, second), r);
        const __m512 y = _mm512_mul_ps(_mm512_permutex2var_ps(first, odds, second), r);
        greatest[0] = _mm512_maskz_max_ps(kAllLanes, x, greatest[0]);
        greatest[1] = _mm512_maskz_max_ps(kAllLanes, y, greatest[1]);
        least[0] = _mm512_maskz_min_ps(kAllLanes, x, least[0]);
        least[1] = _mm512_maskz_min_ps(kAllLanes, y, least[1]);
        float* words = &out[i].position.x;
#pragma GCC unroll 8
        for (int pair = 0; pair < 8; ++pair) {
            // Lanes 0, 1: x, y of vertex 2 pair; lanes 8, 9: of the next.
            const __m512i lanes = _mm512_setr_epi32(2 * pair, 16 + 2 * pair, 0, 0, 0, 0, 0, 0,
                                                    2 * pair + 1, 17 + 2 * pair, 0, 0, 0, 0, 0, 0);
            const __m512 xy = _mm512_maskz_permutex2var_ps(0x0303, x, lanes, y);
            _mm512_storeu_ps(words + 16 * pair, _mm512_mask_mov_ps(xy, 0x0404, z));
        }
    }
    if (i == 0) return 0;
    alignas(64) float high[2][16];
    alignas(64) float low[2][16];
    for (int axis = 0; axis < 2; ++axis) {
        _mm512_store_ps(high[axis], greatest[axis]);
        _mm512_store_ps(low[axis], least[axis]);
    }
    bounds.merge(boundsOfLanes(high, low, out, i, ring.z));
    return i;
}
#endif

}  // namespace

void writeRingPositionsOn(InstructionSet set, Vertex* out, const float* terms, RingTerms ring,
                          size_t count, RunBounds& bounds) {
    size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (set == InstructionSet::Avx512) i = ringInSixteens(out, terms, ring, count, bounds);
#endif
    (void)set;
    ringOneByOne(out + i, terms + 2 * i, ring, count - i, bounds);
}

void writeRingPositions(Vertex* out, const float* terms, RingTerms ring, size_t count,
                        RunBounds& bounds) {
    writeRingPositionsOn(widestInstructionSet(), out, terms, ring, count, bounds);
}

}  // namespace vorpel
