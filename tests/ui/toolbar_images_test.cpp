// Toolbar pictures: the strips in the resources, their cutting into 32 x 32
// icons and the pure red mask.
#include "ui/toolbar_images.h"

#include <gtest/gtest.h>

#include <QFile>

namespace vorpel {
namespace {

// Checks the toolbar strips at three levels: the stored PNG, the pictures cut from it and the
// icons built for the buttons. CutButtonImages works on an image already in memory, while
// LoadToolbarImages starts from a resource path and a button count. The cut pictures are compared
// with the strip pixel by pixel, and small strips made in memory cover the mask and the odd sizes.
TEST(ToolbarImages, ResourceStripsAreTwentyFourBitAndCutIntoTheirButtons) {
    struct Case {
        const char* path;
        int width;
        int buttons;
    };
    // Each width is 32 times the button count: 6 * 32 = 192 and 11 * 32 = 352.
    const Case kCases[] = {
        {":/toolbar_standard.png", 192, 6},
        {":/toolbar_operations.png", 352, 11},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        const QImage strip(QString::fromLatin1(c.path));
        ASSERT_FALSE(strip.isNull());
        EXPECT_EQ(strip.size(), QSize(c.width, 32));
        // 24-bit: PNG bit depth 8, colour type 2 (RGB, no alpha) in the IHDR chunk.
        QFile file(QString::fromLatin1(c.path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // 26 bytes reach just past the colour type: 8 of signature, 4 of chunk length, the chunk
        // name at 12, width and height at 16 to 23, then depth at 24 and colour type at 25.
        const QByteArray header = file.read(26);
        ASSERT_EQ(header.size(), 26);
        EXPECT_EQ(header.mid(12, 4), "IHDR");
        EXPECT_EQ(header[24], 8);
        EXPECT_EQ(header[25], 2);

        const std::vector<QIcon> icons = LoadToolbarImages(QString::fromLatin1(c.path), c.buttons);
        ASSERT_EQ(icons.size(), static_cast<size_t>(c.buttons));
        const std::vector<QImage> pictures = CutButtonImages(strip, kToolbarButtonSize);
        ASSERT_EQ(pictures.size(), static_cast<size_t>(c.buttons));
        for (int i = 0; i < c.buttons; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(icons[i].isNull());
            EXPECT_EQ(icons[i].availableSizes(), QList<QSize>{QSize(32, 32)});
            // Each picture has a transparent surround and a drawn middle.
            int transparent = 0;
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    // Picture i starts at strip column i * 32, so x = 5 of picture 2 is column 69.
                    // The alpha byte is masked off to compare colour alone.
                    const QRgb source = strip.pixel(i * 32 + x, y) & 0xFFFFFFu;
                    const QRgb cut = pictures[i].pixel(x, y);
                    if (source == 0xFF0000u) {
                        ++transparent;
                        EXPECT_EQ(qAlpha(cut), 0) << x << "," << y;
                    } else {
                        EXPECT_EQ(cut, source | 0xFF000000u) << x << "," << y;
                    }
                }
            }
            EXPECT_GT(transparent, 0);
            // The limit is 768 of 1024 pixels, so at least 257 must be drawn.
            EXPECT_LT(transparent, 32 * 32 * 3 / 4);
        }
    }
}

TEST(ToolbarImages, OnlyExactPureRedIsTransparent) {
    QImage strip(64, 32, QImage::Format_RGB888);
    strip.fill(QColor(255, 0, 0));
    const QRgb kNearReds[] = {qRgb(255, 0, 1), qRgb(254, 0, 0), qRgb(255, 1, 0)};
    // Columns 33 to 35 are x = 1 to 3 of the second picture. Each colour is one step away from
    // pure red in a single channel and must stay opaque.
    for (int i = 0; i < 3; ++i) strip.setPixel(33 + i, 5, kNearReds[i]);

    const std::vector<QImage> pictures = CutButtonImages(strip, 32);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[1].size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(pictures[0].pixel(1, 5)), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pictures[1].pixel(1 + i, 5), kNearReds[i]) << i;
    EXPECT_EQ(qAlpha(pictures[1].pixel(4, 5)), 0);
}

TEST(ToolbarImages, StripsThatDoNotFitGiveNoIcons) {
    struct Case {
        const char* name;
        QString path;
        int buttons;
        size_t expected;
    };
    // Too few pictures gives no icons at all, not a shorter list: the standard strip holds 6 and 7
    // are asked for. The about picture is wide enough for one button, so its height alone rules it
    // out.
    const Case kCases[] = {
        {"MissingResource", QStringLiteral(":/no_such_strip.png"), 6, 0},
        {"FewerPicturesThanButtons", QStringLiteral(":/toolbar_standard.png"), 7, 0},
        {"NotThirtyTwoHigh", QStringLiteral(":/about.png"), 1, 0},
        {"FirstButtonsOfALongerStrip", QStringLiteral(":/toolbar_operations.png"), 4, 4},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(LoadToolbarImages(c.path, c.buttons).size(), c.expected) << c.name;
    }
    // Integer division: a partial picture at the right end is dropped.
    EXPECT_EQ(CutButtonImages(QImage(200, 32, QImage::Format_RGB888), 32).size(), 6u);
    EXPECT_TRUE(CutButtonImages(QImage(), 32).empty());
}

TEST(ToolbarImages, AboutPictureIsInTheResources) {
    const QImage about(QStringLiteral(":/about.png"));
    // The NotThirtyTwoHigh case above depends on this picture being there, since a missing
    // resource would give no icons too.
    ASSERT_FALSE(about.isNull());
    EXPECT_EQ(about.size(), QSize(128, 128));
}

}  // namespace
}  // namespace vorpel
