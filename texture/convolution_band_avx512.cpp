// The convolution band for processors with AVX-512 BW and VL, compiled with
// -mavx512f -mavx512bw -mavx512vl (see CMakeLists.txt); ConvolveWrapped calls
// it only where the processor has them.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace vorpel {
namespace {

// 16-bit sums to bytes through the divisor, sixteen at a time, as
// convertedByte does one: the multiply and the add in double precision, the
// value clamped to 0 .. 255, then truncated. The rest of the row is left to
// convertedByte; returns how far this got.
size_t convertNarrowSums(const uint16_t* sums, size_t count, double inv, double bias,
                         uint8_t* out) {
    const __m512d scale = _mm512_set1_pd(inv);
    const __m512d offset = _mm512_set1_pd(bias);
    const __m512d lowest = _mm512_setzero_pd();
    const __m512d highest = _mm512_set1_pd(255.0);
    size_t x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m256i narrow = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + x));
        const __m512i wide = _mm512_cvtepi16_epi32(narrow);
        __m512d low = _mm512_cvtepi32_pd(_mm512_castsi512_si256(wide));
        __m512d high = _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(wide, 1));
        low = _mm512_add_pd(_mm512_mul_pd(low, scale), offset);
        high = _mm512_add_pd(_mm512_mul_pd(high, scale), offset);
        low = _mm512_min_pd(_mm512_max_pd(low, lowest), highest);
        high = _mm512_min_pd(_mm512_max_pd(high, lowest), highest);
        const __m512i whole = _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(low)),
                                                 _mm512_cvttpd_epi32(high), 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm512_cvtepi32_epi8(whole));
    }
    return x;
}

}  // namespace
}  // namespace vorpel

#define CONVOLUTION_BAND_CONVERTS_NARROW_SUMS
#define CONVOLUTION_BAND_NAME convolveBandAvx512
#include "texture/convolution_band.h"
#endif
