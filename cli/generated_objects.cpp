/*
 * Builds repeatable pseudo-random object and library images as byte vectors. One Dice is passed by
 * reference through the helpers, and the put functions append to the vector as they draw, so the
 * bytes depend on the exact order of draws: one draw more or less shifts the values that follow.
 * generatedObject draws the library first, then lays out a five-byte header, the library, the
 * entries with their modifiers, and the layers. Out-of-range values are mixed in at low rates.
 */
#include "cli/generated_objects.h"

namespace vorpel::cli {

// The state is a plain counter with a fixed odd step that wraps modulo 2^64, so seed 0 works like
// any other. The mixing acts on a copy and does not feed back into state_. The result is bits 16
// to 47 of the mixed value; taking other bits would change every generated image.
uint32_t Dice::next() {
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}

namespace {

// Low byte first: 10000 (0x2710) goes out as 0x10, 0x27. Bits above the low 16 are dropped, so
// callers keep value below 65536.
void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putRandom(std::vector<uint8_t>& out, Dice& dice, int count) {
    for (int k = 0; k < count; ++k) out.push_back(dice.byte());
}

// Mostly small textures: the large ones cost the most to generate twice.
uint8_t sizeCode(Dice& dice) {
    // One roll is compared with cumulative limits, so each share is the gap between two of them: 6
    // comes up for 38 to 67, which is 30 percent. The last 3 percent give 4 or a value from 10 to
    // 209.
    const uint32_t roll = dice.below(100);
    if (roll < 38) return 5;
    if (roll < 68) return 6;
    if (roll < 86) return 7;
    if (roll < 94) return 8;
    if (roll < 97) return 9;
    return static_cast<uint8_t>(dice.chance(50) ? 4 : 10 + dice.below(200));  // read as 256
}

// putOp picks an index with sizeof, which equals the element count only while the elements are one
// byte wide.
constexpr uint8_t kKinds[] = {0,   1,   2,   3,   4,   5,   6,   7,   8,   100, 101, 102,
                              103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 150};

void putText(std::vector<uint8_t>& out, Dice& dice) {
    putRandom(out, dice, 3);
    // Mostly inside even the smallest canvas, so that the text shows.
    out.push_back(static_cast<uint8_t>(dice.chance(80) ? dice.below(24) : dice.byte()));  // x
    out.push_back(static_cast<uint8_t>(dice.chance(80) ? dice.below(24) : dice.byte()));  // y
    out.push_back(static_cast<uint8_t>(dice.below(4)));                                   // font
    out.push_back(static_cast<uint8_t>(dice.chance(5) ? 0 : 6 + dice.below(60)));  // cell height
    const uint8_t length = static_cast<uint8_t>(dice.below(14));
    out.push_back(length);
    // Starting at 1 makes the length byte one more than the characters that follow: 5 is followed
    // by four, and both 0 and 1 by none.
    for (int k = 1; k < length; ++k) {
        const uint32_t roll = dice.below(100);
        out.push_back(static_cast<uint8_t>(roll < 80   ? 32 + dice.below(95)
                                           : roll < 95 ? 128 + dice.below(128)
                                                       : 0));
    }
}

void putOp(std::vector<uint8_t>& out, Dice& dice) {
    // The regular kind is drawn even when the next step replaces it. The replacement covers 9 to
    // 99 and 113 to 255, so it can still land on 150 and then gets that kind's usual bytes.
    uint8_t kind = kKinds[dice.below(sizeof kKinds)];
    if (dice.chance(3))
        kind = static_cast<uint8_t>(dice.chance(50) ? 9 + dice.below(91) : 113 + dice.below(143));
    out.push_back(kind);
    // Kinds below 100 carry these two bytes, replaced ones such as 42 included; kinds from 100 up
    // go straight to their parameters.
    if (kind < 100) {
        out.push_back(dice.chance(30) ? 255 : dice.byte());  // opacity
        out.push_back(
            static_cast<uint8_t>(dice.chance(5) ? 10 + dice.below(246) : dice.below(10)));  // blend
    }
    // The byte count per kind is part of the stream layout, for example 1 + 3 + 3 = 7 for kind 3.
    // Kinds without a case add nothing, so the next operation starts right after them.
    switch (kind) {
        case 0:
        case 1:
        case 8:
            putRandom(out, dice, 3);
            break;
        case 2:
            for (int c = 0; c < 3; ++c) out.push_back(static_cast<uint8_t>(dice.below(8)));
            putRandom(out, dice, 3);
            break;
        case 3:
            out.push_back(static_cast<uint8_t>(dice.below(4)));
            for (int c = 0; c < 3; ++c) out.push_back(static_cast<uint8_t>(dice.below(48)));
            putRandom(out, dice, 3);
            break;
        case 4:
            putRandom(out, dice, 21);
            break;
        case 5:
            putRandom(out, dice, 7);
            break;
        case 6:
            putRandom(out, dice, 6);
            out.push_back(static_cast<uint8_t>(dice.below(2)));
            out.push_back(static_cast<uint8_t>(dice.below(2)));
            putRandom(out, dice, 2);
            break;
        case 7:
            putText(out, dice);
            break;
        case 150:
            putRandom(out, dice, 11);
            break;
        default:
            break;
    }
}

}  // namespace

std::vector<uint8_t> generatedLibrary(Dice& dice, uint32_t maxTextures) {
    std::vector<uint8_t> out = {76, 15};
    // maxTextures must be at least 1, because below() takes a remainder by it, and at most 255 for
    // the count to fit its single byte.
    const uint32_t count = 1 + dice.below(maxTextures);
    out.push_back(static_cast<uint8_t>(count));
    for (uint32_t t = 0; t < count; ++t) {
        out.push_back(sizeCode(dice));
        out.push_back(sizeCode(dice));
        const uint32_t ops = dice.below(5);
        out.push_back(static_cast<uint8_t>(ops));
        for (uint32_t k = 0; k < ops; ++k) putOp(out, dice);
    }
    return out;
}

namespace {

void putSphere(std::vector<uint8_t>& out, Dice& dice) {
    put16(out, dice.chance(3) ? 0 : 1 + dice.below(64));  // segments
    put16(out, dice.chance(3) ? 0 : 1 + dice.below(64));  // rings
    out.push_back(static_cast<uint8_t>(dice.chance(5) ? 0 : 1 + dice.below(200)));
    out.push_back(static_cast<uint8_t>(dice.chance(5) ? 0 : 1 + dice.below(200)));
    put16(out, dice.chance(40) ? 10000 : dice.chance(3) ? 0 : 1 + dice.below(60000));
    put16(out, dice.chance(40) ? 10000 : dice.chance(3) ? 0 : 1 + dice.below(60000));
}

}  // namespace

std::vector<uint8_t> generatedObject(uint64_t seed, bool withLibrary) {
    // Without a library its draws are left out as well, so the same seed then gives different
    // entries and layers, not the same object minus its textures.
    Dice dice(seed * 7919 + 17);
    std::vector<uint8_t> library = withLibrary ? generatedLibrary(dice, 4) : std::vector<uint8_t>{};
    // Index 2 is the count byte that generatedLibrary writes after its two leading bytes.
    const uint32_t textures = withLibrary ? library[2] : 0;
    const uint32_t entries = 1 + dice.below(5);
    const uint32_t layers = dice.below(5);
    std::vector<uint8_t> out = {
        'O', 2, static_cast<uint8_t>(withLibrary ? (dice.chance(10) ? 1 + dice.below(255) : 1) : 0),
        static_cast<uint8_t>(entries), static_cast<uint8_t>(layers)};
    for (const uint8_t byte : library) out.push_back(byte);
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t kind;
        if (i == 0) {
            // The first entry is kind 0 or 1 in 92 percent of images, and otherwise 2 or 3. Later
            // entries reverse that and favour 2 and 3.
            kind = dice.chance(92) ? static_cast<uint8_t>(dice.below(2))
                                   : static_cast<uint8_t>(2 + dice.below(2));
        } else {
            const uint32_t roll = dice.below(100);
            kind = roll < 50   ? 2
                   : roll < 85 ? 3
                   : roll < 95 ? static_cast<uint8_t>(dice.below(2))
                               : static_cast<uint8_t>(4 + dice.below(250));
        }
        out.push_back(kind);
        // The modifier count goes before the kind's own parameters, while the modifiers themselves
        // follow them. Kind 3 and the kinds from 4 up have no parameters.
        const uint32_t modifiers = dice.below(4);
        out.push_back(static_cast<uint8_t>(modifiers));
        if (kind == 0) putSphere(out, dice);
        if (kind == 1) {
            putRandom(out, dice, 2);
            out.push_back(static_cast<uint8_t>(dice.below(70)));
            out.push_back(static_cast<uint8_t>(dice.below(70)));
        }
        if (kind == 2) {
            out.push_back(static_cast<uint8_t>(dice.below(3)));
            // With 3 textures this gives 0 to 4, which reaches past the library; with none it
            // still gives 0 or 1.
            out.push_back(static_cast<uint8_t>(dice.below(textures + 2)));
            out.push_back(dice.byte());
        }
        for (uint32_t m = 0; m < modifiers; ++m) {
            const uint32_t roll = dice.below(100);
            const uint8_t modifier =
                roll < 45   ? 1
                : roll < 92 ? 2
                            : static_cast<uint8_t>(roll < 96 ? 0 : 3 + dice.below(250));
            out.push_back(modifier);
            // Modifier 2 alone is followed by parameters, three bytes; the others are just their
            // kind byte.
            if (modifier == 2) {
                out.push_back(
                    static_cast<uint8_t>(dice.chance(8) ? dice.byte() : 10 + dice.below(4)));
                out.push_back(dice.chance(40) ? 125 : dice.byte());
                out.push_back(dice.chance(40) ? 125 : dice.byte());
            }
        }
    }
    for (uint32_t l = 0; l < layers; ++l) {
        const uint8_t mode =
            static_cast<uint8_t>(dice.chance(95) ? dice.below(10) : 10 + dice.below(246));
        out.push_back(mode);
        putRandom(out, dice, 10);
        // Mode decides the layer's length: 12 bytes for modes 2, 3 and 7, 16 for mode 5, 18 for
        // mode 6 and 11 for the rest.
        if (mode == 2 || mode == 7 || mode == 3) out.push_back(dice.byte());
        if (mode == 5 || mode == 6) putRandom(out, dice, mode == 5 ? 5 : 7);
    }
    if (dice.chance(10))
        putRandom(out, dice, 1 + static_cast<int>(dice.below(8)));  // trailing bytes
    return out;
}

}  // namespace vorpel::cli
