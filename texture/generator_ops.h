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

// Per channel: up to 5 octaves of smoothed lattice noise, period = rows.
// Octaves 0 gives 0; more than 5 behaves as 5.
void generateClouds(uint8_t* layer, uint16_t rows, uint16_t columns, const CloudsParams& params);

// Per channel: cellular noise, nearest over the sum of the second and third
// nearest feature point. A cell size of 0 is taken as 1.
void generateCells(uint8_t* layer, uint16_t rows, uint16_t columns, const CellsParams& params);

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
