// Every generator on awkward sizes and extreme parameters: nothing is read or
// written outside the layer (the address sanitizer checks the exact-size
// allocation), and every texel is written whatever the layer held.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "generator_test_support.h"

namespace vorpel {
namespace {

struct NamedOp {
    std::string name;
    TextureOp op;
};

// The stored length is count + 1, so 254 is the largest count that fits its byte; 255 would wrap
// to 0. Character codes run from 32 to 231 and then repeat: k = 199 gives 231 and k = 200 gives 32
// again.
TextureOp textOf(uint8_t x, uint8_t y, uint8_t cellHeight, size_t count) {
    TextureOp op(Text);
    op.text.x = x;
    op.text.y = y;
    op.text.cellHeight = cellHeight;
    op.text.length = static_cast<uint8_t>(count + 1);
    for (size_t k = 0; k < count; ++k) op.text.characters[k] = static_cast<uint8_t>(' ' + k % 200);
    return op;
}

std::vector<NamedOp> extremeOps() {
    std::vector<NamedOp> ops;
    // Takes op by value, so the stored entry keeps its parameters when op is reassigned for the
    // next kind.
    auto add = [&ops](std::string name, TextureOp op) { ops.push_back({std::move(name), op}); };
    TextureOp op(Solid);
    op.solid = {1, 2, 3};
    add("Solid", op);
    op = TextureOp(Noise);
    op.noise = {255, 7, 0};
    add("Noise", op);
    op = TextureOp(Clouds);
    op.clouds = {5, 3, 255, 255, 0, 128};
    add("Clouds", op);
    for (const uint8_t metric : {0, 1, 2}) {
        op = TextureOp(Cells);
        op.cells = {metric, 0, 1, 255, 255, 0, 77};
        add("Cells metric " + std::to_string(metric), op);
    }
    for (const uint8_t periods : {0, 1, 255}) {
        op = TextureOp(Plasma);
        op.plasma = {65535, 65534, 65535,   65535,       65535,
                     65535, 65535, periods, {255, 0, 9}, {0, 255, 9}};
        add("Plasma periods " + std::to_string(periods), op);
    }
    op = TextureOp(RadialGlow);
    op.radialGlow = {255, 128, 1, 1, 1, 255, 255};
    add("RadialGlow", op);
    op = TextureOp(Waves);
    op.waves = {{255, 1, 2}, {3, 255, 4}, 1, 0, 255, 255};
    add("Waves", op);
    add("Text far corner", textOf(255, 255, 255, 254));
    add("Text origin", textOf(0, 0, 7, 3));
    op = TextureOp(XorPattern);
    op.xorPattern = {255, 0, 170};
    add("XorPattern", op);
    return ops;
}

// Rows come first. Several sizes appear with their transpose, so a mix-up of rows and columns has
// a long, thin layer to run out of.
const std::pair<uint16_t, uint16_t> kSizes[] = {
    {1, 1}, {1, 2}, {2, 1}, {1, 512}, {512, 1}, {3, 7}, {7, 3}, {33, 17}, {17, 300}, {300, 17},
};

TEST(GeneratorSizes, EveryGeneratorWritesExactlyItsLayer) {
    for (const NamedOp& named : extremeOps()) {
        for (const auto& [rows, columns] : kSizes) {
            // A byte left unwritten would hold 0xAA in one layer and 0x00 in the other. With a
            // single fill it could pass for a written value.
            EXPECT_EQ(generateLayer(named.op, rows, columns, 0xAA),
                      generateLayer(named.op, rows, columns, 0x00))
                << named.name << " on " << rows << " x " << columns;
        }
    }
}

// There is no expectation here: the layer is discarded, and an access outside its 786432 bytes is
// left for the address sanitizer to report.
TEST(GeneratorSizes, LargestTexturesStayInBounds) {
    for (const NamedOp& named : extremeOps()) {
        SCOPED_TRACE(named.name);
        generateLayer(named.op, 512, 512);
    }
}

TEST(GeneratorSizes, UnknownKindsWriteNothing) {
    for (const uint8_t kind : {9, 50, 99}) {
        // All 90 marker bytes must survive the call.
        EXPECT_EQ(generateLayer(TextureOp(kind), 5, 6, 0xAA), std::vector<uint8_t>(5 * 6 * 3, 0xAA))
            << "kind " << int{kind};
    }
}

// The size alone makes the vector empty, so what counts is that the call returns without using
// data(), which may be null.
TEST(GeneratorSizes, EmptyLayersAreLeftAlone) {
    for (const NamedOp& named : extremeOps()) {
        EXPECT_TRUE(generateLayer(named.op, 0, 16).empty()) << named.name;
        EXPECT_TRUE(generateLayer(named.op, 16, 0).empty()) << named.name;
    }
}

}  // namespace
}  // namespace vorpel
