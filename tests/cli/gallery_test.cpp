// The gallery's example objects: each loads, evaluates and, drawn by
// `vorpel-cli render`, shows what its caption says where the object must be.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cli_run_support.h"
#include "fileio/object_file.h"
#include "model/stack_evaluation.h"

namespace vorpel {
namespace {

const std::string kExamples = VORPEL_EXAMPLES_DIR;
constexpr int kWidth = 200;
constexpr int kHeight = 150;

struct Rgb {
    int r, g, b;
};

Rgb pixel(const test::RgbImage& image, int x, int y) {
    const uint8_t* p = image.at(x, y);
    return {p[0], p[1], p[2]};
}

bool isBackground(Rgb c) { return c.r + c.g + c.b < 24; }

// The first pixel of the middle row, from the left, that is not background:
// what the object shows on its outer edge.
Rgb outerEdge(const test::RgbImage& image) {
    for (int x = 0; x < image.width; ++x) {
        const Rgb c = pixel(image, x, image.height / 2);
        if (!isBackground(c)) return c;
    }
    return {0, 0, 0};
}

// Columns between the outermost pixels of the middle row that are not background.
int extentOfMiddleRow(const test::RgbImage& image) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width; ++x) {
        if (isBackground(pixel(image, x, image.height / 2))) continue;
        if (first < 0) first = x;
        last = x;
    }
    return first < 0 ? 0 : last - first + 1;
}

int count(const test::RgbImage& image, const std::function<bool(Rgb)>& wanted) {
    int found = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) found += wanted(pixel(image, x, y)) ? 1 : 0;
    }
    return found;
}

class GalleryTest : public test::CliFolderTest {
  protected:
    test::RgbImage render(const std::string& file, std::vector<std::string> options) {
        std::vector<std::string> args = {
            "render",   file,     "--out",
            "view.png", "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight)};
        args.insert(args.end(), options.begin(), options.end());
        const test::CliRun result = run(args);
        EXPECT_EQ(result.exitCode, 0) << file << ": " << result.err;
        test::RgbImage image;
        EXPECT_TRUE(test::readPng(image, path("view.png"))) << file;
        EXPECT_EQ(image.width, kWidth);
        EXPECT_EQ(image.height, kHeight);
        if (image.pixels.empty()) image.pixels.assign(size_t{kWidth} * kHeight * 3, 0);
        image.width = kWidth;
        image.height = kHeight;
        return image;
    }
};

TEST_F(GalleryTest, EveryExampleLoadsAndEvaluates) {
    for (const char* name : {"rock", "planet", "terrain", "orb", "morph", "debug", "bare-sphere"}) {
        CModelObject object;
        ObjectFile file(kExamples + "/" + name + ".qdo", object);
        ASSERT_EQ(file.loadFile(), kQdoRead) << name << ": " << file.errorMessage();
        ASSERT_TRUE(regenerateAll(object)) << name;
        EXPECT_GT(object.result.vertexCount, 0u) << name;
        EXPECT_GT(object.result.faceCount, 0u) << name;
        EXPECT_GT(object.layerCount(), 0u) << name;
    }
}

// Textured sandstone in the middle, and round it the orange rim of the
// outline's back faces.
TEST_F(GalleryTest, RockIsTexturedWithAnOrangeRim) {
    const test::RgbImage image =
        render(kExamples + "/rock.qdo", {"--turn", "-40,60,0", "--distance", "4"});
    const Rgb middle = pixel(image, kWidth / 2, kHeight / 2);
    EXPECT_FALSE(isBackground(middle));
    EXPECT_GT(middle.r, middle.b) << "sandstone is warm";
    // An outline that kept its near side would cover the rock in flat orange.
    EXPECT_LT(middle.r, 200) << middle.r << "," << middle.g << "," << middle.b;
    const Rgb rim = outerEdge(image);
    EXPECT_GT(rim.r, 200) << rim.r << "," << rim.g << "," << rim.b;
    EXPECT_GT(rim.g, 120);
    EXPECT_LT(rim.b, 140);
}

// The banded surface is warm in the light, its halo blue at the edge.
TEST_F(GalleryTest, PlanetHasWarmBandsAndABlueHalo) {
    const test::RgbImage image = render(kExamples + "/planet.qdo", {});
    const Rgb middle = pixel(image, kWidth / 2, kHeight / 2);
    EXPECT_GT(middle.r, 120);
    EXPECT_GE(middle.r, middle.b);
    const Rgb halo = outerEdge(image);
    EXPECT_GT(halo.b, halo.r) << halo.r << "," << halo.g << "," << halo.b;
}

TEST_F(GalleryTest, TerrainIsGreenHills) {
    const test::RgbImage image = render(kExamples + "/terrain.qdo", {"--turn", "0,-60,0"});
    const Rgb middle = pixel(image, kWidth / 2, kHeight / 2);
    EXPECT_GT(middle.g, middle.r);
    EXPECT_GT(middle.g, middle.b);
    // Seen from the side the hills leave the top of the picture dark.
    EXPECT_TRUE(isBackground(pixel(image, kWidth / 2, 2)));
}

// Blue lines over black: a wireframe whose light is off, glowing where lines
// add up, with no filled faces.
TEST_F(GalleryTest, OrbIsAGlowingWireframe) {
    const test::RgbImage image = render(kExamples + "/orb.qdo", {"--turn", "0,70,0"});
    const int blue = count(image, [](Rgb c) { return c.b > 150 && c.b > c.r + 40; });
    const int lit = count(image, [](Rgb c) { return !isBackground(c); });
    EXPECT_GT(blue, kWidth * kHeight / 50);
    EXPECT_GT(lit - blue, 0) << "bright crossings";
    // Between the lines near the middle the black background shows through.
    int dark = 0;
    for (int x = kWidth / 2 - 20; x < kWidth / 2 + 20; ++x) {
        dark += isBackground(pixel(image, x, kHeight / 2)) ? 1 : 0;
    }
    EXPECT_GT(dark, 0);
}

// The slider's two ends: a plain sphere, and the crystal whose spikes reach
// well beyond it.
TEST_F(GalleryTest, MorphGrowsFromSphereToCrystal) {
    const std::string file = kExamples + "/morph.qdo";
    const test::RgbImage sphere = render(file, {"--turn", "0,70,0", "--morph", "0"});
    const test::RgbImage crystal = render(file, {"--turn", "0,70,0", "--morph", "1"});
    EXPECT_FALSE(isBackground(pixel(sphere, kWidth / 2, kHeight / 2)));
    const int sphereWidth = extentOfMiddleRow(sphere);
    EXPECT_GT(sphereWidth, kWidth / 4);
    EXPECT_GT(extentOfMiddleRow(crystal), sphereWidth * 5 / 4);
    const test::RgbImage halfway = render(file, {"--turn", "0,70,0", "--morph", "0.5"});
    EXPECT_NE(halfway.pixels, sphere.pixels);
    EXPECT_NE(halfway.pixels, crystal.pixels);
}

// Grey shading with yellow vertex points and cyan normals over it.
TEST_F(GalleryTest, DebugShowsPointsAndNormals) {
    const test::RgbImage image = render(kExamples + "/debug.qdo", {"--turn", "0,70,0"});
    const Rgb middle = pixel(image, kWidth / 2, kHeight / 2);
    EXPECT_FALSE(isBackground(middle));
    const int yellow = count(image, [](Rgb c) { return c.r > 200 && c.g > 160 && c.b < 120; });
    const int cyan = count(image, [](Rgb c) { return c.b > 200 && c.g > 160 && c.r < 120; });
    EXPECT_GT(yellow, 20);
    EXPECT_GT(cyan, 100);
}

// A library written as text gives the bare sphere its letters; without one
// the sphere stays plain.
TEST_F(GalleryTest, BareSphereTakesALibraryWrittenAsText) {
    const std::string recipe = kExamples + "/../docs/gallery/lettering.qdl.txt";
    ASSERT_EQ(run({"qdl", "build", recipe, "--out", "lettering.qdl"}).exitCode, 0);
    const std::string file = kExamples + "/bare-sphere.qdo";
    const test::RgbImage plain = render(file, {});
    const test::RgbImage lettered = render(file, {"--library", path("lettering.qdl")});
    EXPECT_FALSE(isBackground(pixel(plain, kWidth / 2, kHeight / 2)));
    const auto pale = [](Rgb c) { return c.r > 120 && c.g > 120 && c.b > 100; };
    EXPECT_GT(count(lettered, pale), 200) << "the raised letters";
    EXPECT_NE(plain.pixels, lettered.pixels);
}

}  // namespace
}  // namespace vorpel
