/*
 * Renders text onto square canvases of three bytes per pixel, with row 0 at the top, and checks
 * size, placement, colour and behaviour across threads. requestFor builds the request,
 * RenderTextBitmap resizes and fills the caller's vector, and inkRows reduces the result to its
 * first and last lit row. Glyph bounds are given as fractions of the cell height, so they hold for
 * several faces. Font state outlives a single call, so one test draws from many threads at once
 * and another needs a process of its own.
 */
#include "texture/text_rasteriser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace vorpel {
namespace {

TextBitmapRequest requestFor(const char* text, int32_t x, int32_t y, int32_t cellHeight,
                             const char* face = "Arial") {
    TextBitmapRequest request;
    request.x = x;
    request.y = y;
    request.cellHeight = cellHeight;
    // The span borrows the caller's bytes and leaves out the terminating zero, so the text must
    // outlive the request. The string literals used here do.
    request.characters =
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    request.faceName = face;
    return request;
}

struct InkRows {
    // Both stay -1 on a black canvas. The height computed from them would then be 1, so it is the
    // check on the first row that catches missing ink.
    int32_t first = -1, last = -1;
};

InkRows inkRows(const std::vector<uint8_t>& canvas, uint16_t side) {
    InkRows rows;
    for (int32_t row = 0; row < side; ++row) {
        // Three bytes per pixel: with a side of 256, row 2 starts at byte 1536.
        const auto begin = canvas.begin() + 3 * row * side;
        if (std::all_of(begin, begin + 3 * side, [](uint8_t byte) { return byte == 0; })) continue;
        if (rows.first < 0) rows.first = row;
        rows.last = row;
    }
    return rows;
}

struct CodePageCase {
    uint8_t byte;
    char32_t expected;
};

// Outside 0x80..0x9F a byte keeps its own number as the code point. Inside that range 0x80 becomes
// U+20AC, for example, while 0x81 and 0x9D have no character assigned and pass through unchanged.
const CodePageCase kCodePageCases[] = {
    {0x41, U'A'},      {0x7F, 0x7F},      {0x80, U'\u20AC'}, {0x81, 0x81},
    {0x8A, U'\u0160'}, {0x92, U'\u2019'}, {0x99, U'\u2122'}, {0x9D, 0x9D},
    {0x9F, U'\u0178'}, {0xA0, 0xA0},      {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
};

TEST(TextRasteriser, Windows1252BytesMapToUnicode) {
    for (const CodePageCase& test : kCodePageCases) {
        EXPECT_EQ(Windows1252ToUnicode(test.byte), test.expected) << "byte " << int{test.byte};
    }
}

TEST(TextRasteriser, NothingToDrawGivesABlackCanvasOfTheSide) {
    // Starts with the wrong size and non-zero bytes, so the call must both resize and clear. The
    // same vector then shrinks from 867 to 243 bytes and finally to none.
    std::vector<uint8_t> canvas(5, 0xAA);
    RenderTextBitmap(canvas, requestFor("", 0, 0, 50), 17);
    EXPECT_EQ(canvas, std::vector<uint8_t>(17 * 17 * 3, 0));
    RenderTextBitmap(canvas, requestFor("Hi", 0, 0, 0), 9);
    EXPECT_EQ(canvas, std::vector<uint8_t>(9 * 9 * 3, 0));
    RenderTextBitmap(canvas, requestFor("Hi", 0, 0, 50), 0);
    EXPECT_TRUE(canvas.empty());
}

TEST(TextRasteriser, CapitalsFillMostOfTheCellBelowItsTop) {
    for (const char* face : {"Arial", "Verdana", "Courier"}) {
        for (const int32_t cellHeight : {12, 50, 120}) {
            std::vector<uint8_t> canvas;
            RenderTextBitmap(canvas, requestFor("H", 4, 30, cellHeight, face), 256);
            const InkRows rows = inkRows(canvas, 256);
            const int32_t height = rows.last - rows.first + 1;
            EXPECT_GE(rows.first, 30) << face << " " << cellHeight;
            EXPECT_LT(rows.last, 30 + cellHeight) << face << " " << cellHeight;
            // For a cell of 50 at row 30, the ink must lie in rows 30..79 and be 25 to 40 rows
            // high. For a cell of 12, integer division makes the limits 6 and 9.
            EXPECT_GE(height, cellHeight / 2) << face << " " << cellHeight;
            EXPECT_LE(height, cellHeight * 4 / 5) << face << " " << cellHeight;
        }
    }
}

TEST(TextRasteriser, GlyphsAreAntialiasedInTheTextColour) {
    std::vector<uint8_t> canvas;
    TextBitmapRequest request = requestFor("O", 0, 0, 40);
    request.red = 200, request.green = 100, request.blue = 50;
    RenderTextBitmap(canvas, request, 64);
    size_t full = 0, partial = 0;
    for (size_t k = 0; k < canvas.size(); k += 3) {
        const uint8_t red = canvas[k], green = canvas[k + 1], blue = canvas[k + 2];
        if (red == 0) {
            ASSERT_EQ(green + blue, 0) << "pixel " << k / 3;
            continue;
        }
        // Coverage scales 200, 100 and 50 alike, so the channels keep their order at any coverage.
        // Red is the largest, so once it reaches zero the other two must be zero too.
        ASSERT_GE(red, green) << "pixel " << k / 3;
        ASSERT_GE(green, blue) << "pixel " << k / 3;
        // The conditional picks which counter to increment: full for the exact text colour,
        // partial for edge pixels.
        ++(red == 200 && green == 100 && blue == 50 ? full : partial);
    }
    EXPECT_GT(full, 0u);
    EXPECT_GT(partial, 0u);
}

TEST(TextRasteriser, ConcurrentCallsDrawWhatSerialCallsDraw) {
    const char* faces[] = {"Arial", "Verdana", "Courier", "NoSuchFaceAnywhere"};
    // Drawn one after another before any thread starts, so these are the serial reference.
    std::vector<uint8_t> expected[4];
    for (int f = 0; f < 4; ++f)
        RenderTextBitmap(expected[f], requestFor("Demo", 3, 7, 30, faces[f]), 96);
    std::vector<uint8_t> results[16];
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        // The index is captured by value because the loop changes it while threads run. Each
        // thread writes only its own results vector, and every face is drawn by four threads.
        threads.emplace_back([&, t] {
            for (int repeat = 0; repeat < 4; ++repeat) {
                RenderTextBitmap(results[t], requestFor("Demo", 3, 7, 30, faces[t % 4]), 96);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 16; ++t) EXPECT_EQ(results[t], expected[t % 4]) << "thread " << t;
}

TEST(TextRasteriser, UnknownFaceStillDraws) {
    std::vector<uint8_t> canvas;
    RenderTextBitmap(canvas, requestFor("Demo", 3, 7, 30, "NoSuchFaceAnywhere"), 96);
    EXPECT_TRUE(std::any_of(canvas.begin(), canvas.end(), [](uint8_t byte) { return byte != 0; }));
}

// The font set is read once per process, so this runs in a fresh child that
// sees a configuration without any font directory. The child runs the test
// body again; it finds the parent's configuration through the environment.
TEST(TextRasteriserDeathTest, WithoutAnyFontTheCanvasStaysBlack) {
    // This style starts the program again for the child. A plain fork would inherit whatever fonts
    // the parent had already loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr const char* kConfigVariable = "VORPEL_TEST_NO_FONTS_CONFIG";
    std::filesystem::path dir;
    // Only the parent finds the variable unset. The child inherits it, skips this block and leaves
    // its dir empty, which does no harm as it exits inside the death test.
    if (std::getenv(kConfigVariable) == nullptr) {
        dir = std::filesystem::temp_directory_path() /
              ("vorpel-no-fonts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::filesystem::path config = dir / "fonts.conf";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the child reads it. The font directory it names is never created.
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>"
                              << (dir / "none").string() << "</dir><cachedir>" << dir.string()
                              << "</cachedir></fontconfig>\n";
        setenv(kConfigVariable, config.c_str(), 1);
    }
    // The child reports through its exit code. It also checks the canvas size, because all_of is
    // true for an empty vector and would pass a canvas that was never allocated.
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", std::getenv(kConfigVariable), 1);
            std::vector<uint8_t> canvas;
            RenderTextBitmap(canvas, requestFor("Demo", 3, 7, 30), 64);
            const bool black =
                canvas.size() == 64 * 64 * 3 &&
                std::all_of(canvas.begin(), canvas.end(), [](uint8_t byte) { return byte == 0; });
            std::exit(black ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Cleared so that repeating the test in this process writes a new configuration instead of
    // reusing the path of the deleted one.
    unsetenv(kConfigVariable);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vorpel
