/*
 * Fills a GlFunctions by asking lookup for each entry point, then sets one flag for each group of
 * them. A flag needs both the pointers and the context's own word, its version or extension list,
 * because a lookup may return a pointer for something the context does not support. Callers should
 * therefore test the flag before calling through a group's pointers.
 */
#include "render/gl_functions.h"

#include "render/gl_extension_list.h"

namespace vorpel {

namespace {

bool listsExtension(const char* name) {
    return ExtensionListed(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

// Major * 10 + minor of the context's GL_VERSION, 0 when unreadable.
int glVersion() {
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // The tests run left to right and stop at the first mismatch, so a short string is not read
    // past its end. "1.5.0" gives 15; text that starts with a letter gives 0, which leaves the
    // extension list to decide.
    if (text == nullptr || text[0] < '0' || text[0] > '9' || text[1] != '.' || text[2] < '0' ||
        text[2] > '9') {
        return 0;
    }
    return (text[0] - '0') * 10 + (text[2] - '0');
}

template <typename Function>
bool fetch(Function& function, const std::function<void*(const char*)>& lookup, const char* name) {
    function = reinterpret_cast<Function>(lookup(name));
    return function != nullptr;
}

}  // namespace

GlFunctions LoadGlFunctions(const std::function<void*(const char*)>& lookup) {
    GlFunctions gl;
    const int version = glVersion();

    bool all = fetch(gl.activeTexture, lookup, "glActiveTextureARB");
    // fetch stands before && so that it still runs after an earlier name has failed.
    all = fetch(gl.multiTexCoord2f, lookup, "glMultiTexCoord2fARB") && all;
    all = fetch(gl.clientActiveTexture, lookup, "glClientActiveTextureARB") && all;
    gl.multitexture = all && (version >= 13 || listsExtension("GL_ARB_multitexture"));

    all = fetch(gl.genPrograms, lookup, "glGenProgramsARB");
    all = fetch(gl.deletePrograms, lookup, "glDeleteProgramsARB") && all;
    all = fetch(gl.programString, lookup, "glProgramStringARB") && all;
    all = fetch(gl.bindProgram, lookup, "glBindProgramARB") && all;
    all = fetch(gl.programEnvParameter4f, lookup, "glProgramEnvParameter4fARB") && all;
    all = fetch(gl.programLocalParameter4fv, lookup, "glProgramLocalParameter4fvARB") && all;
    // No version stands in for the extension here, as these entry points never became core.
    gl.vertexPrograms = all && listsExtension("GL_ARB_vertex_program");

    all = fetch(gl.genBuffers, lookup, "glGenBuffersARB");
    all = fetch(gl.deleteBuffers, lookup, "glDeleteBuffersARB") && all;
    all = fetch(gl.bindBuffer, lookup, "glBindBufferARB") && all;
    all = fetch(gl.bufferData, lookup, "glBufferDataARB") && all;
    all = fetch(gl.mapBuffer, lookup, "glMapBufferARB") && all;
    all = fetch(gl.unmapBuffer, lookup, "glUnmapBufferARB") && all;
    gl.bufferObjects = all && (version >= 15 || listsExtension("GL_ARB_vertex_buffer_object"));
    return gl;
}

}  // namespace vorpel
