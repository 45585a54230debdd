#pragma once
// The nine generators behind RunGenerator, one per file. Each writes every
// texel of layer: rows x columns x 3 bytes, texel (i, j) at byte
// 3 * (i * columns + j), red then green then blue. rows and columns are at
// least 1. Arithmetic follows the engine's numeric conventions
// (texture_math.h): double precision in the written order, truncation toward
// zero, low 8 bits kept when a value is stored into a byte.

#include <cstdint>

#include "texture/texture_op.h"

namespace vorpel {

// Every texel (red, green, blue).
void generateSolid(uint8_t* layer, uint16_t rows, uint16_t columns, const SolidParams& params);

// Per channel: trunc(LatticeHash(i + j * step) * 255).
void generateNoise(uint8_t* layer, uint16_t rows, uint16_t columns, const NoiseParams& params);

// Per channel: low8(trunc(OctaveNoise(i, j, rows, octaves, seed))).
// Octaves 0 gives 0; more than 5 behaves as 5.
void generateClouds(uint8_t* layer, uint16_t rows, uint16_t columns, const CloudsParams& params);

// The Clouds value of one texel, the definition generateClouds reproduces row
// by row: the sum over octaves k = 1..min(octaves, 5) of v * S, S = 256 >> k,
// v blending the four lattice values around (x / S, y / S) on a lattice of
// trunc(period / S) cells a row. x is the row index, y the column index.
// octaves: 0 or less gives 0. The result lies in [0, 248).
double OctaveNoise(float x, float y, int32_t period, int octaves, int32_t seed);

// Per channel: low8(trunc(CellValue(i, j, rows, cellSize, seed, metric))).
// A cell size of 0 is taken as 1.
void generateCells(uint8_t* layer, uint16_t rows, uint16_t columns, const CellsParams& params);

// The Cells value of one texel, the definition generateCells reproduces row
// by row: (d1 * 510) / (d3 + d2), d1 <= d2 <= d3 the three smallest distances
// (starting from 2s) from (x, y) to the hashed feature points of the 3 x 3
// cells of size s around it. x is the row index, y the column index; n the
// row count. metric: 1 city block, 2 largest axis distance, other
// straight-line. s: 1 or more. 0..255, or NaN when d2 + d3 is 0.
double CellValue(float x, float y, int32_t n, int32_t s, int32_t seed, uint8_t metric);

// Sine and cosine table plasma shading from colourA to colourB. Phases of
// any value are reduced modulo rows, so every table index stays in range.
void generatePlasma(uint8_t* layer, uint16_t rows, uint16_t columns, const PlasmaParams& params);

// Logarithmic glow around the texel (rows / 2, columns / 2).
void generateRadialGlow(uint8_t* layer, uint16_t rows, uint16_t columns,
                        const RadialGlowParams& params);

// Two cosine waves, colourA and colourB, added and clamped at 255.
void generateWaves(uint8_t* layer, uint16_t rows, uint16_t columns, const WavesParams& params);

// The characters (up to the first zero byte, at most length - 1 of them) drawn
// by the text rasteriser on a columns x columns canvas, bottom canvas row in
// layer row 0; layer rows beyond the canvas are black.
void generateText(uint8_t* layer, uint16_t rows, uint16_t columns, const TextParams& params);

// Per channel: c XOR ((i XOR j) AND 255).
void generateXorPattern(uint8_t* layer, uint16_t rows, uint16_t columns,
                        const XorPatternParams& params);

}  // namespace vorpel
