/*
 * Makes the texture recipes that the benchmarks run. Small helpers each fill in one op, and
 * libraryRecipe chains them into eight recipe shapes, with later generators blended over what came
 * before and filters mostly at the end. generatorOps and filterOps return single ops to be timed
 * one by one, while buildMixedLibrary cycles through the shapes to fill a library. Only
 * makeCloudsTexture generates pixels; a caller of buildMixedLibrary has to do so itself.
 */
#include "bench/bench_textures.h"

#include <algorithm>
#include <cstring>

#include "tests/support/object_recipes.h"

namespace vorpel::bench {

namespace {

TextureOp solidOp(uint8_t red, uint8_t green, uint8_t blue) {
    TextureOp op(Solid);
    op.solid = {red, green, blue};
    return op;
}

TextureOp noiseOp(uint8_t step) {
    TextureOp op(Noise);
    // The casts are needed because step + 1 is an int, which a braced list will not narrow
    // implicitly. Values past 255 wrap, so a step of 254 gives 254, 255 and 0.
    op.noise = {step, static_cast<uint8_t>(step + 1), static_cast<uint8_t>(step + 2)};
    return op;
}

TextureOp cloudsOp(uint8_t octaves, uint8_t seed) {
    TextureOp op(Clouds);
    op.clouds = {octaves,
                 octaves,
                 octaves,
                 seed,
                 static_cast<uint8_t>(seed + 1),
                 static_cast<uint8_t>(seed + 2)};
    return op;
}

TextureOp cellsOp(uint8_t metric, uint8_t cellSize, uint8_t seed) {
    TextureOp op(Cells);
    op.cells = {metric,
                cellSize,
                cellSize,
                cellSize,
                seed,
                static_cast<uint8_t>(seed + 3),
                static_cast<uint8_t>(seed + 5)};
    return op;
}

TextureOp plasmaOp(uint8_t periods) {
    TextureOp op(Plasma);
    op.plasma.periods = periods;
    op.plasma.colourB[0] = 255;
    op.plasma.colourB[1] = 200;
    op.plasma.colourB[2] = 120;
    return op;
}

TextureOp radialGlowOp(uint8_t scale) {
    TextureOp op(RadialGlow);
    op.radialGlow.red = op.radialGlow.green = op.radialGlow.blue = 255;
    op.radialGlow.scale = scale;
    return op;
}

TextureOp wavesOp(uint8_t frequencyA, uint8_t frequencyB) {
    TextureOp op(Waves);
    op.waves.colourA[0] = 200;
    op.waves.colourB[2] = 220;
    op.waves.axisB = 1;
    op.waves.frequencyA = frequencyA;
    op.waves.frequencyB = frequencyB;
    return op;
}

TextureOp textOp(const char* characters) {
    // The qualifier matters: this function has the same name and parameter, so an unqualified call
    // would call itself without end.
    TextureOp op = recipes::textOp(characters);
    op.text.x = 16;
    op.text.y = 64;
    op.text.cellHeight = 60;
    return op;
}

TextureOp xorPatternOp(uint8_t value) {
    TextureOp op(XorPattern);
    op.xorPattern = {value, static_cast<uint8_t>(value / 2), static_cast<uint8_t>(value / 4)};
    return op;
}

// Takes the op by value, so a freshly made op can be wrapped in place inside a recipe's list and
// the caller's own op is never changed.
TextureOp blended(TextureOp op, uint8_t blendMode, uint8_t opacity) {
    op.blendMode = blendMode;
    op.opacity = opacity;
    return op;
}

TextureOp sharpenKernelOp() {
    TextureOp op(CustomKernel);
    // The weights sum to 5 - 4 = 1, matching the divisor of 1, so a flat area keeps its value: 5 *
    // 100 - 4 * 100 = 100.
    op.customKernel.kernel = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    op.customKernel.divisor = 1;
    op.customKernel.bias = 0;
    return op;
}

// Eight recipe shapes a texture artist builds, varied by seed below: a
// rock, cracked stone, a plasma glow, a soft light, a tiled pattern, a logo,
// worn metal and a filter-heavy bump map.
std::vector<TextureOp> libraryRecipe(uint32_t shape, uint8_t seed) {
    // Shape 2 takes nothing from seed, so ids 2, 10, 18 and 26 of the mixed library share one
    // recipe. The default case serves shape 7, the highest that the modulo in buildMixedLibrary
    // can give.
    switch (shape) {
        case 0:
            return {cloudsOp(5, seed), TextureOp(Greyscale), TextureOp(Emboss)};
        case 1:
            return {cellsOp(0, 16, seed), blended(plasmaOp(2), BlendMultiply, 255),
                    TextureOp(BoxBlur)};
        case 2:
            return {plasmaOp(1), blended(wavesOp(2, 3), BlendAdd, 128), TextureOp(Sharpen)};
        case 3:
            return {radialGlowOp(128), blended(noiseOp(seed), BlendMultiply, 64),
                    TextureOp(BlurDiamond)};
        case 4:
            return {xorPatternOp(seed), blended(cloudsOp(3, seed), BlendAverage, 255),
                    TextureOp(Polar), TextureOp(EdgeDetect)};
        case 5:
            return {textOp("VORPEL"), blended(cloudsOp(4, seed), BlendAdd, 96),
                    TextureOp(BoxBlurWide)};
        case 6:
            return {solidOp(90, 80, 70), blended(cellsOp(1, 32, seed), BlendSubtract, 160),
                    TextureOp(MotionBlur), sharpenKernelOp()};
        default:
            return {wavesOp(4, 1),          blended(noiseOp(seed), BlendLighten, 80),
                    TextureOp(EdgeInvert),  TextureOp(EmbossWide),
                    TextureOp(SharpenWide), TextureOp(EdgeDiagonal)};
    }
}

}  // namespace

std::vector<TextureOp> generatorOps() {
    return {solidOp(10, 20, 30), noiseOp(3),    cloudsOp(5, 0),   cellsOp(0, 16, 0), plasmaOp(1),
            radialGlowOp(128),   wavesOp(1, 2), textOp("VORPEL"), xorPatternOp(0)};
}

std::vector<TextureOp> filterOps() {
    std::vector<TextureOp> ops;
    // Relies on the kinds from Greyscale to BoxBlurWide being consecutive; a kind added between
    // them joins the benchmarks with its default parameters. CustomKernel lies outside that range
    // and is added separately, with a real kernel.
    for (uint8_t kind = Greyscale; kind <= BoxBlurWide; ++kind) ops.emplace_back(kind);
    ops.push_back(sharpenKernelOp());
    return ops;
}

bool isConvolutionFilter(uint8_t kind) {
    // This depends on the order of the kinds: Greyscale and Polar must stay outside the range.
    // Kinds that pass are handed to Filter2DBaseline and timed against filter2D.
    return (kind >= BlurDiamond && kind <= BoxBlurWide) || kind == CustomKernel;
}

Texture makeCloudsTexture(uint16_t size) {
    Texture texture = recipes::textureOf(size, size, {cloudsOp(5, 7)});
    texture.GenerateTexture();
    return texture;
}

void buildMixedLibrary(TextureLibrary& library) {
    constexpr uint32_t kTextureCount = 32;
    constexpr uint32_t kShapeCount = 8;
    library.clear();
    for (uint32_t id = 0; id < kTextureCount; ++id) {
        // The shape count is even, so a shape's parity is that of its id: even shapes always come
        // out at 256 and odd ones at 512.
        const uint16_t size = id % 2 == 0 ? 256 : 512;
        // Seeds run from 0 to 31 * 7 = 217, so the cast loses nothing. The order matters to
        // buildExampleObject, which picks textures 0, 1, 3 and 5 by position.
        library.textures.push_back(recipes::textureOf(
            size, size, libraryRecipe(id % kShapeCount, static_cast<uint8_t>(id * 7))));
    }
}

}  // namespace vorpel::bench
