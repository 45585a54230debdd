// The texture library stream: golden bytes both ways, round trips of every
// kind (unknown ones too), the 8-bit and 16-bit limits, and truncated input
// read from exactly-sized allocations so that the sanitizer sees any overrun.

#include "texture/qdl_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "texture/texture_library.h"
#include "texture/texture_op.h"

namespace vorpel {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(std::initializer_list<int> values) {
    Bytes bytes;
    for (int value : values) bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes written(const TextureLibrary& library) {
    Bytes out;
    EXPECT_TRUE(WriteLibrary(library, out));
    return out;
}

void expectSameLibrary(const TextureLibrary& actual, const TextureLibrary& expected) {
    ASSERT_EQ(actual.count(), expected.count());
    for (uint32_t id = 0; id < expected.count(); ++id) {
        const Texture& a = actual.texture(id);
        const Texture& e = expected.texture(id);
        EXPECT_EQ(a.recipe, e.recipe) << "texture " << id;
        EXPECT_EQ(a.image.width, e.image.width) << "texture " << id;
        EXPECT_EQ(a.image.height, e.image.height) << "texture " << id;
        EXPECT_EQ(a.image.glName, e.image.glName) << "texture " << id;
        EXPECT_EQ(a.image.pixels, e.image.pixels) << "texture " << id;
    }
}

// A library that a failed read must leave alone: two textures, one generated.
TextureLibrary previousLibrary() {
    TextureLibrary library;
    library.textures.resize(2);
    TextureOp fill(CustomKernel);
    fill.customKernel.kernel = {};
    fill.customKernel.divisor = 1;
    fill.customKernel.bias = 33;
    library.texture(0).SetSize(32, 64);
    library.texture(0).recipe = {fill};
    library.texture(0).image.glName = 7;
    EXPECT_TRUE(library.texture(0).GenerateTexture());
    library.texture(1).recipe = {TextureOp(Greyscale)};
    return library;
}

const Bytes kSolidLibrary =
    bytesOf({0x4C, 0x0F, 0x01, 0x08, 0x08, 0x01, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00});
const Bytes kTextOp =
    bytesOf({0x07, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x0A, 0x14, 0x01, 0x20, 0x03, 0x48, 0x69});

Bytes libraryOfOneTexture(uint8_t widthCode, uint8_t heightCode, uint8_t opCount,
                          const Bytes& ops) {
    return concat({bytesOf({0x4C, 0x0F, 0x01, widthCode, heightCode, opCount}), ops});
}

TEST(QdlCodec, SolidLibraryGoldenBytesBothWays) {
    TextureLibrary library;
    const LibraryReadResult result =
        ReadLibrary(library, kSolidLibrary.data(), kSolidLibrary.size());
    ASSERT_EQ(result.code, kQdlRead);
    EXPECT_EQ(result.consumed, kSolidLibrary.size());
    EXPECT_EQ(result.error, QdlError::None);
    ASSERT_EQ(library.count(), 1u);
    TextureOp expectedOp(Solid);
    expectedOp.solid = {255, 0, 0};
    EXPECT_EQ(library.texture(0).recipe, std::vector<TextureOp>{expectedOp});
    EXPECT_EQ(library.texture(0).image.width, 256);
    EXPECT_EQ(library.texture(0).image.height, 256);
    EXPECT_EQ(library.texture(0).image.pixels, Bytes(196608, 0));

    TextureLibrary built;
    built.textures.resize(1);
    built.texture(0).recipe = {expectedOp};
    EXPECT_EQ(written(built), kSolidLibrary);
}

TEST(QdlCodec, TextOpGoldenBytesBothWays) {
    const Bytes stream = libraryOfOneTexture(8, 8, 1, kTextOp);
    TextureLibrary library;
    const LibraryReadResult result = ReadLibrary(library, stream.data(), stream.size());
    ASSERT_EQ(result.code, kQdlRead);
    EXPECT_EQ(result.consumed, stream.size());

    TextureOp expected(Text);
    expected.text.red = expected.text.green = expected.text.blue = 255;
    expected.text.x = 10;
    expected.text.y = 20;
    expected.text.font = FontVerdana;
    expected.text.cellHeight = 32;
    expected.text.length = 3;
    expected.text.characters[0] = 'H';
    expected.text.characters[1] = 'i';
    ASSERT_EQ(library.texture(0).recipe.size(), 1u);
    EXPECT_EQ(library.texture(0).recipe[0], expected);
    EXPECT_EQ(written(library), stream);
}

TEST(QdlCodec, EmptyLibraryReplacesThePreviousOne) {
    TextureLibrary library = previousLibrary();
    const Bytes stream = bytesOf({0x4C, 0x0F, 0x00});
    const LibraryReadResult result = ReadLibrary(library, stream.data(), stream.size());
    EXPECT_EQ(result.code, kQdlRead);
    EXPECT_EQ(result.consumed, 3u);
    EXPECT_EQ(library.count(), 0u);
    EXPECT_EQ(written(library), stream);
}

TEST(QdlCodec, HeaderFailuresLeaveThePreviousLibrary) {
    struct Case {
        const char* name;
        Bytes stream;
        int code;
        QdlError error;
    };
    const Case cases[] = {
        {"WrongVersion", bytesOf({0x4C, 0x0E}), kQdlWrongVersion, QdlError::WrongVersion},
        {"WrongVersionWithRecords",
         concat({bytesOf({0x4C, 0x10}), Bytes(kSolidLibrary.begin() + 2, kSolidLibrary.end())}),
         kQdlWrongVersion, QdlError::WrongVersion},
        {"WrongMagic", bytesOf({0x4D}), kQdlNotValid, QdlError::WrongMagic},
        {"ObjectFileKind", bytesOf({0x4F, 0x02, 0x00, 0x01, 0x01}), kQdlNotValid,
         QdlError::WrongMagic},
        {"Empty", Bytes{}, kQdlNotValid, QdlError::Truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureLibrary library = previousLibrary();
        const LibraryReadResult result = ReadLibrary(library, c.stream.data(), c.stream.size());
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.consumed, 0u);
        expectSameLibrary(library, previousLibrary());
    }
}

TEST(QdlCodec, SizeCodesReadAndWrite) {
    struct Case {
        uint8_t code;
        uint16_t size;
        uint8_t writtenCode;
    };
    const Case cases[] = {{5, 32, 5},  {6, 64, 6},   {7, 128, 7}, {8, 256, 8},  {9, 512, 9},
                          {4, 256, 8}, {10, 256, 8}, {0, 256, 8}, {255, 256, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        const Bytes stream = libraryOfOneTexture(c.code, 7, 0, {});
        TextureLibrary library;
        ASSERT_EQ(ReadLibrary(library, stream.data(), stream.size()).code, kQdlRead);
        const TextureImage& image = library.texture(0).image;
        EXPECT_EQ(image.width, c.size);
        EXPECT_EQ(image.height, 128);
        EXPECT_EQ(image.pixels.size(), size_t{3} * c.size * 128);
        EXPECT_EQ(written(library), libraryOfOneTexture(c.writtenCode, 7, 0, {}));
    }
}

TEST(QdlCodec, SizesWithoutACodeAreWrittenAs256) {
    TextureLibrary library;
    library.textures.resize(1);
    library.texture(0).SetSize(100, 0);
    EXPECT_EQ(written(library), libraryOfOneTexture(8, 8, 0, {}));
}

TEST(QdlCodec, EmptyTextureRecordGeneratesBlack256) {
    const Bytes stream = libraryOfOneTexture(8, 8, 0, {});
    TextureLibrary library = previousLibrary();
    ASSERT_EQ(ReadLibrary(library, stream.data(), stream.size()).code, kQdlRead);
    ASSERT_TRUE(library.GenerateAll());
    EXPECT_EQ(library.texture(0).image.pixels, Bytes(196608, 0));
}

TEST(QdlCodec, RecordSizesByKind) {
    struct Case {
        const char* name;
        Bytes op;
    };
    const Case cases[] = {
        {"FilterGreyscale", bytesOf({100})},
        {"FilterBoxBlurWide", bytesOf({112})},
        {"UnknownFilter113", bytesOf({113})},
        {"UnknownFilter255", bytesOf({255})},
        {"UnknownGenerator9", bytesOf({9, 128, 3})},
        {"UnknownGenerator99", bytesOf({99, 0, 12})},
        {"CustomKernel", bytesOf({150, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
        {"TextLength0", bytesOf({7, 255, 0, 1, 2, 3, 4, 5, 6, 7, 0})},
        {"TextLength1", bytesOf({7, 255, 0, 1, 2, 3, 4, 5, 6, 7, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two copies of the op, so a wrong size misreads the second one.
        const Bytes stream = libraryOfOneTexture(8, 8, 2, concat({c.op, c.op}));
        TextureLibrary library;
        const LibraryReadResult result = ReadLibrary(library, stream.data(), stream.size());
        ASSERT_EQ(result.code, kQdlRead);
        EXPECT_EQ(result.consumed, stream.size());
        ASSERT_EQ(library.texture(0).recipe.size(), 2u);
        EXPECT_EQ(library.texture(0).recipe[0], library.texture(0).recipe[1]);
        EXPECT_EQ(library.texture(0).recipe[0].kind, c.op[0]);
        EXPECT_EQ(written(library), stream);
    }
}

TEST(QdlCodec, ShortTextReadsBackEmptyAndKeepsOtherBlocksAtDefaults) {
    const Bytes stream = libraryOfOneTexture(8, 8, 1, bytesOf({7, 200, 5, 1, 2, 3, 4, 5, 6, 7, 1}));
    TextureLibrary library;
    ASSERT_EQ(ReadLibrary(library, stream.data(), stream.size()).code, kQdlRead);
    TextureOp expected(Text);
    expected.opacity = 200;
    expected.blendMode = 5;
    expected.text.red = 1, expected.text.green = 2, expected.text.blue = 3;
    expected.text.x = 4, expected.text.y = 5, expected.text.font = 6, expected.text.cellHeight = 7;
    expected.text.length = 1;
    EXPECT_EQ(library.texture(0).recipe[0], expected);
    EXPECT_EQ(library.texture(0).recipe[0].text.characters[0], 0);
}

// Every known kind with distinct parameter bytes, unknown kinds of both kinds
// of range, and a text with a zero inside it.
Bytes everyKindStream() {
    const Bytes ops = concat({
        bytesOf({Solid, 11, 1, 1, 2, 3}),
        bytesOf({Noise, 12, 2, 4, 5, 6}),
        bytesOf({Clouds, 13, 3, 1, 2, 3, 4, 5, 6}),
        bytesOf({Cells, 14, 4, 2, 9, 8, 7, 6, 5, 4}),
        bytesOf({Plasma, 15, 5,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                 10,     11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}),
        bytesOf({RadialGlow, 16, 6, 7, 6, 5, 1, 1, 200, 3}),
        bytesOf({Waves, 17, 7, 1, 2, 3, 4, 5, 6, 1, 0, 3, 4}),
        bytesOf({Text, 18, 8, 9, 8, 7, 6, 5, 2, 40, 6, 'A', 0, 'B', 'C', 'D'}),
        bytesOf({XorPattern, 19, 9, 30, 20, 10}),
        bytesOf({9, 20, 10}),
        bytesOf({99, 21, 11}),
        bytesOf({Greyscale}),
        bytesOf({Polar}),
        bytesOf({BlurDiamond}),
        bytesOf({MotionBlur}),
        bytesOf({EdgeDiagonal}),
        bytesOf({EdgeDetect}),
        bytesOf({Sharpen}),
        bytesOf({SharpenWide}),
        bytesOf({EdgeInvert}),
        bytesOf({Emboss}),
        bytesOf({EmbossWide}),
        bytesOf({BoxBlur}),
        bytesOf({BoxBlurWide}),
        bytesOf({CustomKernel, 0xFF, 0x80, 0x7F, 0, 1, 2, 3, 4, 5, 0, 255}),
        bytesOf({113}),
        bytesOf({200}),
    });
    const uint8_t opCount = 27;
    return concat({bytesOf({0x4C, 0x0F, 0x03}), bytesOf({5, 9, opCount}), ops, bytesOf({6, 7, 0}),
                   bytesOf({9, 7, 2}), bytesOf({Solid, 255, 0, 255, 0, 0}), kTextOp});
}

TEST(QdlCodec, EveryKindRoundTripsByteForByte) {
    const Bytes stream = everyKindStream();
    TextureLibrary library;
    const LibraryReadResult result = ReadLibrary(library, stream.data(), stream.size());
    ASSERT_EQ(result.code, kQdlRead);
    EXPECT_EQ(result.consumed, stream.size());
    ASSERT_EQ(library.count(), 3u);
    EXPECT_EQ(library.texture(0).opCount(), 27);
    EXPECT_EQ(library.texture(0).image.width, 32);
    EXPECT_EQ(library.texture(0).image.height, 512);
    EXPECT_EQ(library.texture(0).recipe[3].cells.blueSeed, 4);
    EXPECT_EQ(library.texture(0).recipe[4].plasma.phaseA, 0x0201);
    EXPECT_EQ(library.texture(0).recipe[24].customKernel.kernel[0], -1);
    EXPECT_EQ(library.texture(0).recipe[24].customKernel.kernel[1], -128);
    EXPECT_EQ(written(library), stream);
}

TEST(QdlCodec, TrailingBytesAreNotConsumed) {
    const Bytes stream = concat({kSolidLibrary, bytesOf({0x01, 0x02, 0x03, 0x4C})});
    TextureLibrary library;
    const LibraryReadResult result = ReadLibrary(library, stream.data(), stream.size());
    EXPECT_EQ(result.code, kQdlRead);
    EXPECT_EQ(result.consumed, kSolidLibrary.size());
}

TEST(QdlCodec, EveryTruncatedPrefixIsRejectedAndChangesNothing) {
    const Bytes stream = everyKindStream();
    for (size_t length = 0; length < stream.size(); ++length) {
        SCOPED_TRACE("prefix of " + std::to_string(length) + " bytes");
        // Exactly the prefix on the heap: reading one byte further is an overrun.
        const Bytes prefix(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(length));
        TextureLibrary library = previousLibrary();
        const LibraryReadResult result = ReadLibrary(library, prefix.data(), prefix.size());
        EXPECT_EQ(result.code, kQdlNotValid);
        EXPECT_EQ(result.error, QdlError::Truncated);
        expectSameLibrary(library, previousLibrary());
    }
}

TEST(QdlCodec, Library255TexturesRoundTrips) {
    Bytes stream = bytesOf({0x4C, 0x0F, 255});
    for (int t = 0; t < 255; ++t) {
        const Bytes record =
            bytesOf({5 + t % 5, 9 - t % 5, 2, Solid, t, t % 10, t, 255 - t, 7, 100 + t % 13});
        stream.insert(stream.end(), record.begin(), record.end());
    }
    TextureLibrary library;
    const LibraryReadResult result = ReadLibrary(library, stream.data(), stream.size());
    ASSERT_EQ(result.code, kQdlRead);
    EXPECT_EQ(result.consumed, stream.size());
    EXPECT_EQ(library.count(), 255u);
    EXPECT_EQ(written(library), stream);
}

// 255 Plasma ops take 3 + 255 * 24 bytes, so eleven such textures pass 65535.
Bytes longTextureRecord() {
    Bytes record = bytesOf({8, 8, 255});
    for (int op = 0; op < 255; ++op) {
        record.push_back(Plasma);
        record.insert(record.end(), 23, static_cast<uint8_t>(op));
    }
    return record;
}

TEST(QdlCodec, StreamsPastTheSixteenBitLimitAreRejected) {
    Bytes stream = bytesOf({0x4C, 0x0F, 11});
    for (int t = 0; t < 11; ++t) {
        const Bytes record = longTextureRecord();
        stream.insert(stream.end(), record.begin(), record.end());
    }
    ASSERT_GT(stream.size(), kQdlMaxStreamLength);
    TextureLibrary library = previousLibrary();
    const LibraryReadResult result = ReadLibrary(library, stream.data(), stream.size());
    EXPECT_EQ(result.code, kQdlNotValid);
    EXPECT_EQ(result.error, QdlError::TooLong);
    expectSameLibrary(library, previousLibrary());
}

TEST(QdlCodec, LongDataHoldingAShortStreamReads) {
    Bytes data = kSolidLibrary;
    data.resize(70000, 0xAB);
    TextureLibrary library;
    const LibraryReadResult result = ReadLibrary(library, data.data(), data.size());
    EXPECT_EQ(result.code, kQdlRead);
    EXPECT_EQ(result.consumed, kSolidLibrary.size());
}

TEST(QdlCodec, WriteRefusesWhatTheStreamCannotHold) {
    const Bytes before = bytesOf({1, 2, 3});
    auto expectRefused = [&](const TextureLibrary& library, const char* name) {
        Bytes out = before;
        EXPECT_FALSE(WriteLibrary(library, out)) << name;
        EXPECT_EQ(out, before) << name;
    };

    TextureLibrary tooManyTextures;
    tooManyTextures.textures.resize(256);
    expectRefused(tooManyTextures, "256 textures");

    TextureLibrary tooManyOps;
    tooManyOps.textures.resize(1);
    tooManyOps.texture(0).recipe.resize(256, TextureOp(Greyscale));
    expectRefused(tooManyOps, "256 ops");

    TextureLibrary tooLong;
    tooLong.textures.resize(11);
    for (Texture& texture : tooLong.textures) texture.recipe.resize(255, TextureOp(Plasma));
    expectRefused(tooLong, "stream over 65535 bytes");

    // Ten such textures fit: 3 + 10 * 6123 bytes.
    tooLong.textures.resize(10);
    Bytes out;
    EXPECT_TRUE(WriteLibrary(tooLong, out));
    EXPECT_EQ(out.size(), 3u + 10u * 6123u);
}

TEST(QdlCodec, ReadTextureAndWriteTextureWorkOnOneRecord) {
    const Bytes record = concat(
        {bytesOf({6, 5, 2}), kTextOp, bytesOf({CustomKernel, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 9})});
    Texture texture;
    EXPECT_EQ(ReadTexture(texture, record.data(), record.size()), record.size());
    EXPECT_EQ(texture.image.width, 64);
    EXPECT_EQ(texture.image.height, 32);
    EXPECT_EQ(texture.opCount(), 2);
    Bytes out = bytesOf({0xEE});
    ASSERT_TRUE(WriteTexture(texture, out));
    EXPECT_EQ(out, concat({bytesOf({0xEE}), record}));

    // A record that does not fit reads nothing and changes nothing.
    Texture untouched;
    untouched.recipe = {TextureOp(Polar)};
    const Bytes shortRecord(record.begin(), record.end() - 1);
    EXPECT_EQ(ReadTexture(untouched, shortRecord.data(), shortRecord.size()), 0u);
    EXPECT_EQ(untouched.recipe, std::vector<TextureOp>{TextureOp(Polar)});
    EXPECT_EQ(untouched.image.width, 256);
}

TEST(QdlCodec, ReadLibraryFile) {
    const std::filesystem::path directory = testing::TempDir();
    const std::filesystem::path path = directory / "vorpel_qdl_codec_test.qdl";
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(kSolidLibrary.data()),
                   static_cast<std::streamsize>(kSolidLibrary.size()));
    }
    TextureLibrary library;
    LibraryReadResult result = ReadLibraryFile(library, path.string());
    EXPECT_EQ(result.code, kQdlRead);
    EXPECT_EQ(result.consumed, kSolidLibrary.size());
    EXPECT_EQ(written(library), kSolidLibrary);
    std::filesystem::remove(path);

    for (const std::filesystem::path& unreadable : {directory / "no_such_file.qdl", directory}) {
        SCOPED_TRACE(unreadable.string());
        TextureLibrary previous = previousLibrary();
        result = ReadLibraryFile(previous, unreadable.string());
        EXPECT_EQ(result.code, kQdlNotValid);
        EXPECT_EQ(result.error, QdlError::CannotOpen);
        expectSameLibrary(previous, previousLibrary());
    }
}

TEST(QdlCodec, ErrorDescriptions) {
    EXPECT_STREQ(describeQdlError(QdlError::WrongMagic),
                 "not a texture library (wrong first byte)");
    EXPECT_STREQ(describeQdlError(QdlError::WrongVersion), "unsupported library version");
    EXPECT_STREQ(describeQdlError(QdlError::Truncated), "truncated");
    EXPECT_STREQ(describeQdlError(QdlError::TooLong), "longer than 65535 bytes");
    EXPECT_STREQ(describeQdlError(QdlError::CannotOpen), "cannot open the file");
}

}  // namespace
}  // namespace vorpel
