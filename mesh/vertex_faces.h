#pragma once
// The faces around each vertex, in face order: what lets every vertex sum
// its normal on its own, on any core, in the order of one pass over the faces.

#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/face_rows.h"
#include "model/mesh.h"

namespace vorpel {

class VertexFaces {
  public:
    // Faces naming vertex v, ascending, a face listed once for each of its
    // corners that names v: faces()[first(v)] .. faces()[first(v + 1) - 1].
    uint32_t first(uint32_t vertex) const { return offsets_[vertex]; }
    const uint32_t* faces() const { return faces_.data(); }
    // first(0) .. first(vertexCount) in a row, for loops that walk them.
    const uint32_t* firsts() const { return offsets_.data(); }

    // Runs of vertices for passes that write a range of faces and gather, in
    // the same go, the vertices that name no other faces, while those faces are
    // still in cache. Chunk c holds vertices [firstVertex, chunk(c + 1)
    // .firstVertex) and faces [firstFace, chunk(c + 1).firstFace): its first
    // face is the smallest one named by any vertex from its first on, so the
    // chunks' faces partition the faces of any mesh. Its vertices before
    // firstDeferred name only its own faces; the rest reach into a later
    // chunk's and wait until every chunk's faces are written. Its vertices
    // name no face from facesEnd on (at least the next chunk's first face).
    struct Chunk {
        uint32_t firstVertex;
        uint32_t firstFace;
        uint32_t firstDeferred;
        uint32_t facesEnd;
    };
    // About this many vertices a chunk: their faces stay in a core's cache
    // while its vertices are gathered.
    static constexpr uint32_t kChunkVertices = 4096;
    // Half as many where chunks of kChunkVertices would give a thread fewer
    // than kLeastChunksPerThread of them, as on many cores, and the smaller
    // chunks are at most kMaxParallelChunks: there each core has a small
    // share of the memory's bandwidth, and a chunk's stages (its faces, their
    // copies and its vertices) then stay in the core's own cache.
    static constexpr uint32_t kSmallChunkVertices = kChunkVertices / 2;
    static constexpr size_t kLeastChunksPerThread = 8;
    size_t chunkCount() const { return chunks_.size() - 1; }
    // How a mesh of vertexCount vertices is split: ceil(vertexCount / size)
    // chunks of `size` vertices (kChunkVertices or kSmallChunkVertices, see
    // above), or, when that count does not come out in whole rounds of the
    // threads parallelFor runs on, fewer equal chunks that do, so that the
    // last round is not one chunk on one core while the others wait. The
    // results never depend on the split; held bytes count the largest count
    // on any machine.
    struct Split {
        uint32_t vertexCount;
        uint32_t count;
        uint32_t size;
        bool equalShares;
        uint32_t firstVertex(uint32_t c) const {
            return equalShares ? static_cast<uint32_t>(uint64_t{c} * vertexCount / count)
                               : c * size;
        }
    };
    static Split splitOf(uint32_t vertexCount);
    // c: 0 .. chunkCount(); chunk(chunkCount()) is the end of the last one.
    const Chunk& chunk(size_t c) const { return chunks_[c]; }

    // Runs of vertices in a row that each name six faces, each vertex the
    // faces of the one before it two further on, as inside the rows of a grid
    // of quads of two faces: vertex firstVertex + i names faces[j] + 2 i, j =
    // 0 .. 5, for i < count. Their sums need no lists. At least kRunVertices
    // long, ascending, apart.
    struct Run {
        uint32_t firstVertex;
        uint32_t count;
        uint32_t faces[6];
    };
    static constexpr uint32_t kRunVertices = 16;
    const std::vector<Run>& runs() const { return runs_; }

    // The row blocks of the faces (see FaceRows), for a pass from face
    // `face` on.
    FaceRows rowsFrom(uint32_t face) const { return {rowBlocks_.data(), face}; }

    // Built from the mesh's corners, which must all name existing vertices.
    // Throws std::bad_alloc when the lists cannot be had.
    static std::shared_ptr<const VertexFaces> build(const Mesh& mesh);

    // The bytes a built index holds for the given counts (its runs counted
    // at the most they can take, as their number depends on the corners),
    // and the bytes build needs beside them while it runs.
    static uint64_t heldBytes(uint32_t vertexCount, uint32_t faceCount);
    static uint64_t buildBytes(uint32_t vertexCount);

  private:
    void splitIntoChunks(uint32_t vertexCount, uint32_t faceCount);
    bool continuesRun(uint32_t vertex) const;
    void findRuns(uint32_t vertexCount);
    void findRowBlocks(const Mesh& mesh);

    std::vector<uint32_t> offsets_;  // vertexCount + 1
    std::vector<uint32_t> faces_;    // 3 x faceCount
    std::vector<Chunk> chunks_;      // chunkCount + 1
    std::vector<Run> runs_;
    std::vector<uint64_t> rowBlocks_;  // a bit for each whole block of faces
};

// The faces around each vertex of the mesh: the ones it keeps while its
// topology key vouches for its corners, else built now from the corners of
// `corners` (the mesh itself, or one whose faces it is about to copy) and kept
// with a non-zero key. Throws std::bad_alloc as build does.
std::shared_ptr<const VertexFaces> vertexFacesOf(Mesh& mesh, const Mesh& corners);

}  // namespace vorpel
