/*
 * Replaces one GL program object with a freshly generated one, loads the text into it and turns
 * the driver's verdict into a message. That verdict comes through the GL error flag, so old errors
 * are drained just before the load and the flag is read right after it.
 */
#include "render/vertex_program_compiler.h"

#include <algorithm>
#include <limits>

namespace vorpel {

namespace {

void clearPendingErrors() {
    // Bounded: a context that is lost keeps reporting an error forever.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace

VertexProgramCompile CompileVertexProgramText(const GlFunctions& gl, uint32_t& programId,
                                              std::string_view text) {
    if (programId != 0) {
        gl.deletePrograms(1, &programId);
    }
    gl.genPrograms(1, &programId);
    gl.bindProgram(GL_VERTEX_PROGRAM_ARB, programId);
    // GLsizei is signed, so a longer text is cut to its maximum instead of wrapping to a negative
    // length in the cast.
    const size_t length = std::min<size_t>(text.size(), std::numeric_limits<GLsizei>::max());
    clearPendingErrors();
    gl.programString(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                     static_cast<GLsizei>(length), text.data());
    if (glGetError() == GL_INVALID_OPERATION) {
        GLint position = -1;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        const auto* driverText =
            reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
        VertexProgramCompile result;
        result.text = FormatVertexProgramError(position, driverText ? driverText : "");
        result.caption = kCompileErrorCaption;
        gl.deletePrograms(1, &programId);
        return result;
    }
    return {true, kCompileOkText, kCompileOkCaption};
}

}  // namespace vorpel
