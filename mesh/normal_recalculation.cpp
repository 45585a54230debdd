#include "mesh/normal_recalculation.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <memory>
#include <new>

#include "base/parallel_for.h"
#include "mesh/face_normals_batch.h"
#include "mesh/mesh_math.h"
#include "mesh/normal_gather.h"
#include "mesh/texture_mapping.h"
#include "mesh/vertex_faces.h"

namespace vorpel {

namespace {

constexpr size_t kGrainFaces = 8192;
constexpr size_t kGrainVertices = 4096;
// Vertices finished together: summed, then normalized two at a time and
// mapped while they are still in cache.
constexpr size_t kBlockVertices = 256;
// Below this many faces one pass on one core is quicker than the set-up.
constexpr size_t kParallelSumFaces = 32768;

// The cross products of a block of faces, then their normalization while
// they are still in cache.
void faceNormalsFrom(Face* faces, size_t count, const Vertex* vertices) {
    constexpr size_t kBlockFaces = 256;
    for (size_t block = 0; block < count; block += kBlockFaces) {
        const size_t blockEnd = std::min(count, block + kBlockFaces);
        faceCrosses(faces + block, blockEnd - block, vertices);
        normalizeEach(&faces[block].normal, blockEnd - block, sizeof(Face));
    }
}

// Every core writes the arrays below, so they are made the mesh's own first
// (one that finds no memory for its own copy is released: nothing is written).
void takeOwnArrays(Mesh& mesh) {
    mesh.writableVertices();
    mesh.writableFaces();
}

// Normalized, then mapped, vertices [begin, end), block by block.
template <typename SumBlock>
void finishVertices(Mesh& mesh, const VertexMapping* mapping, size_t begin, size_t end,
                    const SumBlock& sumBlock) {
    Vertex* vertices = mesh.writableVertices();
    for (size_t block = begin; block < end; block += kBlockVertices) {
        const size_t blockEnd = std::min(end, block + kBlockVertices);
        sumBlock(block, blockEnd);
        normalizeEach(&vertices[block].normal, blockEnd - block, sizeof(Vertex));
        if (mapping) mapping->applyToBlock(&vertices[block], blockEnd - block);
    }
}

// One pass over the faces in order, corners first to third: the order every
// other way of summing must reproduce. A corner listed twice receives the
// normal twice.
void sumInFaceOrder(Mesh& mesh, const VertexMapping* mapping) {
    Vertex* vertices = mesh.writableVertices();
    const uint32_t vertexCount = mesh.liveVertexCount();
    for (uint32_t k = 0; k < vertexCount; ++k) vertices[k].normal = {0.0f, 0.0f, 0.0f};
    const uint32_t faceCount = mesh.liveFaceCount();
    for (uint32_t f = 0; f < faceCount; ++f) {
        const Face& face = mesh.faces[f];
        for (uint32_t corner : face.corners) addNormal(vertices[corner].normal, face.normal);
    }
    parallelFor(vertexCount, kGrainVertices, [&](size_t, size_t begin, size_t end) {
        finishVertices(mesh, mapping, begin, end, [](size_t, size_t) {});
    });
}

// Each vertex gathers the normals of its faces from the faces around it, in
// face order: the additions of the single pass, in its order, so the same
// bits, with every vertex on any core. A chunk finds the normals of the faces
// after its own in `later`, a copy it made of them.
void gatherVertices(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping,
                    size_t begin, size_t end, LaterNormals later = {}) {
    Vertex* vertices = mesh.writableVertices();
    const Face* faces = mesh.faces.get();
    finishVertices(mesh, mapping, begin, end, [&](size_t blockBegin, size_t blockEnd) {
        sumFaceNormals(vertices, around, faces, blockBegin, blockEnd, later);
    });
}

// The faces a chunk copies for its waiting vertices: about a band of a
// generator's faces (a sphere of 1024 segments, a quad of 1024 columns). A
// chunk whose waiting vertices reach further waits for every chunk instead.
constexpr uint32_t kLaterFacesCopied = 2048;

// Whether chunk c finishes its waiting vertices itself, from a copy of the
// later faces they name.
bool finishesItsOwn(const VertexFaces& around, size_t c) {
    return around.chunk(c).facesEnd <= around.chunk(c + 1).firstFace + kLaterFacesCopied;
}

// Chunk c's waiting vertices, from copies of the normals of the later faces
// they name, in storage of this call's own (no allocation, no zeroing).
void finishWaitingVertices(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping,
                           size_t c, FaceNormalsWriter laterNormals) {
    const size_t begin = around.chunk(c).firstDeferred;
    const size_t end = around.chunk(c + 1).firstVertex;
    if (begin == end) return;
    const uint32_t first = around.chunk(c + 1).firstFace;
    alignas(Face) std::byte storage[kLaterFacesCopied * sizeof(Face)];
    Face* copy = reinterpret_cast<Face*>(storage);
    laterNormals(copy, first, around.chunk(c).facesEnd);
    gatherVertices(mesh, around, mapping, begin, end, {copy, first});
}

// Chunk c's faces (writeFaces), then its vertices while those are in cache,
// the waiting ones too when laterNormals can give the later faces they name
// and those are few; false when its waiting vertices are left for later.
bool writeAndGatherChunk(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping,
                         ChunkBody writeFaces, const FaceNormalsWriter* laterNormals, size_t c) {
    const VertexFaces::Chunk& chunk = around.chunk(c);
    const VertexFaces::Chunk& next = around.chunk(c + 1);
    writeFaces(c, chunk.firstFace, next.firstFace);
    if (!laterNormals) {
        gatherVertices(mesh, around, mapping, chunk.firstVertex, next.firstVertex);
        return true;
    }
    gatherVertices(mesh, around, mapping, chunk.firstVertex, chunk.firstDeferred);
    if (!finishesItsOwn(around, c)) return false;
    finishWaitingVertices(mesh, around, mapping, c, *laterNormals);
    return true;
}

// Which chunk a parallel loop's index runs: its thread s runs indices s,
// s + n, s + 2n ... first, which name chunks s x k, s x k + 1 ... of k
// chunks a thread, a run of neighbours in order. A follower of a chunk reads
// its neighbours, which are then mostly the same thread's, final already
// and in its cache. Identity when the chunks do not come in whole rounds.
class NeighbourRuns {
  public:
    NeighbourRuns() = default;
    explicit NeighbourRuns(size_t chunks) {
        const size_t threads = parallelThreadCount();
        if (chunks > threads && chunks % threads == 0) {
            threads_ = threads;
            perThread_ = chunks / threads;
        }
    }
    size_t chunkAt(size_t index) const {
        return threads_ == 0 ? index : index % threads_ * perThread_ + index / threads_;
    }

  private:
    size_t threads_ = 0;
    size_t perThread_ = 0;
};

// writeFaces(chunk, begin, end) writes faces [begin, end) with their normals
// (and whatever else of the chunk the gather does not write); each chunk
// gathers its vertices right after its faces, while they are in cache. The
// vertices that also name a later chunk's faces are finished by the same
// chunk from laterNormals' copy of those faces when they are few, else once
// every chunk is done; without laterNormals every face is final already and
// nothing waits. A follower is handed each chunk once all of it is final.
void gatherInFaceOrder(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping,
                       ChunkBody writeFaces, const FaceNormalsWriter* laterNormals,
                       ChunkFollower* follower = nullptr) {
    const size_t chunks = around.chunkCount();
    const NeighbourRuns order = follower ? NeighbourRuns(chunks) : NeighbourRuns();
    std::atomic<bool> someWait{false};
    parallelFor(chunks, 1, [&](size_t, size_t begin, size_t end) {
        for (size_t index = begin; index < end; ++index) {
            const size_t c = order.chunkAt(index);
            if (!writeAndGatherChunk(mesh, around, mapping, writeFaces, laterNormals, c)) {
                someWait.store(true, std::memory_order_relaxed);
            } else if (follower) {
                follower->chunkFinished(c);
            }
        }
    });
    if (!someWait.load(std::memory_order_relaxed)) return;
    parallelFor(chunks, 1, [&](size_t, size_t begin, size_t end) {
        for (size_t c = begin; c < end; ++c) {
            if (finishesItsOwn(around, c)) continue;
            gatherVertices(mesh, around, mapping, around.chunk(c).firstDeferred,
                           around.chunk(c + 1).firstVertex);
            if (follower) follower->chunkFinished(c);
        }
    });
}

// Not by thread count: the faces around each vertex are memory the budget
// counts, the same on every machine. On one core the gather costs about what
// the single pass does.
bool suitsGather(uint32_t faceCount) { return faceCount >= kParallelSumFaces; }

[[maybe_unused]] bool cornersInRange(const Mesh& mesh) {
    const uint32_t vertexCount = mesh.liveVertexCount();
    for (uint32_t f = 0; f < mesh.liveFaceCount(); ++f) {
        for (uint32_t corner : mesh.faces[f].corners) {
            if (corner >= vertexCount) return false;
        }
    }
    return true;
}

void computeAllFaceNormals(Mesh& mesh) {
    parallelFor(mesh.liveFaceCount(), kGrainFaces,
                [&](size_t, size_t begin, size_t end) { computeFaceNormals(mesh, begin, end); });
}

// The faces around mesh's vertices when the gather suits it, built from the
// corners of `corners` (the mesh's own, or those it is being copied from)
// unless the mesh keeps them; null when they cannot be had.
std::shared_ptr<const VertexFaces> gatherIndexOf(Mesh& mesh, const Mesh& corners) {
    if (!suitsGather(corners.liveFaceCount())) return nullptr;
    try {
        return vertexFacesOf(mesh, corners);
    } catch (const std::bad_alloc&) {
        return nullptr;  // short of memory the single pass gives the same sums
    }
}

// Face normals, then vertex normals and, with a mapping, u and v.
void recalculate(Mesh& mesh, const VertexMapping* mapping) {
    takeOwnArrays(mesh);
    // Faces come only from the generators, which index their own vertices.
    assert(cornersInRange(mesh) && "face corner outside the vertex array");
    if (const std::shared_ptr<const VertexFaces> around = gatherIndexOf(mesh, mesh)) {
        // Other chunks' faces are copied by their corners alone: their normals
        // may be being written meanwhile.
        const auto copyLater = [&](Face* out, size_t begin, size_t end) {
            for (size_t f = begin; f < end; ++f) {
                std::copy_n(mesh.faces[f].corners, 3, out[f - begin].corners);
            }
            faceNormalsFrom(out, end - begin, mesh.vertices.get());
        };
        const FaceNormalsWriter laterNormals(copyLater);
        gatherInFaceOrder(
            mesh, *around, mapping,
            [&](size_t, size_t begin, size_t end) { computeFaceNormals(mesh, begin, end); },
            &laterNormals);
        return;
    }
    computeAllFaceNormals(mesh);
    sumInFaceOrder(mesh, mapping);
}

}  // namespace

void computeFaceNormals(Mesh& mesh, size_t begin, size_t end) {
    faceNormalsFrom(mesh.writableFaces() + begin, end - begin, mesh.vertices.get());
}

void computeFaceNormals(Face* faces, size_t count, const Vertex* vertices) {
    faceNormalsFrom(faces, count, vertices);
}

void sumVertexNormals(Mesh& mesh, const VertexMapping* mapping) {
    takeOwnArrays(mesh);
    assert(cornersInRange(mesh) && "face corner outside the vertex array");
    if (const std::shared_ptr<const VertexFaces> around = gatherIndexOf(mesh, mesh)) {
        gatherInFaceOrder(
            mesh, *around, mapping, [](size_t, size_t, size_t) {}, nullptr);
        return;
    }
    sumInFaceOrder(mesh, mapping);
}

bool writeFacesAndSumNormals(Mesh& mesh, const VertexMapping* mapping, ChunkBody writeFaces,
                             FaceNormalsWriter laterNormals, ChunkFollower* follower) {
    if (!suitsGather(mesh.liveFaceCount()) || mesh.topologyKey == 0 || !mesh.vertexFaces) {
        return false;
    }
    if (follower && !follower->follow(mesh, *mesh.vertexFaces)) follower = nullptr;
    gatherInFaceOrder(mesh, *mesh.vertexFaces, mapping, writeFaces, &laterNormals, follower);
    return true;
}

namespace {

// Faces [begin, end) of source into out[0 .. end - begin], with their new
// normals from the source's positions (which the copy shares).
void copyFacesWithNormals(Face* out, const Mesh& source, size_t begin, size_t end) {
    std::copy(source.faces.get() + begin, source.faces.get() + end, out);
    faceNormalsFrom(out, end - begin, source.vertices.get());
}

void copyVertices(Mesh& destination, const Mesh& source) {
    Vertex* vertices = destination.writableVertices();
    parallelFor(destination.vertexCount, kGrainVertices, [&](size_t, size_t begin, size_t end) {
        std::copy(source.vertices.get() + begin, source.vertices.get() + end, vertices + begin);
    });
}

void setMappingState(Mesh& mesh, const MeshModifier* mapping) {
    if (!mapping) return;
    mesh.mappingType = mapping->mappingType;
    mesh.uOffset = mapping->uOffset;
    mesh.vOffset = mapping->vOffset;
}

// The parts of a copy with recalculated normals that its chunks share: the
// destination's arrays are its own, its mapping state set. The faces are
// written through `faces`, taken while they were the destination's alone: a
// follower of the copy may share them before they are written.
struct RecalculatedCopy {
    Mesh& destination;
    Face* faces;
    const Mesh& source;
    const VertexFaces& around;
    const VertexMapping* mapping;  // null when it changes no coordinates

    // Chunk `chunk`'s vertices copied first, in order, so that its faces
    // [begin, end) then find their corners' positions in cache.
    void writeFaces(size_t chunk, size_t begin, size_t end) const {
        const size_t first = around.chunk(chunk).firstVertex;
        const size_t last = around.chunk(chunk + 1).firstVertex;
        std::copy(source.vertices.get() + first, source.vertices.get() + last,
                  destination.writableVertices() + first);
        copyFacesWithNormals(faces + begin, source, begin, end);
    }

    // run(writeFaces, laterNormals) with this copy's two writers.
    template <typename Run>
    void withWriters(const Run& run) const {
        const auto write = [this](size_t chunk, size_t begin, size_t end) {
            writeFaces(chunk, begin, end);
        };
        const auto later = [this](Face* out, size_t begin, size_t end) {
            copyFacesWithNormals(out, source, begin, end);
        };
        run(ChunkBody(write), FaceNormalsWriter(later));
    }

    // Every chunk: its faces, then its vertices' normals (and u, v).
    void copyAll() const {
        withWriters([this](ChunkBody write, const FaceNormalsWriter& later) {
            gatherInFaceOrder(destination, around, mapping, write, &later);
        });
    }

    // Chunk c alone, which must finish its own waiting vertices.
    void copyChunk(size_t c) const {
        withWriters([this, c](ChunkBody write, const FaceNormalsWriter& later) {
            [[maybe_unused]] const bool finished =
                writeAndGatherChunk(destination, around, mapping, write, &later, c);
            assert(finished && "a followed chunk left its waiting vertices");
        });
    }
};

const VertexMapping* changingCoordinates(const VertexMapping& mapping,
                                         const MeshModifier* modifier) {
    return modifier && mapping.changesCoordinates() ? &mapping : nullptr;
}

}  // namespace

bool copyWithRecalculatedNormals(Mesh& destination, const Mesh& source,
                                 const MeshModifier* mapping) {
    assert(cornersInRange(source) && "face corner outside the vertex array");
    // Small meshes take the single pass, which needs the vertices first.
    if (!suitsGather(source.liveFaceCount())) {
        if (!copyGeometry(destination, source)) return false;
        setMappingState(destination, mapping);
        if (mapping) {
            recalculateNormalsAndMap(destination);
        } else {
            recalculateNormals(destination);
        }
        return true;
    }
    if (!copyGeometryButArrays(destination, source)) return false;
    setMappingState(destination, mapping);
    const std::shared_ptr<const VertexFaces> around = gatherIndexOf(destination, source);
    const VertexMapping vertexMapping(destination);
    if (!around) {
        parallelFor(destination.faceCount, kGrainFaces, [&](size_t, size_t begin, size_t end) {
            copyFacesWithNormals(destination.writableFaces() + begin, source, begin, end);
        });
        copyVertices(destination, source);
        sumInFaceOrder(destination, mapping ? &vertexMapping : nullptr);
        return true;
    }
    const RecalculatedCopy copy = {destination, destination.writableFaces(), source, *around,
                                   changingCoordinates(vertexMapping, mapping)};
    copy.copyAll();
    return true;
}

RecalculatedCopyFollower::RecalculatedCopyFollower(Mesh& destination, const MeshModifier* mapping,
                                                   ChunkFollower* next)
    : destination_(destination), mappingModifier_(mapping), next_(next) {}

// Each chunk of the copy reads the source's vertices named by faces
// [firstFace, facesEnd) of its own chunk: those of every source chunk whose
// vertices name a face in that range, a run of chunks found from the face
// ranges alone (from firstFace to facesEnd for each chunk), and its own
// chunk's for the vertices it copies.
bool RecalculatedCopyFollower::start(const Mesh& source, const VertexFaces& chunks) {
    const size_t count = chunks.chunkCount();
    if (count > kMaxParallelChunks || !suitsGather(source.liveFaceCount())) return false;
    for (size_t c = 0; c < count; ++c) {
        if (!finishesItsOwn(chunks, c)) return false;
    }
    // A mapping from the bounds would need the source's final bounds.
    if (mappingModifier_ && mappingReadsBounds(mappingModifier_->mappingType)) return false;
    if (!copyGeometryButArrays(destination_, source)) return false;
    setMappingState(destination_, mappingModifier_);
    source_ = &source;
    chunks_ = &chunks;
    faces_ = destination_.writableFaces();
    mapping_.emplace(destination_);
    // The highest face end among chunks 0 .. k, which rises with k: chunks
    // before the first whose value passes a face name none from there on.
    std::array<uint32_t, kMaxParallelChunks> highestEnd;
    uint32_t highest = 0;
    for (size_t k = 0; k < count; ++k) {
        highest = std::max(highest, chunks.chunk(k).facesEnd);
        highestEnd[k] = highest;
    }
    reachBefore_ = 0;
    reachAfter_ = 0;
    for (size_t c = 0; c < count; ++c) {
        const VertexFaces::Chunk& chunk = chunks.chunk(c);
        size_t first = static_cast<size_t>(
            std::upper_bound(highestEnd.begin(), highestEnd.begin() + count, chunk.firstFace) -
            highestEnd.begin());
        size_t end = c + 1;
        while (end < count && chunks.chunk(end).firstFace < chunk.facesEnd) ++end;
        first = std::min(first, c);
        needed_[c] = {static_cast<uint16_t>(first), static_cast<uint16_t>(end)};
        reachBefore_ = std::max(reachBefore_, c - first);
        reachAfter_ = std::max(reachAfter_, end - 1 - c);
        finishedBy_[c].store(0, std::memory_order_relaxed);
        taken_[c].store(false, std::memory_order_relaxed);
    }
    if (next_ && !next_->follow(destination_, chunks)) next_ = nullptr;
    return true;
}

void RecalculatedCopyFollower::copy(size_t c) {
    const RecalculatedCopy copy = {destination_, faces_, *source_, *chunks_,
                                   changingCoordinates(*mapping_, mappingModifier_)};
    copy.copyChunk(c);
    if (next_) next_->chunkFinished(c);
}

// A number for the calling thread, never 0.
uint32_t threadMark() {
    static std::atomic<uint32_t> marks{0};
    thread_local const uint32_t mark = marks.fetch_add(1, std::memory_order_relaxed) + 1;
    return mark;
}

// Copies chunk c when this thread finished the source's chunk c, every
// other source chunk it reads is final, and no other thread has taken it: the
// chunk's data is then in this core's caches. A copy whose own source chunk
// is final before a chunk it reads waits for finish, which shares such
// copies out over every core, so that a core held up in one chunk never
// holds several copies back. Marks are stored and read sequentially
// consistent: of two threads finishing a copy's last two sources, one sees
// both, and a mark seen makes its chunk's values seen.
void RecalculatedCopyFollower::copyIfReady(size_t c, uint32_t mark) {
    if (taken_[c].load(std::memory_order_relaxed) || finishedBy_[c].load() != mark) return;
    for (size_t k = needed_[c].first; k < needed_[c].end; ++k) {
        if (finishedBy_[k].load() == 0) return;
    }
    if (!taken_[c].exchange(true)) copy(c);
}

void RecalculatedCopyFollower::chunkFinished(size_t chunk) {
    const uint32_t mark = threadMark();
    finishedBy_[chunk].store(mark);
    const size_t count = chunks_->chunkCount();
    const size_t first = chunk > reachAfter_ ? chunk - reachAfter_ : 0;
    const size_t end = std::min(count, chunk + reachBefore_ + 1);
    for (size_t c = first; c < end; ++c) copyIfReady(c, mark);
}

// Every source chunk is final now: the chunks no thread took yet.
void RecalculatedCopyFollower::finish() {
    // In the order the source's chunks were written: each thread first takes
    // the copies next to the chunks it wrote itself.
    const NeighbourRuns order(chunks_->chunkCount());
    parallelFor(chunks_->chunkCount(), 1, [&](size_t, size_t begin, size_t end) {
        for (size_t index = begin; index < end; ++index) {
            const size_t c = order.chunkAt(index);
            if (!taken_[c].exchange(true)) copy(c);
        }
    });
    destination_.boundsMin = source_->boundsMin;
    destination_.boundsMax = source_->boundsMax;
    if (next_) next_->complete();
}

void recalculateNormals(Mesh& mesh) { recalculate(mesh, nullptr); }

void recalculateNormalsAndMap(Mesh& mesh) {
    const VertexMapping mapping(mesh);
    recalculate(mesh, mapping.changesCoordinates() ? &mapping : nullptr);
}

NormalIndexBytes normalRecalculationBytes(uint32_t vertexCount, uint32_t faceCount) {
    if (!suitsGather(faceCount)) return {};
    return {VertexFaces::heldBytes(vertexCount, faceCount), VertexFaces::buildBytes(vertexCount)};
}

}  // namespace vorpel
