// The convolution band for processors with AVX2, compiled with -mavx2 (see
// CMakeLists.txt); ConvolveWrapped calls it only where the processor has it.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace vorpel {
namespace {

// 16-bit sums to bytes through the divisor, eight at a time, as
// convertedByte does one: the multiply and the add in double precision, the
// value clamped to 0 .. 255, then truncated. The rest of the row is left to
// convertedByte; returns how far this got.
size_t convertNarrowSums(const uint16_t* sums, size_t count, double inv, double bias,
                         uint8_t* out) {
    const __m256d scale = _mm256_set1_pd(inv);
    const __m256d offset = _mm256_set1_pd(bias);
    const __m256d lowest = _mm256_setzero_pd();
    const __m256d highest = _mm256_set1_pd(255.0);
    size_t x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m128i narrow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + x));
        const __m256i wide = _mm256_cvtepi16_epi32(narrow);
        __m256d low = _mm256_cvtepi32_pd(_mm256_castsi256_si128(wide));
        __m256d high = _mm256_cvtepi32_pd(_mm256_extracti128_si256(wide, 1));
        low = _mm256_add_pd(_mm256_mul_pd(low, scale), offset);
        high = _mm256_add_pd(_mm256_mul_pd(high, scale), offset);
        low = _mm256_min_pd(_mm256_max_pd(low, lowest), highest);
        high = _mm256_min_pd(_mm256_max_pd(high, lowest), highest);
        const __m128i words = _mm_packs_epi32(_mm256_cvttpd_epi32(low), _mm256_cvttpd_epi32(high));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(words, words));
    }
    return x;
}

}  // namespace
}  // namespace vorpel

#define CONVOLUTION_BAND_CONVERTS_NARROW_SUMS
#define CONVOLUTION_BAND_NAME convolveBandAvx2
#include "texture/convolution_band.h"
#endif
