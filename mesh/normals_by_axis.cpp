/*
 * Copies face normals out of face records into six float arrays, split by axis and by whether a
 * face's offset from the first is even or odd. With AVX-512, one face may go alone to reach an
 * even offset, then blocks of sixteen go through registers. A scalar loop takes whatever is left,
 * so the result does not depend on the path.
 */
#include "mesh/normals_by_axis.h"

#include "base/instruction_sets.h"
#include "mesh/normalize_lanes.h"

namespace vorpel {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Sixteen faces' normals at a time, loaded a face a register, into lanes by
// axis (axesOfEight), then even and odd faces apart, from face `from` (an even
// offset in lanes) on; returns the first face left.
__attribute__((target("avx512f,avx512vl"))) size_t fillSixteensByAxis(const NormalsByAxis& lanes,
                                                                      size_t from, size_t to,
                                                                      const Face* source) {
    // Reads only x, y and z of each normal; the masked-off lanes become zero.
    constexpr __mmask8 kThreeFloats = 0x7;
    // Indices from 16 up pick from the second operand, so 16 is face 8 of the step: the low half
    // gets faces 0, 2 .. 14, the high half 1, 3 .. 15.
    const __m512i evensThenOdds =
        _mm512_setr_epi32(0, 2, 4, 6, 16, 18, 20, 22, 1, 3, 5, 7, 17, 19, 21, 23);
    size_t f = from;
    for (; f + 16 <= to; f += 16) {
        __m256 axes[2][3];
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h) {
            __m512 fours[2];
#pragma GCC unroll 2
            for (int q = 0; q < 2; ++q) {
                const Face* four = source + (f - from) + 8 * h + 4 * q;
                fours[q] = fourInOne(_mm_maskz_loadu_ps(kThreeFloats, &four[0].normal.x),
                                     _mm_maskz_loadu_ps(kThreeFloats, &four[1].normal.x),
                                     _mm_maskz_loadu_ps(kThreeFloats, &four[2].normal.x),
                                     _mm_maskz_loadu_ps(kThreeFloats, &four[3].normal.x));
            }
            axesOfEight(fours, axes[h]);
        }
        // An even offset gives both parities the same index: offset 6 writes floats 3 .. 10 of
        // each array.
        const size_t at = (f - lanes.first) / 2;
#pragma GCC unroll 3
        for (int axis = 0; axis < 3; ++axis) {
            const __m512 split = _mm512_permutex2var_ps(
                eightPlusZeros(axes[0][axis]), evensThenOdds, eightPlusZeros(axes[1][axis]));
            _mm256_storeu_ps(lanes.axes[0][axis] + at, halfOf(split, 0));
            _mm256_storeu_ps(lanes.axes[1][axis] + at, halfOf(split, 1));
        }
    }
    return f;
}
#endif

}  // namespace

void fillNormalsByAxis(const NormalsByAxis& lanes, uint32_t from, uint32_t to, const Face* source) {
    const auto fillOne = [&](size_t f) {
        const size_t offset = f - lanes.first;
        const Vec3& n = source[f - from].normal;
        float* const* axes = lanes.axes[offset % 2];
        axes[0][offset / 2] = n.x;
        axes[1][offset / 2] = n.y;
        axes[2][offset / 2] = n.z;
    };
    size_t f = from;
#if defined(__x86_64__) || defined(__i386__)
    if (widestInstructionSet() == InstructionSet::Avx512) {
        // From offset 3, this face goes to odd slot 1 and the blocks start at offset 4; otherwise
        // the two parities would land in each other's arrays.
        if (f < to && (f - lanes.first) % 2 != 0) fillOne(f++);
        f = fillSixteensByAxis(lanes, f, to, source + (f - from));
    }
#endif
    // Up to fifteen faces after the blocks, or the whole range without AVX-512.
    for (; f < to; ++f) fillOne(f);
}

}  // namespace vorpel
