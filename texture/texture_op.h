#pragma once
// One step of a texture recipe: a generator that paints and blends a fresh
// layer, or a filter that reworks the pixels made so far.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorpel {

enum TextureOpKind : uint8_t {
    Solid = 0,
    Noise = 1,
    Clouds = 2,
    Cells = 3,
    Plasma = 4,
    RadialGlow = 5,
    Waves = 6,
    Text = 7,
    XorPattern = 8,
    // Filters are the ASCII letters 'd' to 'p', plus CustomKernel.
    Greyscale = 100,
    Polar = 101,
    BlurDiamond = 102,
    MotionBlur = 103,
    EdgeDiagonal = 104,
    EdgeDetect = 105,
    Sharpen = 106,
    SharpenWide = 107,
    EdgeInvert = 108,
    Emboss = 109,
    EmbossWide = 110,
    BoxBlur = 111,
    BoxBlurWide = 112,
    CustomKernel = 150,
};

inline constexpr uint8_t kFirstFilterKind = 100;
inline constexpr bool isFilterKind(uint8_t kind) { return kind >= kFirstFilterKind; }

enum TextureBlendMode : uint8_t {
    BlendAdd = 0,
    BlendSubtract = 1,
    BlendAverage = 2,
    BlendMultiply = 3,
    BlendDarken = 4,
    BlendLighten = 5,
    BlendMagnitude = 6,
    BlendAnd = 7,
    BlendOr = 8,
    BlendXor = 9,
};

// Parameter blocks. Each is a packed little-endian byte layout in files; the
// structs hold the fields, `read` and `write` convert from and to those bytes
// (kSize bytes each, 16-bit fields unaligned).

struct RadialGlowParams {
    static constexpr size_t kSize = 7;
    uint8_t red = 0, green = 0, blue = 0;
    uint8_t invert = 0;      // 1 = on
    uint8_t reciprocal = 0;  // 1 = on
    uint8_t scale = 128;
    uint8_t numerator = 1;
    void read(const uint8_t* bytes);
    void write(uint8_t* bytes) const;
    bool operator==(const RadialGlowParams&) const = default;
};

struct SolidParams {
    static constexpr size_t kSize = 3;
    uint8_t red = 0, green = 0, blue = 0;
    void read(const uint8_t* bytes);
    void write(uint8_t* bytes) const;
    bool operator==(const SolidParams&) const = default;
};

struct NoiseParams {
    static constexpr size_t kSize = 3;
    uint8_t redStep = 0, greenStep = 0, blueStep = 0;
    void read(const uint8_t* bytes);
    void write(uint8_t* bytes) const;
    bool operator==(const NoiseParams&) const = default;
};

struct CloudsParams {
    static constexpr size_t kSize = 6;
    uint8_t redOctaves = 0, greenOctaves = 0, blueOctaves = 0;
    uint8_t redSeed = 0, greenSeed = 0, blueSeed = 0;
    void read(const uint8_t* bytes);
    void write(uint8_t* bytes) const;
    bool operator==(const CloudsParams&) const = default;
};

struct CellsParams {
    static constexpr size_t kSize = 7;
    uint8_t metric = 0;  // 1 city block, 2 largest axis distance, other straight-line
    uint8_t redCellSize = 1, greenCellSize = 1, blueCellSize = 1;
    uint8_t redSeed = 0, greenSeed = 0, blueSeed = 0;
    void read(const uint8_t* bytes);
    void write(uint8_t* bytes) const;
    bool operator==(const CellsParams&) const = default;
};

struct PlasmaParams {
    static constexpr size_t kSize = 21;
    uint16_t phaseA = 0;
    uint16_t phaseB = 0;
    uint16_t sineAmplitude1 = 16;
    uint16_t sineAmplitude2 = 16;
    uint16_t cosineAmplitude1 = 16;
    uint16_t cosineAmplitude2 = 16;
    uint16_t offset = 1;
    uint8_t periods = 1;
    uint8_t colourA[3] = {0, 0, 0};
    uint8_t colourB[3] = {0, 0, 0};
    void read(const uint8_t* bytes);
    void write(uint8_t* bytes) const;
    bool operator==(const PlasmaParams&) const = default;
};

struct WavesParams {
    static constexpr size_t kSize = 10;
    uint8_t colourA[3] = {0, 0, 0};
    uint8_t colourB[3] = {0, 0, 0};
    uint8_t axisB = 0;  // 0: wave B runs along i, other: along j
    uint8_t axisA = 0;  // 0: wave A runs along i, other: along j
    uint8_t frequencyA = 1;
    uint8_t frequencyB = 1;
    void read(const uint8_t* bytes);
    void write(uint8_t* bytes) const;
    bool operator==(const WavesParams&) const = default;
};

enum TextFont : uint8_t {
    FontArial = 0,  // also every value other than 1 and 2
    FontVerdana = 1,
    FontCourier = 2,
};

struct TextParams {
    static constexpr size_t kSize = 264;
    static constexpr size_t kHeaderSize = 8;  // the part stored before the characters
    static constexpr size_t kCharacterCapacity = 256;
    uint8_t red = 255, green = 255, blue = 255;
    uint8_t x = 0;  // left edge of the text, pixels
    uint8_t y = 0;  // top edge of the text, pixels from the top of the canvas
    uint8_t font = FontArial;
    uint8_t cellHeight = 50;                               // character cell height, pixels
    uint8_t length = 0;                                    // number of characters plus one
    std::array<uint8_t, kCharacterCapacity> characters{};  // 8-bit ANSI, zero-terminated
    void read(const uint8_t* bytes);                       // the full 264-byte in-memory layout
    void write(uint8_t* bytes) const;
    bool operator==(const TextParams&) const = default;
};

struct XorPatternParams {
    static constexpr size_t kSize = 3;
    uint8_t red = 0, green = 0, blue = 0;
    void read(const uint8_t* bytes);
    void write(uint8_t* bytes) const;
    bool operator==(const XorPatternParams&) const = default;
};

struct CustomKernelParams {
    static constexpr size_t kSize = 11;
    std::array<int8_t, 9> kernel = {1, 1, 1, 1, 1, 1, 1, 1, 1};  // row-major 3 x 3
    uint8_t divisor = 9;
    uint8_t bias = 0;
    void read(const uint8_t* bytes);
    void write(uint8_t* bytes) const;
    bool operator==(const CustomKernelParams&) const = default;
};

// Every op carries every block; only the block of its own kind is used.
class TextureOp {
  public:
    TextureOp() = default;
    explicit TextureOp(uint8_t opKind) : kind(opKind) {}
    TextureOp(const TextureOp&) = default;
    TextureOp& operator=(const TextureOp&) = default;
    virtual ~TextureOp() = default;
    bool operator==(const TextureOp&) const = default;

    uint8_t kind = Solid;
    uint8_t blendMode = BlendAdd;  // generators only
    uint8_t opacity = 255;         // generators only
    RadialGlowParams radialGlow;
    SolidParams solid;
    NoiseParams noise;
    CloudsParams clouds;
    CellsParams cells;
    PlasmaParams plasma;
    WavesParams waves;
    TextParams text;
    XorPatternParams xorPattern;
    CustomKernelParams customKernel;
};

// Name of an op kind for listings ("Clouds", "BoxBlur"); "Unknown" otherwise.
const char* textureOpKindName(uint8_t kind);

}  // namespace vorpel
