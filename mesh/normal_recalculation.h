#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/parallel_for.h"
#include "mesh/chunk_follower.h"
#include "mesh/face_rows.h"
#include "mesh/normals_by_axis.h"
#include "mesh/texture_mapping.h"
#include "model/mesh.h"
#include "model/mesh_entry.h"

namespace vorpel {

// Recomputes every face normal from its corners, then every vertex normal as
// the normalized sum of the normals of the faces using it (in face order,
// corners first to third). Positions, u, v and bounds are not touched.
void recalculateNormals(Mesh& mesh);

// recalculateNormals followed by applyMapping with the mesh's mapping state,
// in one pass over the vertices: each vertex's u, v are computed as soon as
// its normal is final. The same values as the two steps one after the other.
void recalculateNormalsAndMap(Mesh& mesh);

// copyGeometry of source into destination followed by recalculateNormals
// of destination and, when mapping is not null, by that TextureMapping
// modifier (its state copied into destination, then applyMapping): the same
// values, in passes that read source once and write destination once.
// False when destination's arrays could not be allocated (it is then left
// empty). destination must not be source.
bool copyWithRecalculatedNormals(Mesh& destination, const Mesh& source,
                                 const MeshModifier* mapping);

// copyWithRecalculatedNormals of a mesh while it is being written, following
// it chunk by chunk (see ChunkFollower): each chunk of the copy is made as
// soon as every source chunk it reads is final, by the thread that wrote its
// own source chunk when that thread finishes the last of them, else by the
// first idle thread (runReadyWork), so that no pass waits for all the cores
// between the two stages. The same values. Follows only when every chunk
// finishes its own vertices and the mapping, if any, reads no bounds.
// `next`, when not null, follows the copy in turn.
class RecalculatedCopyFollower final : public ChunkFollower {
  public:
    RecalculatedCopyFollower(Mesh& destination, const MeshModifier* mapping, ChunkFollower* next);
    ~RecalculatedCopyFollower() = default;

    void chunkFinished(size_t chunk) override;
    bool runReadyWork() override;
    bool hasWorkLeft() const override;

  private:
    bool start(const Mesh& source, const VertexFaces& chunks) override;
    void finish() override;
    void findNeeded(const VertexFaces& chunks);
    bool sourcesFinal(size_t chunk) const;
    bool take(size_t chunk);
    void copy(size_t chunk);
    void finishWaiting(size_t chunk);
    // Finishes the calling thread's waiting chunk of any copy; false when it
    // has none.
    static bool finishThreadsWaitingCopy();

    // The source chunks [first, end) a chunk of the copy reads.
    struct Needed {
        uint16_t first;
        uint16_t end;
    };

    Mesh& destination_;
    const MeshModifier* mappingModifier_;
    ChunkFollower* next_;
    const Mesh* source_ = nullptr;
    const VertexFaces* chunks_ = nullptr;
    Face* faces_ = nullptr;  // taken before a follower of the copy shares them
    std::optional<VertexMapping> mapping_;
    std::array<Needed, kMaxParallelChunks> needed_{};
    // How far before and after itself a chunk's needed run reaches, at most.
    size_t reachBefore_ = 0;
    size_t reachAfter_ = 0;
    // The thread that finished each source chunk (threadMark), 0 before.
    std::array<std::atomic<uint32_t>, kMaxParallelChunks> finishedBy_{};
    std::array<std::atomic<bool>, kMaxParallelChunks> taken_{};
    std::atomic<size_t> untaken_{0};
    // Chunks whose waiting vertices wait on a thread for the next chunk.
    std::atomic<size_t> waiting_{0};
};

// The face normals of faces [begin, end) from their corners, also into sink
// (face begin's as its face), rows where those faces lie along rows (see
// faceNormalsOf): for generators, which compute them while the faces they
// have just written are in cache.
void computeFaceNormals(Mesh& mesh, size_t begin, size_t end, NormalsByAxisSink sink = {},
                        FaceRows rows = {});

// The second half of recalculateNormals (the face normals are already
// current), and, when mapping is not null, its u, v of every vertex in the
// same pass. mapping: made from this mesh.
void sumVertexNormals(Mesh& mesh, const VertexMapping* mapping);

// Writes the normals that faces [begin, end) of a mesh being written will
// have into out[0 .. end - begin] (each face's normal field at least; the
// other fields may be anything), and into sink, out[0]'s as its face. A chunk
// of the gather below uses it for the few faces after its own that its last
// vertices name, so that it finishes them without waiting for the chunk that
// writes those faces.
using FaceNormalsWriter =
    FunctionRef<void(Face* out, size_t begin, size_t end, NormalsByAxisSink sink)>;

// Writes faces [begin, end) of a mesh, those of its chunk `chunk`, with their
// normals (see writeFacesAndSumNormals), the normals also into sink, face
// begin's as its face.
using FaceChunkWriter =
    FunctionRef<void(size_t chunk, size_t begin, size_t end, NormalsByAxisSink sink)>;

// For a generator rewriting the corners its mesh's kept faces around each
// vertex were built for (Mesh::vertexFaces): writeFaces(chunk, begin, end)
// writes faces [begin, end) whole, normals included (computeFaceNormals, or
// the same values from the generator's own points), which are the faces of
// VertexFaces chunk `chunk`, and their normals into the sink it is given; the vertex normals and,
// when mapping is not null, u, v of that chunk's vertices follow while those faces are in cache.
// laterNormals gives the same normals for faces of other chunks, from the
// generator's points or from positions already written. The same values as
// writing every face and then sumVertexNormals. False, with nothing written,
// when the mesh keeps no such index or is summed in one pass: the generator
// then takes those steps itself, and the follower is not started. mapping:
// made from this mesh. A follower, when not null, is started (follow) before
// the first chunk and handed each chunk once it is final; the generator
// completes it once it has set the mesh's bounds.
bool writeFacesAndSumNormals(Mesh& mesh, const VertexMapping* mapping, FaceChunkWriter writeFaces,
                             FaceNormalsWriter laterNormals, ChunkFollower* follower = nullptr);

// What recalculateNormals allocates for a mesh of these counts: the faces
// around each vertex, which a generated mesh then keeps while its topology
// stays (see Mesh::vertexFaces), and what building them needs in passing.
// Both 0 for meshes small enough to be summed in one pass.
struct NormalIndexBytes {
    uint64_t held = 0;
    uint64_t passing = 0;
};
NormalIndexBytes normalRecalculationBytes(uint32_t vertexCount, uint32_t faceCount);

}  // namespace vorpel
