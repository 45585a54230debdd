/*
 * Sets the GL current values that a drawn mesh stream would leave behind, taking them from the
 * last live face and reading its vertices only after FaceCornersExist has accepted their indices.
 */
#include "render/stream_end_state.h"

#include "model/mesh.h"

namespace vorpel {

bool FaceCornersExist(const Face& face, uint32_t vertexCount) {
    return face.corners[0] < vertexCount && face.corners[1] < vertexCount &&
           face.corners[2] < vertexCount;
}

// The last values each block gives: the last face's normal (face-normal
// streams), or the last corner's normal, colour and coordinates.
void LeaveStreamEndState(const Mesh& mesh, MeshStream stream, const GlFunctions& gl) {
    const uint32_t faceCount = mesh.liveFaceCount();
    // With no faces, faceCount - 1 would wrap around to the largest uint32_t.
    if (faceCount == 0) return;
    const Face& lastFace = mesh.faces[faceCount - 1];
    switch (stream) {
        case MeshStream::ShadedFaceNormals:
        case MeshStream::Wireframe:
            glNormal3f(lastFace.normal.x, lastFace.normal.y, lastFace.normal.z);
            return;
        case MeshStream::ShadedVertexNormals:
        case MeshStream::Textured: {
            // All three corners must exist although only corners[2] is read; the face-normal cases
            // above need no vertex and skip this test.
            if (!FaceCornersExist(lastFace, mesh.liveVertexCount())) return;
            const Vertex& last = mesh.vertices[lastFace.corners[2]];
            if (stream == MeshStream::Textured) {
                glColor4fv(lastFace.colour);
                gl.multiTexCoord2f(GL_TEXTURE0_ARB, last.u, last.v);
            }
            glNormal3f(last.normal.x, last.normal.y, last.normal.z);
            return;
        }
        case MeshStream::Points:
        case MeshStream::Normals:
            return;
    }
}

}  // namespace vorpel
