#include "mesh/normal_recalculation.h"

#include <cassert>

#include "mesh/mesh_math.h"

namespace vorpel {

namespace {

void computeFaceNormals(Mesh& mesh) {
    const Vertex* vertices = mesh.vertices.get();
    const uint32_t faceCount = mesh.liveFaceCount();
    for (uint32_t f = 0; f < faceCount; ++f) {
        Face& face = mesh.faces[f];
        face.normal = faceNormal(vertices[face.corners[0]].position,
                                 vertices[face.corners[1]].position,
                                 vertices[face.corners[2]].position);
    }
}

// Summed in face order, corners first to third, so that the float sums are
// the same on every run; a corner listed twice receives the normal twice.
void accumulateVertexNormals(Mesh& mesh) {
    const uint32_t vertexCount = mesh.liveVertexCount();
    for (uint32_t k = 0; k < vertexCount; ++k) mesh.vertices[k].normal = {0.0f, 0.0f, 0.0f};
    const uint32_t faceCount = mesh.liveFaceCount();
    for (uint32_t f = 0; f < faceCount; ++f) {
        const Face& face = mesh.faces[f];
        for (uint32_t corner : face.corners) {
            Vec3& n = mesh.vertices[corner].normal;
            n.x += face.normal.x;
            n.y += face.normal.y;
            n.z += face.normal.z;
        }
    }
    for (uint32_t k = 0; k < vertexCount; ++k) normalize(mesh.vertices[k].normal);
}

[[maybe_unused]] bool cornersInRange(const Mesh& mesh) {
    const uint32_t vertexCount = mesh.liveVertexCount();
    for (uint32_t f = 0; f < mesh.liveFaceCount(); ++f) {
        for (uint32_t corner : mesh.faces[f].corners) {
            if (corner >= vertexCount) return false;
        }
    }
    return true;
}

}  // namespace

void recalculateNormals(Mesh& mesh) {
    // Faces come only from the generators, which index their own vertices.
    assert(cornersInRange(mesh) && "face corner outside the vertex array");
    computeFaceNormals(mesh);
    accumulateVertexNormals(mesh);
}

}  // namespace vorpel
