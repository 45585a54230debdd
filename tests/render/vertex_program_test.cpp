// The default program, compile messages and .VS files.

#include "render/vertex_program.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/render/gl_test_support.h"

namespace vorpel::test {
namespace {

namespace fs = std::filesystem;

// Checks vertex programs as text, as files and as compiled by the driver: the exact form of the
// default program, the error message, the name a file is saved under, reading and writing, and
// compiling through the renderer. Line ends link these parts, since the default program uses CR LF
// and both reading and writing turn a bare LF into it. Only the compile test needs a GL context;
// the file tests each work in a temporary folder of their own.
TEST(DefaultVertexProgramTest, SixtyTwoCrLfLinesWithTabs) {
    const std::string_view text = kDefaultVertexProgram;
    EXPECT_EQ(text.size(), 1829u);
    EXPECT_TRUE(text.starts_with(
        "!!ARBvp1.0\r\n\r\n# Default Vertex Shader, 1 light, environment mapping\r\n"));
    EXPECT_TRUE(text.ends_with("\r\n\r\nEND"));
    size_t lineEnds = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++lineEnds;
            ASSERT_EQ(text[i - 1], '\r') << "at " << i;
        }
        ASSERT_TRUE(text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ||
                    (text[i] >= 32 && text[i] < 127));
    }
    // The last line, END, has no line end, so 62 lines give 61.
    EXPECT_EQ(lineEnds, 61u);
    // Pins the exact white space: a tab and a space after DP4, but a tab alone after MOV.
    EXPECT_NE(text.find("DP4\t oPos.x, mvp[0], iPos;\r\n"), std::string_view::npos);
    EXPECT_NE(text.find("\r\nMOV\tresult.texcoord[0], vertex.texcoord[0];\r\n"),
              std::string_view::npos);
}

TEST(VertexProgramMessageTest, ErrorTextHasThreeLines) {
    EXPECT_EQ(FormatVertexProgramError(4, "syntax error"),
              "Error compiling Vertex Shader.\nError at position: 4\nsyntax error");
}

TEST(VsSavePathTest, AppendsVsUnlessTheThirdLastCharacterIsADot) {
    // Only the place of the dot counts, not the letters after it. In "x.vs" it is third from the
    // end, so the name stays; in "prog.txt" it is fourth and in "a.b" second, so both get the
    // ending. "ab" and the empty name are too short to have a third-last character.
    const std::pair<const char*, const char*> cases[] = {
        {"prog", "prog.VS"}, {"prog.txt", "prog.txt.VS"},
        {"a.b", "a.b.VS"},   {"prog.VS", "prog.VS"},
        {"x.vs", "x.vs"},    {"", ".VS"},
        {"ab", "ab.VS"},
    };
    for (const auto& [chosen, saved] : cases) EXPECT_EQ(VsSavePath(chosen), saved) << chosen;
}

// Builds the folder name from the seed and the test name, so the tests do not meet each other's
// files.
class VsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("vorpel-vs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string path(const char* name) const { return (folder / name).string(); }
    // Binary mode stores the bytes as given, so a test decides exactly which line ends the reader
    // meets.
    void writeRaw(const char* name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string readRaw(const char* name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    fs::path folder;
};

TEST_F(VsFileTest, WritesOneCrLfPerLineEndAndReadsItBack) {
    // An existing CR LF must not grow a second CR, while a bare LF gains one. The rounds share one
    // file, so the empty text at the end also shows that a write replaces the old content.
    const std::pair<const char*, const char*> cases[] = {
        {"two lines\r\nsecond", "two lines\r\nsecond"},
        {"bare\nfeeds\n", "bare\r\nfeeds\r\n"},
        {"", ""},
    };
    for (const auto& [text, stored] : cases) {
        ASSERT_TRUE(WriteVsFile(path("p.VS"), text).ok);
        EXPECT_EQ(readRaw("p.VS"), stored);
        const VsFileRead read = ReadVsFile(path("p.VS"));
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.text, stored);
    }
}

TEST_F(VsFileTest, ReadTakesEachLineEndFormAndStopsAtNul) {
    // Each LF comes back as one CR LF, and the CRs right before it are absorbed, so "a\r\r\nb"
    // reads as "a\r\nb". A CR with no LF after it stays. The length 5 is given because a plain
    // literal would end at the NUL, and the line of 300 characters must come back in one piece.
    const std::pair<std::string, std::string> cases[] = {
        {"a\nb", "a\r\nb"},
        {"a\r\nb", "a\r\nb"},
        {"a\r\r\nb\r\r\n", "a\r\nb\r\n"},
        {"a\rb", "a\rb"},
        {std::string("ab\0cd", 5), "ab"},
        {std::string(300, 'x') + "\n", std::string(300, 'x') + "\r\n"},
    };
    for (const auto& [file, text] : cases) {
        writeRaw("in.VS", file);
        const VsFileRead read = ReadVsFile(path("in.VS"));
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.text, text);
    }
}

TEST_F(VsFileTest, FailuresAreReported) {
    VsFileRead missing = ReadVsFile(path("missing.VS"));
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("missing.VS"), std::string::npos);

    // One byte above the limit. The read must refuse the file and leave the text empty instead of
    // handing back a shortened program.
    writeRaw("big.VS", std::string(kMaxVsFileBytes + 1, 'x'));
    const VsFileRead big = ReadVsFile(path("big.VS"));
    EXPECT_FALSE(big.ok);
    EXPECT_NE(big.error.find("1 MiB"), std::string::npos);
    EXPECT_TRUE(big.text.empty());

    writeRaw("keep.VS", "old");
    // The parent folder does not exist, and the write must report that as a failure.
    const VsFileWrite intoFolder = WriteVsFile(path("no-such-folder/x.VS"), "text");
    EXPECT_FALSE(intoFolder.ok);
    EXPECT_FALSE(intoFolder.error.empty());
}

using VertexProgramCompileTest = GlTest;

TEST_F(VertexProgramCompileTest, DefaultCompilesAndASyntaxErrorGivesTheDriversPosition) {
    EXPECT_TRUE(report.vertexProgramsAvailable);
    // The fixture's set-up fills the report, so this looks at the first compile, before the test
    // starts its own.
    EXPECT_TRUE(report.messages.empty()) << "the default program compiles at set-up";

    const VertexProgramCompile ok =
        renderer->compileVertexProgram(std::string(kDefaultVertexProgram));
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.text, "All OK!!");
    EXPECT_EQ(ok.caption, "Vertex Shader Compile");

    std::string broken(kDefaultVertexProgram);
    // Index 4 is the B of "!!ARBvp1.0"; with the header spoilt, the driver cannot accept the
    // program.
    broken[4] = 'X';  // "!!ARX..."
    const VertexProgramCompile failed = renderer->compileVertexProgram(broken);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.caption, "Error in Vertex Shader");
    // GL keeps the position and text of the latest program load, so both are read before anything
    // else is compiled. A position of -1 means no error, so 0 or more shows that the driver
    // reported one.
    GLint position = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    const auto* driverText =
        reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
    // Building a string from a null pointer is undefined, so the test must stop here if GL gives
    // no text.
    ASSERT_NE(driverText, nullptr);
    EXPECT_GE(position, 0);
    // Position and wording differ between drivers, so the expected message is put together from
    // what this driver reports.
    EXPECT_EQ(failed.text, "Error compiling Vertex Shader.\nError at position: " +
                               std::to_string(position) + "\n" + driverText);
    EXPECT_GT(std::string(driverText).size(), 0u);
}

}  // namespace
}  // namespace vorpel::test
