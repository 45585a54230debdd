// The wrap-around convolution shared by twelve filters, and the fixed
// kernels of eleven of them.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "base/parallel_for.h"
#include "texture/convolution_rows.h"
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
    {BlurDiamond, 5, kBlurDiamond.data(), 13, 0},  {MotionBlur, 9, kMotionBlur.data(), 9, 0},
    {EdgeDiagonal, 5, kEdgeDiagonal.data(), 1, 0}, {EdgeDetect, 3, kEdgeDetect.data(), 1, 0},
    {Sharpen, 3, kSharpen.data(), 1, 0},           {SharpenWide, 5, kSharpenWide.data(), 8, 0},
    {EdgeInvert, 3, kEdgeInvert.data(), 1, 0},     {Emboss, 3, kEmboss.data(), 1, 128},
    {EmbossWide, 5, kEmbossWide.data(), 1, 128},   {BoxBlur, 3, kBoxBlur.data(), 9, 0},
    {BoxBlurWide, 9, kBoxBlurWide.data(), 81, 0},
};

// Euclidean remainder: sizes below k/2 make the shifted index negative more
// than once around, which a plain % would turn into a negative index.
int wrapIndex(int index, int size) {
    const int remainder = index % size;
    return remainder < 0 ? remainder + size : remainder;
}

// The smallest and largest sum of channel x weight the kernel can give.
struct SumRange {
    int32_t lowest = 0;
    int32_t highest = 0;
    bool fitsInt16() const { return lowest >= INT16_MIN && highest <= INT16_MAX; }
};

SumRange sumRange(const int8_t* kernel, int k) {
    SumRange range;
    for (int w = 0; w < k * k; ++w)
        (kernel[w] < 0 ? range.lowest : range.highest) += 255 * kernel[w];
    return range;
}

constexpr size_t kScratchAlignment = 64;

size_t roundUp(size_t bytes, size_t step) { return (bytes + step - 1) / step * step; }

// Bands of rows run on the core's threads; 32 at most keep the bands' sums
// small and still balance fifteen cores.
constexpr int kMaxBands = 32;

size_t bandGrain(int rows) { return static_cast<size_t>(std::max(1, rows / kMaxBands)); }

// Threads are woken by the work, not by the rows: a 256 x 256 texture under a
// 3 x 3 kernel is some 40 microseconds on one core, less than it takes to
// wake fifteen of them, and spreading it moves the image between the cores'
// caches. The work is counted in taps applied to one channel, with the
// conversion of a sum to a byte through a divisor counted as the taps of the
// same cost; one thread is woken for each kWorkPerThread of it (some 50
// microseconds on one core).
constexpr double kWorkPerThread = 2.0e6;
constexpr int kDivisorConversionTaps = 6;

int nonZeroTaps(const int8_t* kernel, int k) {
    return static_cast<int>(std::count_if(kernel, kernel + k * k, [](int8_t w) { return w != 0; }));
}

size_t bandThreads(const int8_t* kernel, int k, uint8_t divisor, int rows, int columns) {
    const int perChannel = nonZeroTaps(kernel, k) + (divisor == 1 ? 1 : kDivisorConversionTaps);
    const double work = 3.0 * rows * columns * perChannel;
    return threadsForWork(work, kWorkPerThread);
}

// One allocation, 64-byte aligned, in a fixed order: the padded input rows
// (each stride a multiple of 64), every band's sums and taps, and the output
// table. The same image therefore always meets the same layout, whatever
// the heap handed out before, and no row straddles a cache line boundary it
// need not.
struct ScratchLayout {
    size_t paddedRowBytes = 0;
    size_t paddedBytes = 0;
    size_t bandBytes = 0;  // sums, then taps
    size_t sumBytes = 0;
    int bands = 0;
    size_t tableBytes = 0;
    size_t total() const { return paddedBytes + bandBytes * bands + tableBytes; }
};

ScratchLayout scratchLayout(int k, uint8_t divisor, SumRange range, int rows, int columns) {
    ScratchLayout layout;
    layout.paddedRowBytes = roundUp(size_t{3} * (columns + k - 1), kScratchAlignment);
    layout.paddedBytes = layout.paddedRowBytes * rows;
    layout.sumBytes = roundUp(size_t{3} * columns * (range.fitsInt16() ? 2 : 4), kScratchAlignment);
    layout.bandBytes = layout.sumBytes + roundUp(sizeof(ConvolutionTap) * k * k, kScratchAlignment);
    layout.bands = static_cast<int>(parallelChunkCount(rows, bandGrain(rows)));
    if (divisor != 1 && range.fitsInt16()) {
        layout.tableBytes = static_cast<size_t>(range.highest - range.lowest) + 1;
    }
    return layout;
}

struct AlignedDelete {
    void operator()(uint8_t* bytes) const noexcept {
        ::operator delete[](bytes, std::align_val_t{kScratchAlignment});
    }
};
using Scratch = std::unique_ptr<uint8_t[], AlignedDelete>;

// Not zeroed: every byte that is read is written first.
Scratch allocateScratch(size_t bytes) {
    void* bytesAt = ::operator new[](bytes, std::align_val_t{kScratchAlignment});
    return Scratch(static_cast<uint8_t*>(bytesAt));
}

// Every input row widened by k - 1 wrapped texels (k/2 on each side), so that
// the taps of one kernel row read one contiguous run of bytes.
void padColumns(const uint8_t* pixels, int rows, int columns, int k, size_t paddedRowBytes,
                uint8_t* padded) {
    const int half = k >> 1;
    const size_t rowBytes = size_t{3} * columns;
    std::vector<int> edgeSource;  // source column of each padding texel, left then right
    for (int t = 0; t < half; ++t) edgeSource.push_back(wrapIndex(t - half, columns));
    for (int t = 0; t < half; ++t) edgeSource.push_back(wrapIndex(columns + t, columns));
    for (int i = 0; i < rows; ++i) {
        const uint8_t* row = pixels + rowBytes * i;
        uint8_t* out = padded + paddedRowBytes * i;
        std::copy_n(row, rowBytes, out + 3 * half);
        for (int e = 0; e < 2 * half; ++e) {
            const int outColumn = e < half ? e : columns + e;
            std::copy_n(row + 3 * edgeSource[e], 3, out + 3 * outColumn);
        }
    }
}

// trunc(sum * inv + b) clamped to 0..255 for every possible 16-bit sum,
// computed once and looked up by the bands.
void fillOutputTable(SumRange range, uint8_t divisor, uint8_t bias, uint8_t* bytes, size_t count) {
    const double inv = static_cast<float>(1.0 / divisor);
    const double b = static_cast<float>(bias);
    for (size_t s = 0; s < count; ++s) {
        const double sum = static_cast<double>(range.lowest + static_cast<int32_t>(s));
        bytes[s] = clampToByte(truncToInt64(sum * inv + b));
    }
}

using BandFunction = void (*)(const ConvolutionRows&, int, int, void*, ConvolutionTap*);

BandFunction bandFunction(InstructionSet path) {
    switch (path) {
#if defined(__x86_64__) || defined(__i386__)
        case InstructionSet::Avx512:
            return convolveBandAvx512;
        case InstructionSet::Avx2:
            return convolveBandAvx2;
#endif
        default:
            return convolveBandBaseline;
    }
}

}  // namespace

void ConvolveWrappedOn(InstructionSet path, const int8_t* kernel, int k, uint8_t divisor,
                       uint8_t bias, uint16_t rows, uint16_t columns, uint8_t* pixels) {
    assert(k > 0 && k % 2 == 1 && "ConvolveWrapped needs an odd kernel size");
    assert(processorHas(path) && "ConvolveWrappedOn needs a path this processor has");
    if (rows == 0 || columns == 0) return;
    if (divisor == 0) {
        // 1/0 is infinite: every sum * inv + b is infinite or NaN, which
        // converts to the most negative integer and clamps to 0.
        std::fill_n(pixels, size_t{3} * rows * columns, uint8_t{0});
        return;
    }
    const SumRange range = sumRange(kernel, k);
    const ScratchLayout layout = scratchLayout(k, divisor, range, rows, columns);
    const Scratch scratch = allocateScratch(layout.total());
    uint8_t* padded = scratch.get();
    uint8_t* bands = padded + layout.paddedBytes;
    uint8_t* table = bands + layout.bandBytes * layout.bands;
    padColumns(pixels, rows, columns, k, layout.paddedRowBytes, padded);
    // The wider paths convert sums to bytes in vector code, faster than the
    // lookups; the table serves the baseline path.
    const bool useTable = layout.tableBytes != 0 && path == InstructionSet::Baseline;
    if (useTable) fillOutputTable(range, divisor, bias, table, layout.tableBytes);

    ConvolutionRows job{};
    job.kernel = kernel;
    job.k = k;
    job.divisor = divisor;
    job.bias = bias;
    job.rows = rows;
    job.columns = columns;
    job.padded = padded;
    job.paddedRowBytes = layout.paddedRowBytes;
    job.narrowSums = range.fitsInt16();
    job.table = useTable ? table : nullptr;
    job.tableLowest = range.lowest;
    job.pixels = pixels;
    const BandFunction band = bandFunction(path);
    // Output rows are independent: any split gives the same bytes.
    const size_t threads = bandThreads(kernel, k, divisor, rows, columns);
    parallelFor(rows, bandGrain(rows), threads, [&](size_t chunk, size_t begin, size_t end) {
        uint8_t* own = bands + layout.bandBytes * chunk;
        band(job, static_cast<int>(begin), static_cast<int>(end), own,
             reinterpret_cast<ConvolutionTap*>(own + layout.sumBytes));
    });
}

void ConvolveWrapped(const int8_t* kernel, int k, uint8_t divisor, uint8_t bias, uint16_t rows,
                     uint16_t columns, uint8_t* pixels) {
    ConvolveWrappedOn(widestInstructionSet(), kernel, k, divisor, bias, rows, columns, pixels);
}

uint64_t ConvolveWrappedScratchBytes(const int8_t* kernel, int k, uint8_t divisor, uint16_t rows,
                                     uint16_t columns) {
    if (rows == 0 || columns == 0 || divisor == 0) return 0;
    const ScratchLayout layout = scratchLayout(k, divisor, sumRange(kernel, k), rows, columns);
    // The edge list grows by doubling: twice its final size at most.
    return layout.total() + 2 * sizeof(int) * uint64_t(k - 1);
}

const FixedKernel* findFixedKernel(uint8_t kind) {
    for (const FixedKernel& fixed : kFixedKernels) {
        if (fixed.kind == kind) return &fixed;
    }
    return nullptr;
}

}  // namespace vorpel
