#pragma once
// Vertex program texts: the default program, the compile message texts and
// the .VS text files.

#include <cstddef>
#include <string>
#include <string_view>

namespace vorpel {

// The program compiled at start-up: one light, per-vertex lighting, texture
// coordinates passed through on unit 0, sphere-like environment coordinates
// on unit 1. 62 lines joined by CR LF, no line end after the last: 1829 characters.
extern const std::string_view kDefaultVertexProgram;

inline constexpr const char* kCompileOkText = "All OK!!";
inline constexpr const char* kCompileOkCaption = "Vertex Shader Compile";
inline constexpr const char* kCompileErrorCaption = "Error in Vertex Shader";

// What a compile tells the user: "All OK!!" / "Vertex Shader Compile", or the
// formatted error / "Error in Vertex Shader".
struct VertexProgramCompile {
    bool ok = false;
    std::string text;
    std::string caption;
};

// "Error compiling Vertex Shader.\nError at position: <position>\n<driverText>".
std::string FormatVertexProgramError(int position, const std::string& driverText);

// The largest .VS file ReadVsFile accepts.
inline constexpr size_t kMaxVsFileBytes = size_t{1} << 20;

struct VsFileRead {
    bool ok = false;
    std::string text;   // CR LF line ends, when ok
    std::string error;  // what went wrong and what to do, when not ok
};

// Reads a .VS file into the editor's CR LF form: LF, CR LF and CR CR LF are
// each one line end; reading stops at the first NUL. A missing or unreadable
// file, or one over kMaxVsFileBytes, gives an error and no text.
VsFileRead ReadVsFile(const std::string& path);

struct VsFileWrite {
    bool ok = false;
    std::string error;
};

// Writes the text with every line end (LF or CR LF) stored as one CR LF, via
// a temporary file beside path that replaces it only once complete.
VsFileWrite WriteVsFile(const std::string& path, std::string_view text);

// The name a chosen save path is written under: ".VS" is appended unless the
// third-last character is a dot ("prog", "prog.txt" and "a.b" gain it;
// "prog.VS" and "prog.vs" keep their name).
std::string VsSavePath(const std::string& chosenPath);

}  // namespace vorpel
