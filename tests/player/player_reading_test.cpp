// Bad bytes get an error code and nothing is read or written out of bounds
// (the sanitizers watch every case); the block is never overrun.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/generated_objects.h"
#include "player/player_oracle.h"

namespace vorpel::testing {
using cli::Dice;
using cli::generatedLibrary;
using cli::generatedObject;
namespace {

// Runs only the measuring step, so VP_OK means that the input was read and sized, not that it was
// built. Without glyphs the callback stays null from the zeroed input.
int sizeOf(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>* library = nullptr,
           bool glyphs = true) {
    vp_input input{};
    input.object = bytes.data();
    input.objectLength = bytes.size();
    if (library) {
        input.library = library->data();
        input.libraryLength = library->size();
    }
    if (glyphs) {
        input.glyphs = vp_glyphs_freetype_draw;
        input.glyphsUser = &playerGlyphs();
    }
    uint64_t size = 0;
    return vp_size(&input, &size);
}

// Every strict prefix of every example's array, each in an allocation of its
// own size so that the sanitizer sees any read past it.
TEST(PlayerReading, EveryTruncatedArrayIsRefused) {
    for (const std::string& name : exampleObjects()) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = arrayBytes(readFileBytes(examplePath(name)));
        // Length 0 is included and the full length is not, as the whole array is valid.
        for (size_t length = 0; length < bytes.size(); ++length) {
            std::unique_ptr<uint8_t[]> prefix(new uint8_t[length + 1]);
            std::memcpy(prefix.get(), bytes.data(), length);
            vp_input input{};
            input.object = prefix.get();
            input.objectLength = length;
            uint64_t size = 0;
            const int code = vp_size(&input, &size);
            // The code depends on where the cut falls: inside the object's own library it is
            // VP_ERR_LIBRARY, elsewhere VP_ERR_TRUNCATED.
            EXPECT_TRUE(code == VP_ERR_TRUNCATED || code == VP_ERR_LIBRARY)
                << "length " << length << ": " << code;
        }
    }
}

// Single bytes of the examples changed: the player refuses exactly when the
// modeler does, and otherwise builds the same. One example a case, so that
// ctest runs them side by side.
class CorruptedExample : public ::testing::TestWithParam<std::string> {};

TEST_P(CorruptedExample, AgreesWithTheCore) {
    // The fixed seed repeats the same positions and values on every run, so a failure can be
    // reproduced.
    Dice dice(77);
    const std::vector<uint8_t> image = readFileBytes(examplePath(GetParam()));
    for (int trial = 0; trial < 30; ++trial) {
        // Each trial starts again from the intact image, so changes never add up.
        std::vector<uint8_t> corrupted = image;
        // The first two bytes are left alone because agree strips them before the player reads the
        // object, so only the core would see a change there. For a 100-byte image the position
        // lies between 2 and 99.
        const size_t at = 2 + dice.below(static_cast<uint32_t>(image.size() - 2));
        corrupted[at] = dice.byte();
        EXPECT_TRUE(agree(corrupted)) << "byte " << at << " = " << int{corrupted[at]};
    }
}

INSTANTIATE_TEST_SUITE_P(PlayerReading, CorruptedExample, ::testing::ValuesIn(exampleObjects()),
                         [](const ::testing::TestParamInfo<std::string>& example) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the extension is cut and hyphens are replaced:
                             // bare-sphere.qdo becomes bare_sphere. The names must also stay
                             // unique after that.
                             std::string name = example.param.substr(0, example.param.find('.'));
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

// One row of the table below: the input to measure and the code vp_size must return for it.
struct CodeCase {
    const char* name;
    std::vector<uint8_t> object;
    std::vector<uint8_t> library;  // empty: none
    bool glyphs;
    int expected;
};

TEST(PlayerReading, ResultCodes) {
    const std::vector<uint8_t> sphere = {0, 1, 0, 0, 0, 50, 0, 50, 0, 50, 50, 16, 39, 16, 39};
    // The same as sphere except for four bytes set to 0xFF, which is enough to push the object
    // past the size limit.
    std::vector<uint8_t> huge = {0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 50, 50, 16, 39, 16, 39};
    // One 32 x 32 texture whose Text op draws "Hi".
    const std::vector<uint8_t> text = {1, 0,   0,   76,  15, 1, 5, 5,  1, 7,   255,
                                       0, 255, 255, 255, 1,  1, 0, 20, 3, 'H', 'i'};
    // Several rows differ in one respect only, so that the code can be put down to it: the text
    // object runs with and without glyphs, and the whole image with version 3 and version 2. A bad
    // library gives VP_ERR_LIBRARY inside the object but VP_ERR_LIBRARY_FILE when passed
    // separately.
    const CodeCase cases[] = {
        {"Empty", {}, {}, true, VP_ERR_TRUNCATED},
        {"HeaderOnly", {0, 1}, {}, true, VP_ERR_TRUNCATED},
        {"EmptyObject", {0, 0, 0}, {}, true, VP_OK},
        {"DefaultSphere", sphere, {}, true, VP_OK},
        {"WholeImageWrongVersion", {'O', 3, 0, 0, 0}, {}, true, VP_ERR_VERSION},
        {"WholeImageRightVersion", {'O', 2, 0, 0, 0}, {}, true, VP_OK},
        {"LibraryWrongMagic", {1, 0, 0, 77, 15, 0}, {}, true, VP_ERR_LIBRARY},
        {"LibraryWrongVersion", {1, 0, 0, 76, 14, 0}, {}, true, VP_ERR_LIBRARY},
        {"LibraryTruncated", {1, 0, 0, 76, 15, 1, 8, 8}, {}, true, VP_ERR_LIBRARY},
        {"SeparateLibraryBad", {0, 0, 0}, {76, 14, 0}, true, VP_ERR_LIBRARY_FILE},
        {"SeparateLibraryGood", {0, 0, 0}, {76, 15, 0}, true, VP_OK},
        {"TextWithoutGlyphs", text, {}, false, VP_ERR_NO_GLYPHS},
        {"TextWithGlyphs", text, {}, true, VP_OK},
        {"SphereBeyond32Bits", huge, {}, true, VP_ERR_TOO_LARGE},
        {"LayerTruncated",
         {0, 0, 1, 6, 200, 200, 200, 255, 1, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0},
         {},
         true,
         VP_ERR_TRUNCATED},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sizeOf(c.object, c.library.empty() ? nullptr : &c.library, c.glyphs), c.expected);
    }
}

TEST(PlayerReading, ArgumentsAndBlock) {
    const std::vector<uint8_t> rock = readFileBytes(examplePath("rock.qdo"));
    vp_input input{};
    uint64_t size = 0;
    EXPECT_EQ(vp_size(nullptr, &size), VP_ERR_ARGUMENT);
    // The object pointer is still null here while the length claims three bytes.
    input.objectLength = 3;
    EXPECT_EQ(vp_size(&input, &size), VP_ERR_ARGUMENT);
    input.object = rock.data();
    input.objectLength = rock.size();
    EXPECT_EQ(vp_size(&input, nullptr), VP_ERR_ARGUMENT);
    ASSERT_EQ(vp_size(&input, &size), VP_OK);
    std::vector<uint8_t> block(static_cast<size_t>(size));
    vp_player* player = nullptr;
    // One byte less than vp_size asked for must be refused, and the check below shows that the
    // caller's pointer is left null.
    EXPECT_EQ(vp_build(&player, block.data(), size - 1, &input), VP_ERR_BLOCK);
    EXPECT_EQ(player, nullptr);
    EXPECT_EQ(vp_build(nullptr, block.data(), size, &input), VP_ERR_ARGUMENT);
}

// A block of exactly vp_size bytes, at every alignment: the sanitizer sees any
// write past it.
TEST(PlayerReading, BuildStaysInsideABlockOfTheSizeItAskedFor) {
    for (const std::string& name : exampleObjects()) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> image = readFileBytes(examplePath(name));
        // No glyph callback is set, so an example with a Text texture would stop at the vp_size
        // check with VP_ERR_NO_GLYPHS.
        vp_input input{};
        input.object = image.data();
        input.objectLength = image.size();
        uint64_t size = 0;
        ASSERT_EQ(vp_size(&input, &size), VP_OK);
        // Shifts 0 to 7 cover every start address modulo 8. The allocation grows by the same
        // shift, so the block still ends exactly where the allocation does.
        for (size_t shift = 0; shift < 8; ++shift) {
            std::unique_ptr<uint8_t[]> block(new uint8_t[static_cast<size_t>(size) + shift]);
            vp_player* player = nullptr;
            ASSERT_EQ(vp_build(&player, block.get() + shift, size, &input), VP_OK);
            // Morphing writes to the player as well, so it is run at each alignment too.
            ASSERT_EQ(vp_morph(player, 0.5f), VP_OK);
        }
    }
}

TEST(PlayerReading, MorphOutsideTheSliderIsRefused) {
    const std::vector<uint8_t> image = readFileBytes(examplePath("morph.qdo"));
    std::unique_ptr<PlayerObject> built = buildInPlayer(image);
    ASSERT_EQ(built->code, VP_OK);
    // Both values lie just outside the range from 0 to 1, whose ends are themselves valid
    // positions.
    EXPECT_EQ(vp_morph(built->player, -0.01f), VP_ERR_ARGUMENT);
    EXPECT_EQ(vp_morph(built->player, 1.01f), VP_ERR_ARGUMENT);
    // An empty object still builds, but has no stage to blend, so even a position within the range
    // is refused. Its result is an empty mesh rather than null, while asking for stage 0 gives
    // null.
    std::unique_ptr<PlayerObject> empty = buildInPlayer({0, 0, 0});
    EXPECT_EQ(vp_morph(empty->player, 0.5f), VP_ERR_ARGUMENT);
    EXPECT_EQ(vp_stage(empty->player, 0), nullptr);
    EXPECT_EQ(vp_result(empty->player)->vertexCount, 0u);
}

}  // namespace
}  // namespace vorpel::testing
