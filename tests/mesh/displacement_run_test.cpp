#include "mesh/displacement_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "mesh_test_support.h"

namespace vorpel {
namespace {

using testing::expectSameBits;
using testing::expectVertexSameBits;

// The shared xorshift, and floats of both signs within a range.
struct Bits : testing::XorshiftBits {
    Bits() : XorshiftBits{2463534242u} {}
    float within(float range) {
        return static_cast<float>(static_cast<int32_t>(next() >> 8) - (1 << 23)) * range /
               static_cast<float>(1 << 23);
    }
};

// Texture coordinates where the folding, the clamping and the truncation
// change: the folds' edges and just past them, infinities, NaN, zeros of
// both signs, denormals, values far beyond -2 .. 2.
float awkwardCoordinate(Bits& bits) {
    const float specials[] = {
        NAN,       INFINITY,   -INFINITY,  0.0f,        -0.0f,      1.0f,        -1.0f,  2.0f,
        -2.0f,     2.5f,       -2.5f,      -3.0f,       1e30f,      -1e30f,      1e-45f, -1e-45f,
        0.999999f, 1.0000001f, -0.999999f, -1.0000001f, 1.9999999f, -1.9999999f, 0.5f};
    if (bits.next() % 3 == 0) return specials[bits.next() % std::size(specials)];
    return bits.within(2.5f);
}

float awkwardFloat(Bits& bits) {
    const float specials[] = {0.0f,   -0.0f,    1e-45f,    -1e-45f, 3e38f,
                              -3e38f, INFINITY, -INFINITY, NAN};
    if (bits.next() % 6 == 0) return specials[bits.next() % std::size(specials)];
    return bits.within(100.0f);
}

// Flat runs: every coordinate on an axis +0, -0 or of one sign, and normals
// of zeros of either sign, so that a bound is a zero and which zero comes
// first decides its bits.
float zeroOr(Bits& bits, float other) {
    const uint32_t pick = bits.next() % 4;
    return pick == 0 ? 0.0f : pick == 1 ? -0.0f : other;
}

Vertex someVertex(Bits& bits, bool flat) {
    Vertex vertex;
    if (flat) {
        vertex.position = {zeroOr(bits, -0.0f), zeroOr(bits, -1.5f), zeroOr(bits, 2.25f)};
        vertex.normal = {zeroOr(bits, 0.0f), zeroOr(bits, -0.0f), zeroOr(bits, 0.0f)};
    } else {
        vertex.position = {awkwardFloat(bits), awkwardFloat(bits), awkwardFloat(bits)};
        const uint32_t pick = bits.next() % 4;
        if (pick == 0) {
            vertex.normal = {0.0f, 0.0f, 0.0f};
        } else if (pick == 1) {
            vertex.normal = {-0.0f, 1.0f, -0.0f};
        } else {
            vertex.normal = {awkwardFloat(bits), awkwardFloat(bits), awkwardFloat(bits)};
        }
    }
    vertex.u = awkwardCoordinate(bits);
    vertex.v = awkwardCoordinate(bits);
    return vertex;
}

TextureImage randomImage(Bits& bits, uint16_t width, uint16_t height) {
    TextureImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t{3} * width * height);
    for (uint8_t& byte : image.pixels) byte = static_cast<uint8_t>(bits.next() >> 24);
    image.pixels.back() = 255;  // the last byte of the last texel counts
    return image;
}

struct ImageSize {
    uint16_t width;
    uint16_t height;
};

// One texel (too few bytes for a word: one at a time), the last texel
// within a word of the end, odd sizes, a long row.
const ImageSize kImageSizes[] = {{1, 1}, {2, 1}, {1, 2}, {7, 5}, {300, 3}, {64, 64}};

// Every path against one vertex at a time, bit for bit in the written
// vertices and the bounds: runs of every length across the vector steps
// and some long ones, starting at several offsets, with and without flat
// runs, both operations, amounts 0, 255 and between; in place as well.
TEST(DisplacementRun, EveryPathGivesTheBitsOfOneAtATime) {
    Bits bits;
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 40; ++n) lengths.push_back(n);
    for (size_t n : {63u, 64u, 65u, 127u, 300u, 1000u}) lengths.push_back(n);
    for (const ImageSize size : kImageSizes) {
        const TextureImage image = randomImage(bits, size.width, size.height);
        for (uint8_t operation : {uint8_t{0}, uint8_t{1}, uint8_t{7}}) {
            for (size_t length : lengths) {
                const size_t begin = length % 5;
                const size_t end = begin + length;
                const bool flat = length % 2 == 1;
                const uint8_t amount = length % 7 == 0   ? 0
                                       : length % 7 == 1 ? 255
                                                         : bits.next() >> 24;
                const Displacement displacement(image, {operation, 0, amount});
                std::vector<Vertex> source(end + 3);
                for (Vertex& vertex : source) vertex = someVertex(bits, flat);
                std::vector<Vertex> expected(source.size());
                for (Vertex& vertex : expected) vertex = someVertex(bits, false);
                std::vector<Vertex> untouched = expected;
                RunBounds expectedBounds;
                displaceRunOn(InstructionSet::Baseline, expected.data(), source.data(),
                              &displacement, begin, end, expectedBounds);
                for (InstructionSet path : supportedInstructionSets()) {
                    SCOPED_TRACE(std::string(instructionSetName(path)) + " image " +
                                 std::to_string(size.width) + "x" + std::to_string(size.height) +
                                 " operation " + std::to_string(operation) + " length " +
                                 std::to_string(length) + (flat ? " flat" : ""));
                    for (bool inPlace : {false, true}) {
                        std::vector<Vertex> actual = untouched;
                        if (inPlace) {
                            std::copy(source.begin() + begin, source.begin() + end,
                                      actual.begin() + begin);
                        }
                        const Vertex* from = inPlace ? actual.data() : source.data();
                        RunBounds bounds;
                        displaceRunOn(path, actual.data(), from, &displacement, begin, end, bounds);
                        for (size_t k = 0; k < actual.size(); ++k) {
                            SCOPED_TRACE("vertex " + std::to_string(k));
                            if (std::memcmp(&actual[k], &expected[k], sizeof(Vertex)) != 0) {
                                expectVertexSameBits(actual[k], expected[k]);
                                FAIL() << (inPlace ? "in place" : "copied");
                            }
                        }
                        expectSameBits(bounds.maximum, expectedBounds.maximum);
                        expectSameBits(bounds.minimum, expectedBounds.minimum);
                        if (::testing::Test::HasFailure()) return;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace vorpel
