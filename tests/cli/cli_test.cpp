// Runs the built vorpel-cli on the example files and checks its exit codes,
// messages and the files it writes against the same work done in-process.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "fileio/c_array_export.h"
#include "fileio/object_file.h"
#include "model/stack_evaluation.h"
#include "tests/support/object_recipes.h"
#include "texture/qdl_codec.h"

namespace vorpel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// run() changes into the test's folder before starting the tool, while the in-process side opens
// these paths from the test's own working directory. The configured folder therefore has to be an
// absolute path for both to reach the same files.
const std::string kExamples = VORPEL_EXAMPLES_DIR;
const std::string kRock = kExamples + "/rock.qdo";
const std::string kTerrain = kExamples + "/terrain.qdo";
const std::string kLibrary = kExamples + "/textures.qdl";

// exitCode starts at -1, a value no test expects, so a run that did not end normally cannot pass
// for a result.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A file that is missing or cannot be opened gives an empty vector rather than an error, so
// callers that index into the bytes check the size first or compare whole vectors.
Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readText(const std::string& path) {
    const Bytes bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Wraps the argument in single quotes for the shell. Nothing can be escaped inside single quotes,
// so a quote in the text closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string quoted(const std::string& arg) {
    std::string result = "'";
    for (char c : arg) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// Counts newline characters, so a last line without its newline is not counted; a count of 1 for
// an error therefore also means that the message is terminated.
size_t lineCount(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CliTest : public ::testing::Test {
  protected:
    // The process id and the test name keep tests that run at the same time in separate folders. A
    // process id can come round again, so whatever an earlier run left under the same name is
    // removed first.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = (fs::temp_directory_path() /
                  ("vorpel-cli-" + std::to_string(getpid()) + "-" + info->name()))
                     .string();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string path(const std::string& name) const { return folder + "/" + name; }

    // stdoutTarget: where standard output goes instead of being captured
    // (e.g. /dev/full); result.out is then empty.
    RunResult run(const std::vector<std::string>& args,
                  const std::string& stdoutTarget = "") const {
        // From the test's folder, so relative names in args land there.
        std::string command = "cd " + quoted(folder) + " && " + quoted(VORPEL_CLI_PATH);
        // The command goes through a shell, so each argument is quoted on its own; spaces, dashes
        // and empty arguments reach the tool as one argument each.
        for (const std::string& arg : args) command += " " + quoted(arg);
        const std::string outPath = path(".stdout");
        const std::string errPath = path(".stderr");
        command +=
            " >" + quoted(stdoutTarget.empty() ? outPath : stdoutTarget) + " 2>" + quoted(errPath);
        const int status = std::system(command.c_str());
        RunResult result;
        // std::system returns a wait status, not an exit code, so it has to be unpacked. The
        // status is the shell's, which passes on the code of the last command it ran.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readText(outPath);
        result.err = readText(errPath);
        // With a stdoutTarget no new .stdout is written, so a capture left from an earlier run
        // would be read as this run's output. Removing a file that does not exist is not an error
        // here.
        fs::remove(outPath);
        fs::remove(errPath);
        return result;
    }

    std::string folder;
};

// One line on stderr that names the tool, nothing on stdout.
void expectOneLineError(const RunResult& result, int exitCode, const std::string& part) {
    EXPECT_EQ(result.exitCode, exitCode) << result.err;
    EXPECT_EQ(lineCount(result.err), 1u) << result.err;
    // rfind with start position 0 can match at the very beginning and nowhere else, which makes it
    // a starts-with test. The other prefix checks below use the same form.
    EXPECT_EQ(result.err.rfind("vorpel-cli", 0), 0u) << result.err;
    EXPECT_TRUE(contains(result.err, part)) << "expected '" << part << "' in: " << result.err;
    EXPECT_EQ(result.out, "");
}

// A failed ASSERT returns from this helper and not from the test that called it, so the test goes
// on with whatever the object holds. ASSERT also needs the helper to return void.
void loadExample(CModelObject& object, const std::string& file) {
    ObjectFile loader(file, object);
    ASSERT_EQ(loader.loadFile(), kQdoRead) << loader.errorMessage();
}

// Reads a little-endian number whatever the byte order of the machine: the loop starts at the
// highest byte and shifts it up, so 1, 2, 0, 0 gives 0x0201 = 513. There is no bounds check;
// callers establish the size beforehand.
uint32_t u32At(const Bytes& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[offset + static_cast<size_t>(i)];
    return value;
}

// Comparing bit patterns instead of floats lets a NaN match an identical NaN and tells -0 from 0.
// The mesh with non-finite values depends on this.
uint32_t floatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The dump must hold the mesh exactly, value for value.
void expectVmeshOf(const Bytes& dump, const Mesh& mesh) {
    // The header takes 44 bytes: a 4-byte tag, the version, two counts, six floats of bounds from
    // offset 16 and four single bytes from offset 40. This check keeps the header reads below
    // inside the dump.
    ASSERT_GE(dump.size(), 44u);
    EXPECT_EQ(std::string(dump.begin(), dump.begin() + 4), "VMSH");
    EXPECT_EQ(u32At(dump, 4), 1u);
    ASSERT_EQ(u32At(dump, 8), mesh.vertexCount);
    ASSERT_EQ(u32At(dump, 12), mesh.faceCount);
    // A vertex takes 32 bytes (eight floats) and a face 40, so 3 vertices and 1 face make 44 + 96
    // + 40 = 180 bytes. Asking for the exact size rules out trailing data and keeps the offsets in
    // the loops below in range.
    ASSERT_EQ(dump.size(), 44u + 32u * mesh.vertexCount + 40u * mesh.faceCount);
    const float bounds[] = {mesh.boundsMax.x, mesh.boundsMax.y, mesh.boundsMax.z,
                            mesh.boundsMin.x, mesh.boundsMin.y, mesh.boundsMin.z};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(u32At(dump, 16 + 4 * i), floatBits(bounds[i])) << "bound " << i;
    EXPECT_EQ(dump[40], mesh.mappingType);
    EXPECT_EQ(dump[41], mesh.uOffset);
    EXPECT_EQ(dump[42], mesh.vOffset);
    EXPECT_EQ(dump[43], 0);
    for (uint32_t k = 0; k < mesh.vertexCount; ++k) {
        const Vertex& v = mesh.vertices[k];
        const float values[] = {v.position.x, v.position.y, v.position.z, v.normal.x,
                                v.normal.y,   v.normal.z,   v.u,          v.v};
        // ASSERT stops at the first wrong value; a shifted dump would otherwise report a failure
        // for nearly all its values.
        for (size_t i = 0; i < 8; ++i) {
            ASSERT_EQ(u32At(dump, 44 + 32 * size_t{k} + 4 * i), floatBits(values[i]))
                << "vertex " << k << " value " << i;
        }
    }
    // The face records follow directly after the last vertex, so their start depends on the vertex
    // count. Widening to size_t first keeps the product from wrapping at 32 bits.
    const size_t faces = 44 + 32 * size_t{mesh.vertexCount};
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face& face = mesh.faces[f];
        for (size_t c = 0; c < 3; ++c) {
            ASSERT_EQ(u32At(dump, faces + 40 * size_t{f} + 4 * c), face.corners[c]) << "face " << f;
        }
        // The three corners fill bytes 0 to 11 of a face record, so the normal begins at 12.
        ASSERT_EQ(u32At(dump, faces + 40 * size_t{f} + 12), floatBits(face.normal.x))
            << "face " << f;
        // The fourth colour value sits in bytes 36 to 39, the end of the 40-byte record, so a
        // record with a wrong layout or length shows here.
        ASSERT_EQ(u32At(dump, faces + 40 * size_t{f} + 36), floatBits(face.colour[3]))
            << "face " << f;
    }
}

// The rows of a PNG as 8-bit RGB, top line first, decoded by libpng (which
// vorpel-cli writes its PNG files with). False when the bytes are no PNG.
struct PngImage {
    uint32_t width = 0, height = 0;
    std::vector<Bytes> rows;
};

// Rows are appended to image.rows, so the caller passes a fresh PngImage; one that already holds
// rows would keep the old ones in front.
bool decodeRgbPng(PngImage& image, const Bytes& png) {
    png_image decoder{};
    // libpng checks this field when reading begins and refuses the structure if it is not set.
    decoder.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&decoder, png.data(), png.size())) return false;
    // Reading the header fills in the file's own format. Overwriting it before the size is
    // computed makes libpng convert to three bytes per pixel, and PNG_IMAGE_SIZE then gives the
    // buffer that this format needs.
    decoder.format = PNG_FORMAT_RGB;
    Bytes pixels(PNG_IMAGE_SIZE(decoder));
    // A row stride of 0 stands for tightly packed rows, which the slicing below relies on.
    if (!png_image_finish_read(&decoder, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&decoder);
        return false;
    }
    image.width = decoder.width;
    image.height = decoder.height;
    const size_t stride = size_t{3} * image.width;
    for (uint32_t line = 0; line < image.height; ++line) {
        const auto first = pixels.begin() + static_cast<std::ptrdiff_t>(line * stride);
        image.rows.emplace_back(first, first + static_cast<std::ptrdiff_t>(stride));
    }
    return true;
}

// ---- Usage ---------------------------------------------------------------------

TEST_F(CliTest, HelpForTheToolAndEveryCommand) {
    const RunResult tool = run({"--help"});
    EXPECT_EQ(tool.exitCode, 0);
    for (const char* command : {"info", "textures", "mesh", "carray"}) {
        EXPECT_TRUE(contains(tool.out, command)) << command;
        const RunResult help = run({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_EQ(help.out.rfind(std::string("usage: vorpel-cli ") + command, 0), 0u) << help.out;
        EXPECT_TRUE(contains(help.out, "Exit codes")) << command;
        EXPECT_EQ(help.err, "");
    }
}

TEST_F(CliTest, WrongUsageExitsWithOne) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    };
    // One output path serves all the cases, so a single check after the loop shows that no refused
    // command created it.
    const std::string out = folder + "/out";
    const Case cases[] = {
        {"UnknownCommand", {"draw", kRock}, "unknown command"},
        {"MissingFile", {"info"}, "expects one FILE"},
        {"TwoFiles", {"info", kRock, kRock}, "expects one FILE"},
        {"UnknownOption", {"info", kRock, "--verbose", "1"}, "unknown option --verbose"},
        {"MissingOut", {"textures", kRock}, "missing --out"},
        {"OptionWithoutValue", {"textures", kRock, "--out"}, "--out needs a value"},
        {"UnknownTextureFormat",
         {"textures", kRock, "--out", out, "--format", "jpg"},
         "unknown --format"},
        {"UnknownMeshFormat", {"mesh", kRock, "--out", out, "--format", "stl"}, "unknown --format"},
        {"StageNotANumber", {"mesh", kRock, "--out", out, "--stage", "two"}, "--stage"},
        {"StageBeyondTheStack",
         {"mesh", kRock, "--out", out, "--stage", "2"},
         "stage 2 does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectOneLineError(run(c.args), 1, c.message);
    }
    EXPECT_FALSE(fs::exists(out));
    // Without arguments the tool is held to its exit code and the word usage alone, not to the
    // one-line form of the other errors.
    const RunResult nothing = run({});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_TRUE(contains(nothing.err, "usage"));
}

// ---- Files that do not read -------------------------------------------------------

TEST_F(CliTest, UnreadableFilesExitWithTwoAndSayWhy) {
    Bytes rock = readBytes(kRock);
    // The edits below cut 3 bytes off the end, keep the first 12 and overwrite byte 1, all of
    // which need a file at least this long.
    ASSERT_GT(rock.size(), 40u);
    writeBytes(path("truncated.qdo"), Bytes(rock.begin(), rock.end() - 3));
    // The first 12 bytes end inside the embedded texture library, so the message has to name the
    // library as the part that is cut short.
    writeBytes(path("cut-library.qdo"), Bytes(rock.begin(), rock.begin() + 12));
    Bytes version = rock;
    // Byte 1 holds the format version in both kinds of file. Changing it alone leaves the rest
    // intact, so the version is what gets the file refused.
    version[1] = 3;
    writeBytes(path("version.qdo"), version);
    writeBytes(path("text.qdo"), Bytes{'h', 'e', 'l', 'l', 'o'});
    writeBytes(path("empty.qdo"), Bytes{});
    Bytes library = readBytes(kLibrary);
    library[1] = 14;
    writeBytes(path("version.qdl"), library);

    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    };
    const std::string out = path("out.obj");
    const Case cases[] = {
        {"Missing", {"info", path("missing.qdo")}, "cannot open"},
        {"Truncated", {"info", path("truncated.qdo")}, "truncated"},
        {"TruncatedInsideTheLibrary",
         {"carray", path("cut-library.qdo")},
         "texture library: truncated"},
        {"WrongObjectVersion", {"textures", path("version.qdo"), "--out", folder}, "version 3"},
        {"WrongLibraryVersion", {"info", path("version.qdl")}, "unsupported library version"},
        {"NotAVorpelFile", {"info", path("text.qdo")}, "not a Vorpel object"},
        {"Empty", {"info", path("empty.qdo")}, "empty"},
        {"LibraryGivenAsObject", {"mesh", kLibrary, "--out", out}, "not an object file"},
        {"ObjectGivenAsLibrary",
         {"mesh", kRock, "--out", out, "--library", kTerrain},
         "not a texture library"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectOneLineError(run(c.args), 2, c.message);
    }
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(CliTest, OutputsThatCannotBeWrittenExitWithThree) {
    // An ordinary file occupies the name of the output folder, so the folder cannot be created.
    writeBytes(path("plain-file"), Bytes{1});
    expectOneLineError(run({"textures", kLibrary, "--out", path("plain-file")}), 3,
                       "cannot create folder");
    // The mesh command does not create missing parent folders, unlike textures, which makes a
    // nested output folder itself.
    expectOneLineError(run({"mesh", kRock, "--out", path("no/such/folder/rock.obj")}), 3,
                       "cannot create");
    fs::create_directories(path("taken"));
    // The expected words are the system's own text for the error, which shows that the tool passes
    // the cause on.
    expectOneLineError(run({"mesh", kRock, "--out", path("taken")}), 3, "Is a directory");
    EXPECT_TRUE(fs::is_directory(path("taken")));
}

// A listing that never reached its reader is not a success.
TEST_F(CliTest, StandardOutputThatCannotBeWrittenExitsWithThree) {
    // Writes to /dev/full fail as on a full disk. The device does not exist on every system, hence
    // the skip.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"mesh", "--help"},
                                                 {"info", kRock},
                                                 {"info", kLibrary},
                                                 {"carray", kRock}}) {
        SCOPED_TRACE(args.back());
        const RunResult result = run(args, "/dev/full");
        expectOneLineError(result, 3, "cannot write to standard output");
        // On success carray reports the image size on stderr. After a failed write that line must
        // be absent, or it would read as a success next to the error.
        EXPECT_FALSE(contains(result.err, "image size")) << result.err;
    }
}

TEST_F(CliTest, OutputNamingAnInputIsRefusedAndTheInputKept) {
    const Bytes rock = readBytes(kRock);
    const Bytes library = readBytes(kLibrary);
    writeBytes(path("rock.qdo"), rock);
    writeBytes(path("lib.qdl"), library);
    // The extra /./ spells the same file differently, so comparing the two paths as plain text
    // would not notice that the output is the input.
    expectOneLineError(run({"mesh", path("rock.qdo"), "--out", folder + "/./rock.qdo"}), 1,
                       "is the input file");
    expectOneLineError(
        run({"mesh", path("rock.qdo"), "--library", path("lib.qdl"), "--out", path("lib.qdl")}), 1,
        "is the input file");
    // A library that happens to carry the name of the first texture.
    writeBytes(path("texture-000.png"), library);
    // Here the clash comes from a name the tool forms itself, not from one given as --out, and it
    // ends with code 3 instead of 1. The input is accepted although it is called .png, so its
    // content decides what it is.
    expectOneLineError(run({"textures", path("texture-000.png"), "--out", folder}), 3,
                       "will not replace the input file");
    EXPECT_EQ(readBytes(path("rock.qdo")), rock);
    EXPECT_EQ(readBytes(path("lib.qdl")), library);
    EXPECT_EQ(readBytes(path("texture-000.png")), library);
}

TEST_F(CliTest, FileNamesStartingWithADashAfterDoubleDash) {
    writeBytes(path("-rock.qdo"), readBytes(kRock));
    // The relative name works because run() starts the tool in the test's folder. An absolute path
    // would begin with a slash and not test the leading dash.
    const RunResult result = run({"info", "--", "-rock.qdo"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "-rock.qdo: object file")) << result.out;
    expectOneLineError(run({"info", "-rock.qdo"}), 1, "unknown option -rock.qdo");
}

TEST_F(CliTest, UnreadableInputCreatesNoOutputFolder) {
    writeBytes(path("bad.qdo"), Bytes{'O', 2, 1});
    // The input has to be read before the output folder is made; in the other order a failed run
    // would leave an empty folder behind.
    expectOneLineError(run({"textures", path("bad.qdo"), "--out", path("new")}), 2, "truncated");
    EXPECT_FALSE(fs::exists(path("new")));
}

// ---- What the commands produce ---------------------------------------------------

TEST_F(CliTest, InfoOnAnObject) {
    const RunResult result = run({"info", kRock});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    CModelObject object;
    loadExample(object, kRock);
    EXPECT_TRUE(contains(result.out, std::to_string(fs::file_size(kRock)) + " bytes"))
        << result.out;
    EXPECT_TRUE(contains(result.out, "textures: " + std::to_string(object.textures.count())));
    // These texts are tied to the contents of rock.qdo and to the wording of the listing, so
    // changing either means changing them too.
    for (const char* part :
         {"Base: Sphere  [40-30-50-50-10000-10000]", "Displace  [TexID: 0-Opp:0-Amount:44]",
          "- Norm. Rec", "- Text. Mapping", "Textured", "Outline", "layers: 3"}) {
        EXPECT_TRUE(contains(result.out, part)) << part << " in:\n" << result.out;
    }
}

TEST_F(CliTest, InfoOnALibraryListsSizesAndOperations) {
    const RunResult result = run({"info", kLibrary});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    TextureLibrary library;
    const Bytes bytes = readBytes(kLibrary);
    // The library is read but not generated here: the image sizes are already known from the file.
    ASSERT_EQ(ReadLibrary(library, bytes.data(), bytes.size()).code, kQdlRead);
    for (uint32_t id = 0; id < library.count(); ++id) {
        const Texture& texture = library.texture(id);
        const std::string line = "texture " + std::to_string(id) + ": " +
                                 std::to_string(texture.image.width) + " x " +
                                 std::to_string(texture.image.height);
        EXPECT_TRUE(contains(result.out, line)) << line;
        for (const TextureOp& op : texture.recipe) {
            EXPECT_TRUE(contains(result.out, std::string("- ") + textureOpKindName(op.kind)));
        }
    }
    // The newline in the pattern makes the operation's name end there, so a longer name that
    // starts with Text does not satisfy it.
    EXPECT_TRUE(contains(result.out, "- Text\n"));
}

TEST_F(CliTest, TexturesAsPngAndRaw) {
    // Neither level of this folder exists yet, so the command has to create both.
    const std::string out = path("textures/nested");
    const RunResult result = run({"textures", kLibrary, "--out", out, "--format", "both"});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    TextureLibrary library;
    const Bytes stream = readBytes(kLibrary);
    ASSERT_EQ(ReadLibrary(library, stream.data(), stream.size()).code, kQdlRead);
    ASSERT_TRUE(library.GenerateAll());
    ASSERT_GT(library.count(), 0u);
    const Bytes pngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (uint32_t id = 0; id < library.count(); ++id) {
        SCOPED_TRACE("texture " + std::to_string(id));
        char name[32];
        // Numbers are padded to three digits, so texture 7 is looked for as /texture-007.
        std::snprintf(name, sizeof name, "/texture-%03u", id);
        const TextureImage& image = library.texture(id).image;
        EXPECT_EQ(readBytes(out + name + ".rgb"), image.pixels);
        const Bytes png = readBytes(out + name + ".png");
        // Signature, chunk length, chunk type, width and height together take the first 24 bytes,
        // which are read below.
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), pngSignature);
        EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
        // PNG stores its numbers with the highest byte first, the opposite of u32At: 0, 0, 1, 0 is
        // 256. The width follows 8 bytes of signature, 4 of length and 4 of chunk type, hence
        // offset 16.
        const auto bigEndian = [&](size_t at) {
            return uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 |
                   uint32_t{png[at + 2]} << 8 | png[at + 3];
        };
        EXPECT_EQ(bigEndian(16), image.width);
        EXPECT_EQ(bigEndian(20), image.height);
    }
    // Two files for each texture and nothing beside them, so stray or temporary files would be
    // noticed.
    EXPECT_EQ(
        static_cast<size_t>(std::distance(fs::directory_iterator(out), fs::directory_iterator())),
        2 * library.count());
}

// The preview shows row 0 at the bottom, so the PNG's top line is the
// texture's last row; the raw dump keeps the storage order.
TEST_F(CliTest, PngIsUprightAndRawKeepsTheStorageOrder) {
    const RunResult result = run({"textures", kLibrary, "--out", folder, "--format", "both"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    TextureLibrary library;
    const Bytes stream = readBytes(kLibrary);
    ASSERT_EQ(ReadLibrary(library, stream.data(), stream.size()).code, kQdlRead);
    ASSERT_TRUE(library.GenerateAll());
    for (uint32_t id = 0; id < library.count(); ++id) {
        SCOPED_TRACE("texture " + std::to_string(id));
        char name[32];
        std::snprintf(name, sizeof name, "/texture-%03u.png", id);
        const TextureImage& texture = library.texture(id).image;
        PngImage png;
        ASSERT_TRUE(decodeRgbPng(png, readBytes(folder + name)));
        ASSERT_EQ(png.width, texture.width);
        ASSERT_EQ(png.height, texture.height);
        const size_t stride = size_t{3} * texture.width;
        for (uint32_t line = 0; line < png.height; ++line) {
            const size_t row = texture.height - 1 - line;
            const auto first = texture.pixels.begin() + static_cast<std::ptrdiff_t>(row * stride);
            ASSERT_EQ(png.rows[line], Bytes(first, first + static_cast<std::ptrdiff_t>(stride)))
                << "PNG line " << line;
        }
    }
}

TEST_F(CliTest, TexturesOfAnObjectDefaultToPng) {
    const RunResult result = run({"textures", kRock, "--out", folder});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The object carries two textures, numbered from 0, so 000 and 001 must exist and 002 must
    // not.
    EXPECT_TRUE(fs::exists(path("texture-000.png")));
    EXPECT_TRUE(fs::exists(path("texture-001.png")));
    EXPECT_FALSE(fs::exists(path("texture-000.rgb")));
    EXPECT_FALSE(fs::exists(path("texture-002.png")));
}

TEST_F(CliTest, VmeshOfTheResultAndOfAStage) {
    CModelObject object;
    loadExample(object, kTerrain);
    ASSERT_TRUE(regenerateAll(object));
    // With two entries or more, stage 0 is not the last one, so asking for it differs from asking
    // for the final result.
    ASSERT_GE(object.entryCount(), 2u);

    // No --format is given, so the file's extension selects the format. The staged run below
    // writes to .bin and has to name it.
    ASSERT_EQ(run({"mesh", kTerrain, "--out", path("terrain.vmesh")}).exitCode, 0);
    expectVmeshOf(readBytes(path("terrain.vmesh")), object.result);

    const RunResult staged =
        run({"mesh", kTerrain, "--out", path("stage0.bin"), "--format", "vmesh", "--stage", "0"});
    ASSERT_EQ(staged.exitCode, 0) << staged.err;
    expectVmeshOf(readBytes(path("stage0.bin")), object.meshStack[0].mesh);
}

TEST_F(CliTest, LibraryOptionServesAnObjectWithoutTextures) {
    // A displaced quad whose file has no texture section.
    CModelObject source;
    source.addEntry(recipes::quadEntry(12, 9, 200, 200));
    source.addEntry(recipes::displaceEntry(2, 200));
    ObjectFile saver(path("bare.qdo"), source);
    ASSERT_TRUE(saver.saveFile());
    // Confirms the premise of the test: if the file carried textures of its own, the library
    // option would not be what supplies them.
    ASSERT_EQ(saver.textureFlag(), 0);

    CModelObject expected;
    const Bytes stream = readBytes(kLibrary);
    ASSERT_EQ(ReadLibrary(expected.textures, stream.data(), stream.size()).code, kQdlRead);
    expected.textures.GenerateAll();
    // The library is read first and the object loaded over it. As the file has no texture section,
    // the library's textures must survive the load, which the count of 6 verifies.
    loadExample(expected, path("bare.qdo"));
    ASSERT_EQ(expected.textures.count(), 6u);
    ASSERT_TRUE(regenerateAll(expected));

    const RunResult result =
        run({"mesh", path("bare.qdo"), "--library", kLibrary, "--out", path("bare.vmesh")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    expectVmeshOf(readBytes(path("bare.vmesh")), expected.result);

    // Without the library the displacement finds no texture: a flat quad.
    ASSERT_EQ(run({"mesh", path("bare.qdo"), "--out", path("flat.vmesh")}).exitCode, 0);
    // The two dumps must differ; if they were equal, the comparison above would hold even with the
    // library ignored.
    EXPECT_NE(readBytes(path("flat.vmesh")), readBytes(path("bare.vmesh")));
}

TEST_F(CliTest, ObjLineCounts) {
    CModelObject object;
    loadExample(object, kRock);
    ASSERT_TRUE(regenerateAll(object));
    // The capital extension checks that the format is recognised whatever the case of its letters.
    const RunResult result = run({"mesh", kRock, "--out", path("rock.OBJ")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream obj(readText(path("rock.OBJ")));
    size_t v = 0, vt = 0, vn = 0, f = 0, other = 0;
    std::string line;
    std::string firstFace;
    while (std::getline(obj, line)) {
        // The space belongs to the prefix: without it, vt and vn lines would be counted as
        // positions as well.
        if (line.rfind("v ", 0) == 0)
            ++v;
        else if (line.rfind("vt ", 0) == 0)
            ++vt;
        else if (line.rfind("vn ", 0) == 0)
            ++vn;
        else if (line.rfind("f ", 0) == 0) {
            if (f++ == 0) firstFace = line;
        } else if (line.rfind("#", 0) != 0)
            ++other;
    }
    EXPECT_EQ(v, object.result.vertexCount);
    EXPECT_EQ(vt, object.result.vertexCount);
    EXPECT_EQ(vn, object.result.vertexCount);
    EXPECT_EQ(f, object.result.faceCount);
    EXPECT_EQ(other, 0u);
    const uint32_t* c = object.result.faces[0].corners;
    std::string expected = "f";
    for (int i = 0; i < 3; ++i) {
        // OBJ counts from 1 and the mesh from 0, so corners 0, 1, 2 become f 1/1/1 2/2/2 3/3/3.
        // One number serves position, texture coordinate and normal because each vertex writes one
        // line of each.
        const std::string n = std::to_string(c[i] + 1);
        expected += " " + n + "/" + n + "/" + n;
    }
    EXPECT_EQ(firstFace, expected);
}

TEST_F(CliTest, NonFiniteValuesBecomeZeroInObjButStayInVmesh) {
    // Mapping a flat quad along its flat axis divides by a zero extent.
    CModelObject source;
    source.addEntry(
        recipes::withModifiers(recipes::quadEntry(3, 2), {recipes::textureMapping(LinearZ)}));
    ObjectFile saver(path("flat.qdo"), source);
    ASSERT_TRUE(saver.saveFile());
    CModelObject expected;
    loadExample(expected, path("flat.qdo"));
    ASSERT_TRUE(regenerateAll(expected));
    size_t nonFinite = 0;
    for (uint32_t k = 0; k < expected.result.vertexCount; ++k) {
        const Vertex& v = expected.result.vertices[k];
        for (float value : {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                            v.normal.z, v.u, v.v}) {
            // Counts single values, not vertices: a vertex whose u and v are both NaN adds 2. The
            // warning has to give the same total.
            nonFinite += std::isfinite(value) ? 0 : 1;
        }
    }
    // If the mapping stopped producing such values, the rest of the test would pass without
    // testing anything, so this stops it.
    ASSERT_GT(nonFinite, 0u);

    const RunResult obj = run({"mesh", path("flat.qdo"), "--out", path("flat.obj")});
    ASSERT_EQ(obj.exitCode, 0);
    EXPECT_EQ(lineCount(obj.err), 1u) << obj.err;
    EXPECT_TRUE(contains(
        obj.err, "warning: " + std::to_string(nonFinite) + " non-finite values written as 0"))
        << obj.err;
    const std::string text = readText(path("flat.obj"));
    // Searching for the letters works because an OBJ file is text and printed non-finite floats
    // contain nan or inf.
    EXPECT_FALSE(contains(text, "nan"));
    EXPECT_FALSE(contains(text, "inf"));

    ASSERT_EQ(run({"mesh", path("flat.qdo"), "--out", path("flat.vmesh")}).exitCode, 0);
    // The dump must keep the non-finite values bit for bit, which this can check because it
    // compares patterns and not floats.
    expectVmeshOf(readBytes(path("flat.vmesh")), expected.result);
}

TEST_F(CliTest, CarrayPrintsTheDialogText) {
    CModelObject object;
    loadExample(object, kRock);
    ObjectFile image("", object);
    // Builds the file's bytes in memory, so the expected text comes from the same object without a
    // file being written.
    ASSERT_TRUE(image.buildImage());
    const RunResult result = run({"carray", kRock});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, objectCArrayText(image.image()));
    // Lines end in a carriage return and a newline; the equality above would not show it if both
    // sides lost the carriage return together.
    EXPECT_TRUE(contains(result.out, ",\r\n"));
    // The size goes to stderr, which leaves stdout holding the array text alone, ready to be
    // redirected into a source file.
    EXPECT_EQ(result.err, "image size: " + std::to_string(image.length()) + " bytes\n");
}

}  // namespace
}  // namespace vorpel
