#pragma once
// The vertex streams the layers draw over the result mesh, and the interface
// of what draws them. The render pass sets every other piece of state.

#include <cstdint>

namespace vorpel {

class Mesh;

// Each stream as one glBegin/glEnd block would give it, face by face:
enum class MeshStream : uint8_t {
    ShadedFaceNormals,    // GL_TRIANGLES: face normal, then A, B, C positions
    ShadedVertexNormals,  // GL_TRIANGLES: per corner its vertex normal, then its position
    Wireframe,            // GL_LINES over the face stream above (pairs run across faces)
    Points,               // GL_POINTS: every vertex position in vertex order, no normal
    Normals,              // GL_LINES: per vertex p, then p + 0.2 * n; no normal
    Textured,  // GL_TRIANGLES: face colour, then per corner (u, v) on unit 0, normal, position
};

// Draws one stream and leaves GL's current normal, colour and unit-0 texture
// coordinate as the immediate-mode block would leave them. The array enable
// state and buffer bindings are as they were before the call.
class MeshDrawer {
  public:
    virtual ~MeshDrawer() = default;
    virtual void draw(const Mesh& mesh, MeshStream stream) = 0;
};

}  // namespace vorpel
