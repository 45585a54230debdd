#pragma once
// The faces around each vertex, in face order: what lets every vertex sum
// its normal on its own, on any core, in the order of one pass over the faces.

#include <cstdint>
#include <memory>
#include <vector>

#include "model/mesh.h"

namespace vorpel {

class VertexFaces {
  public:
    // Faces naming vertex v, ascending, a face listed once for each of its
    // corners that names v: faces()[first(v)] .. faces()[first(v + 1) - 1].
    uint32_t first(uint32_t vertex) const { return offsets_[vertex]; }
    const uint32_t* faces() const { return faces_.data(); }

    // Built from the mesh's corners, which must all name existing vertices.
    // Throws std::bad_alloc when the lists cannot be had.
    static std::shared_ptr<const VertexFaces> build(const Mesh& mesh);

    // The bytes a built index holds for the given counts, and the bytes build
    // needs beside them while it runs.
    static uint64_t heldBytes(uint32_t vertexCount, uint32_t faceCount);
    static uint64_t buildBytes(uint32_t vertexCount);

  private:
    std::vector<uint32_t> offsets_;  // vertexCount + 1
    std::vector<uint32_t> faces_;    // 3 x faceCount
};

// The faces around each vertex of the mesh: the ones it keeps while its
// topology key vouches for its corners, else built now (and kept with a
// non-zero key). Throws std::bad_alloc as build does.
std::shared_ptr<const VertexFaces> vertexFacesOf(Mesh& mesh);

}  // namespace vorpel
