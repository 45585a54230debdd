// `vorpel-cli render`: usage, input, output and GL errors end with their exit
// codes and write nothing; the TGA and PNG hold the frame; probes of frames
// of small objects built here show the camera, stage, slider blend, bounds,
// library and vertex program options at work; the rock example renders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli_run_support.h"
#include "fileio/object_file.h"
#include "tests/support/object_recipes.h"

namespace vorpel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using test::readFileBytes;
using test::writeFileText;

const std::string kExamples = VORPEL_EXAMPLES_DIR;
const std::string kRock = kExamples + "/rock.qdo";
const std::string kLibrary = kExamples + "/textures.qdl";

constexpr int kWidth = 160;
constexpr int kHeight = 120;
const std::string kSize = "160x120";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

void PrintTo(const Rgb& c, std::ostream* out) {
    *out << "(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ")";
}

// A 24-bit TGA as vorpel-cli writes it: 18-byte header, rows bottom first,
// pixels blue, green, red.
struct Tga {
    int width = 0, height = 0;
    Bytes bytes;

    // x from the left, y from the top of the picture.
    Rgb at(int x, int y) const {
        const size_t i = 18 + 3 * (size_t(height - 1 - y) * size_t(width) + size_t(x));
        return {bytes[i + 2], bytes[i + 1], bytes[i]};
    }
    size_t count(const Rgb& colour) const {
        size_t n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += at(x, y) == colour;
        return n;
    }
};

bool parseTga(Tga& tga, Bytes bytes) {
    if (bytes.size() < 18) return false;
    tga.width = bytes[12] | bytes[13] << 8;
    tga.height = bytes[14] | bytes[15] << 8;
    if (bytes.size() != 18 + size_t{3} * size_t(tga.width) * size_t(tga.height)) return false;
    tga.bytes = std::move(bytes);
    return true;
}

// ---- Objects drawn in flat colours ------------------------------------------
// Lighting off, so each layer shows its colour bytes exactly and the frames
// probe only where the geometry lands.

Layer layerOf(uint8_t mode, Rgb colour = kWhite) {
    Layer layer = recipes::layerOf(mode);
    layer.color[0] = colour.r;
    layer.color[1] = colour.g;
    layer.color[2] = colour.b;
    return layer;
}

void addFlatLayers(CModelObject& object, uint8_t mode, Rgb colour) {
    object.addLayer(layerOf(LightsDisable));
    object.addLayer(layerOf(mode, colour));
}

// A unit quad in the z = 0 plane facing the camera, flat green.
void buildGreenQuad(CModelObject& object) {
    object.addEntry(recipes::quadEntry());
    addFlatLayers(object, ShadedFN, kGreen);
}

// The default sphere, flat green.
void buildGreenSphere(CModelObject& object) {
    object.addEntry(recipes::sphereEntry());
    addFlatLayers(object, ShadedFN, kGreen);
}

// [sphere, displaced by clouds, clone]: three stages of different outline.
void buildDisplacedStack(CModelObject& object) {
    TextureOp clouds(Clouds);
    clouds.clouds = {5, 5, 5, 3, 3, 3};
    recipes::addTexture(object, recipes::textureOf(64, 64, {clouds}));
    object.addEntry(recipes::sphereEntry());
    object.addEntry(recipes::displaceEntry(0, 255));
    object.addEntry(recipes::cloneEntry());
    addFlatLayers(object, ShadedFN, kGreen);
}

// A sphere textured with texture 0 (replace), with no texture of its own.
void buildTexturedSphereWithoutLibrary(CModelObject& object) {
    object.addEntry(recipes::sphereEntry());
    addFlatLayers(object, Textured, kWhite);
}

// stderr holds the message; nothing is written.
void expectFailure(const test::CliRun& result, int exitCode, const std::string& part) {
    EXPECT_EQ(result.exitCode, exitCode) << result.err;
    EXPECT_TRUE(contains(result.err, "vorpel-cli render: ")) << result.err;
    EXPECT_TRUE(contains(result.err, part)) << "expected '" << part << "' in: " << result.err;
    EXPECT_EQ(result.out, "");
}

// The arguments after "render", and a part of the message they must give.
struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class RenderCommandTest : public test::CliFolderTest {
  protected:
    std::string saveObject(const std::string& name, void (*build)(CModelObject&)) const {
        CModelObject object;
        build(object);
        const std::string file = path(name);
        ObjectFile writer(file, object);
        EXPECT_TRUE(writer.saveFile()) << writer.errorMessage();
        return file;
    }

    // Renders a TGA of kWidth x kHeight with the extra arguments.
    Tga renderTga(const std::string& object, std::vector<std::string> extra = {}) const {
        const std::string out = path("frame.tga");
        std::vector<std::string> args = {"render", object, "--out", out, "--size", kSize};
        args.insert(args.end(), extra.begin(), extra.end());
        const test::CliRun result = run(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        Tga tga;
        EXPECT_TRUE(parseTga(tga, readFileBytes(out))) << "no TGA written";
        fs::remove(out);
        return tga;
    }

    void expectFailures(const std::vector<FailureCase>& cases, int exitCode) const {
        for (const FailureCase& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<std::string> args = {"render"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            expectFailure(run(args), exitCode, c.message);
        }
    }

    // Runs with one environment variable set for the child.
    test::CliRun runWith(const char* variable, const char* value,
                         const std::vector<std::string>& args) const {
        setenv(variable, value, 1);
        const test::CliRun result = run(args);
        unsetenv(variable);
        return result;
    }
};

// ---- Usage -------------------------------------------------------------------

TEST_F(RenderCommandTest, HelpDocumentsEveryOptionAndTheGlExitCode) {
    const test::CliRun help = run({"render", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: vorpel-cli render FILE.QDO --out IMAGE", 0), 0u) << help.out;
    for (const char* option :
         {"--size", "--turn", "--distance", "--pan", "--stage", "--morph", "--bounds",
          "--vertex-program", "--library", "--format", "4 no usable"}) {
        EXPECT_TRUE(contains(help.out, option)) << option;
    }
    const test::CliRun tool = run({"--help"});
    EXPECT_TRUE(contains(tool.out, "\n  render ")) << tool.out;
}

TEST_F(RenderCommandTest, WrongUsageExitsWithOneAndWritesNothing) {
    const std::string out = path("out.png");
    const std::vector<FailureCase> cases = {
        {"NoFile", {"--out", out}, "expects one FILE.QDO"},
        {"MissingOut", {kRock}, "missing --out"},
        {"UnknownFormat", {kRock, "--out", out, "--format", "jpg"}, "unknown --format jpg"},
        {"SizeZero", {kRock, "--out", out, "--size", "0x10"}, "--size needs WxH"},
        {"SizeTooLarge", {kRock, "--out", out, "--size", "8193x8"}, "--size needs WxH"},
        {"SizeWithoutHeight", {kRock, "--out", out, "--size", "64x"}, "--size needs WxH"},
        {"TurnOfTwo", {kRock, "--out", out, "--turn", "1,2"}, "--turn needs three numbers"},
        {"TurnOfFour", {kRock, "--out", out, "--turn", "1,2,3,4"}, "--turn needs three numbers"},
        {"PanNotANumber", {kRock, "--out", out, "--pan", "1,left"}, "--pan needs two numbers"},
        {"DistanceInfinite", {kRock, "--out", out, "--distance", "inf"}, "--distance needs"},
        {"StageAndMorph",
         {kRock, "--out", out, "--stage", "0", "--morph", "0.5"},
         "exclude each other"},
        {"MorphBeyondOne", {kRock, "--out", out, "--morph", "1.01"}, "from 0 to 1"},
        {"StageBeyondTheStack", {kRock, "--out", out, "--stage", "99"}, "stage 99 does not exist"},
        {"BoundsWithAValue", {kRock, "--out", out, "--bounds=yes"}, "--bounds takes no value"},
        {"BoundsTwice", {kRock, "--out", out, "--bounds", "--bounds"}, "--bounds is given twice"},
        {"ProgramTakesTheObject",
         {"--vertex-program", kRock, "--out", out},
         "FILE.VS goes right after --vertex-program"},
        {"OutIsTheInput", {kRock, "--out", kRock}, "is the input file"},
    };
    expectFailures(cases, 1);
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(RenderCommandTest, UnreadableInputsExitWithTwo) {
    writeFileText(path("broken.vs"), "!!ARBvp1.0\r\nMOVE result.position, vertex.position;\r\nEND");
    const std::string out = path("out.png");
    const std::vector<FailureCase> cases = {
        {"MissingObject", {path("none.qdo"), "--out", out}, "none.qdo"},
        {"LibraryAsObject", {kLibrary, "--out", out}, "not an object file"},
        {"ObjectAsLibrary", {kRock, "--out", out, "--library", kRock}, "not a texture library"},
        {"MissingProgram", {kRock, "--out", out, "--vertex-program", path("none.vs")}, "none.vs"},
        // The driver's position and text follow the fixed first line.
        {"ProgramThatDoesNotCompile",
         {kRock, "--out", out, "--vertex-program", path("broken.vs")},
         "broken.vs: Error compiling Vertex Shader. Error at position: "},
    };
    expectFailures(cases, 2);
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(RenderCommandTest, UnwritableOutputExitsWithThree) {
    fs::create_directories(path("folder"));
    for (const std::string& out : {path("missing/frame.png"), path("folder")}) {
        SCOPED_TRACE(out);
        expectFailure(run({"render", kRock, "--out", out, "--size", "8x8"}), 3, "");
    }
    EXPECT_FALSE(fs::exists(path("missing")));
}

// Mesa's own switches take away what the renderer needs.
TEST_F(RenderCommandTest, NoUsableGlExitsWithFourAndSaysWhatIsMissing) {
    struct Case {
        const char* name;
        const char* variable;
        const char* value;
        bool vertexProgram;
        const char* message;
    };
    const Case cases[] = {
        {"NoEglDriver", "__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/vendor.json", false,
         "no usable OpenGL: "},
        {"NoVertexPrograms", "MESA_EXTENSION_OVERRIDE", "-GL_ARB_vertex_program", true,
         "ARB_vertex_program"},
    };
    const std::string out = path("out.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"render", kRock, "--out", out};
        if (c.vertexProgram) args.push_back("--vertex-program");
        expectFailure(runWith(c.variable, c.value, args), 4, c.message);
    }
    EXPECT_FALSE(fs::exists(out));
}

// ---- Image files ---------------------------------------------------------------

TEST_F(RenderCommandTest, TgaIsTheScreenshotFormat) {
    struct Case {
        const char* size;
        size_t fileBytes;
    };
    // 640 x 480 is the default size; 101 pixels make rows of 303 bytes.
    const Case cases[] = {{nullptr, 921618}, {"101x7", 18 + 303 * 7}};
    const std::string sphere = saveObject("sphere.qdo", buildGreenSphere);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size ? c.size : "default");
        std::vector<std::string> args = {"render",          sphere,     "--out",
                                         path("frame.img"), "--format", "tga"};
        if (c.size) args.insert(args.end(), {"--size", c.size});
        ASSERT_EQ(run(args).exitCode, 0);
        const Bytes tga = readFileBytes(path("frame.img"));
        ASSERT_EQ(tga.size(), c.fileBytes);
        const Bytes header(tga.begin(), tga.begin() + 12);
        EXPECT_EQ(header, Bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(tga[16], 24);
        EXPECT_EQ(tga[17], 0);
    }
    // Blue, green, red: the green sphere covers the middle pixel.
    Tga frame;
    ASSERT_TRUE(parseTga(frame, readFileBytes(path("frame.img"))));
    EXPECT_EQ(frame.width, 101);
    EXPECT_EQ(frame.height, 7);
    EXPECT_EQ(frame.at(50, 3), kGreen);
    const size_t middle = 18 + 3 * (3 * 101 + 50);
    EXPECT_EQ(Bytes(frame.bytes.begin() + middle, frame.bytes.begin() + middle + 3),
              Bytes({0, 255, 0}));
}

TEST_F(RenderCommandTest, PngHoldsTheSamePixelsUpright) {
    const std::string quad = saveObject("quad.qdo", buildGreenQuad);
    // Panned up and to the left: an upside-down or mirrored copy would differ.
    const Tga tga = renderTga(quad, {"--pan", "-0.5,-0.3"});
    ASSERT_EQ(
        run({"render", quad, "--out", path("frame.png"), "--size", kSize, "--pan", "-0.5,-0.3"})
            .exitCode,
        0);
    test::RgbImage png;
    ASSERT_TRUE(test::readPng(png, path("frame.png")));
    ASSERT_EQ(png.width, kWidth);
    ASSERT_EQ(png.height, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = png.at(x, y);
            ASSERT_EQ(Rgb({p[0], p[1], p[2]}), tga.at(x, y)) << "x " << x << ", y " << y;
        }
    }
    EXPECT_EQ(tga.at(40, 40), kGreen);
    EXPECT_EQ(tga.at(120, 80), kBlack);
}

// ---- What the frame shows --------------------------------------------------------

// The quad spans about 24 pixels each way from the middle at the default
// distance of 3.
TEST_F(RenderCommandTest, CameraOptionsMoveTheObjectAsTheMouseDoes) {
    struct Probe {
        int x, y;
        Rgb expected;
    };
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"Default", {}, {{80, 60, kGreen}, {100, 80, kGreen}, {120, 60, kBlack}}},
        {"Farther", {"--distance", "12"}, {{80, 60, kGreen}, {95, 60, kBlack}}},
        {"PanRight", {"--pan", "1,0"}, {{80, 60, kBlack}, {128, 60, kGreen}}},
        {"PanYMovesDown", {"--pan", "0,1"}, {{80, 60, kBlack}, {80, 108, kGreen}}},
        {"TurnAboutYEdgeOn", {"--turn", "90,0,0"}, {{92, 60, kBlack}, {100, 80, kBlack}}},
        {"TurnAboutXEdgeOn", {"--turn", "0,90,0"}, {{80, 72, kBlack}, {100, 80, kBlack}}},
        {"TurnAboutZ", {"--turn", "0,0,45"}, {{80, 60, kGreen}, {100, 80, kBlack}}},
    };
    const std::string quad = saveObject("quad.qdo", buildGreenQuad);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tga frame = renderTga(quad, c.options);
        ASSERT_EQ(frame.width, kWidth);
        for (const Probe& p : c.probes)
            EXPECT_EQ(frame.at(p.x, p.y), p.expected) << "x " << p.x << ", y " << p.y;
        EXPECT_EQ(frame.at(0, 0), kBlack);
    }
}

// Three entries: 0.5 is the middle entry exactly, 0 the base, 1 the result;
// 0.25 lies halfway between the first two.
TEST_F(RenderCommandTest, MorphIsTheSliderBlendOfTheStages) {
    const std::string stack = saveObject("stack.qdo", buildDisplacedStack);
    const Bytes finished = renderTga(stack).bytes;
    const Bytes stage0 = renderTga(stack, {"--stage", "0"}).bytes;
    const Bytes stage1 = renderTga(stack, {"--stage", "1"}).bytes;
    ASSERT_NE(stage0, stage1);
    EXPECT_EQ(renderTga(stack, {"--stage", "2"}).bytes, finished);
    EXPECT_EQ(renderTga(stack, {"--morph", "0"}).bytes, stage0);
    EXPECT_EQ(renderTga(stack, {"--morph", "0.5"}).bytes, stage1);
    EXPECT_EQ(renderTga(stack, {"--morph", "1"}).bytes, finished);
    const Bytes between = renderTga(stack, {"--morph", "0.25"}).bytes;
    EXPECT_NE(between, stage0);
    EXPECT_NE(between, stage1);
}

TEST_F(RenderCommandTest, BoundsDrawTheRedBoxOutsideTheSphere) {
    const std::string sphere = saveObject("sphere.qdo", buildGreenSphere);
    EXPECT_EQ(renderTga(sphere).count(kRed), 0u);
    const Tga bounded = renderTga(sphere, {"--bounds"});
    EXPECT_GT(bounded.count(kRed), 50u);
    EXPECT_EQ(bounded.at(80, 60), kGreen);  // the sphere hides the box behind it
}

// A texture id that names no texture draws untextured: white, the colour the
// textured mode sets. The library gives texture 0 to an object without one.
TEST_F(RenderCommandTest, LibraryTexturesAnObjectThatHasNone) {
    const std::string sphere = saveObject("sphere.qdo", buildTexturedSphereWithoutLibrary);
    EXPECT_EQ(renderTga(sphere).at(80, 60), kWhite);
    const Tga textured = renderTga(sphere, {"--library", kLibrary});
    std::set<std::vector<uint8_t>> colours;
    for (int x = 60; x < 100; ++x) {
        const Rgb c = textured.at(x, 60);
        colours.insert({c.r, c.g, c.b});
    }
    EXPECT_GT(colours.size(), 5u) << "a texture shows more than a few colours along a line";
    EXPECT_EQ(colours.count({255, 255, 255}), 0u);
}

// A program of the user's replaces the fixed transform and lighting: this one
// paints everything red, whatever the layer's colour.
TEST_F(RenderCommandTest, VertexProgramDrawsThroughTheGivenProgram) {
    writeFileText(path("red.vs"),
                  "!!ARBvp1.0\r\n"
                  "PARAM mvp[4] = { state.matrix.mvp };\r\n"
                  "DP4 result.position.x, mvp[0], vertex.position;\r\n"
                  "DP4 result.position.y, mvp[1], vertex.position;\r\n"
                  "DP4 result.position.z, mvp[2], vertex.position;\r\n"
                  "DP4 result.position.w, mvp[3], vertex.position;\r\n"
                  "MOV result.color, {1, 0, 0, 1};\r\n"
                  "END");
    const std::string sphere = saveObject("sphere.qdo", buildGreenSphere);
    EXPECT_EQ(renderTga(sphere, {"--vertex-program", path("red.vs")}).at(80, 60), kRed);
    EXPECT_EQ(renderTga(sphere, {"--vertex-program=" + path("red.vs")}).at(80, 60), kRed);
    // The default program lights the layer: no longer the flat green.
    const Rgb lit = renderTga(sphere, {"--vertex-program"}).at(80, 60);
    EXPECT_NE(lit, kGreen);
    EXPECT_NE(lit, kBlack);
}

// The picture the README shows: the lit, displaced, textured, outlined rock,
// with the command as it stands there.
TEST_F(RenderCommandTest, RockExampleRendersAtTheDefaultSize) {
    const test::CliRun result = run({"render", kRock, "--out", "rock.png"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    test::RgbImage png;
    ASSERT_TRUE(test::readPng(png, path("rock.png")));
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 480);

    const Tga frame = renderTga(kRock);
    EXPECT_EQ(frame.at(0, 0), kBlack);
    std::set<std::vector<uint8_t>> colours;
    for (int y = 40; y < 80; ++y) {
        for (int x = 60; x < 100; ++x) {
            const Rgb c = frame.at(x, y);
            colours.insert({c.r, c.g, c.b});
        }
    }
    EXPECT_GT(colours.size(), 100u) << "lit, textured surface in the middle of the frame";
    EXPECT_EQ(colours.count({0, 0, 0}), 0u);
}

}  // namespace
}  // namespace vorpel
