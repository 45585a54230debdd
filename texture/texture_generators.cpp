/*
 * Picks the painter for a generator op and hands it the layer, the size and the one parameter
 * block that belongs to the op's kind. Blend mode and opacity are not read here, so the layer
 * comes out unblended.
 */
#include "texture/texture_generators.h"

#include "texture/generator_ops.h"

namespace vorpel {

void RunGenerator(const TextureOp& op, uint16_t rows, uint16_t columns, uint8_t* layer) {
    // Keeps a zero column count out of divisions such as t / columns in generateWaves.
    if (rows == 0 || columns == 0) return;
    switch (op.kind) {
        case Solid:
            generateSolid(layer, rows, columns, op.solid);
            break;
        case Noise:
            generateNoise(layer, rows, columns, op.noise);
            break;
        case Clouds:
            generateClouds(layer, rows, columns, op.clouds);
            break;
        case Cells:
            generateCells(layer, rows, columns, op.cells);
            break;
        case Plasma:
            generatePlasma(layer, rows, columns, op.plasma);
            break;
        case RadialGlow:
            generateRadialGlow(layer, rows, columns, op.radialGlow);
            break;
        case Waves:
            generateWaves(layer, rows, columns, op.waves);
            break;
        case Text:
            generateText(layer, rows, columns, op.text);
            break;
        case XorPattern:
            generateXorPattern(layer, rows, columns, op.xorPattern);
            break;
        // Filter kinds end up here too.
        default:
            break;  // unknown generators leave the layer black
    }
}

}  // namespace vorpel
