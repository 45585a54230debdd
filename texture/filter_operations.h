#pragma once
// The filter operations behind RunFilter. Each works on rows x columns RGB
// texels (row-major, 3 bytes a texel) in place; rows and columns may be any
// value from 0 up (0 changes nothing). Operations that need scratch memory
// throw std::bad_alloc before touching the pixels when it cannot be had.

#include <cstdint>

#include "base/instruction_sets.h"

namespace vorpel {

// Greyscale: every channel becomes trunc((red + green + blue) * f32(1/3)).
void ApplyGreyscale(uint16_t rows, uint16_t columns, uint8_t* pixels);

// Polar: output texel (i, j) is input texel (a, r), with a from the angle of
// (i - rows/2, j - columns/2) and r its distance from the centre, both clamped
// into the image.
void ApplyPolar(uint16_t rows, uint16_t columns, uint8_t* pixels);

// Square convolution with wrap-around at every edge: each channel becomes
// clamp(trunc(sum * f32(1 / divisor) + f32(bias)), 0, 255), where sum is the
// sum of channel x weight over the k x k neighbourhood of the unfiltered input.
// kernel: k * k signed weights, row-major, rows along the row index i.
// k: odd, 1 or more. divisor 0 gives an all-black result, whatever the bias.
void ConvolveWrapped(const int8_t* kernel, int k, uint8_t divisor, uint8_t bias, uint16_t rows,
                     uint16_t columns, uint8_t* pixels);

// ConvolveWrapped in the given instruction set, one of
// supportedInstructionSets(): ConvolveWrapped has code for every one of
// base/instruction_sets.h, each gives the same bytes, and it runs the widest
// one the processor has.
void ConvolveWrappedOn(InstructionSet path, const int8_t* kernel, int k, uint8_t divisor,
                       uint8_t bias, uint16_t rows, uint16_t columns, uint8_t* pixels);

// The scratch memory one ConvolveWrapped call allocates and frees, in bytes:
// the padded copy of the input, the row of sums and the small tables.
uint64_t ConvolveWrappedScratchBytes(const int8_t* kernel, int k, uint8_t divisor, uint16_t rows,
                                     uint16_t columns);

// A convolution filter whose kernel is fixed by its kind.
struct FixedKernel {
    uint8_t kind;
    uint8_t size;           // k
    const int8_t* weights;  // k * k, row-major
    uint8_t divisor;
    uint8_t bias;
};

// The fixed kernel of a filter kind (102..112), or null for any other kind.
const FixedKernel* findFixedKernel(uint8_t kind);

}  // namespace vorpel
