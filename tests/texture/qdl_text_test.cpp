// Texture libraries as text: golden text both ways, dump then build byte for
// byte on the shipped libraries and on random ones (foreign kinds, every
// byte of every block, texts with zeros and odd bytes), and every kind of
// recipe error with its line, leaving the output untouched.

#include "texture/qdl_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fileio/object_file.h"
#include "texture/qdl_codec.h"

namespace vorpel {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes built(const std::string& recipe) {
    Bytes stream;
    RecipeError error;
    EXPECT_TRUE(BuildQdlFromText(stream, recipe, error))
        << "line " << error.line << ": " << error.message;
    return stream;
}

std::string dumped(const Bytes& stream) {
    std::string text;
    EXPECT_EQ(DumpQdlText(text, stream.data(), stream.size()).code, kQdlRead);
    return text;
}

void expectRoundTrip(const Bytes& stream, const std::string& what) {
    const std::string text = dumped(stream);
    EXPECT_EQ(built(text), stream) << what << "\n" << text;
}

// The stream example of the library format, as a recipe: one Solid texture,
// then a Text op in Verdana.
const char* const kGoldenRecipe =
    "# Vorpel texture library, 2 textures. Build it with: vorpel-cli qdl build RECIPE --out "
    "LIB.QDL\n"
    "\n"
    "texture 256x256  # id 0\n"
    "  Solid opacity=255 blendMode=Add red=255 green=0 blue=0\n"
    "\n"
    "texture 32x512  # id 1\n"
    "  Text opacity=255 blendMode=Add red=255 green=255 blue=255 x=10 y=20 font=Verdana "
    "cellHeight=32 characters=\"Hi\"\n"
    "  Emboss\n";
const Bytes kGoldenStream = {0x4C, 0x0F, 0x02, 0x08, 0x08, 0x01, 0x00, 0xFF, 0x00, 0xFF,
                             0x00, 0x00, 0x05, 0x09, 0x02, 0x07, 0xFF, 0x00, 0xFF, 0xFF,
                             0xFF, 0x0A, 0x14, 0x01, 0x20, 0x03, 0x48, 0x69, 0x6D};

TEST(QdlText, GoldenRecipeBothWays) {
    EXPECT_EQ(built(kGoldenRecipe), kGoldenStream);
    EXPECT_EQ(dumped(kGoldenStream), kGoldenRecipe);
}

TEST(QdlText, BuildsTheSameLibraryAsTheStream) {
    TextureLibrary fromText;
    RecipeError error;
    ASSERT_TRUE(BuildLibraryFromText(fromText, kGoldenRecipe, error)) << error.message;
    TextureLibrary fromStream;
    ASSERT_EQ(ReadLibrary(fromStream, kGoldenStream.data(), kGoldenStream.size()).code, kQdlRead);
    ASSERT_EQ(fromText.count(), 2u);
    for (uint32_t id = 0; id < 2; ++id) {
        EXPECT_EQ(fromText.texture(id).recipe, fromStream.texture(id).recipe) << id;
        EXPECT_EQ(fromText.texture(id).image.width, fromStream.texture(id).image.width) << id;
        EXPECT_EQ(fromText.texture(id).image.height, fromStream.texture(id).image.height) << id;
        EXPECT_TRUE(fromText.texture(id).image.hasPixels()) << id;
    }
}

// What a hand-written recipe may leave out or write loosely.
TEST(QdlText, CommentsCaseDefaultsAndLineEnds) {
    const Bytes plain = built(
        "texture 64x64\n"
        "Cells opacity=255 blendMode=Add metric=0 redCellSize=1 greenCellSize=1 blueCellSize=1 "
        "redSeed=0 greenSeed=0 blueSeed=0\n"
        "Clouds blendMode=Multiply redOctaves=3 greenOctaves=3 blueOctaves=3 redSeed=0 "
        "greenSeed=0 blueSeed=0\n"
        "Text red=255 green=255 blue=255 x=0 y=0 font=Arial cellHeight=50 characters=\"a#b\"\n"
        "Waves colourA=0,0,0 colourB=1,2,3\n"
        "BoxBlur\n");
    const Bytes loose = built(
        "# a comment line\r\n"
        "\r\n"
        "TEXTURE 64X64   # trailing comment\r\n"
        "\tcells\r\n"
        "   clouds blendmode=multiply REDOCTAVES=3 greenOctaves=3 blueOctaves=3#no space\r\n"
        "text font=ARIAL characters=\"a#b\" # a '#' inside quotes is a character\r\n"
        "waves colourB=1,2,3\r\n"
        "boxblur");
    EXPECT_EQ(loose, plain);
}

// length counts the terminator: no characters= stores length 0, an empty
// string length 1, and the stored bytes (zeros and all) come back exactly.
TEST(QdlText, TextLengthAndBytes) {
    struct Case {
        const char* name;
        const char* characters;  // the parameter as written, or null for none
        Bytes expected;          // length, then the stored characters
    };
    const Case cases[] = {
        {"NoCharacters", nullptr, {0}},
        {"Empty", "\"\"", {1}},
        {"Escapes", "\"\\\"\\\\\\x00\\xff\"", {5, '"', '\\', 0, 0xFF}},
        {"TrailingZeros", "\"ok\\x00\\x00\"", {5, 'o', 'k', 0, 0}},
    };
    for (const Case& c : cases) {
        std::string recipe = "texture 32x32\nText";
        if (c.characters) recipe += std::string(" characters=") + c.characters;
        const Bytes stream = built(recipe);
        const size_t lengthAt = 3 + 3 + 3 + 7;  // header, texture, kind/opacity/blend, 7 fields
        ASSERT_GE(stream.size(), lengthAt) << c.name;
        EXPECT_EQ(Bytes(stream.begin() + lengthAt, stream.end()), c.expected) << c.name;
        expectRoundTrip(stream, c.name);
    }
}

TEST(QdlText, ShippedLibrariesRoundTrip) {
    size_t checked = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(VORPEL_EXAMPLES_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".qdl") {
            expectRoundTrip(readBytes(entry.path()), entry.path().string());
            ++checked;
        } else if (extension == ".qdo") {
            CModelObject object;
            ObjectFile file(entry.path().string(), object);
            ASSERT_EQ(file.loadFile(TexturePixels::Skip), kQdoRead) << entry.path();
            Bytes stream;
            ASSERT_TRUE(WriteLibrary(object.textures, stream));
            expectRoundTrip(stream, entry.path().string());
            ++checked;
        }
    }
    EXPECT_GE(checked, 3u);
}

// Our own draws from a fixed engine, so the libraries are the same on every
// platform.
class RandomBytes {
  public:
    explicit RandomBytes(uint32_t seed) : engine_(seed) {}
    uint8_t byte() { return static_cast<uint8_t>(engine_() >> 24); }
    uint32_t below(uint32_t bound) { return static_cast<uint32_t>(engine_() % bound); }

  private:
    std::mt19937 engine_;
};

// Every kind code, known or not, with every byte of its block random: the
// dump must carry each one, whatever the engine makes of it.
TextureOp randomOp(RandomBytes& random) {
    const uint8_t kinds[] = {Solid,      Noise, Clouds, Cells,      Plasma,
                             RadialGlow, Waves, Text,   XorPattern, CustomKernel};
    TextureOp op;
    const uint32_t pick = random.below(4);
    op.kind = pick == 0   ? random.byte()
              : pick == 1 ? static_cast<uint8_t>(100 + random.below(13))
                          : kinds[random.below(std::size(kinds))];
    op.opacity = random.byte();
    op.blendMode = random.below(2) ? random.byte() : static_cast<uint8_t>(random.below(10));
    uint8_t block[TextParams::kSize];
    for (uint8_t& byte : block) byte = random.byte();
    op.radialGlow.read(block);
    op.solid.read(block);
    op.noise.read(block);
    op.clouds.read(block);
    op.cells.read(block);
    op.plasma.read(block);
    op.waves.read(block);
    op.xorPattern.read(block);
    op.customKernel.read(block);
    op.text.read(block);
    op.text.length = static_cast<uint8_t>(random.below(3) == 0 ? random.below(3) : random.byte());
    return op;
}

TEST(QdlText, RandomLibrariesRoundTrip) {
    const uint16_t sizes[] = {32, 64, 128, 256, 512};
    RandomBytes random(20240611);
    for (int round = 0; round < 60; ++round) {
        TextureLibrary library;
        library.textures.resize(random.below(6));
        for (Texture& texture : library.textures) {
            texture.image.width = sizes[random.below(5)];
            texture.image.height = sizes[random.below(5)];
            texture.recipe.resize(random.below(12));
            for (TextureOp& op : texture.recipe) op = randomOp(random);
        }
        Bytes stream;
        ASSERT_TRUE(WriteLibrary(library, stream));
        expectRoundTrip(stream, "round " + std::to_string(round));
    }
}

TEST(QdlText, LargestCountsRoundTrip) {
    TextureLibrary library;
    library.textures.resize(255);
    for (Texture& texture : library.textures) texture.image.width = texture.image.height = 32;
    library.texture(254).recipe.assign(255, TextureOp(Emboss));
    Bytes stream;
    ASSERT_TRUE(WriteLibrary(library, stream));
    expectRoundTrip(stream, "255 textures, 255 ops");
}

std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

struct ErrorCase {
    const char* name;
    std::string recipe;
    size_t line;
    const char* message;  // a part of the message
};

TEST(QdlText, ErrorsNameTheLineAndTheFault) {
    const std::string longText = "Text characters=\"" + std::string(254, 'w') + "\"\n";
    const ErrorCase cases[] = {
        {"UnknownOperation", "texture 32x32\nEmboss\nClods\n", 3, "unknown operation 'Clods'"},
        {"OutOfRange", "texture 32x32\n\nClouds redOctaves=256\n", 3,
         "redOctaves=256 is out of range (0..255)"},
        {"NegativeOutOfRange", "texture 32x32\nCustomKernel kernel=0,0,0,0,-129,0,0,0,0\n", 2,
         "kernel=-129 is out of range (-128..127)"},
        {"Sixteen bit out of range", "texture 32x32\nPlasma offset=65536\n", 2,
         "offset=65536 is out of range (0..65535)"},
        {"MissingSize", "# library\ntexture\n", 2, "missing size"},
        {"WrongSize", "texture 300x256\n", 1, "each 32, 64, 128, 256 or 512"},
        {"MoreThan255Textures", repeated("texture 32x32\n", 256), 256, "more than 255 textures"},
        {"MoreThan255Operations", "texture 32x32\n" + repeated("Emboss\n", 256), 257,
         "more than 255 operations in the texture of line 1"},
        {"StreamTooLong", "texture 32x32\n" + repeated(longText, 248), 249,
         "grows past 65535 bytes"},
        {"OperationBeforeTexture", "Emboss\n", 1, "before the first texture"},
        {"UnknownParameter", "texture 32x32\nEmboss opacity=3\n", 2,
         "Emboss has no parameter 'opacity' (its parameters: none)"},
        {"GivenTwice", "texture 32x32\nSolid red=1 red=2\n", 2, "'red' is given twice"},
        {"NotANumber", "texture 32x32\nSolid red=lots\n", 2, "red: 'lots' is not a number"},
        {"UnknownValueName", "texture 32x32\nSolid blendMode=Screen\n", 2,
         "'Screen' is not a number or one of Add, Subtract"},
        {"TooFewValues", "texture 32x32\nWaves colourA=1,2\n", 2, "colourA takes 3 values"},
        {"TooManyValues", "texture 32x32\nWaves colourA=1,2,3,4\n", 2, "colourA takes 3 values"},
        {"NoEquals", "texture 32x32\nSolid red\n", 2, "expected name=value, found 'red'"},
        {"UnclosedString", "texture 32x32\nText characters=\"Hi\n", 2, "not closed"},
        {"UnquotedCharacters", "texture 32x32\nText characters=Hi\n", 2, "quoted string"},
        {"UnknownEscape", "texture 32x32\nText characters=\"\\n\"\n", 2, "unknown escape"},
        {"ByteBeyondAscii", "texture 32x32\nText characters=\"caf\xC3\xA9\"\n", 2, "\\xC3"},
        {"TextTooLong", "texture 32x32\nText characters=\"" + std::string(255, 'w') + "\"\n", 2,
         "at most 254 are stored"},
        {"UnknownWithoutKind", "texture 32x32\nUnknown opacity=1\n", 2, "needs kind=CODE"},
        {"UnknownOfAKnownKind", "texture 32x32\nUnknown kind=7\n", 2,
         "kind 7 is Text: write Text instead"},
        {"UnknownFilterHasNoOpacity", "texture 32x32\nUnknown kind=200 opacity=1\n", 2,
         "has no parameter 'opacity'"},
        {"SizeLineWithMore", "texture 32x32 Emboss\n", 1, "holds only its size"},
    };
    for (const ErrorCase& c : cases) {
        Bytes stream = {1, 2, 3};
        RecipeError error;
        EXPECT_FALSE(BuildQdlFromText(stream, c.recipe, error)) << c.name;
        EXPECT_EQ(error.line, c.line) << c.name << ": " << error.message;
        EXPECT_NE(error.message.find(c.message), std::string::npos)
            << c.name << ": " << error.message;
        EXPECT_EQ(stream, (Bytes{1, 2, 3})) << c.name;

        TextureLibrary library;
        library.textures.resize(1);
        library.texture(0).recipe = {TextureOp(Sharpen)};
        EXPECT_FALSE(BuildLibraryFromText(library, c.recipe, error)) << c.name;
        ASSERT_EQ(library.count(), 1u) << c.name;
        EXPECT_EQ(library.texture(0).recipe, std::vector<TextureOp>{TextureOp(Sharpen)}) << c.name;
    }
}

// Just inside each limit builds; the error cases above sit one past it.
TEST(QdlText, LimitsThemselvesBuild) {
    const std::string longText = "Text characters=\"" + std::string(254, 'w') + "\"\n";
    EXPECT_EQ(built(repeated("texture 32x32\n", 255)).size(), 3u + 255 * 3);
    EXPECT_EQ(built("texture 32x32\n" + repeated("Emboss\n", 255)).size(), 3u + 3 + 255);
    EXPECT_EQ(built("texture 32x32\n" + repeated(longText, 247)).size(), 3u + 3 + 247 * 265);
}

// The shipped libraries are kept as recipes; the QDL beside each is
// committed for a checkout that has not been built, and must not drift.
TEST(QdlText, CommittedLibrariesAreTheBuildsOfTheirRecipes) {
    size_t recipes = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(VORPEL_EXAMPLES_DIR)) {
        const std::string name = entry.path().filename().string();
        const std::string suffix = ".qdl.txt";
        if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix) {
            continue;
        }
        ++recipes;
        const Bytes recipe = readBytes(entry.path());
        const fs::path library = entry.path().parent_path() / name.substr(0, name.size() - 4);
        ASSERT_TRUE(fs::exists(library)) << library;
        EXPECT_EQ(built(std::string(recipe.begin(), recipe.end())), readBytes(library)) << name;
    }
    EXPECT_GE(recipes, 2u);
}

// The showcase holds 16 textures or more and uses every generator, every
// filter, and Text in each of its three fonts.
TEST(QdlText, ShowcaseUsesEveryOperationAndFont) {
    const Bytes stream = readBytes(fs::path(VORPEL_EXAMPLES_DIR) / "showcase.qdl");
    TextureLibrary library;
    ASSERT_EQ(ReadLibrary(library, stream.data(), stream.size()).code, kQdlRead);
    EXPECT_GE(library.count(), 16u);
    std::vector<int> kinds;
    std::vector<int> fonts;
    for (const Texture& texture : library.textures) {
        for (const TextureOp& op : texture.recipe) {
            kinds.push_back(op.kind);
            if (op.kind == Text) fonts.push_back(op.text.font);
        }
    }
    const auto uses = [](const std::vector<int>& values, int value) {
        return std::find(values.begin(), values.end(), value) != values.end();
    };
    for (int kind = 0; kind < 256; ++kind) {
        const std::string name = textureOpKindName(static_cast<uint8_t>(kind));
        if (name != "Unknown") {
            EXPECT_TRUE(uses(kinds, kind)) << name;
        }
    }
    for (int font : {FontArial, FontVerdana, FontCourier}) EXPECT_TRUE(uses(fonts, font)) << font;
}

}  // namespace
}  // namespace vorpel
