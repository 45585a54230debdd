// The wrap-around convolution family: the fast path against a plain
// transcription of the formula, the fixed kernels against their published
// form, and the invariants users rely on.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "texture/filter_operations.h"
#include "texture/texture_filters.h"
#include "texture/texture_math.h"
#include "texture/texture_op.h"

namespace vorpel {
namespace {

// Texels are stored row by row with three bytes each, so channel ch of row i, column j is at 3 *
// (i * columns + j) + ch.
struct Image {
    uint16_t rows = 0;
    uint16_t columns = 0;
    std::vector<uint8_t> pixels;  // exactly rows * columns * 3 bytes, so ASan sees overruns
};

// Fixed-sequence generator so that failures reproduce.
class TestRandom {
  public:
    // next() can never leave a state of 0, and the + 1 keeps seed 0 from starting there. The
    // unsigned product may wrap, which is well defined.
    explicit TestRandom(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Takes the top eight bits of the state.
    uint8_t byte() { return static_cast<uint8_t>(next() >> 24); }

  private:
    uint32_t state_;
};

// The image depends on nothing but its size and seed. Callers pass seed++ so that each combination
// gets other pixels and a failure still comes back on the next run.
Image randomImage(uint16_t rows, uint16_t columns, uint32_t seed) {
    TestRandom random(seed);
    Image image{rows, columns, std::vector<uint8_t>(size_t{3} * rows * columns)};
    for (uint8_t& value : image.pixels) value = random.byte();
    return image;
}

Image uniformImage(uint16_t rows, uint16_t columns, uint8_t r, uint8_t g, uint8_t b) {
    Image image{rows, columns, {}};
    for (size_t t = 0; t < size_t{rows} * columns; ++t)
        image.pixels.insert(image.pixels.end(), {r, g, b});
    return image;
}

// The formula as written: double sums, wrapped indices, trunc then clamp.
std::vector<uint8_t> referenceConvolve(const std::vector<int>& kernel, int k, uint8_t divisor,
                                       uint8_t bias, const Image& input) {
    // half is the distance from the kernel's first row to its centre: 2 for k = 5 and 0 for k = 1.
    const int n = input.rows, m = input.columns, half = k >> 1;
    // The reciprocal is rounded to single precision before the double arithmetic, and the filters
    // have to reproduce that rounding. A divisor of 0 makes it infinite, and a sum of 0 times
    // infinity is NaN; truncToInt64 and clampToByte must bring both to 0 to agree with the test
    // that expects black for that divisor.
    const double inv = static_cast<float>(1.0 / divisor);
    const double b = static_cast<float>(bias);
    // A separate output, because every texel reads neighbours that must still hold their input
    // values.
    std::vector<uint8_t> output(input.pixels.size());
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            double sums[3] = {0.0, 0.0, 0.0};
            for (int r = 0; r < k; ++r) {
                for (int c = 0; c < k; ++c) {
                    // Adding n once is not enough when the image is smaller than half the kernel.
                    // With n = 3, k = 9, i = 0 and r = 0 the sum is 0 - 4 + 3 = -1, and -1 % 3 is
                    // -1 in C++; the second + n and % n turn it into row 2.
                    const int si = ((i + r - half + n) % n + n) % n;
                    const int sj = ((j + c - half + m) % m + m) % m;
                    const int w = kernel[r * k + c];
                    for (int ch = 0; ch < 3; ++ch) {
                        sums[ch] += input.pixels[3 * (si * m + sj) + ch] * static_cast<double>(w);
                    }
                }
            }
            for (int ch = 0; ch < 3; ++ch) {
                // The bias is added before the cut to an integer, so it also decides which way a
                // fraction falls: -0.5 alone gives 0, but -0.5 + 128 gives 127.
                output[3 * (i * m + j) + ch] = clampToByte(truncToInt64(sums[ch] * inv + b));
            }
        }
    }
    return output;
}

// "0 0 1 / 0 1 0 / ..." -> weights; the form the kernels are published in.
std::vector<int> parseKernel(const std::string& text) {
    std::istringstream stream(text);
    std::vector<int> weights;
    std::string token;
    while (stream >> token) {
        // The slashes are there for the reader and need spaces around them; every other token has
        // to be a number, or std::stoi throws. Row lengths are not checked here.
        if (token != "/") weights.push_back(std::stoi(token));
    }
    return weights;
}

// Puts entry r at row r, column r and leaves 0 elsewhere, so nine ones give a 9 x 9 kernel that
// averages along a diagonal.
std::vector<int> diagonalKernel(const std::vector<int>& diagonal) {
    const size_t k = diagonal.size();
    std::vector<int> kernel(k * k, 0);
    for (size_t r = 0; r < k; ++r) kernel[r * k + r] = diagonal[r];
    return kernel;
}

// kind selects the operation under test, while the other fields feed the reference formula.
// weights holds k * k values row by row.
struct PublishedKernel {
    const char* name;
    uint8_t kind;
    int k;
    std::vector<int> weights;
    uint8_t divisor;
    uint8_t bias;
};

const std::vector<PublishedKernel>& publishedKernels() {
    // Built on the first call and kept, so the returned reference stays valid. The blurs and
    // sharpeners have weights that add up to their divisor, for example 1 + 3 + 5 + 3 + 1 = 13 for
    // BlurDiamond, and the edge and emboss kernels other than EdgeInvert add up to 0; the
    // uniform-image tests below rest on these sums.
    static const std::vector<PublishedKernel> kernels = {
        {"BlurDiamond", BlurDiamond, 5,
         parseKernel("0 0 1 0 0 / 0 1 1 1 0 / 1 1 1 1 1 / 0 1 1 1 0 / 0 0 1 0 0"), 13, 0},
        {"MotionBlur", MotionBlur, 9, diagonalKernel({1, 1, 1, 1, 1, 1, 1, 1, 1}), 9, 0},
        {"EdgeDiagonal", EdgeDiagonal, 5, diagonalKernel({-1, -2, 6, -2, -1}), 1, 0},
        {"EdgeDetect", EdgeDetect, 3, parseKernel("-1 -1 -1 / -1 8 -1 / -1 -1 -1"), 1, 0},
        {"Sharpen", Sharpen, 3, parseKernel("-1 -1 -1 / -1 9 -1 / -1 -1 -1"), 1, 0},
        {"SharpenWide", SharpenWide, 5,
         parseKernel("-1 -1 -1 -1 -1 / -1 2 2 2 -1 / -1 2 8 2 -1 / -1 2 2 2 -1 / -1 -1 -1 -1 -1"),
         8, 0},
        {"EdgeInvert", EdgeInvert, 3, parseKernel("1 1 1 / 1 -7 1 / 1 1 1"), 1, 0},
        {"Emboss", Emboss, 3, parseKernel("-1 -1 0 / -1 0 1 / 0 1 1"), 1, 128},
        {"EmbossWide", EmbossWide, 5,
         parseKernel("-1 -1 -1 -1 0 / -1 -1 -1 0 1 / -1 -1 0 1 1 / -1 0 1 1 1 / 0 1 1 1 1"), 1,
         128},
        {"BoxBlur", BoxBlur, 3, std::vector<int>(9, 1), 9, 0},
        {"BoxBlurWide", BoxBlurWide, 9, std::vector<int>(81, 1), 81, 0},
    };
    return kernels;
}

struct Size {
    uint16_t rows, columns;
};
// Sizes below k/2 wrap several times around; non-square in both directions.
// 70 x 37 puts 111 bytes in a row: every vector width's main loop and its tail.
const Size kSizes[] = {{1, 1}, {3, 5}, {5, 3}, {17, 9}, {2, 2}, {1, 7}, {8, 1}, {32, 24}, {70, 37}};

std::string sizeName(Size size) {
    return std::to_string(size.rows) + "x" + std::to_string(size.columns);
}

// The image is taken by value because RunFilter works in place: the caller's input stays intact
// for the reference. RunFilter must also report success, even for kinds it does not know.
std::vector<uint8_t> runFilter(const TextureOp& op, Image image) {
    EXPECT_TRUE(RunFilter(op, image.rows, image.columns, image.pixels.data()));
    return image.pixels;
}

TEST(ConvolutionFilters, EveryFixedKernelMatchesItsPublishedFormOnRandomImages) {
    uint32_t seed = 1;
    for (const PublishedKernel& published : publishedKernels()) {
        for (Size size : kSizes) {
            SCOPED_TRACE(std::string(published.name) + " " + sizeName(size));
            // Stops before referenceConvolve, which indexes k * k weights without a check and
            // would read past a table row with a missing number.
            ASSERT_EQ(published.weights.size(), size_t(published.k * published.k));
            const Image input = randomImage(size.rows, size.columns, seed++);
            const std::vector<uint8_t> expected = referenceConvolve(
                published.weights, published.k, published.divisor, published.bias, input);
            EXPECT_EQ(runFilter(TextureOp(published.kind), input), expected);
        }
    }
}

TEST(ConvolutionFilters, CustomKernelMatchesTheFormulaForRandomParameters) {
    TestRandom random(99);
    uint32_t seed = 1000;
    for (int round = 0; round < 40; ++round) {
        TextureOp op(CustomKernel);
        std::vector<int> weights(9);
        // Small weights keep every sum within 16 bits, large ones do not: both
        // accumulator widths are exercised.
        for (size_t w = 0; w < 9; ++w) {
            // Even rounds draw from -14 to 14, and nine such weights reach at most 9 * 14 * 255 =
            // 32130, below the 32767 of a 16-bit sum. Odd rounds use the whole int8_t range.
            op.customKernel.kernel[w] =
                static_cast<int8_t>(round % 2 ? random.byte() : random.byte() % 29 - 14);
        }
        // Divisors 0 and 1 take their own paths; extreme weights need 32-bit sums.
        const uint8_t divisors[] = {0, 1, random.byte(), random.byte()};
        // round / 2 keeps the same choice for an even and the following odd round, so each of the
        // four divisors meets small weights and large ones: rounds 0 and 1 take 0, rounds 2 and 3
        // take 1.
        op.customKernel.divisor = divisors[(round / 2) % 4];
        op.customKernel.bias = random.byte();
        // Five weights of -128 on white reach 5 * -128 * 255 = -163200, far outside 16 bits.
        // Rounds 1, 6, 11 and so on use these weights.
        if (round % 5 == 1)
            op.customKernel.kernel = {-128, 127, -128, 127, -128, 127, -128, 127, -128};
        // Copied after the replacement above, so that the formula sees the same weights as the
        // filter.
        for (size_t w = 0; w < 9; ++w) weights[w] = op.customKernel.kernel[w];
        for (Size size : kSizes) {
            SCOPED_TRACE("round " + std::to_string(round) + " " + sizeName(size));
            const Image input = randomImage(size.rows, size.columns, seed++);
            EXPECT_EQ(runFilter(op, input), referenceConvolve(weights, 3, op.customKernel.divisor,
                                                              op.customKernel.bias, input));
        }
    }
}

TEST(ConvolutionFilters, ConvolveWrappedMatchesTheFormulaForRandomKernelsOfEverySize) {
    TestRandom random(7);
    uint32_t seed = 5000;
    for (int k : {1, 3, 5, 7, 9}) {
        for (int round = 0; round < 6; ++round) {
            std::vector<int8_t> kernel(size_t(k * k));
            std::vector<int> weights(kernel.size());
            for (size_t w = 0; w < kernel.size(); ++w) {
                // Even rounds keep the weights between -2 and 2, odd rounds use the full range.
                kernel[w] = static_cast<int8_t>(round % 2 ? random.byte() : random.byte() % 5 - 2);
                weights[w] = kernel[w];
            }
            // Rounds 0 and 1 divide by 0, rounds 2 and 3 by 1, and the last two by a random byte,
            // so each sort of divisor is paired with small and with large weights.
            const uint8_t divisor = round < 2 ? 0 : (round < 4 ? 1 : random.byte());
            const uint8_t bias = random.byte();
            for (Size size : kSizes) {
                const Image input = randomImage(size.rows, size.columns, seed++);
                const std::vector<uint8_t> expected =
                    referenceConvolve(weights, k, divisor, bias, input);
                // Every instruction set this processor has, and the default choice.
                for (InstructionSet path : supportedInstructionSets()) {
                    SCOPED_TRACE("k " + std::to_string(k) + " round " + std::to_string(round) +
                                 " " + sizeName(size) + " " + instructionSetName(path));
                    // A fresh copy for each path, because the filter overwrites the pixels and the
                    // next path must start from the same input.
                    Image image = input;
                    ConvolveWrappedOn(path, kernel.data(), k, divisor, bias, image.rows,
                                      image.columns, image.pixels.data());
                    EXPECT_EQ(image.pixels, expected);
                }
                Image image = input;
                // The entry point without a path has to give the same bytes, whichever instruction
                // set it chooses.
                ConvolveWrapped(kernel.data(), k, divisor, bias, image.rows, image.columns,
                                image.pixels.data());
                EXPECT_EQ(image.pixels, expected);
            }
        }
    }
}

// Sums are kept in 16-bit lanes only while every possible sum fits int16_t;
// a white image reaches the largest sum a kernel can give and a black one
// with a white centre reaches the extreme of one weight. Kernels right at and
// just past the limit, on the divisor and bias extremes, must still match the
// formula.
TEST(ConvolutionFilters, SumsAtTheEdgesOfTheSixteenBitRange) {
    struct Case {
        const char* name;
        // The sum on white is (80 * fill + centre) * 255. A centre of 49 gives 129 * 255 = 32895,
        // just above 32767, and -49 gives -32895, just below -32768.
        int8_t fill, centre;  // every weight, then the centre weight
        uint8_t divisor, bias;
    };
    // 80 weights of 1 and a centre of 48: 128 * 255 = 32640, the largest that fits.
    const Case cases[] = {
        {"LargestPositiveThatFits", 1, 48, 255, 0},
        {"LargestNegativeThatFits", -1, -48, 255, 255},
        {"JustPastPositive", 1, 49, 255, 0},
        {"JustPastNegative", -1, -49, 1, 255},
        {"MixedExtremes", -128, 127, 3, 255},
        {"UnitDivisorBiasTop", 1, 48, 1, 255},
        {"DivisorTwoHundredFiftyFive", 127, -128, 255, 128},
    };
    // Nine rows under a nine-row kernel mean that each output texel reads every row exactly once,
    // and eleven columns are enough that no column is read twice.
    const Image images[] = {uniformImage(9, 11, 255, 255, 255), uniformImage(9, 11, 0, 0, 0),
                            randomImage(9, 11, 77)};
    for (const Case& c : cases) {
        std::vector<int8_t> kernel(81, c.fill);
        // Row 4, column 4 of the 9 x 9 kernel: 4 * 9 + 4 = 40.
        kernel[40] = c.centre;
        const std::vector<int> weights(kernel.begin(), kernel.end());
        for (size_t n = 0; n < std::size(images); ++n) {
            SCOPED_TRACE(std::string(c.name) + " image " + std::to_string(n));
            Image image = images[n];
            // Sets one byte, the red of row 4, column 5. Each output texel then sees at most a
            // single weight times 255 in red, and 0 in the other channels.
            if (n == 1) image.pixels[3 * (4 * 11 + 5)] = 255;
            const std::vector<uint8_t> expected =
                referenceConvolve(weights, 9, c.divisor, c.bias, image);
            for (InstructionSet path : supportedInstructionSets()) {
                SCOPED_TRACE(instructionSetName(path));
                Image filtered = image;
                ConvolveWrappedOn(path, kernel.data(), 9, c.divisor, c.bias, filtered.rows,
                                  filtered.columns, filtered.pixels.data());
                EXPECT_EQ(filtered.pixels, expected);
            }
        }
    }
}

// A 1 x 1 kernel of weight w turns the bytes 0 .. 255 into the sums w x 0 ..
// w x 255; every weight covers nearly the whole 16-bit range, so each path's
// conversion of a sum through a divisor (vector lanes and the row's tail
// alike) meets every sum a filter can give.
TEST(ConvolutionFilters, EverySixteenBitSumConvertsAsTheFormulaSays) {
    // 13 texels a row: 39 bytes, so every row ends in a tail.
    Image ramp{20, 13, std::vector<uint8_t>(size_t{3} * 20 * 13)};
    for (size_t t = 0; t < size_t{20} * 13; ++t) {
        // 260 texels cover all 256 byte values in each channel, since the XOR with ch merely
        // reorders them. Texel 5 holds 5, 4 and 7, so channels that got mixed up would show as
        // well.
        for (size_t ch = 0; ch < 3; ++ch) ramp.pixels[3 * t + ch] = static_cast<uint8_t>(t ^ ch);
    }
    for (uint8_t divisor : {2, 3, 7, 9, 13, 81, 254, 255}) {
        for (uint8_t bias : {0, 128, 255}) {
            // The counter is an int because an int8_t could never go past 127 to end the loop.
            for (int w = -128; w <= 127; ++w) {
                const int8_t kernel = static_cast<int8_t>(w);
                // A kernel of size 1 has no neighbours, so each output byte depends on one input
                // byte alone.
                const std::vector<uint8_t> expected =
                    referenceConvolve({w}, 1, divisor, bias, ramp);
                for (InstructionSet path : supportedInstructionSets()) {
                    Image filtered = ramp;
                    ConvolveWrappedOn(path, &kernel, 1, divisor, bias, filtered.rows,
                                      filtered.columns, filtered.pixels.data());
                    // Fatal, so that the first wrong conversion ends the test and does not repeat
                    // for thousands of combinations.
                    ASSERT_EQ(filtered.pixels, expected)
                        << "weight " << w << " divisor " << int(divisor) << " bias " << int(bias)
                        << " " << instructionSetName(path);
                }
            }
        }
    }
}

// Kinds whose weights sum to their divisor, with bias 0.
TEST(ConvolutionFilters, AveragingKernelsLeaveAUniformTextureUnchanged) {
    // CustomKernel runs with the record's default weights, divisor and bias, so those defaults
    // have to average too.
    const uint8_t kinds[] = {BoxBlur, BoxBlurWide, BlurDiamond, MotionBlur,
                             Sharpen, SharpenWide, EdgeInvert,  CustomKernel};
    // Three different channel values, 255 among them. The product with the rounded reciprocal must
    // not land just under the true value: 199.99999 would be cut to 199.
    const Image uniform = uniformImage(9, 13, 200, 17, 255);
    for (uint8_t kind : kinds) {
        SCOPED_TRACE(textureOpKindName(kind));
        EXPECT_EQ(runFilter(TextureOp(kind), uniform), uniform.pixels);
    }
}

TEST(ConvolutionFilters, ZeroSumKernelsTurnAUniformTextureIntoTheirBias) {
    struct Case {
        uint8_t kind;
        uint8_t expected;
    };
    const Case cases[] = {{EdgeDetect, 0}, {EdgeDiagonal, 0}, {Emboss, 128}, {EmbossWide, 128}};
    for (const Case& c : cases) {
        for (uint8_t value : {0, 77, 255}) {
            SCOPED_TRACE(std::string(textureOpKindName(c.kind)) + " of " + std::to_string(value));
            const Image uniform = uniformImage(7, 6, value, value, value);
            // Equal neighbours cancel, as in EdgeDetect on 77: 8 * 77 - 8 * 77 = 0. What is left
            // is the bias, whatever the value was.
            EXPECT_EQ(runFilter(TextureOp(c.kind), uniform),
                      uniformImage(7, 6, c.expected, c.expected, c.expected).pixels);
        }
    }
}

TEST(ConvolutionFilters, BoxBlurWrapsRowZeroAroundToTheLastRow) {
    const uint16_t rows = 6, columns = 4;
    Image image = uniformImage(rows, columns, 0, 0, 0);
    // Makes row 0 white and leaves the others black.
    std::fill_n(image.pixels.begin(), 3 * columns, uint8_t{255});
    const std::vector<uint8_t> output = runFilter(TextureOp(BoxBlur), image);
    // Rows 5, 0 and 1 each have row 0 among the three they read, row 5 by wrapping, so three of
    // their nine texels are white. The single-precision 1/9 lies slightly above the true one;
    // slightly below, the cut would give 84.
    const uint8_t expectedByRow[rows] = {85, 85, 0, 0, 0, 85};  // 765 * f32(1/9) = 85.0000006
    for (int i = 0; i < rows; ++i) {
        for (int x = 0; x < 3 * columns; ++x) {
            EXPECT_EQ(output[3 * columns * i + x], expectedByRow[i])
                << "row " << i << " byte " << x;
        }
    }
}

TEST(ConvolutionFilters, DivisorZeroGivesBlackWhateverTheBias) {
    for (uint8_t bias : {0, 128, 255}) {
        // The weights stay at the record's defaults. Even a bias of 255 must not show, so the
        // divisor decides before the bias counts.
        TextureOp op(CustomKernel);
        op.customKernel.divisor = 0;
        op.customKernel.bias = bias;
        SCOPED_TRACE("bias " + std::to_string(bias));
        EXPECT_EQ(runFilter(op, randomImage(5, 8, bias)), std::vector<uint8_t>(5 * 8 * 3, 0));
    }
}

// Values are truncated toward zero, not rounded (253.5 gives 253, -0.5 gives
// 0), and only then clamped.
TEST(ConvolutionFilters, ValuesAreTruncatedTowardZeroThenClamped) {
    TextureOp op(CustomKernel);
    op.customKernel.kernel = {0, 0, 0, 0, -1, 0, 0, 0, 0};
    op.customKernel.divisor = 2;
    op.customKernel.bias = 0;
    // In a 1 x 1 image all nine kernel positions wrap to the same texel, and only the centre
    // weight is not 0. The three channels thus test three values in one run.
    Image image = uniformImage(1, 1, 1, 0, 255);  // -1/2 -> 0, 0 -> 0, -255/2 -> -127 -> 0
    EXPECT_EQ(runFilter(op, image), (std::vector<uint8_t>{0, 0, 0}));

    op.customKernel.kernel = {0, 0, 0, 0, 3, 0, 0, 0, 0};
    op.customKernel.divisor = 2;
    image = uniformImage(1, 1, 171, 169, 200);  // 256.5 -> 255, 253.5 -> 253, 300 -> 255
    EXPECT_EQ(runFilter(op, image), (std::vector<uint8_t>{255, 253, 255}));
}

TEST(ConvolutionFilters, KernelRowsRunAlongTheRowIndex) {
    // Only the weight above the centre (r = 0, c = 1): output row i takes row i - 1.
    TextureOp op(CustomKernel);
    op.customKernel.kernel = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    op.customKernel.divisor = 1;
    Image image = uniformImage(3, 2, 0, 0, 0);
    // Only red is set, to 10 * i + j, so each value names the row and column it came from.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j)
            image.pixels[3 * (i * 2 + j)] = static_cast<uint8_t>(10 * i + j);
    }
    const std::vector<uint8_t> output = runFilter(op, image);
    // Row 0 wraps to row 2. If rows and columns of the kernel were swapped, the values would move
    // sideways and the first row would read 1, 0.
    const uint8_t expectedRed[3][2] = {{20, 21}, {0, 1}, {10, 11}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(output[3 * (i * 2 + j)], expectedRed[i][j]) << i << "," << j;
    }
}

TEST(ConvolutionFilters, EmptyImagesAndUnknownFilterKindsChangeNothing) {
    for (uint8_t kind : {BoxBlurWide, CustomKernel, Polar, Greyscale}) {
        // With no rows or no columns the pixel pointer may be null, so RunFilter must return
        // before it reads through it. The list mixes convolution kinds with other filters, as the
        // rule holds for both.
        EXPECT_TRUE(RunFilter(TextureOp(kind), 0, 5, nullptr));
        EXPECT_TRUE(RunFilter(TextureOp(kind), 5, 0, nullptr));
    }
    const Image input = randomImage(4, 4, 3);
    for (int kind : {113, 149, 151, 255}) {
        SCOPED_TRACE(kind);
        // An unknown kind counts as success and leaves the pixels alone; runFilter checks the
        // return value as well.
        EXPECT_EQ(runFilter(TextureOp(static_cast<uint8_t>(kind)), input), input.pixels);
    }
}

TEST(ConvolutionFilters, FixedKernelsExistExactlyForTheFamilyKinds) {
    // An int counter, since a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int kind = 0; kind < 256; ++kind) {
        // Relies on the kinds from BlurDiamond to BoxBlurWide being consecutive values that each
        // have a fixed kernel. A kind added between them without one makes this test fail.
        const bool family = kind >= BlurDiamond && kind <= BoxBlurWide;
        EXPECT_EQ(findFixedKernel(static_cast<uint8_t>(kind)) != nullptr, family) << kind;
    }
}

}  // namespace
}  // namespace vorpel
