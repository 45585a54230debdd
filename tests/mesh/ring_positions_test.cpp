#include "mesh/ring_positions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "mesh_test_support.h"

namespace vorpel {
namespace {

using testing::expectSameBits;

using Bits = testing::XorshiftBits;
constexpr uint32_t kSeed = 88172645u;

// Longitude terms among zeros of both signs, NaN, infinities and values far
// outside the bounds' start values, so that every rule of RunBounds meets
// every lane.
float someTerm(Bits& bits) {
    const float specials[] = {0.0f, -0.0f, NAN, INFINITY, -INFINITY, 1e-45f, -3e38f, 1.0f, -1.0f};
    if (bits.next() % 4 == 0) return specials[bits.next() % std::size(specials)];
    return static_cast<float>(static_cast<int32_t>(bits.next() >> 8) - (1 << 23)) / 4096.0f;
}

// Every path against one vertex at a time, written from the contract: runs
// of every length past two sixteen-vertex steps, rings whose radius is zero
// (every x and y a zero of either sign) or NaN and whose z is a zero or NaN,
// into bounds that already hold earlier values; nothing past the run is
// written.
TEST(RingPositions, EveryPathGivesTheBitsOfOneAtATime) {
    Bits bits{kSeed};
    const RingTerms rings[] = {
        {0.75f, 0.5f}, {0.0f, -0.0f}, {-2.5f, NAN}, {NAN, 1.0f}, {1e30f, 0.0f}};
    RunBounds earlier;
    earlier.add({-0.0f, 0.0f, 0.25f});
    for (const RingTerms& ring : rings) {
        for (size_t count = 0; count <= 40; ++count) {
            std::vector<float> terms(2 * count);
            for (float& term : terms) term = someTerm(bits);
            Vertex untouched{{7.0f, 7.0f, 7.0f}, {7.0f, 7.0f, 7.0f}, 7.0f, 7.0f};
            std::vector<Vertex> expected(count + 2, untouched);
            for (const RunBounds& start : {RunBounds{}, earlier}) {
                RunBounds expectedBounds = start;
                for (size_t i = 0; i < count; ++i) {
                    expected[i].position = {terms[2 * i] * ring.r, terms[2 * i + 1] * ring.r,
                                            ring.z};
                    expectedBounds.add(expected[i].position);
                }
                for (InstructionSet path : supportedInstructionSets()) {
                    SCOPED_TRACE("count " + std::to_string(count) + " r " + std::to_string(ring.r) +
                                 " " + instructionSetName(path));
                    std::vector<Vertex> actual(count + 2, untouched);
                    RunBounds bounds = start;
                    writeRingPositionsOn(path, actual.data(), terms.data(), ring, count, bounds);
                    for (size_t i = 0; i < actual.size(); ++i) {
                        expectSameBits(actual[i].position, expected[i].position);
                    }
                    for (size_t i = count; i < actual.size(); ++i) {
                        testing::expectVertexSameBits(actual[i], untouched);
                    }
                    expectSameBits(bounds.maximum, expectedBounds.maximum);
                    expectSameBits(bounds.minimum, expectedBounds.minimum);
                }
            }
        }
    }
}

}  // namespace
}  // namespace vorpel
