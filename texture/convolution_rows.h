#pragma once
// One band of output rows of the wrap-around convolution, compiled once for
// each instruction set the filters may run on. ConvolveWrapped picks the
// widest one the processor has at run time; the arithmetic is integer sums
// and one table or conversion, so every path gives the same bytes.

#include <cstddef>
#include <cstdint>

namespace vorpel {

// Everything a band needs; the caller owns every buffer.
struct ConvolutionRows {
    const int8_t* kernel;  // k * k, row-major
    int k;
    uint8_t divisor;  // not 0
    uint8_t bias;
    int rows;
    int columns;
    const uint8_t* padded;  // each input row widened by k - 1 wrapped texels
    size_t paddedRowBytes;  // stride of the padded rows
    bool narrowSums;        // every possible sum fits int16_t: 16-bit lanes
    const uint8_t* table;   // byte of each 16-bit sum from tableLowest, or null
    int32_t tableLowest;
    uint8_t* pixels;  // output, rows * columns * 3
};

// The sums of one row and the taps of one row; a band's scratch holds both.
struct ConvolutionTap {
    const uint8_t* source;
    int32_t weight;
};
inline size_t convolutionSumBytes(const ConvolutionRows& job) {
    return size_t{3} * job.columns * (job.narrowSums ? sizeof(uint16_t) : sizeof(int32_t));
}

// Output rows [firstRow, endRow). sums: convolutionSumBytes(job) bytes,
// 64-byte aligned; taps: k * k entries.
void convolveBandBaseline(const ConvolutionRows& job, int firstRow, int endRow, void* sums,
                          ConvolutionTap* taps);
#if defined(__x86_64__) || defined(__i386__)
void convolveBandAvx2(const ConvolutionRows& job, int firstRow, int endRow, void* sums,
                      ConvolutionTap* taps);
void convolveBandAvx512(const ConvolutionRows& job, int firstRow, int endRow, void* sums,
                        ConvolutionTap* taps);
#endif

}  // namespace vorpel
