#include "mesh/vertex_faces.h"

namespace vorpel {

// A counting sort of the corners by vertex; walking the faces in order keeps
// each vertex's list in face order, corners first to third.
std::shared_ptr<const VertexFaces> VertexFaces::build(const Mesh& mesh) {
    const uint32_t vertexCount = mesh.liveVertexCount();
    const uint32_t faceCount = mesh.liveFaceCount();
    auto index = std::make_shared<VertexFaces>();
    index->offsets_.assign(size_t{vertexCount} + 1, 0);
    index->faces_.resize(size_t{3} * faceCount);
    uint32_t* offsets = index->offsets_.data();
    for (uint32_t f = 0; f < faceCount; ++f) {
        for (uint32_t corner : mesh.faces[f].corners) ++offsets[corner + 1];
    }
    for (uint32_t v = 0; v < vertexCount; ++v) offsets[v + 1] += offsets[v];
    // Each vertex's next free place, counted up from its first.
    std::vector<uint32_t> next(offsets, offsets + vertexCount);
    uint32_t* faces = index->faces_.data();
    for (uint32_t f = 0; f < faceCount; ++f) {
        for (uint32_t corner : mesh.faces[f].corners) faces[next[corner]++] = f;
    }
    return index;
}

uint64_t VertexFaces::heldBytes(uint32_t vertexCount, uint32_t faceCount) {
    return sizeof(uint32_t) * (uint64_t{vertexCount} + 1 + 3 * uint64_t{faceCount});
}

uint64_t VertexFaces::buildBytes(uint32_t vertexCount) {
    return sizeof(uint32_t) * uint64_t{vertexCount};  // the places counted while filling
}

std::shared_ptr<const VertexFaces> vertexFacesOf(Mesh& mesh) {
    if (mesh.topologyKey != 0 && mesh.vertexFaces) return mesh.vertexFaces;
    std::shared_ptr<const VertexFaces> index = VertexFaces::build(mesh);
    if (mesh.topologyKey != 0) mesh.vertexFaces = index;
    return index;
}

}  // namespace vorpel
