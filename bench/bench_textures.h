#pragma once
// Texture recipes the benchmarks run: one realistic op of each generator, the
// filter kinds, and a 32-texture library of mixed recipes.

#include <cstdint>
#include <vector>

#include "texture/texture_library.h"
#include "texture/texture_op.h"

namespace vorpel::bench {

// One op of each generator kind 0..8, with parameters a user would pick
// (five-octave clouds, 16-pixel cells, a word of text...).
std::vector<TextureOp> generatorOps();

// Every filter kind: 100..112 and 150 (CustomKernel with a sharpening kernel).
std::vector<TextureOp> filterOps();

// True for the filters that are square convolutions (all but Greyscale and
// Polar).
bool isConvolutionFilter(uint8_t kind);

// A size x size texture holding five-octave colour clouds, pixels generated.
Texture makeCloudsTexture(uint16_t size);

// Replaces the library's textures with 32 recipes of three to six ops each,
// half of them 256 x 256 and half 512 x 512. Pixels are not generated.
void buildMixedLibrary(TextureLibrary& library);

}  // namespace vorpel::bench
