/*
 * Converts each parameter block between its struct and its packed bytes, and maps op kinds to
 * display names. Every read has a write that uses the same offsets, so a change to one must be
 * mirrored in the other or stored recipes no longer survive a round trip. Values are copied
 * without range checks, and no length is passed: the caller must supply a buffer of at least the
 * block's kSize bytes.
 */
#include "texture/texture_op.h"

#include <algorithm>

namespace vorpel {

// Built from single bytes, so neither the alignment of the address nor the host's byte order
// matters: 0x34, 0x12 reads as 0x1234.
static uint16_t readU16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

static void writeU16(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

// Flag bytes are kept as they come, even a 2, so write gives back the same seven bytes.
void RadialGlowParams::read(const uint8_t* b) {
    red = b[0], green = b[1], blue = b[2], invert = b[3], reciprocal = b[4], scale = b[5],
    numerator = b[6];
}
void RadialGlowParams::write(uint8_t* b) const {
    b[0] = red, b[1] = green, b[2] = blue, b[3] = invert, b[4] = reciprocal, b[5] = scale,
    b[6] = numerator;
}

void SolidParams::read(const uint8_t* b) { red = b[0], green = b[1], blue = b[2]; }
void SolidParams::write(uint8_t* b) const { b[0] = red, b[1] = green, b[2] = blue; }

void NoiseParams::read(const uint8_t* b) { redStep = b[0], greenStep = b[1], blueStep = b[2]; }
void NoiseParams::write(uint8_t* b) const { b[0] = redStep, b[1] = greenStep, b[2] = blueStep; }

void CloudsParams::read(const uint8_t* b) {
    redOctaves = b[0], greenOctaves = b[1], blueOctaves = b[2];
    redSeed = b[3], greenSeed = b[4], blueSeed = b[5];
}
void CloudsParams::write(uint8_t* b) const {
    b[0] = redOctaves, b[1] = greenOctaves, b[2] = blueOctaves;
    b[3] = redSeed, b[4] = greenSeed, b[5] = blueSeed;
}

void CellsParams::read(const uint8_t* b) {
    metric = b[0];
    redCellSize = b[1], greenCellSize = b[2], blueCellSize = b[3];
    redSeed = b[4], greenSeed = b[5], blueSeed = b[6];
}
void CellsParams::write(uint8_t* b) const {
    b[0] = metric;
    b[1] = redCellSize, b[2] = greenCellSize, b[3] = blueCellSize;
    b[4] = redSeed, b[5] = greenSeed, b[6] = blueSeed;
}

// Seven 16-bit fields fill bytes 0 to 13. The single byte at 14 then puts the colours at 15 and
// 18, with no padding, for 21 bytes in all.
void PlasmaParams::read(const uint8_t* b) {
    phaseA = readU16(b + 0);
    phaseB = readU16(b + 2);
    sineAmplitude1 = readU16(b + 4);
    sineAmplitude2 = readU16(b + 6);
    cosineAmplitude1 = readU16(b + 8);
    cosineAmplitude2 = readU16(b + 10);
    offset = readU16(b + 12);
    periods = b[14];
    std::copy_n(b + 15, 3, colourA);
    std::copy_n(b + 18, 3, colourB);
}
void PlasmaParams::write(uint8_t* b) const {
    writeU16(b + 0, phaseA);
    writeU16(b + 2, phaseB);
    writeU16(b + 4, sineAmplitude1);
    writeU16(b + 6, sineAmplitude2);
    writeU16(b + 8, cosineAmplitude1);
    writeU16(b + 10, cosineAmplitude2);
    writeU16(b + 12, offset);
    b[14] = periods;
    std::copy_n(colourA, 3, b + 15);
    std::copy_n(colourB, 3, b + 18);
}

void WavesParams::read(const uint8_t* b) {
    std::copy_n(b, 3, colourA);
    std::copy_n(b + 3, 3, colourB);
    // The axis bytes are stored B first but the frequencies A first; putting them in the same
    // order would swap the axes of the two waves.
    axisB = b[6], axisA = b[7], frequencyA = b[8], frequencyB = b[9];
}
void WavesParams::write(uint8_t* b) const {
    std::copy_n(colourA, 3, b);
    std::copy_n(colourB, 3, b + 3);
    b[6] = axisB, b[7] = axisA, b[8] = frequencyA, b[9] = frequencyB;
}

void TextParams::read(const uint8_t* b) {
    red = b[0], green = b[1], blue = b[2], x = b[3], y = b[4], font = b[5], cellHeight = b[6],
    length = b[7];
    // The full capacity is copied whatever length says, so even a short text needs 264 readable
    // bytes, and bytes after its terminator are preserved.
    std::copy_n(b + kHeaderSize, kCharacterCapacity, characters.begin());
}
void TextParams::write(uint8_t* b) const {
    b[0] = red, b[1] = green, b[2] = blue, b[3] = x, b[4] = y, b[5] = font, b[6] = cellHeight,
    b[7] = length;
    std::copy_n(characters.begin(), kCharacterCapacity, b + kHeaderSize);
}

void XorPatternParams::read(const uint8_t* b) { red = b[0], green = b[1], blue = b[2]; }
void XorPatternParams::write(uint8_t* b) const { b[0] = red, b[1] = green, b[2] = blue; }

void CustomKernelParams::read(const uint8_t* b) {
    // Weights are signed: byte 0xFF becomes -1, and write turns it back into 0xFF.
    for (size_t k = 0; k < kernel.size(); ++k) kernel[k] = static_cast<int8_t>(b[k]);
    divisor = b[9];
    bias = b[10];
}
void CustomKernelParams::write(uint8_t* b) const {
    for (size_t k = 0; k < kernel.size(); ++k) b[k] = static_cast<uint8_t>(kernel[k]);
    b[9] = divisor;
    b[10] = bias;
}

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* textureOpKindName(uint8_t kind) {
    struct Entry {
        uint8_t kind;
        const char* name;
    };
    // A new op kind needs a row here, or it is listed as "Unknown".
    static constexpr Entry kNames[] = {
        {Solid, "Solid"},
        {Noise, "Noise"},
        {Clouds, "Clouds"},
        {Cells, "Cells"},
        {Plasma, "Plasma"},
        {RadialGlow, "RadialGlow"},
        {Waves, "Waves"},
        {Text, "Text"},
        {XorPattern, "XorPattern"},
        {Greyscale, "Greyscale"},
        {Polar, "Polar"},
        {BlurDiamond, "BlurDiamond"},
        {MotionBlur, "MotionBlur"},
        {EdgeDiagonal, "EdgeDiagonal"},
        {EdgeDetect, "EdgeDetect"},
        {Sharpen, "Sharpen"},
        {SharpenWide, "SharpenWide"},
        {EdgeInvert, "EdgeInvert"},
        {Emboss, "Emboss"},
        {EmbossWide, "EmbossWide"},
        {BoxBlur, "BoxBlur"},
        {BoxBlurWide, "BoxBlurWide"},
        {CustomKernel, "CustomKernel"},
    };
    // Matches on the stored kind rather than using it as an index, because the kinds jump from 8
    // to 100 and from 112 to 150.
    for (const Entry& entry : kNames) {
        if (entry.kind == kind) return entry.name;
    }
    return "Unknown";
}

}  // namespace vorpel
