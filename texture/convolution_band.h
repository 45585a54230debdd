#pragma once
// The body of convolveBand*, included once by each instruction set's file
// with CONVOLUTION_BAND_NAME set to that file's function. The code calls no
// library template: an inline function instantiated under wider instructions
// could otherwise be chosen by the linker for every caller.

#include "texture/convolution_rows.h"

#ifndef CONVOLUTION_BAND_NAME
#error "define CONVOLUTION_BAND_NAME before including convolution_band.h"
#endif

namespace vorpel {

namespace {

// Euclidean remainder, as wrapIndex in convolution_filters.cpp.
inline int wrapRow(int index, int size) {
    const int remainder = index % size;
    return remainder < 0 ? remainder + size : remainder;
}

// Sums are integers, so integer accumulators give exactly the value a double
// one would. Sum is int32_t, exact for any kernel, or uint16_t: that wraps
// modulo 2^16 but is still exact, read back as int16_t, when every possible
// sum lies within the int16_t range (every fixed kernel's does), and it packs
// twice as many lanes.
inline int32_t widenSum(uint16_t sum) { return static_cast<int16_t>(sum); }
inline int32_t widenSum(int32_t sum) { return sum; }

// Taps are added up to nine at a time, which cuts the passes over the sums
// and takes every 3 x 3 kernel in one.
constexpr int kTapsPerPass = 9;

// The first pass of a row starts from zero instead of reading the sums.
// Arithmetic stays in Sum: for uint16_t, products and sums modulo 2^16 are
// the low 16 bits of the exact ones. The 32-bit sums cannot overflow: no
// kernel of 81 weights of magnitude 128 or less reaches 2^31 (81 * 128 * 255
// < 2^22).
template <int Count, bool First, class Sum>
void accumulateTaps(Sum* __restrict sums, const ConvolutionTap* taps, size_t count) {
    const uint8_t* sources[Count];
    Sum weights[Count];
    for (int t = 0; t < Count; ++t) {
        sources[t] = taps[t].source;
        weights[t] = static_cast<Sum>(taps[t].weight);
    }
    for (size_t x = 0; x < count; ++x) {
        Sum sum = First ? Sum{0} : sums[x];
        for (int t = 0; t < Count; ++t) {
            sum = static_cast<Sum>(sum +
                                   static_cast<Sum>(weights[t] * static_cast<Sum>(sources[t][x])));
        }
        sums[x] = sum;
    }
}

template <bool First, class Sum>
void accumulateFewTaps(Sum* sums, const ConvolutionTap* taps, int tapCount, size_t count) {
    switch (tapCount) {
        case 9:
            accumulateTaps<9, First>(sums, taps, count);
            break;
        case 8:
            accumulateTaps<8, First>(sums, taps, count);
            break;
        case 7:
            accumulateTaps<7, First>(sums, taps, count);
            break;
        case 6:
            accumulateTaps<6, First>(sums, taps, count);
            break;
        case 5:
            accumulateTaps<5, First>(sums, taps, count);
            break;
        case 4:
            accumulateTaps<4, First>(sums, taps, count);
            break;
        case 3:
            accumulateTaps<3, First>(sums, taps, count);
            break;
        case 2:
            accumulateTaps<2, First>(sums, taps, count);
            break;
        case 1:
            accumulateTaps<1, First>(sums, taps, count);
            break;
        default:
            for (size_t x = 0; x < count; ++x) sums[x] = Sum{0};
            break;
    }
}

template <class Sum>
void accumulateAllTaps(Sum* sums, const ConvolutionTap* taps, int tapCount, size_t count) {
    const int firstCount = tapCount < kTapsPerPass ? tapCount : kTapsPerPass;
    accumulateFewTaps<true>(sums, taps, firstCount, count);
    for (int t = firstCount; t < tapCount; t += kTapsPerPass) {
        const int left = tapCount - t;
        accumulateFewTaps<false>(sums, taps + t, left < kTapsPerPass ? left : kTapsPerPass, count);
    }
}

// With a divisor of 1, inv is exactly 1.0 and b a whole number, so
// trunc(sum * inv + b) is exactly sum + bias.
template <class Sum>
void storeRowUnitDivisor(const Sum* sums, size_t count, int32_t bias, uint8_t* __restrict out) {
    for (size_t x = 0; x < count; ++x) {
        const int32_t value = widenSum(sums[x]) + bias;
        out[x] = static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
    }
}

// trunc(sum * inv + b) clamped to 0..255, the one conversion of the family.
// Written out here rather than taken from texture_math.h for the reason
// above. The value is always finite (a sum of at most 2^22 times a finite
// inv), so clamping it to 0.0 .. 255.0 before the truncation gives the byte
// that truncating and then clamping the integer would; written so, without
// branches, the loop is turned into vector code (a multiply and an add in
// double precision, exactly as written, then a minimum and a maximum).
inline uint8_t convertedByte(int32_t sum, double inv, double bias) {
    double value = static_cast<double>(sum) * inv + bias;
    value = value < 0.0 ? 0.0 : value;
    value = value > 255.0 ? 255.0 : value;
    return static_cast<uint8_t>(static_cast<int32_t>(value));
}

template <class Sum>
void storeRowConverted(const Sum* __restrict sums, size_t count, double inv, double bias,
                       uint8_t* __restrict out) {
    size_t x = 0;
#ifdef CONVOLUTION_BAND_CONVERTS_NARROW_SUMS
    // The including file has vector code for 16-bit sums.
    if constexpr (sizeof(Sum) == sizeof(uint16_t))
        x = convertNarrowSums(sums, count, inv, bias, out);
#endif
    for (; x < count; ++x) out[x] = convertedByte(widenSum(sums[x]), inv, bias);
}

// The byte of every possible 16-bit sum, computed once by the caller.
template <class Sum>
void storeRowFromTable(const Sum* sums, size_t count, const uint8_t* bytes, int32_t lowest,
                       uint8_t* __restrict out) {
    // Unrolled so that several independent lookups are in flight at once.
#pragma GCC unroll 4
    for (size_t x = 0; x < count; ++x) out[x] = bytes[widenSum(sums[x]) - lowest];
}

// The non-zero weights of output row i, each with the input run it reads.
int rowTaps(const ConvolutionRows& job, int i, ConvolutionTap* taps) {
    const int k = job.k;
    const int half = k >> 1;
    int count = 0;
    for (int r = 0; r < k; ++r) {
        const uint8_t* sourceRow =
            job.padded + wrapRow(i + r - half, job.rows) * job.paddedRowBytes;
        for (int c = 0; c < k; ++c) {
            const int8_t weight = job.kernel[r * k + c];
            if (weight != 0) taps[count++] = {sourceRow + 3 * c, weight};
        }
    }
    return count;
}

template <class Sum>
void convolveBand(const ConvolutionRows& job, int firstRow, int endRow, Sum* sums,
                  ConvolutionTap* taps) {
    const size_t rowBytes = size_t{3} * job.columns;
    const double inv = static_cast<float>(1.0 / job.divisor);
    const double b = static_cast<float>(job.bias);
    for (int i = firstRow; i < endRow; ++i) {
        accumulateAllTaps(sums, taps, rowTaps(job, i, taps), rowBytes);
        uint8_t* out = job.pixels + rowBytes * i;
        if (job.divisor == 1) {
            storeRowUnitDivisor(sums, rowBytes, job.bias, out);
        } else if (job.table) {
            storeRowFromTable(sums, rowBytes, job.table, job.tableLowest, out);
        } else {
            storeRowConverted(sums, rowBytes, inv, b, out);
        }
    }
}

}  // namespace

void CONVOLUTION_BAND_NAME(const ConvolutionRows& job, int firstRow, int endRow, void* sums,
                           ConvolutionTap* taps) {
    if (job.narrowSums) {
        convolveBand(job, firstRow, endRow, static_cast<uint16_t*>(sums), taps);
    } else {
        convolveBand(job, firstRow, endRow, static_cast<int32_t*>(sums), taps);
    }
}

}  // namespace vorpel
