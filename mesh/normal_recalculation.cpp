#include "mesh/normal_recalculation.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <limits>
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
// Vertices finished together: summed and normalized, then mapped while they
// are still in cache.
constexpr size_t kBlockVertices = 256;
// Below this many faces one pass on one core is quicker than the set-up.
constexpr size_t kParallelSumFaces = 32768;

// Every core writes the arrays below, so they are made the mesh's own first
// (one that finds no memory for its own copy is released: nothing is written).
void takeOwnArrays(Mesh& mesh) {
    mesh.writableVertices();
    mesh.writableFaces();
}

// Vertices [begin, end) block by block: sumBlock gives their unit normals,
// then they are mapped.
template <typename SumBlock>
void finishVertices(Mesh& mesh, const VertexMapping* mapping, size_t begin, size_t end,
                    const SumBlock& sumBlock) {
    Vertex* vertices = mesh.writableVertices();
    for (size_t block = begin; block < end; block += kBlockVertices) {
        const size_t blockEnd = std::min(end, block + kBlockVertices);
        sumBlock(block, blockEnd);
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
        finishVertices(mesh, mapping, begin, end, [&](size_t blockBegin, size_t blockEnd) {
            normalizeEach(&vertices[blockBegin].normal, blockEnd - blockBegin, sizeof(Vertex));
        });
    });
}

// Each vertex gathers the normals of its faces from the faces around it, in
// face order: the additions of the single pass, in its order, so the same
// bits, with every vertex on any core. A chunk finds the normals of the faces
// after its own in `later`, a copy it made of them.
void gatherVertices(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping,
                    size_t begin, size_t end, LaterNormals later = {},
                    const NormalsByAxis* lanes = nullptr) {
    Vertex* vertices = mesh.writableVertices();
    const Face* faces = mesh.faces.get();
    finishVertices(mesh, mapping, begin, end, [&](size_t blockBegin, size_t blockEnd) {
        sumAndNormalize(vertices, around, faces, blockBegin, blockEnd, later, lanes);
    });
}

// A chunk's face normals by axis, for its vertices' sums (see NormalsByAxis),
// in storage of the call's own, as the waiting vertices' copy is: the chunk's
// own faces, which its writer puts there, then the later faces its waiting
// vertices name, which their writer does. Worth it where the sums take
// sixteen vertices at a time; a chunk of more faces than it holds goes
// without.
class ChunkNormalsByAxis {
  public:
    static constexpr uint32_t kFaces = 16384;

    // For faces [first, end); nullptr when they go without.
    const NormalsByAxis* hold(uint32_t first, uint32_t end) {
        if (widestInstructionSet() != InstructionSet::Avx512 || end - first > kFaces) {
            return nullptr;
        }
        lanes_.first = first;
        lanes_.end = end;
        for (int parity = 0; parity < 2; ++parity) {
            for (int axis = 0; axis < 3; ++axis) lanes_.axes[parity][axis] = storage_[parity][axis];
        }
        return &lanes_;
    }

    // lanes, which hold() gave, to hold faces up to end as well; nullptr when
    // they go without.
    const NormalsByAxis* extend(const NormalsByAxis* lanes, uint32_t end) {
        if (lanes != &lanes_ || end - lanes_.first > kFaces) return nullptr;
        lanes_.end = end;
        return &lanes_;
    }

  private:
    alignas(64) float storage_[2][3][kFaces / 2];
    NormalsByAxis lanes_;
};

// The faces a chunk copies for its waiting vertices: about a band of a
// generator's faces (a sphere of 1024 segments, a quad of 1024 columns). A
// chunk whose waiting vertices reach further waits for every chunk instead.
constexpr uint32_t kLaterFacesCopied = 2048;

// Whether chunk c finishes its waiting vertices itself, from a copy of the
// later faces they name.
bool finishesItsOwn(const VertexFaces& around, size_t c) {
    return around.chunk(c).facesEnd <= around.chunk(c + 1).firstFace + kLaterFacesCopied;
}

// Where the lanes of chunk c's waiting vertices start: the first face its
// first waiting vertex names, and no later than the next chunk's first face,
// whose lanes follow. Inside a grid's rows that is the smallest any of them
// names; a vertex that names one before it sums by its list.
uint32_t firstWaitingFace(const VertexFaces& around, size_t c) {
    const uint32_t v = around.chunk(c).firstDeferred;
    const uint32_t nextFirst = around.chunk(c + 1).firstFace;
    const bool waits =
        v < around.chunk(c + 1).firstVertex && around.first(v) != around.first(v + 1);
    return waits ? std::min(around.faces()[around.first(v)], nextFirst) : nextFirst;
}

// Chunk c's waiting vertices, from copies of the normals of the later faces
// they name, in storage of this call's own (no allocation, no zeroing).
void finishWaitingVertices(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping,
                           size_t c, FaceNormalsWriter laterNormals, ChunkNormalsByAxis& storage,
                           const NormalsByAxis* lanes) {
    const size_t begin = around.chunk(c).firstDeferred;
    const size_t end = around.chunk(c + 1).firstVertex;
    if (begin == end) return;
    const uint32_t first = around.chunk(c + 1).firstFace;
    const uint32_t facesEnd = around.chunk(c).facesEnd;
    alignas(Face) std::byte copyStorage[kLaterFacesCopied * sizeof(Face)];
    Face* copy = reinterpret_cast<Face*>(copyStorage);
    lanes = storage.extend(lanes, facesEnd);
    laterNormals(copy, first, facesEnd, {lanes, first});
    gatherVertices(mesh, around, mapping, begin, end, {copy, first}, lanes);
}

// Chunk c's faces (writeFaces), then, when finishPrevious, the waiting
// vertices of chunk c - 1, whose later faces are c's and written now, then
// c's vertices but its waiting ones. The lanes, in storage, reach back to the
// first face the vertices summed name, those of chunk c - 1 filled from its
// records; returns them.
const NormalsByAxis* writeChunkAfterWaiting(Mesh& mesh, const VertexFaces& around,
                                            const VertexMapping* mapping,
                                            FaceChunkWriter writeFaces, size_t c,
                                            bool finishPrevious, ChunkNormalsByAxis& storage) {
    const VertexFaces::Chunk& chunk = around.chunk(c);
    const VertexFaces::Chunk& next = around.chunk(c + 1);
    const uint32_t first = finishPrevious ? firstWaitingFace(around, c - 1) : chunk.firstFace;
    const NormalsByAxis* lanes = storage.hold(first, next.firstFace);
    if (lanes) fillNormalsByAxis(*lanes, first, chunk.firstFace, mesh.faces.get() + first);
    writeFaces(c, chunk.firstFace, next.firstFace, {lanes, chunk.firstFace});
    if (finishPrevious) {
        gatherVertices(mesh, around, mapping, around.chunk(c - 1).firstDeferred, chunk.firstVertex,
                       {}, lanes);
    }
    gatherVertices(mesh, around, mapping, chunk.firstVertex, chunk.firstDeferred, {}, lanes);
    return lanes;
}

// The same in storage of its own, gone before the chunk's followers run.
void writeChunkAfterWaiting(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping,
                            FaceChunkWriter writeFaces, size_t c, bool finishPrevious) {
    ChunkNormalsByAxis storage;
    writeChunkAfterWaiting(mesh, around, mapping, writeFaces, c, finishPrevious, storage);
}

// Chunk c's faces (writeFaces), then its vertices while those are in cache,
// the waiting ones too when laterNormals can give the later faces they name
// and those are few; false when its waiting vertices are left for later.
// Without laterNormals every face is final already and nothing waits.
bool writeAndGatherChunk(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping,
                         FaceChunkWriter writeFaces, const FaceNormalsWriter* laterNormals,
                         size_t c) {
    ChunkNormalsByAxis storage;
    const NormalsByAxis* lanes =
        writeChunkAfterWaiting(mesh, around, mapping, writeFaces, c, false, storage);
    if (!laterNormals) {
        gatherVertices(mesh, around, mapping, around.chunk(c).firstDeferred,
                       around.chunk(c + 1).firstVertex, {}, lanes);
        return true;
    }
    if (!finishesItsOwn(around, c)) return false;
    finishWaitingVertices(mesh, around, mapping, c, *laterNormals, storage, lanes);
    return true;
}

// Whether chunk c - 1's waiting vertices name no face past chunk c's.
bool laterFacesInNextChunk(const VertexFaces& around, size_t c) {
    return around.chunk(c - 1).facesEnd <= around.chunk(c + 1).firstFace;
}

// Chunk c's waiting vertices once its own faces are written, from a copy of
// the later faces they name (laterNormals).
void finishWaitingFromCopy(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping,
                           FaceNormalsWriter laterNormals, size_t c) {
    const uint32_t first = firstWaitingFace(around, c);
    const uint32_t end = around.chunk(c + 1).firstFace;
    ChunkNormalsByAxis storage;
    const NormalsByAxis* lanes = storage.hold(first, end);
    if (lanes) fillNormalsByAxis(*lanes, first, end, mesh.faces.get() + first);
    finishWaitingVertices(mesh, around, mapping, c, laterNormals, storage, lanes);
}

// The chunks of a loop whose mesh has followers: thread slot s of n first
// takes chunks [s x count / n, (s + 1) x count / n) in order, a run of
// neighbours, then what is left of the others' runs. A follower's work on a
// chunk reads its neighbours, which are then mostly the same thread's,
// final already and in its cache.
class ChunkRuns {
  public:
    ChunkRuns(size_t chunks, size_t threads) : threads_(threads) {
        for (size_t s = 0; s < threads; ++s) {
            next_[s].store(static_cast<uint32_t>(s * chunks / threads), std::memory_order_relaxed);
            end_[s] = static_cast<uint32_t>((s + 1) * chunks / threads);
        }
    }

    // The next chunk of slot's own run.
    std::optional<size_t> takeOwn(size_t slot) { return takeFrom(slot); }

    // The next chunk of any other run, starting with the slot after this one.
    std::optional<size_t> takeOther(size_t slot) {
        for (size_t k = 1; k < threads_; ++k) {
            if (const std::optional<size_t> c = takeFrom((slot + k) % threads_)) return c;
        }
        return std::nullopt;
    }

  private:
    std::optional<size_t> takeFrom(size_t run) {
        if (next_[run].load(std::memory_order_relaxed) >= end_[run]) return std::nullopt;
        const uint32_t c = next_[run].fetch_add(1, std::memory_order_relaxed);
        if (c >= end_[run]) return std::nullopt;
        return c;
    }

    size_t threads_;
    std::array<std::atomic<uint32_t>, kMaxParallelChunks> next_;
    std::array<uint32_t, kMaxParallelChunks> end_;
};

// The chunk of a copy whose waiting vertices wait, on this thread, for the
// copy's next chunk (see RecalculatedCopyFollower::copy).
struct WaitingCopy {
    RecalculatedCopyFollower* follower = nullptr;
    size_t chunk = 0;
};

thread_local WaitingCopy waitingCopy;

// Whether this thread runs the loop of a followed generator's chunks, which
// it leaves only once no copy's chunk waits on it (hasWorkLeft): outside it
// nothing is left waiting.
thread_local bool inFollowedLoop = false;

// The chunks of a thread's own run, written in order: a chunk's waiting
// vertices wait for the next chunk of the run, which the same thread writes
// next, and once that chunk's faces are written those are the later faces
// they name, with nothing computed twice. A chunk whose next one is not the
// thread's, or whose waiting vertices name faces past it, finishes them from
// a copy of those faces as any chunk does.
class OwnRunChunks {
  public:
    OwnRunChunks(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping,
                 FaceChunkWriter writeFaces, const FaceNormalsWriter& laterNormals,
                 ChunkFollower& follower, std::atomic<bool>& someWait)
        : mesh_(mesh),
          around_(around),
          mapping_(mapping),
          writeFaces_(writeFaces),
          laterNormals_(laterNormals),
          follower_(follower),
          someWait_(someWait) {}

    // Chunk c's faces, then the waiting chunk's vertices, then c's.
    void write(size_t c) {
        const bool finishPrevious =
            waiting_ != kNone && waiting_ + 1 == c && laterFacesInNextChunk(around_, c);
        if (!finishPrevious) finishWaiting();
        writeChunkAfterWaiting(mesh_, around_, mapping_, writeFaces_, c, finishPrevious);
        if (finishPrevious) {
            waiting_ = kNone;
            follower_.chunkFinished(c - 1);
        }
        if (around_.chunk(c).firstDeferred == around_.chunk(c + 1).firstVertex) {
            follower_.chunkFinished(c);
        } else if (!finishesItsOwn(around_, c)) {
            someWait_.store(true, std::memory_order_relaxed);
        } else {
            waiting_ = c;
        }
    }

    // The waiting chunk's vertices, if any, from a copy of the later faces.
    void finishWaiting() {
        if (waiting_ == kNone) return;
        const size_t c = waiting_;
        waiting_ = kNone;
        finishWaitingFromCopy(mesh_, around_, mapping_, laterNormals_, c);
        follower_.chunkFinished(c);
    }

  private:
    Mesh& mesh_;
    const VertexFaces& around_;
    const VertexMapping* mapping_;
    FaceChunkWriter writeFaces_;
    const FaceNormalsWriter& laterNormals_;
    ChunkFollower& follower_;
    std::atomic<bool>& someWait_;
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();
    size_t waiting_ = kNone;  // the chunk whose waiting vertices wait
};

// The first loop of gatherInFaceOrder with a follower: each thread runs its
// own chunks, then the followers' work that is ready, then other threads'
// chunks, and waits only while work it could run depends on chunks other
// threads are still writing.
void writeChunksFollowed(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping,
                         FaceChunkWriter writeFaces, const FaceNormalsWriter* laterNormals,
                         ChunkFollower& follower, std::atomic<bool>& someWait) {
    assert(laterNormals && "a followed mesh's chunks finish their own waiting vertices");
    const size_t chunks = around.chunkCount();
    const size_t threads = std::min(parallelThreadCount(), chunks);
    ChunkRuns runs(chunks, threads);
    const auto write = [&](size_t c) {
        if (writeAndGatherChunk(mesh, around, mapping, writeFaces, laterNormals, c)) {
            follower.chunkFinished(c);
        } else {
            someWait.store(true, std::memory_order_relaxed);
        }
    };
    parallelFor(threads, 1, [&](size_t slot, size_t, size_t) {
        OwnRunChunks own(mesh, around, mapping, writeFaces, *laterNormals, follower, someWait);
        inFollowedLoop = true;
        for (;;) {
            if (const std::optional<size_t> c = runs.takeOwn(slot)) {
                own.write(*c);
                continue;
            }
            own.finishWaiting();
            if (follower.runReadyWork()) {
                continue;
            } else if (const std::optional<size_t> other = runs.takeOther(slot)) {
                write(*other);
            } else if (follower.hasWorkLeft()) {
                relaxCore();
            } else {
                inFollowedLoop = false;
                return;
            }
        }
    });
}

// writeFaces(chunk, begin, end) writes faces [begin, end) with their normals
// (and whatever else of the chunk the gather does not write); each chunk
// gathers its vertices right after its faces, while they are in cache. The
// vertices that also name a later chunk's faces are finished by the same
// chunk from laterNormals' copy of those faces when they are few, else once
// every chunk is done; without laterNormals every face is final already and
// nothing waits. A follower is handed each chunk once all of it is final.
void gatherInFaceOrder(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping,
                       FaceChunkWriter writeFaces, const FaceNormalsWriter* laterNormals,
                       ChunkFollower* follower = nullptr) {
    const size_t chunks = around.chunkCount();
    std::atomic<bool> someWait{false};
    if (follower) {
        writeChunksFollowed(mesh, around, mapping, writeFaces, laterNormals, *follower, someWait);
    } else {
        parallelFor(chunks, 1, [&](size_t, size_t begin, size_t end) {
            for (size_t c = begin; c < end; ++c) {
                if (!writeAndGatherChunk(mesh, around, mapping, writeFaces, laterNormals, c)) {
                    someWait.store(true, std::memory_order_relaxed);
                }
            }
        });
    }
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
        const auto copyLater = [&](Face* out, size_t begin, size_t end, NormalsByAxisSink sink) {
            for (size_t f = begin; f < end; ++f) {
                std::copy_n(mesh.faces[f].corners, 3, out[f - begin].corners);
            }
            faceNormalsOf(out, end - begin, mesh.vertices.get(), sink,
                          around->rowsFrom(static_cast<uint32_t>(begin)));
        };
        const FaceNormalsWriter laterNormals(copyLater);
        gatherInFaceOrder(
            mesh, *around, mapping,
            [&](size_t, size_t begin, size_t end, NormalsByAxisSink sink) {
                computeFaceNormals(mesh, begin, end, sink,
                                   around->rowsFrom(static_cast<uint32_t>(begin)));
            },
            &laterNormals);
        return;
    }
    computeAllFaceNormals(mesh);
    sumInFaceOrder(mesh, mapping);
}

}  // namespace

void computeFaceNormals(Mesh& mesh, size_t begin, size_t end, NormalsByAxisSink sink,
                        FaceRows rows) {
    faceNormalsOf(mesh.writableFaces() + begin, end - begin, mesh.vertices.get(), sink, rows);
}

void sumVertexNormals(Mesh& mesh, const VertexMapping* mapping) {
    takeOwnArrays(mesh);
    assert(cornersInRange(mesh) && "face corner outside the vertex array");
    if (const std::shared_ptr<const VertexFaces> around = gatherIndexOf(mesh, mesh)) {
        // The faces are written already: only their normals by axis.
        const Face* faces = mesh.faces.get();
        gatherInFaceOrder(
            mesh, *around, mapping,
            [faces](size_t, size_t begin, size_t end, NormalsByAxisSink sink) {
                sink.fillFrom(faces + begin, end - begin);
            },
            nullptr);
        return;
    }
    sumInFaceOrder(mesh, mapping);
}

bool writeFacesAndSumNormals(Mesh& mesh, const VertexMapping* mapping, FaceChunkWriter writeFaces,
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
// normals from the source's positions (which the copy shares); rows: the
// source's, from face begin on.
void copyFacesWithNormals(Face* out, const Mesh& source, size_t begin, size_t end,
                          NormalsByAxisSink sink, FaceRows rows = {}) {
    faceNormalsOf(out, source.faces.get() + begin, end - begin, source.vertices.get(), sink, rows);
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
    void writeFaces(size_t chunk, size_t begin, size_t end, NormalsByAxisSink sink) const {
        const size_t first = around.chunk(chunk).firstVertex;
        const size_t last = around.chunk(chunk + 1).firstVertex;
        std::copy(source.vertices.get() + first, source.vertices.get() + last,
                  destination.writableVertices() + first);
        copyFacesWithNormals(faces + begin, source, begin, end, sink, rowsFrom(begin));
    }

    FaceRows rowsFrom(size_t face) const { return around.rowsFrom(static_cast<uint32_t>(face)); }

    // run(writeFaces, laterNormals) with this copy's two writers.
    template <typename Run>
    void withWriters(const Run& run) const {
        const auto write = [this](size_t chunk, size_t begin, size_t end, NormalsByAxisSink sink) {
            writeFaces(chunk, begin, end, sink);
        };
        const auto later = [this](Face* out, size_t begin, size_t end, NormalsByAxisSink sink) {
            copyFacesWithNormals(out, source, begin, end, sink, rowsFrom(begin));
        };
        run(FaceChunkWriter(write), FaceNormalsWriter(later));
    }

    // Every chunk: its faces, then its vertices' normals (and u, v).
    void copyAll() const {
        withWriters([this](FaceChunkWriter write, const FaceNormalsWriter& later) {
            gatherInFaceOrder(destination, around, mapping, write, &later);
        });
    }

    // Chunk c alone, after chunk c - 1's waiting vertices when finishPrevious
    // (see writeChunkAfterWaiting).
    void copyChunk(size_t c, bool finishPrevious) const {
        withWriters([&](FaceChunkWriter write, const FaceNormalsWriter&) {
            writeChunkAfterWaiting(destination, around, mapping, write, c, finishPrevious);
        });
    }

    // Chunk c's waiting vertices, from a copy of the later faces they name.
    void finishWaiting(size_t c) const {
        withWriters([&](FaceChunkWriter, const FaceNormalsWriter& later) {
            finishWaitingFromCopy(destination, around, mapping, later, c);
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
            copyFacesWithNormals(destination.writableFaces() + begin, source, begin, end, {});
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

// The run of source chunks each chunk of the copy reads, and how far the
// runs reach. The highest face end among chunks 0 .. k rises with k: chunks
// before the first whose value passes a chunk's first face name none of its
// faces.
void RecalculatedCopyFollower::findNeeded(const VertexFaces& chunks) {
    const size_t count = chunks.chunkCount();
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
        const size_t after = static_cast<size_t>(
            std::upper_bound(highestEnd.begin(), highestEnd.begin() + count, chunk.firstFace) -
            highestEnd.begin());
        const size_t first = std::min(after, c);
        size_t end = c + 1;
        while (end < count && chunks.chunk(end).firstFace < chunk.facesEnd) ++end;
        needed_[c] = {static_cast<uint16_t>(first), static_cast<uint16_t>(end)};
        reachBefore_ = std::max(reachBefore_, c - first);
        reachAfter_ = std::max(reachAfter_, end - 1 - c);
    }
}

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
    findNeeded(chunks);
    for (size_t c = 0; c < count; ++c) {
        finishedBy_[c].store(0, std::memory_order_relaxed);
        taken_[c].store(false, std::memory_order_relaxed);
    }
    untaken_.store(count, std::memory_order_relaxed);
    waiting_.store(0, std::memory_order_relaxed);
    if (next_ && !next_->follow(destination_, chunks)) next_ = nullptr;
    return true;
}

// Chunk c of the copy. Its waiting vertices wait for the next chunk, which
// this thread mostly copies next (the one that finished the source's chunk c
// finishes the next one too): that chunk's faces are the later faces they
// name, so nothing is computed twice. Any other copy on this thread first
// finishes them from a copy of those faces, and so does the thread once it
// has no other work.
void RecalculatedCopyFollower::copy(size_t c) {
    WaitingCopy& waiting = waitingCopy;
    const bool finishPrevious =
        waiting.follower == this && waiting.chunk + 1 == c && laterFacesInNextChunk(*chunks_, c);
    if (!finishPrevious) finishThreadsWaitingCopy();
    const RecalculatedCopy copy = {destination_, faces_, *source_, *chunks_,
                                   changingCoordinates(*mapping_, mappingModifier_)};
    copy.copyChunk(c, finishPrevious);
    if (finishPrevious) {
        waiting.follower = nullptr;
        waiting_.fetch_sub(1);
        if (next_) next_->chunkFinished(c - 1);
    }
    if (chunks_->chunk(c).firstDeferred == chunks_->chunk(c + 1).firstVertex) {
        if (next_) next_->chunkFinished(c);
        return;
    }
    if (!inFollowedLoop) {
        waiting_.fetch_add(1);
        finishWaiting(c);
        return;
    }
    // A later copy that follows this one may have left a chunk waiting meanwhile.
    while (finishThreadsWaitingCopy()) {
    }
    waiting_.fetch_add(1);
    waiting = {this, c};
}

void RecalculatedCopyFollower::finishWaiting(size_t c) {
    const RecalculatedCopy copy = {destination_, faces_, *source_, *chunks_,
                                   changingCoordinates(*mapping_, mappingModifier_)};
    copy.finishWaiting(c);
    waiting_.fetch_sub(1);
    if (next_) next_->chunkFinished(c);
}

bool RecalculatedCopyFollower::finishThreadsWaitingCopy() {
    WaitingCopy& waiting = waitingCopy;
    if (!waiting.follower) return false;
    RecalculatedCopyFollower* follower = waiting.follower;
    waiting.follower = nullptr;
    follower->finishWaiting(waiting.chunk);
    return true;
}

// A number for the calling thread, never 0.
uint32_t threadMark() {
    static std::atomic<uint32_t> marks{0};
    thread_local const uint32_t mark = marks.fetch_add(1, std::memory_order_relaxed) + 1;
    return mark;
}

// Whether every source chunk that chunk c of the copy reads is final. Marks
// are stored and read sequentially consistent: of two threads finishing a
// copy's last two sources, one sees both, and a mark seen makes its chunk's
// values seen.
bool RecalculatedCopyFollower::sourcesFinal(size_t c) const {
    for (size_t k = needed_[c].first; k < needed_[c].end; ++k) {
        if (finishedBy_[k].load() == 0) return false;
    }
    return true;
}

// Takes chunk c for the calling thread, unless another has.
bool RecalculatedCopyFollower::take(size_t c) {
    if (taken_[c].load(std::memory_order_relaxed) || taken_[c].exchange(true)) return false;
    untaken_.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

// Chunk c is copied at once when this thread finished the source's chunk c
// and every other source chunk it reads is final: the chunk's data is then
// in this core's caches. The others wait for runReadyWork, which any idle
// thread of the generator's loop calls.
void RecalculatedCopyFollower::chunkFinished(size_t chunk) {
    const uint32_t mark = threadMark();
    finishedBy_[chunk].store(mark);
    const size_t count = chunks_->chunkCount();
    const size_t first = chunk > reachAfter_ ? chunk - reachAfter_ : 0;
    const size_t end = std::min(count, chunk + reachBefore_ + 1);
    for (size_t c = first; c < end; ++c) {
        if (finishedBy_[c].load() == mark && sourcesFinal(c) && take(c)) copy(c);
    }
}

bool RecalculatedCopyFollower::runReadyWork() {
    const size_t count = chunks_->chunkCount();
    for (size_t c = 0; c < count; ++c) {
        if (!taken_[c].load(std::memory_order_relaxed) && sourcesFinal(c) && take(c)) {
            copy(c);
            return true;
        }
    }
    return finishThreadsWaitingCopy() || (next_ && next_->runReadyWork());
}

bool RecalculatedCopyFollower::hasWorkLeft() const {
    return untaken_.load(std::memory_order_relaxed) > 0 || waiting_.load() > 0 ||
           (next_ && next_->hasWorkLeft());
}

// Every source chunk is final now: the chunks no thread took yet.
void RecalculatedCopyFollower::finish() {
    if (untaken_.load(std::memory_order_relaxed) > 0) {
        parallelFor(chunks_->chunkCount(), 1, [&](size_t, size_t begin, size_t end) {
            for (size_t c = begin; c < end; ++c) {
                if (take(c)) copy(c);
            }
        });
    }
    assert(waiting_.load() == 0 && "a chunk of the copy left waiting");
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
