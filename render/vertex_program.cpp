#include "render/vertex_program.h"

namespace vorpel {

extern constexpr std::string_view kDefaultVertexProgram = "!!ARBvp1.0\r\n\r\nEND";

std::string FormatVertexProgramError(int position, const std::string& driverText) {
    return "Error compiling Vertex Shader.\nError at position: " + std::to_string(position) + "\n" +
           driverText;
}
VsFileRead ReadVsFile(const std::string&) { return {false, {}, "not built yet"}; }
VsFileWrite WriteVsFile(const std::string&, std::string_view) { return {false, "not built yet"}; }
std::string VsSavePath(const std::string& chosenPath) {
    const size_t n = chosenPath.size();
    return (n >= 3 && chosenPath[n - 3] == '.') ? chosenPath : chosenPath + ".VS";
}

}  // namespace vorpel
