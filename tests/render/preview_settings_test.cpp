// Start-up values of the switches shared with the user interface.

#include "render/preview_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vorpel {
namespace {

// Pins the defaults a new PreviewSettings starts with and the form of the string that
// StartupDirectory returns, one test for each, both without a GL context.
TEST(PreviewSettingsTest, StartUpValues) {
    const PreviewSettings settings;
    EXPECT_FALSE(settings.showBounds);
    EXPECT_FALSE(settings.resetView);
    EXPECT_FALSE(settings.autoRotate);
    EXPECT_TRUE(settings.autoRedraw);
    EXPECT_FALSE(settings.vertexProgramOn);
    EXPECT_FALSE(settings.displaceSubtract);
    EXPECT_FALSE(settings.screenshotRequest);
    EXPECT_EQ(settings.morphFactor, 1.0f);
    EXPECT_EQ(settings.renderTimeMs, 0);
    EXPECT_EQ(settings.redrawPeriodMs, 100);
    EXPECT_EQ(settings.viewportWidth, 0) << "0 until the preview is sized once";
    EXPECT_EQ(settings.viewportHeight, 0);
}

TEST(PreviewSettingsTest, StartupDirectoryIsTheCurrentOneWithASeparator) {
    const std::string directory = StartupDirectory();
    // Calling back() on an empty string is undefined, so an empty result has to end the test here.
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.back(), '/');
    // Compares the directories themselves and not their spelling, so the trailing separator makes
    // no difference.
    EXPECT_TRUE(std::filesystem::equivalent(directory, std::filesystem::current_path()));
}

}  // namespace
}  // namespace vorpel
