#pragma once
// Face normals laid out by axis, the faces an even and an odd number after
// the first apart: inside a grid's rows the lists of neighbouring vertices
// name faces two further on, so sixteen vertices' terms at one place in
// their lists are sixteen floats in a row here (see sumAndNormalize). The
// passes that compute face normals in vector registers store them here too,
// from the registers, beside the faces' records.

#include <cstddef>
#include <cstdint>

#include "model/mesh.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vorpel {

// The normals of faces [first, end): face f's axis a at axes[(f - first) %
// 2][a][(f - first) / 2]. The even offsets' arrays hold (end - first + 1) / 2
// floats, the odd ones' (end - first) / 2.
struct NormalsByAxis {
    uint32_t first = 0;
    uint32_t end = 0;
    float* axes[2][3] = {};
};

// Fills lanes' axes for faces [from, to), inside [lanes.first, lanes.end),
// face f's from the normal of source[f - from].
void fillNormalsByAxis(const NormalsByAxis& lanes, uint32_t from, uint32_t to, const Face* source);

// Where a pass that writes faces' normals also puts them by axis: the pass's
// face i is face `face` + i of lanes. No lanes: nowhere.
struct NormalsByAxisSink {
    const NormalsByAxis* lanes = nullptr;
    uint32_t face = 0;

    NormalsByAxisSink at(size_t i) const { return {lanes, face + static_cast<uint32_t>(i)}; }
    // The pass's faces [0, count), from their records in out, where the pass
    // had them in no registers.
    void fillFrom(const Face* out, size_t count) const {
        if (lanes) fillNormalsByAxis(*lanes, face, face + static_cast<uint32_t>(count), out);
    }
};

#if defined(__x86_64__) || defined(__i386__)
// n (at most 8) faces' normals by axis in lanes 0 .. n - 1, the sink's faces
// from its face on: even lanes and odd lanes apart (one permute an axis),
// each to its array. Inline, with the instruction sets in their attributes,
// for the kernels of those sets.
__attribute__((target("avx512f,avx512vl"))) inline void storeEightByAxis(
    const NormalsByAxisSink& sink, const __m256 (&axes)[3], size_t n) {
    const NormalsByAxis& lanes = *sink.lanes;
    const uint32_t offset = sink.face - lanes.first;
    const __m256i evensThenOdds = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __mmask8 evens = static_cast<__mmask8>((1u << ((n + 1) / 2)) - 1);
    const __mmask8 odds = static_cast<__mmask8>((1u << (n / 2)) - 1);
#pragma GCC unroll 3
    for (int axis = 0; axis < 3; ++axis) {
        const __m256 split = _mm256_permutevar8x32_ps(axes[axis], evensThenOdds);
        _mm_mask_storeu_ps(lanes.axes[offset % 2][axis] + offset / 2, evens,
                           _mm256_castps256_ps128(split));
        _mm_mask_storeu_ps(lanes.axes[(offset + 1) % 2][axis] + (offset + 1) / 2, odds,
                           _mm256_extractf128_ps(split, 1));
    }
}

// The same for n (at most 16) faces in sixteen lanes.
__attribute__((target("avx512f,avx512vl"))) inline void storeSixteenByAxis(
    const NormalsByAxisSink& sink, const __m512 (&axes)[3], size_t n) {
    const NormalsByAxis& lanes = *sink.lanes;
    const uint32_t offset = sink.face - lanes.first;
    const __m512i evensThenOdds =
        _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    const __mmask8 evens = static_cast<__mmask8>((1u << ((n + 1) / 2)) - 1);
    const __mmask8 odds = static_cast<__mmask8>((1u << (n / 2)) - 1);
#pragma GCC unroll 3
    for (int axis = 0; axis < 3; ++axis) {
        // The zero-masked form with every lane selected: the plain one starts
        // from an undefined register, which GCC 12 warns about.
        const __m512 split = _mm512_maskz_permutexvar_ps(0xFFFF, evensThenOdds, axes[axis]);
        const __m512d halves = _mm512_castps_pd(split);
        _mm256_mask_storeu_ps(lanes.axes[offset % 2][axis] + offset / 2, evens,
                              _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xF, halves, 0)));
        _mm256_mask_storeu_ps(lanes.axes[(offset + 1) % 2][axis] + (offset + 1) / 2, odds,
                              _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xF, halves, 1)));
    }
}
#endif

}  // namespace vorpel
