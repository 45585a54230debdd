// The engine core: numeric helpers, the blend table and how a recipe runs.
// Recipes here avoid depending on any generator's pattern: a CustomKernel
// with zero weights and a bias paints a uniform texture, and generator kind 9
// paints an all-zero layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/object_recipes.h"
#include "texture/texture_library.h"
#include "texture/texture_math.h"
#include "texture/texture_op.h"

namespace vorpel {
namespace {

// The result of truncToInt64 for NaN and for values outside the range. Its low byte is 0, so such
// a value ends up as a black channel.
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// The operands are ordered: Subtract gives a - b, so 10 and 20 clamp to 0 while 200 and 20 give
// 180.
struct BlendCase {
    const char* name;
    uint8_t mode, a, b;
    uint8_t expected;
};

// Results are truncated, not rounded: the average of 3 and 4 is 3.5 and gives 3, and the magnitude
// of 0 and 200 is 141.42 and gives 141. White times white lands just under 255 because of the
// scale constant, hence 254. Codes from 10 up give 0 whatever the operands.
const BlendCase kBlendCases[] = {
    {"AddSaturates", BlendAdd, 200, 100, 255},
    {"AddPlain", BlendAdd, 20, 30, 50},
    {"SubtractClampsAtZero", BlendSubtract, 10, 20, 0},
    {"SubtractPlain", BlendSubtract, 200, 20, 180},
    {"AverageTruncates", BlendAverage, 3, 4, 3},
    {"AverageOfWhite", BlendAverage, 255, 255, 255},
    {"MultiplyWhiteByWhiteIs254", BlendMultiply, 255, 255, 254},
    {"MultiplyHalfByWhite", BlendMultiply, 128, 255, 128},
    {"MultiplyByBlack", BlendMultiply, 255, 0, 0},
    {"DarkenTakesSmaller", BlendDarken, 90, 30, 30},
    {"LightenTakesLarger", BlendLighten, 90, 30, 90},
    {"MagnitudeOfWhite", BlendMagnitude, 255, 255, 255},
    {"MagnitudeOfZeroAnd200", BlendMagnitude, 0, 200, 141},
    {"And", BlendAnd, 0xF0, 0x3C, 0x30},
    {"Or", BlendOr, 0xF0, 0x3C, 0xFC},
    {"Xor", BlendXor, 0xF0, 0x3C, 0xCC},
    {"Code10GivesZero", 10, 200, 100, 0},
    {"Code200GivesZero", 200, 255, 255, 0},
    {"Code255GivesZero", 255, 1, 1, 0},
};

TEST(BlendTexel, NamedCases) {
    for (const BlendCase& c : kBlendCases) {
        EXPECT_EQ(BlendTexel(c.mode, c.a, c.b), c.expected) << c.name;
    }
}

// The floating-point modes for every pair, against the formulas in their
// written order; Multiply uses the double literal, not 1.0 / 65025.
TEST(BlendTexel, FloatingPointModesFollowTheirFormulasForEveryPair) {
    // Pinned exactly, because a change in the last digit can move a product across a whole number
    // and change the truncated byte.
    EXPECT_EQ(kMultiplyScale, 1.5378700499807765e-05);
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const auto ua = static_cast<uint8_t>(a), ub = static_cast<uint8_t>(b);
            // The sum is taken as int, so 255 + 255 is 510 and does not wrap as a byte would.
            const auto average = static_cast<int64_t>(static_cast<double>(a + b) * 0.5);
            // The factors multiply from left to right. Grouping them differently rounds
            // differently, and truncation can turn that into a different byte.
            const auto product =
                static_cast<int64_t>(static_cast<double>(a) * b * 1.5378700499807765e-05 * 255.0);
            const auto magnitude = static_cast<int64_t>(
                std::sqrt(static_cast<double>(a * a + b * b)) / std::sqrt(2.0));
            ASSERT_EQ(BlendTexel(BlendAverage, ua, ub), clampToByte(average)) << a << "," << b;
            ASSERT_EQ(BlendTexel(BlendMultiply, ua, ub), clampToByte(product)) << a << "," << b;
            ASSERT_EQ(BlendTexel(BlendMagnitude, ua, ub), clampToByte(magnitude)) << a << "," << b;
        }
    }
}

TEST(ScaleByOpacity, ConstantIsSinglePrecisionOneOver255) {
    EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(kInv255f)), 0x3B808081u);
    // The round trip through float changes nothing, so the constant holds exactly a
    // single-precision value even where it is used as a double.
    EXPECT_EQ(static_cast<double>(static_cast<float>(kInv255f)), kInv255f);
}

// 128 * 255 times the constant is about 128.00001, which truncates to 128. The constant is
// slightly above 1/255; one slightly below could give 127.
TEST(ScaleByOpacity, HalfOpacityTurnsWhiteInto128) {
    std::vector<uint8_t> layer(3 * 2 * 2, 255);
    ScaleByOpacity(2, 2, 128, layer.data());
    EXPECT_EQ(layer, std::vector<uint8_t>(12, 128));
}

TEST(ScaleByOpacity, MatchesThePerByteFormulaForEveryOpacityAndValue) {
    // 256 x 1 texels hold every byte value three times over.
    for (int opacity = 0; opacity < 256; ++opacity) {
        std::vector<uint8_t> layer(3 * 256);
        // The cast wraps at 256, so the 768 bytes run through 0..255 three times.
        for (size_t k = 0; k < layer.size(); ++k) layer[k] = static_cast<uint8_t>(k);
        ScaleByOpacity(256, 1, static_cast<uint8_t>(opacity), layer.data());
        for (size_t k = 0; k < layer.size(); ++k) {
            const double scaled =
                static_cast<double>(opacity) * static_cast<double>(k % 256) * 0.003921568859368563;
            // At full opacity each value must come back unchanged: 255 * 255 times the constant is
            // just above 255 and truncates to 255.
            ASSERT_EQ(layer[k], lowByte(static_cast<int64_t>(scaled)))
                << "opacity " << opacity << " value " << k % 256;
        }
    }
}

TEST(LatticeHash, PublishedValuesExactly) {
    // Compared for exact equality, with no tolerance, and with a negative input among them.
    EXPECT_EQ(LatticeHash(0), 0.6412630015984178);
    EXPECT_EQ(LatticeHash(1), 0.35503833228722215);
    EXPECT_EQ(LatticeHash(-1), 0.11500232154503465);
}

TEST(LatticeHash, StaysInUnitIntervalAtTheExtremes) {
    // The range is half open: 0 is allowed, 1 is not. Both ends of int32_t are tried along with
    // large values of either sign.
    for (int32_t n : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                      123456789, -987654321}) {
        const double value = LatticeHash(n);
        EXPECT_GE(value, 0.0) << n;
        EXPECT_LT(value, 1.0) << n;
    }
}

TEST(SmoothBlend, EndpointsAndMidpoint) {
    EXPECT_EQ(SmoothBlend(2.0f, 10.0f, 0.0f), 2.0);
    EXPECT_EQ(SmoothBlend(2.0f, 10.0f, 1.0f), 10.0);
    // The curve is (3 - 2t) * (b - a) * t * t + a, so t = 0.5 gives 2 * 8 * 0.25 + 2 = 6.
    EXPECT_EQ(SmoothBlend(2.0f, 10.0f, 0.5f), 6.0);
    // Inputs are widened from single precision, not taken as the decimal values.
    const double t = 0.1f;
    // The expected value uses the same order of operations, since the comparison is exact.
    EXPECT_EQ(SmoothBlend(0.0f, 1.0f, 0.1f), (3.0 - 2.0 * t) * 1.0 * t * t + 0.0);
}

struct TruncCase {
    const char* name;
    double value;
    int64_t expected;
};

// The last case is 2^63 - 1024, the largest double below 2^63, and must still convert normally.
// Minus 2^63 is in range, and its true result happens to equal the out-of-range value.
const TruncCase kTruncCases[] = {
    {"NaN", std::numeric_limits<double>::quiet_NaN(), kInt64Min},
    {"PlusInfinity", std::numeric_limits<double>::infinity(), kInt64Min},
    {"MinusInfinity", -std::numeric_limits<double>::infinity(), kInt64Min},
    {"1e30", 1e30, kInt64Min},
    {"Minus1e30", -1e30, kInt64Min},
    {"TwoToThe63", 9223372036854775808.0, kInt64Min},
    {"MinusTwoToThe63", -9223372036854775808.0, kInt64Min},
    {"PositiveTowardZero", 2.9, 2},
    {"NegativeTowardZero", -2.9, -2},
    {"LargestBelowTwoToThe63", 9223372036854774784.0, 9223372036854774784},
};

TEST(TruncToInt64, NamedCases) {
    for (const TruncCase& c : kTruncCases) EXPECT_EQ(truncToInt64(c.value), c.expected) << c.name;
    // lowByte wraps instead of clamping: -1 becomes 255 and 263 becomes 7.
    EXPECT_EQ(lowByte(kInt64Min), 0);
    EXPECT_EQ(lowByte(-1), 255);
    EXPECT_EQ(lowByte(256 + 7), 7);
}

// A recipe step that fills the texture with one value, whatever was there.
TextureOp uniformFill(uint8_t value) {
    TextureOp op(CustomKernel);
    op.customKernel.kernel = {};
    // With zero weights the weighted sum is 0 for any neighbours, 0 / 1 stays 0, and the bias
    // alone becomes the result.
    op.customKernel.divisor = 1;
    op.customKernel.bias = value;
    return op;
}

// The default opacity of 255 leaves the generated layer unscaled before it is blended. Parameters
// of the kind itself keep their defaults until the caller sets them.
TextureOp generatorOp(uint8_t kind, uint8_t blendMode, uint8_t opacity = 255) {
    TextureOp op(kind);
    op.blendMode = blendMode;
    op.opacity = opacity;
    return op;
}

// The default 8 x 4 size goes with the default byte count of filled, so change the two together.
Texture textureWithRecipe(std::vector<TextureOp> recipe, uint16_t width = 8, uint16_t height = 4) {
    return recipes::textureOf(width, height, std::move(recipe));
}

// Takes the texture by value, so the caller's copy keeps its old pixels.
// expectGenerateAllGivesEachAlone relies on this.
std::vector<uint8_t> generated(Texture texture) {
    EXPECT_TRUE(texture.GenerateTexture());
    return texture.image.pixels;
}

// GenerateAll gives every texture the bytes of generating it alone.
void expectGenerateAllGivesEachAlone(TextureLibrary& library) {
    std::vector<std::vector<uint8_t>> expected;
    // All the references are made from copies before GenerateAll runs, so the library's own
    // textures are still in their original state when it starts.
    for (const Texture& texture : library.textures) expected.push_back(generated(texture));

    ASSERT_TRUE(library.GenerateAll());
    for (size_t id = 0; id < library.textures.size(); ++id) {
        EXPECT_EQ(library.texture(static_cast<uint32_t>(id)).image.pixels, expected[id])
            << "texture " << id;
    }
}

// The default size is 96 bytes, the pixels of an 8 x 4 texture.
std::vector<uint8_t> filled(uint8_t value, size_t size = 8 * 4 * 3) {
    return std::vector<uint8_t>(size, value);
}

TEST(GenerateTexture, EmptyRecipeIsBlackWhateverThePixelsHeld) {
    Texture texture = textureWithRecipe({});
    // Non-zero bytes make the test meaningful: pixels that were already black would pass even if
    // nothing cleared them.
    std::fill(texture.image.pixels.begin(), texture.image.pixels.end(), uint8_t{77});
    EXPECT_EQ(generated(texture), filled(0));
}

struct RecipeCase {
    const char* name;
    std::vector<TextureOp> recipe;
    uint8_t expected;  // every byte of the result
};

TEST(GenerateTexture, RecipeEdgeCases) {
    // An opacity of 0 or an unknown generator code gives an all-zero layer, which is still
    // blended. Starting from 200, Add and Lighten therefore keep 200, while Multiply and Darken
    // give 0. An unknown filter code has no layer to blend and leaves the pixels alone.
    const RecipeCase cases[] = {
        {"UniformFillPaints", {uniformFill(200)}, 200},
        {"BlendCode10TurnsBlack", {uniformFill(200), generatorOp(9, 10)}, 0},
        {"BlendCode255TurnsBlack", {uniformFill(200), generatorOp(Solid, 255)}, 0},
        {"OpacityZeroUnderAddChangesNothing",
         {uniformFill(200), generatorOp(Solid, BlendAdd, 0)},
         200},
        {"OpacityZeroUnderMultiplyTurnsBlack",
         {uniformFill(200), generatorOp(Solid, BlendMultiply, 0)},
         0},
        {"GeneratorCode9UnderAddChangesNothing", {uniformFill(200), generatorOp(9, BlendAdd)}, 200},
        {"GeneratorCode9UnderDarkenTurnsBlack", {uniformFill(200), generatorOp(9, BlendDarken)}, 0},
        {"GeneratorCode99UnderLightenChangesNothing",
         {uniformFill(200), generatorOp(99, BlendLighten)},
         200},
        {"FilterCode113ChangesNothing", {uniformFill(200), TextureOp(113)}, 200},
        {"FilterCode255ChangesNothing", {uniformFill(200), TextureOp(255)}, 200},
        // A filter sees what was blended before it, not what comes after.
        {"FilterActsInRecipeOrder", {uniformFill(90), TextureOp(Emboss), uniformFill(3)}, 3},
        {"EmbossOfUniformIs128", {uniformFill(90), TextureOp(Emboss)}, 128},
    };
    for (const RecipeCase& c : cases) {
        EXPECT_EQ(generated(textureWithRecipe(c.recipe)), filled(c.expected)) << c.name;
    }
}

TEST(GenerateTexture, EmptyImageGeneratesNothing) {
    Texture texture =
        textureWithRecipe({uniformFill(5), generatorOp(Solid, BlendAdd), TextureOp(Polar)});
    // Resized after the recipe is set, so a generator, a blend and two filters all meet an image
    // without pixels. That counts as success, not as an error.
    texture.SetSize(0, 0);
    EXPECT_TRUE(texture.GenerateTexture());
    EXPECT_TRUE(texture.image.pixels.empty());
}

TEST(ResetTexture, RestoresTheFreshState) {
    Texture texture = textureWithRecipe({uniformFill(9), TextureOp(Greyscale)}, 32, 64);
    TextureImage& image = texture.image;
    // Each field gets a value other than its fresh one, so a field that the reset forgets is
    // noticed.
    image.glName = 12;
    image.envMode = 2;
    image.pixelFormat = 0;
    image.linearFilter = 1;
    image.uploaded = 1;
    ASSERT_TRUE(texture.GenerateTexture());

    // The image reference stays usable, as it names the texture's own member.
    texture.ResetTexture();
    EXPECT_TRUE(texture.recipe.empty());
    EXPECT_EQ(texture.opCount(), 0);
    EXPECT_EQ(image.width, 256);
    EXPECT_EQ(image.height, 256);
    EXPECT_EQ(image.glName, 0u);
    EXPECT_EQ(image.envMode, 0);
    EXPECT_EQ(image.components, 3);
    EXPECT_EQ(image.pixelFormat, 6407u);
    EXPECT_EQ(image.linearFilter, 0);
    EXPECT_EQ(image.uploaded, 0);
    // 196608 is 256 * 256 * 3, so the buffer must return to the fresh size as well as to black.
    EXPECT_EQ(image.pixels, std::vector<uint8_t>(196608, 0));
}

// Many textures of different sizes and recipes: the parallel run must give
// every texture exactly the bytes of a run on its own.
TEST(GenerateAll, GivesEachTextureTheBytesOfGeneratingItAlone) {
    TextureLibrary library;
    const uint16_t sizes[] = {32, 64, 128, 256, 512};
    for (int t = 0; t < 40; ++t) {
        TextureOp solid =
            generatorOp(Solid, static_cast<uint8_t>(t % 10), static_cast<uint8_t>(t * 37));
        solid.solid = {static_cast<uint8_t>(t * 11), static_cast<uint8_t>(t * 5), 200};
        std::vector<TextureOp> recipe = {uniformFill(static_cast<uint8_t>(t * 7)), solid,
                                         TextureOp(static_cast<uint8_t>(Greyscale + t % 13))};
        // The width changes at each step and the height after every five, so the first 25 textures
        // cover all pairs of the five sizes.
        library.textures.push_back(textureWithRecipe(recipe, sizes[t % 5], sizes[(t / 5) % 5]));
    }
    expectGenerateAllGivesEachAlone(library);
}

// Every generator and filter family, text in all three faces included (the
// rasteriser's font state is shared between threads), on square and uneven
// sizes.
TEST(GenerateAll, EveryOperationKindGivesTheBytesOfGeneratingItAlone) {
    std::vector<TextureOp> generators;
    // Parameter blocks are filled in whatever the kind, so one loop body serves every generator.
    // The non-zero values keep a layer from being black merely through its defaults.
    for (uint8_t kind = Solid; kind <= XorPattern; ++kind) {
        TextureOp op = generatorOp(kind, static_cast<uint8_t>(kind % 10), 200);
        op.solid = {10, 20, 30};
        op.noise = {1, 7, 255};
        op.clouds = {5, 3, 1, 0, 7, 255};
        op.cells = {static_cast<uint8_t>(kind % 3), 16, 0, 255, 0, 9, 255};
        op.plasma.colourB[0] = 255;
        op.radialGlow = {255, 128, 64, 0, 1, 200, 3};
        op.waves = {{255, 0, 9}, {0, 255, 9}, 1, 0, 3, 2};
        // Six characters plus one, as the length counts one more than the text drawn.
        op.text.length = 7;
        std::copy_n("Vorpel", 6, op.text.characters.begin());
        op.text.x = 3;
        op.text.y = 5;
        op.text.cellHeight = 20;
        op.xorPattern = {1, 2, 3};
        generators.push_back(op);
    }
    TextureLibrary library;
    const uint16_t sizes[][2] = {{64, 64}, {32, 128}, {128, 32}, {256, 256}};
    for (int t = 0; t < 27; ++t) {
        TextureOp first = generators[t % generators.size()];
        first.text.font = static_cast<uint8_t>(t % 3);
        // The second generator is four places further on in the list, so a kind is blended over a
        // different kind and not over itself.
        const TextureOp second = generators[(t + 4) % generators.size()];
        std::vector<TextureOp> recipe = {first, second,
                                         TextureOp(static_cast<uint8_t>(Greyscale + t % 13))};
        // The filter chosen above steps through thirteen codes from Greyscale on; the custom
        // kernel is added separately, as a fourth step for t = 0, 4, 8 and so on.
        if (t % 4 == 0) recipe.push_back(TextureOp(CustomKernel));
        library.textures.push_back(textureWithRecipe(recipe, sizes[t % 4][0], sizes[t % 4][1]));
    }
    expectGenerateAllGivesEachAlone(library);
}

TEST(GenerateAll, EmptyAndSingleTextureLibraries) {
    TextureLibrary library;
    // A library without textures has nothing to generate and still reports success.
    EXPECT_TRUE(library.GenerateAll());
    library.textures.push_back(textureWithRecipe({uniformFill(42)}));
    EXPECT_TRUE(library.GenerateAll());
    EXPECT_EQ(library.texture(0).image.pixels, filled(42));
}

}  // namespace
}  // namespace vorpel
