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

// One past the last face that chunk c's waiting vertices name.
uint32_t waitingFacesEnd(const VertexFaces& around, size_t c) {
    uint32_t end = 0;
    for (uint32_t v = around.chunk(c).firstDeferred; v < around.chunk(c + 1).firstVertex; ++v) {
        const uint32_t last = around.first(v + 1);
        if (around.first(v) < last) end = std::max(end, around.faces()[last - 1] + 1);
    }
    return end;
}

// Whether chunk c finishes its waiting vertices itself, from a copy of the
// later faces they name, up to facesEnd (waitingFacesEnd).
bool finishesItsOwn(const VertexFaces& around, size_t c, uint32_t facesEnd) {
    return facesEnd <= around.chunk(c + 1).firstFace + kLaterFacesCopied;
}

bool finishesItsOwn(const VertexFaces& around, size_t c) {
    return finishesItsOwn(around, c, waitingFacesEnd(around, c));
}

// Chunk c's waiting vertices, from copies of the normals of the later faces
// they name up to facesEnd, in storage of this call's own (no allocation, no
// zeroing).
void finishWaitingVertices(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping,
                           size_t c, uint32_t facesEnd, FaceNormalsWriter laterNormals) {
    const size_t begin = around.chunk(c).firstDeferred;
    const size_t end = around.chunk(c + 1).firstVertex;
    if (begin == end) return;
    const uint32_t first = around.chunk(c + 1).firstFace;
    alignas(Face) std::byte storage[kLaterFacesCopied * sizeof(Face)];
    Face* copy = reinterpret_cast<Face*>(storage);
    laterNormals(copy, first, facesEnd);
    gatherVertices(mesh, around, mapping, begin, end, {copy, first});
}

// writeFaces(chunk, begin, end) writes faces [begin, end) with their normals
// (and whatever else of the chunk the gather does not write); each chunk
// gathers its vertices right after its faces, while they are in cache. The
// vertices that also name a later chunk's faces are finished by the same
// chunk from laterNormals' copy of those faces when they are few, else once
// every chunk is done; without laterNormals every face is final already and
// nothing waits.
void gatherInFaceOrder(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping,
                       ChunkBody writeFaces, const FaceNormalsWriter* laterNormals) {
    const size_t chunks = around.chunkCount();
    std::atomic<bool> someWait{false};
    parallelFor(chunks, 1, [&](size_t, size_t begin, size_t end) {
        for (size_t c = begin; c < end; ++c) {
            const VertexFaces::Chunk& chunk = around.chunk(c);
            const VertexFaces::Chunk& next = around.chunk(c + 1);
            writeFaces(c, chunk.firstFace, next.firstFace);
            if (!laterNormals) {
                gatherVertices(mesh, around, mapping, chunk.firstVertex, next.firstVertex);
                continue;
            }
            gatherVertices(mesh, around, mapping, chunk.firstVertex, chunk.firstDeferred);
            const uint32_t facesEnd = waitingFacesEnd(around, c);
            if (finishesItsOwn(around, c, facesEnd)) {
                finishWaitingVertices(mesh, around, mapping, c, facesEnd, *laterNormals);
            } else {
                someWait.store(true, std::memory_order_relaxed);
            }
        }
    });
    if (!someWait.load(std::memory_order_relaxed)) return;
    parallelFor(chunks, 1, [&](size_t, size_t begin, size_t end) {
        for (size_t c = begin; c < end; ++c) {
            if (finishesItsOwn(around, c)) continue;
            gatherVertices(mesh, around, mapping, around.chunk(c).firstDeferred,
                           around.chunk(c + 1).firstVertex);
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
                             FaceNormalsWriter laterNormals) {
    if (!suitsGather(mesh.liveFaceCount()) || mesh.topologyKey == 0 || !mesh.vertexFaces) {
        return false;
    }
    gatherInFaceOrder(mesh, *mesh.vertexFaces, mapping, writeFaces, &laterNormals);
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
    const auto copyFaces = [&](size_t, size_t begin, size_t end) {
        copyFacesWithNormals(destination.writableFaces() + begin, source, begin, end);
    };
    if (!around) {
        parallelFor(destination.faceCount, kGrainFaces, copyFaces);
        copyVertices(destination, source);
        sumInFaceOrder(destination, mapping ? &vertexMapping : nullptr);
        return true;
    }
    // Each chunk copies its vertices first, in order, so that its faces then
    // find their corners' positions in cache.
    Vertex* vertices = destination.writableVertices();
    Face* faces = destination.writableFaces();
    const auto copyLater = [&](Face* out, size_t begin, size_t end) {
        copyFacesWithNormals(out, source, begin, end);
    };
    const FaceNormalsWriter laterNormals(copyLater);
    gatherInFaceOrder(
        destination, *around,
        mapping && vertexMapping.changesCoordinates() ? &vertexMapping : nullptr,
        [&](size_t chunk, size_t begin, size_t end) {
            const size_t first = around->chunk(chunk).firstVertex;
            const size_t last = around->chunk(chunk + 1).firstVertex;
            std::copy(source.vertices.get() + first, source.vertices.get() + last,
                      vertices + first);
            copyFacesWithNormals(faces + begin, source, begin, end);
        },
        &laterNormals);
    return true;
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
