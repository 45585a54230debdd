// TGA screenshots: the bytes, the numbering and the failures reported.

#include "render/screenshot.h"

#include <GL/gl.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/render/gl_test_support.h"

namespace vorpel::test {
namespace {

namespace fs = std::filesystem;

// Follows a screenshot from pixels to disk: the bytes EncodeTga makes, the numbered names from
// ScreenshotPath, the number WriteScreenshotFile picks, and last a whole frame drawn with a
// request set. The file tests share a fixture that gives each one an empty temporary folder,
// plants numbered files in it and saves a one-pixel image. The frame test uses the GL fixture
// instead and reads the saved file back.
TEST(TgaTest, HeaderRowsAndBgrOrder) {
    struct Case {
        int width, height;
        size_t fileSize;
    };
    // Sizes are 18 header bytes plus 3 per pixel, so 640 x 480 gives 921600 + 18 = 921618. A width
    // of 101 makes rows of 303 bytes, not a multiple of 4, so padded rows would show as a wrong
    // size.
    const Case cases[] = {{640, 480, 921618}, {101, 3, 18 + 303 * 3}, {1, 1, 21}};
    for (const Case& c : cases) {
        std::vector<uint8_t> rgb(size_t{3} * c.width * c.height);
        // Steps of 7, wrapping at 256, make the three channels of a pixel differ, so a missing
        // swap or a shifted pixel cannot pass unnoticed.
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
        const std::vector<uint8_t> tga = EncodeTga(rgb.data(), c.width, c.height);
        ASSERT_EQ(tga.size(), c.fileSize) << c.width << " x " << c.height;
        // Width and height are stored low byte first: 640 becomes 128, 2 and 480 becomes 224, 1.
        // The 2 near the start marks uncompressed true colour, and 24 is the bits per pixel.
        const uint8_t header[18] = {0,
                                    0,
                                    2,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    static_cast<uint8_t>(c.width & 0xFF),
                                    static_cast<uint8_t>(c.width >> 8),
                                    static_cast<uint8_t>(c.height & 0xFF),
                                    static_cast<uint8_t>(c.height >> 8),
                                    24,
                                    0};
        EXPECT_TRUE(std::equal(header, header + 18, tga.begin()));
        // Input pixel p must land at byte 18 + 3p, so rows keep their order and only red and blue
        // change places.
        for (size_t p = 0; p < rgb.size() / 3; ++p) {
            ASSERT_EQ(tga[18 + 3 * p], rgb[3 * p + 2]) << "pixel " << p;
            ASSERT_EQ(tga[18 + 3 * p + 1], rgb[3 * p + 1]);
            ASSERT_EQ(tga[18 + 3 * p + 2], rgb[3 * p]);
        }
    }
}

// The number is padded to two digits, a separator is added only where the directory lacks one, and
// an empty directory gives a relative path.
TEST(TgaTest, NamesBelowTheProgramDirectory) {
    EXPECT_EQ(ScreenshotPath("/home/u/", 0), "/home/u/screens/screen00.tga");
    EXPECT_EQ(ScreenshotPath("/home/u", 7), "/home/u/screens/screen07.tga");
    EXPECT_EQ(ScreenshotPath("/home/u/", 98), "/home/u/screens/screen98.tga");
    EXPECT_EQ(ScreenshotPath("", 12), "screens/screen12.tga");
}

// Names the folder after the running test, so files planted by one test cannot change the number
// another one gets.
class ScreenshotFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        directory = fs::temp_directory_path() /
                    ("vorpel-shots-" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short skips TearDown, so leftovers are cleared before the test as
        // well.
        fs::remove_all(directory);
        fs::create_directories(directory);
        programDirectory = directory.string() + "/";
    }
    void TearDown() override { fs::remove_all(directory); }

    // Creates the screens folder itself because a test may plant files before the first save. The
    // temporary stream closes at the end of its statement, so the content is on disk on return.
    void touch(int number, const char* content = "old") const {
        fs::create_directories(directory / "screens");
        std::ofstream(ScreenshotPath(programDirectory, number), std::ios::binary) << content;
    }
    std::string contentOf(int number) const {
        std::ifstream in(ScreenshotPath(programDirectory, number), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    ScreenshotResult save() const {
        const uint8_t red[3] = {255, 0, 0};
        return WriteScreenshotFile(programDirectory, red, 1, 1);
    }

    fs::path directory;
    std::string programDirectory;
};

TEST_F(ScreenshotFileTest, CreatesTheFolderAndTakesTheFirstFreeNumber) {
    ScreenshotResult first = save();
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.path, ScreenshotPath(programDirectory, 0));
    EXPECT_EQ(fs::file_size(first.path), 21u);

    // Numbers 0 to 4 are now taken, 0 by the first save, so the search has to go on to 5.
    for (int n = 1; n <= 4; ++n) touch(n);
    EXPECT_EQ(save().path, ScreenshotPath(programDirectory, 5));

    fs::remove(ScreenshotPath(programDirectory, 0));
    EXPECT_EQ(save().path, ScreenshotPath(programDirectory, 0)) << "a gap is filled first";
}

TEST_F(ScreenshotFileTest, NeverOverwritesWhenAllNamesExist) {
    // Takes each number from 0 to kScreenshotNumbers - 1, which leaves the save no free name. It
    // must then fail and leave the old bytes of the last file alone.
    for (int n = 0; n < kScreenshotNumbers; ++n) touch(n);
    const ScreenshotResult result = save();
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("screen98.tga"), std::string::npos);
    EXPECT_EQ(contentOf(98), "old");
}

TEST_F(ScreenshotFileTest, UnusableFolderAndEmptyViewAreReported) {
    // A plain file already holds the name screens, so the folder cannot be created and the save
    // has nowhere to write.
    std::ofstream(directory / "screens") << "a file where the folder should be";
    EXPECT_FALSE(save().ok);
    EXPECT_FALSE(save().error.empty());

    const ScreenshotResult empty = WriteScreenshotFile(programDirectory, nullptr, 0, 0);
    EXPECT_FALSE(empty.ok);
    EXPECT_FALSE(empty.error.empty());
}

using ScreenshotFrameTest = GlTest;

TEST_F(ScreenshotFrameTest, ARedFrameIsStoredAsBgr) {
    const fs::path directory = fs::temp_directory_path() / "vorpel-shots-frame";
    fs::remove_all(directory);
    // The folder was removed just above, so the save has to create it as well as screens below it.
    renderer->settings.programDirectory = directory.string() + "/";
    renderer->settings.screenshotRequest = true;
    // This layer has no mesh to draw, so the clear colour is left over the whole view.
    object.layers.push_back(Layer());
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);  // the frame's clear paints it red
    renderer->drawFrame(object);
    EXPECT_FALSE(renderer->settings.screenshotRequest) << "the request is one-shot";
    const ScreenshotResult& result = renderer->lastScreenshot();
    ASSERT_TRUE(result.ok) << result.error;
    std::ifstream in(result.path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 18u + 3u * kViewSize * kViewSize);
    // Steps through whole pixels after the header; red in BGR order is 0, 0, 255.
    for (size_t i = 18; i < file.size(); i += 3) {
        ASSERT_EQ(file[i], 0) << i;
        ASSERT_EQ(file[i + 1], 0) << i;
        ASSERT_EQ(file[i + 2], 255) << i;
    }
    fs::remove_all(directory);
}

}  // namespace
}  // namespace vorpel::test
