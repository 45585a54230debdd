// The wrap-around convolution shared by twelve filters, and the fixed
// kernels of eleven of them.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "texture/filter_operations.h"
#include "texture/texture_math.h"
#include "texture/texture_op.h"

namespace vorpel {

namespace {

// Kernels written row by row, as they are listed for users.
constexpr std::array<int8_t, 25> kBlurDiamond = {
    0, 0, 1, 0, 0,  //
    0, 1, 1, 1, 0,  //
    1, 1, 1, 1, 1,  //
    0, 1, 1, 1, 0,  //
    0, 0, 1, 0, 0,
};
constexpr std::array<int8_t, 9> kEdgeDetect = {
    -1, -1, -1,  //
    -1, 8,  -1,  //
    -1, -1, -1,
};
constexpr std::array<int8_t, 9> kSharpen = {
    -1, -1, -1,  //
    -1, 9,  -1,  //
    -1, -1, -1,
};
constexpr std::array<int8_t, 25> kSharpenWide = {
    -1, -1, -1, -1, -1,  //
    -1, 2,  2,  2,  -1,  //
    -1, 2,  8,  2,  -1,  //
    -1, 2,  2,  2,  -1,  //
    -1, -1, -1, -1, -1,
};
constexpr std::array<int8_t, 9> kEdgeInvert = {
    1, 1,  1,  //
    1, -7, 1,  //
    1, 1,  1,
};
constexpr std::array<int8_t, 9> kEmboss = {
    -1, -1, 0,  //
    -1, 0,  1,  //
    0,  1,  1,
};
constexpr std::array<int8_t, 25> kEmbossWide = {
    -1, -1, -1, -1, 0,  //
    -1, -1, -1, 0,  1,  //
    -1, -1, 0,  1,  1,  //
    -1, 0,  1,  1,  1,  //
    0,  1,  1,  1,  1,
};

template <size_t K>
constexpr std::array<int8_t, K * K> diagonalKernel(const std::array<int8_t, K>& diagonal) {
    std::array<int8_t, K * K> kernel{};
    for (size_t r = 0; r < K; ++r) kernel[r * K + r] = diagonal[r];
    return kernel;
}

template <size_t K>
constexpr std::array<int8_t, K * K> onesKernel() {
    std::array<int8_t, K * K> kernel{};
    for (int8_t& weight : kernel) weight = 1;
    return kernel;
}

constexpr auto kMotionBlur = diagonalKernel<9>({1, 1, 1, 1, 1, 1, 1, 1, 1});
constexpr auto kEdgeDiagonal = diagonalKernel<5>({-1, -2, 6, -2, -1});
constexpr auto kBoxBlur = onesKernel<3>();
constexpr auto kBoxBlurWide = onesKernel<9>();

constexpr FixedKernel kFixedKernels[] = {
    {BlurDiamond, 5, kBlurDiamond.data(), 13, 0},
    {MotionBlur, 9, kMotionBlur.data(), 9, 0},
    {EdgeDiagonal, 5, kEdgeDiagonal.data(), 1, 0},
    {EdgeDetect, 3, kEdgeDetect.data(), 1, 0},
    {Sharpen, 3, kSharpen.data(), 1, 0},
    {SharpenWide, 5, kSharpenWide.data(), 8, 0},
    {EdgeInvert, 3, kEdgeInvert.data(), 1, 0},
    {Emboss, 3, kEmboss.data(), 1, 128},
    {EmbossWide, 5, kEmbossWide.data(), 1, 128},
    {BoxBlur, 3, kBoxBlur.data(), 9, 0},
    {BoxBlurWide, 9, kBoxBlurWide.data(), 81, 0},
};

// Euclidean remainder: sizes below k/2 make the shifted index negative more
// than once around, which a plain % would turn into a negative index.
int wrapIndex(int index, int size) {
    const int remainder = index % size;
    return remainder < 0 ? remainder + size : remainder;
}

// Every input row widened by k - 1 wrapped texels (k/2 on each side), so that
// the taps of one kernel row read one contiguous run of bytes. Not zeroed
// first: every byte is written.
std::unique_ptr<uint8_t[]> padColumns(const uint8_t* pixels, int rows, int columns, int k) {
    const int half = k >> 1;
    const size_t rowBytes = size_t{3} * columns;
    const size_t paddedRowBytes = size_t{3} * (columns + k - 1);
    std::vector<int> edgeSource;  // source column of each padding texel, left then right
    for (int t = 0; t < half; ++t) edgeSource.push_back(wrapIndex(t - half, columns));
    for (int t = 0; t < half; ++t) edgeSource.push_back(wrapIndex(columns + t, columns));
    auto padded = std::make_unique_for_overwrite<uint8_t[]>(paddedRowBytes * rows);
    for (int i = 0; i < rows; ++i) {
        const uint8_t* row = pixels + rowBytes * i;
        uint8_t* out = padded.get() + paddedRowBytes * i;
        std::copy_n(row, rowBytes, out + 3 * half);
        for (int e = 0; e < 2 * half; ++e) {
            const int outColumn = e < half ? e : columns + e;
            std::copy_n(row + 3 * edgeSource[e], 3, out + 3 * outColumn);
        }
    }
    return padded;
}

// The smallest and largest sum of channel x weight the kernel can give.
struct SumRange {
    int32_t lowest = 0;
    int32_t highest = 0;
};

SumRange sumRange(const int8_t* kernel, int k) {
    SumRange range;
    for (int w = 0; w < k * k; ++w)
        (kernel[w] < 0 ? range.lowest : range.highest) += 255 * kernel[w];
    return range;
}

// Sums are integers, so integer accumulators give exactly the value a double
// one would. Sum is int32_t, exact for any kernel, or uint16_t: that wraps
// modulo 2^16 but is still exact, read back as int16_t, when every possible sum
// lies within the int16_t range (every fixed kernel's does), and it packs
// twice as many lanes.
template <class Sum>
struct Tap {
    const uint8_t* source;  // the input run of this weight for the current row
    Sum weight;
};

template <class Sum>
int32_t widenSum(Sum sum) {
    if constexpr (std::is_same_v<Sum, uint16_t>) {
        return static_cast<int16_t>(sum);
    } else {
        return sum;
    }
}

// Taps are added up to nine at a time, which cuts the passes over the sums
// and takes every 3 x 3 kernel in one.
constexpr size_t kTapsPerPass = 9;

// The first pass of a row starts from zero instead of reading the sums.
// Arithmetic stays in Sum: for uint16_t, products and sums modulo 2^16 are
// the low 16 bits of the exact ones, and 16-bit lanes vectorise eight wide.
// The 32-bit sums cannot overflow: at most 2^31 - 1 is reached by no kernel
// of 81 weights of magnitude 128 or less (81 * 128 * 255 < 2^22).
template <size_t Count, bool First, class Sum>
void accumulateTaps(Sum* sums, const Tap<Sum>* taps, size_t count) {
    const uint8_t* sources[Count];
    Sum weights[Count];
    for (size_t t = 0; t < Count; ++t) {
        sources[t] = taps[t].source;
        weights[t] = taps[t].weight;
    }
    for (size_t x = 0; x < count; ++x) {
        Sum sum = First ? Sum{0} : sums[x];
        for (size_t t = 0; t < Count; ++t) {
            sum = static_cast<Sum>(sum + static_cast<Sum>(weights[t] * static_cast<Sum>(sources[t][x])));
        }
        sums[x] = sum;
    }
}

template <bool First, class Sum>
void accumulateFewTaps(Sum* sums, const Tap<Sum>* taps, size_t tapCount, size_t count) {
    switch (tapCount) {
        case 9: accumulateTaps<9, First>(sums, taps, count); break;
        case 8: accumulateTaps<8, First>(sums, taps, count); break;
        case 7: accumulateTaps<7, First>(sums, taps, count); break;
        case 6: accumulateTaps<6, First>(sums, taps, count); break;
        case 5: accumulateTaps<5, First>(sums, taps, count); break;
        case 4: accumulateTaps<4, First>(sums, taps, count); break;
        case 3: accumulateTaps<3, First>(sums, taps, count); break;
        case 2: accumulateTaps<2, First>(sums, taps, count); break;
        case 1: accumulateTaps<1, First>(sums, taps, count); break;
        default: std::fill_n(sums, count, Sum{0}); break;
    }
}

template <class Sum>
void accumulateAllTaps(Sum* sums, const std::vector<Tap<Sum>>& taps, size_t count) {
    const size_t firstCount = std::min(taps.size(), kTapsPerPass);
    accumulateFewTaps<true>(sums, taps.data(), firstCount, count);
    for (size_t t = firstCount; t < taps.size(); t += kTapsPerPass) {
        accumulateFewTaps<false>(sums, &taps[t], std::min(taps.size() - t, kTapsPerPass), count);
    }
}

// With a divisor of 1, inv is exactly 1.0 and b a whole number, so
// trunc(sum * inv + b) is exactly sum + bias.
template <class Sum>
void storeRowUnitDivisor(const Sum* sums, size_t count, int32_t bias, uint8_t* out) {
    for (size_t x = 0; x < count; ++x) {
        const int32_t value = widenSum(sums[x]) + bias;
        out[x] = static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
    }
}

// trunc(sum * inv + b) clamped to 0..255, the one conversion of the family.
uint8_t outputByte(int32_t sum, double inv, double bias) {
    return clampToByte(truncToInt64(static_cast<double>(sum) * inv + bias));
}

template <class Sum>
void storeRowConverted(const Sum* sums, size_t count, double inv, double bias, uint8_t* out) {
    for (size_t x = 0; x < count; ++x) out[x] = outputByte(widenSum(sums[x]), inv, bias);
}

// The byte of every possible 16-bit sum, computed once and looked up: the same
// bytes as storeRowConverted at a fraction of the cost.
class OutputTable {
public:
    OutputTable(SumRange range, double inv, double bias)
        : lowest_(range.lowest), bytes_(static_cast<size_t>(range.highest - range.lowest) + 1) {
        for (size_t s = 0; s < bytes_.size(); ++s) {
            bytes_[s] = outputByte(lowest_ + static_cast<int32_t>(s), inv, bias);
        }
    }
    template <class Sum>
    void storeRow(const Sum* sums, size_t count, uint8_t* out) const {
        const uint8_t* bytes = bytes_.data();
        const int32_t lowest = lowest_;
        // Unrolled so that several independent lookups are in flight at once.
#pragma GCC unroll 4
        for (size_t x = 0; x < count; ++x) out[x] = bytes[widenSum(sums[x]) - lowest];
    }

private:
    int32_t lowest_;
    std::vector<uint8_t> bytes_;
};

// Runs the kernel over every output row into pixels; the padded copy holds
// the whole unfiltered input.
template <class Sum>
void convolveRows(const int8_t* kernel, int k, uint8_t divisor, uint8_t bias, SumRange range,
                  int rows, int columns, const uint8_t* padded, uint8_t* pixels) {
    const int half = k >> 1;
    const size_t rowBytes = size_t{3} * columns;
    const size_t paddedRowBytes = size_t{3} * (columns + k - 1);
    const double inv = static_cast<float>(1.0 / divisor);
    const double b = static_cast<float>(bias);
    std::optional<OutputTable> table;
    if (divisor != 1 && std::is_same_v<Sum, uint16_t>) table.emplace(range, inv, b);
    std::vector<Sum> sums(rowBytes);
    std::vector<Tap<Sum>> taps;
    for (int i = 0; i < rows; ++i) {
        taps.clear();
        for (int r = 0; r < k; ++r) {
            const uint8_t* sourceRow = padded + wrapIndex(i + r - half, rows) * paddedRowBytes;
            for (int c = 0; c < k; ++c) {
                const int8_t weight = kernel[r * k + c];
                if (weight != 0) taps.push_back({sourceRow + 3 * c, static_cast<Sum>(weight)});
            }
        }
        accumulateAllTaps(sums.data(), taps, rowBytes);
        uint8_t* out = pixels + rowBytes * i;
        if (divisor == 1) {
            storeRowUnitDivisor(sums.data(), rowBytes, bias, out);
        } else if (table) {
            table->storeRow(sums.data(), rowBytes, out);
        } else {
            storeRowConverted(sums.data(), rowBytes, inv, b, out);
        }
    }
}

}  // namespace

void ConvolveWrapped(const int8_t* kernel, int k, uint8_t divisor, uint8_t bias, uint16_t rows,
                     uint16_t columns, uint8_t* pixels) {
    assert(k > 0 && k % 2 == 1 && "ConvolveWrapped needs an odd kernel size");
    if (rows == 0 || columns == 0) return;
    if (divisor == 0) {
        // 1/0 is infinite: every sum * inv + b is infinite or NaN, which
        // converts to the most negative integer and clamps to 0.
        std::fill_n(pixels, size_t{3} * rows * columns, uint8_t{0});
        return;
    }
    const std::unique_ptr<uint8_t[]> padded = padColumns(pixels, rows, columns, k);
    const SumRange range = sumRange(kernel, k);
    if (range.lowest >= INT16_MIN && range.highest <= INT16_MAX) {
        convolveRows<uint16_t>(kernel, k, divisor, bias, range, rows, columns, padded.get(),
                               pixels);
    } else {
        convolveRows<int32_t>(kernel, k, divisor, bias, range, rows, columns, padded.get(), pixels);
    }
}

uint64_t ConvolveWrappedScratchBytes(const int8_t* kernel, int k, uint8_t divisor, uint16_t rows,
                                     uint16_t columns) {
    if (rows == 0 || columns == 0 || divisor == 0) return 0;
    const SumRange range = sumRange(kernel, k);
    const bool narrowSums = range.lowest >= INT16_MIN && range.highest <= INT16_MAX;
    const uint64_t rowBytes = uint64_t{3} * columns;
    const uint64_t padded = uint64_t{3} * (columns + k - 1) * rows;
    const uint64_t sums = rowBytes * (narrowSums ? sizeof(uint16_t) : sizeof(int32_t));
    const uint64_t table = divisor != 1 && narrowSums ? uint64_t(range.highest - range.lowest) + 1 : 0;
    // The edge and tap lists grow by doubling: twice their final size at most.
    const uint64_t lists = 2 * (sizeof(int) * uint64_t(k - 1) + sizeof(Tap<int32_t>) * uint64_t(k) * k);
    return padded + sums + table + lists;
}

const FixedKernel* findFixedKernel(uint8_t kind) {
    for (const FixedKernel& fixed : kFixedKernels) {
        if (fixed.kind == kind) return &fixed;
    }
    return nullptr;
}

}  // namespace vorpel
