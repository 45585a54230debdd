/*
 * Holds the default vertex program text and moves such texts between files and memory. ReadVsFile
 * turns a file's line ends into CR LF, the form the default text uses, and WriteVsFile adds a CR
 * where one is missing before an LF. VsSavePath completes the name to save under. File errors are
 * returned as a message with ok false, and FormatVertexProgramError words a compile error from its
 * position and the driver's text.
 */
#include "render/vertex_program.h"

#include <algorithm>
#include <vector>

#include "fileio/atomic_file.h"
#include "fileio/whole_file_reader.h"

namespace vorpel {

// Tabs and spaces are part of the text: the driver's error positions and the
// 1829-character length refer to it exactly.
extern constexpr std::string_view kDefaultVertexProgram =
    "!!ARBvp1.0\r\n"
    "\r\n"
    "# Default Vertex Shader, 1 light, environment mapping\r\n"
    "\r\n"
    "# Input\r\n"
    "ATTRIB iPos     = vertex.position;\r\n"
    "ATTRIB iNormal  = vertex.normal;\r\n"
    "\r\n"
    "# Constant variables\r\n"
    "PARAM  mvinv[4] = { state.matrix.modelview.invtrans };\r\n"
    "PARAM  mvp[4]   = { state.matrix.mvp };\r\n"
    "PARAM  lightDir = state.light[0].position;\r\n"
    "PARAM  halfDir  = state.light[0].half;\r\n"
    "PARAM  specExp  = state.material.shininess;\r\n"
    "PARAM  ambientCol  = state.lightprod[0].ambient;\r\n"
    "PARAM  diffuseCol  = state.lightprod[0].diffuse;\r\n"
    "PARAM  specularCol = state.lightprod[0].specular;\r\n"
    "TEMP   eyeNormal, temp, dots, lightcoefs;\r\n"
    "\r\n"
    "# Posicion temporal para el environment\r\n"
    "TEMP\tenvPos;\r\n"
    "\r\n"
    "OUTPUT oPos     = result.position;\r\n"
    "OUTPUT oColor   = result.color;\r\n"
    "# Transform the vertex to clip coordinates.\r\n"
    "DP4\t oPos.x, mvp[0], iPos;\r\n"
    "DP4\t oPos.y, mvp[1], iPos;\r\n"
    "DP4\t oPos.z, mvp[2], iPos;\r\n"
    "DP4\t oPos.w, mvp[3], iPos;\r\n"
    "\r\n"
    "# Transform the normal into eye space.\r\n"
    "DP3\t eyeNormal.x, mvinv[0], iNormal;\r\n"
    "DP3\t eyeNormal.y, mvinv[1], iNormal;\r\n"
    "DP3\t eyeNormal.z, mvinv[2], iNormal;\r\n"
    "\r\n"
    "# Compute diffuse and specular dot products\r\n"
    "# and use LIT to compute lighting coefficients.\r\n"
    "DP3\t dots.x, eyeNormal, lightDir;\r\n"
    "DP3\t dots.y, eyeNormal, halfDir;\r\n"
    "MOV\t dots.w, specExp.x;\r\n"
    "LIT\t lightcoefs, dots;\r\n"
    "\r\n"
    "# Accumulate color contributions.\r\n"
    "MAD\t temp, lightcoefs.y, diffuseCol, ambientCol;\r\n"
    "MAD\t oColor.xyz, lightcoefs.z, specularCol, temp;\r\n"
    "MOV\t oColor.w, diffuseCol.w;\r\n"
    "\r\n"
    "# Copy texture coordinates\r\n"
    "MOV\tresult.texcoord[0], vertex.texcoord[0];\r\n"
    "\r\n"
    "# Calculate environment\r\n"
    "DP4\t envPos.x, mvp[0], iNormal;\r\n"
    "DP4\t envPos.y, mvp[1], iNormal;\r\n"
    "DP4\t envPos.z, mvp[2], iNormal;\r\n"
    "\r\n"
    "DP3\tenvPos.w, envPos, envPos;     # result.w = nx^2+ny^2+nz^2\r\n"
    "RSQ\tenvPos.w, envPos.w;           # result.w = 1/sqrt(nx^2+ny^2+nz^2)\r\n"
    "MUL\tenvPos.xyz, envPos.w, envPos;\r\n"
    "\r\n"
    "MOV\tresult.texcoord[1], envPos;\r\n"
    "\r\n"
    "END";

// Each escape such as \r or \t counts as one character, and an edit that changes the length stops
// the build here.
static_assert(kDefaultVertexProgram.size() == 1829, "the default program is 1829 characters");

std::string FormatVertexProgramError(int position, const std::string& driverText) {
    return "Error compiling Vertex Shader.\nError at position: " + std::to_string(position) + "\n" +
           driverText;
}

VsFileRead ReadVsFile(const std::string& path) {
    VsFileRead result;
    std::vector<uint8_t> bytes;
    std::string reason;
    const FileReadStatus status = readWholeFile(bytes, path, kMaxVsFileBytes, &reason);
    // Tested apart from the other failures because this message names the limit instead of giving
    // the reader's reason.
    if (status == FileReadStatus::TooLarge) {
        result.error = "\"" + path + "\" is larger than 1 MiB: it is not a vertex program text.";
        return result;
    }
    if (status != FileReadStatus::Read) {
        result.error = "Cannot read \"" + path + "\": " + reason;
        return result;
    }
    // The text ends at the first NUL, as a C string would.
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    // A view into bytes, without a copy; it stays valid because bytes is not changed again before
    // the return.
    const std::string_view file(reinterpret_cast<const char*>(bytes.data()),
                                static_cast<size_t>(end - bytes.begin()));
    // Files written with CR CR LF line ends read back as single line ends.
    constexpr std::string_view kLineEnds[] = {"\r\r\n", "\r\n", "\n"};
    // One spare byte per 16 covers the added CRs when lines average 16 or more bytes; with shorter
    // lines the string just grows.
    result.text.reserve(file.size() + file.size() / 16);
    size_t at = 0;
    while (at < file.size()) {
        const std::string_view rest = file.substr(at);
        // Looks for a line end at exactly this position. In "A\r\r\nB" the first entry matches
        // after A and takes three characters, giving "A\r\nB"; without that entry the first CR
        // would be copied as text and stay in the result.
        const auto lineEnd =
            std::find_if(std::begin(kLineEnds), std::end(kLineEnds),
                         [&](std::string_view ending) { return rest.starts_with(ending); });
        if (lineEnd != std::end(kLineEnds)) {
            result.text += "\r\n";
            at += lineEnd->size();
        } else {
            // A CR that starts none of these line ends is kept as text.
            result.text += file[at];
            ++at;
        }
    }
    result.ok = true;
    return result;
}

VsFileWrite WriteVsFile(const std::string& path, std::string_view text) {
    std::string file;
    file.reserve(text.size() + text.size() / 16);
    for (size_t at = 0; at < text.size(); ++at) {
        // Looks back in text, not in the output: "a\nb" becomes "a\r\nb", "\n\n" gets two CRs, and
        // an existing CR LF is left alone. Testing at == 0 first keeps text[at - 1] inside the
        // string.
        if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r')) {
            file += '\r';
        }
        file += text[at];
    }
    VsFileWrite result;
    std::string reason;
    result.ok = writeFileAtomically(path, file, &reason);
    if (!result.ok) {
        result.error = "Cannot write \"" + path + "\": " + reason;
    }
    return result;
}

std::string VsSavePath(const std::string& chosenPath) {
    const size_t length = chosenPath.size();
    // Any two-character extension counts: "a.vs" is kept, while "a" becomes "a.VS" and "a.txt"
    // becomes "a.txt.VS". The length test comes first because length - 3 would wrap around for
    // shorter names.
    if (length >= 3 && chosenPath[length - 3] == '.') {
        return chosenPath;
    }
    return chosenPath + ".VS";
}

}  // namespace vorpel
