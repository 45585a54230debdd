#pragma once
// The GL entry points beyond OpenGL 1.1 that the preview fetches by name:
// multitexturing (required), vertex programs (optional) and buffer objects
// (optional; without them the draw arrays stay in client memory).

#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>

namespace vorpel {

struct GlFunctions {
    PFNGLACTIVETEXTUREARBPROC activeTexture = nullptr;
    PFNGLMULTITEXCOORD2FARBPROC multiTexCoord2f = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTexture = nullptr;

    PFNGLGENPROGRAMSARBPROC genPrograms = nullptr;
    PFNGLDELETEPROGRAMSARBPROC deletePrograms = nullptr;
    PFNGLPROGRAMSTRINGARBPROC programString = nullptr;
    PFNGLBINDPROGRAMARBPROC bindProgram = nullptr;
    PFNGLPROGRAMENVPARAMETER4FARBPROC programEnvParameter4f = nullptr;
    PFNGLPROGRAMLOCALPARAMETER4FVARBPROC programLocalParameter4fv = nullptr;

    PFNGLGENBUFFERSARBPROC genBuffers = nullptr;
    PFNGLDELETEBUFFERSARBPROC deleteBuffers = nullptr;
    PFNGLBINDBUFFERARBPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAARBPROC bufferData = nullptr;
    PFNGLMAPBUFFERARBPROC mapBuffer = nullptr;
    PFNGLUNMAPBUFFERARBPROC unmapBuffer = nullptr;

    bool multitexture = false;
    bool vertexPrograms = false;
    bool bufferObjects = false;
};

// Fetches every entry point with lookup. A group counts as present only when
// all its entry points are found and the current context lists its extension
// (or, for multitexturing and buffer objects, has the GL version that made
// them core). Needs the context current.
GlFunctions LoadGlFunctions(const std::function<void*(const char*)>& lookup);

}  // namespace vorpel
