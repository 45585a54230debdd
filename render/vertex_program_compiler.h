#pragma once
// Handing a vertex program text to the driver.

#include <cstdint>
#include <string_view>

#include "render/gl_functions.h"
#include "render/vertex_program.h"

namespace vorpel {

// Deletes program programId (0 names none), generates a new name into it,
// binds it and loads text as its ASCII program string. A text the driver
// rejects gives the formatted error with the driver's position and message,
// and the program is deleted (programId keeps the dead name). Needs
// gl.vertexPrograms.
VertexProgramCompile CompileVertexProgramText(const GlFunctions& gl, uint32_t& programId,
                                              std::string_view text);

}  // namespace vorpel
