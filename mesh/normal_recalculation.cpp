#include "mesh/normal_recalculation.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <new>
#include <utility>
#include <vector>

#include "mesh/mesh_math.h"
#include "base/parallel_for.h"

namespace vorpel {

namespace {

constexpr size_t kGrainFaces = 8192;
constexpr size_t kGrainVertices = 8192;
// Below this many faces one pass on one core is quicker than the set-up.
constexpr size_t kParallelAccumulationFaces = 32768;

// faceNormal of faces [begin, end): the cross products of a block of faces,
// then their normalization while they are still in cache.
void computeFaceNormalsOf(Mesh& mesh, size_t begin, size_t end) {
    constexpr size_t kBlockFaces = 256;
    const Vertex* vertices = mesh.vertices.get();
    for (size_t block = begin; block < end; block += kBlockFaces) {
        const size_t blockEnd = std::min(end, block + kBlockFaces);
        for (size_t f = block; f < blockEnd; ++f) {
            Face& face = mesh.faces[f];
            face.normal = faceCross(vertices[face.corners[0]].position,
                                    vertices[face.corners[1]].position,
                                    vertices[face.corners[2]].position);
        }
        normalizeEach(&mesh.faces[block].normal, blockEnd - block, sizeof(Face));
    }
}

void addNormal(Vec3& sum, const Vec3& n) {
    sum.x += n.x;
    sum.y += n.y;
    sum.z += n.z;
}

void normalizeVertexNormals(Mesh& mesh) {
    parallelFor(mesh.liveVertexCount(), kGrainVertices, [&](size_t, size_t begin, size_t end) {
        normalizeEach(&mesh.vertices[begin].normal, end - begin, sizeof(Vertex));
    });
}

void computeFaceNormals(Mesh& mesh) {
    parallelFor(mesh.liveFaceCount(), kGrainFaces, [&](size_t, size_t begin, size_t end) {
        computeFaceNormalsOf(mesh, begin, end);
    });
}

// Summed in face order, corners first to third, so that the float sums are
// the same on every run; a corner listed twice receives the normal twice.
void accumulateInFaceOrder(Mesh& mesh) {
    const uint32_t vertexCount = mesh.liveVertexCount();
    for (uint32_t k = 0; k < vertexCount; ++k) mesh.vertices[k].normal = {0.0f, 0.0f, 0.0f};
    const uint32_t faceCount = mesh.liveFaceCount();
    for (uint32_t f = 0; f < faceCount; ++f) {
        const Face& face = mesh.faces[f];
        for (uint32_t corner : face.corners) addNormal(mesh.vertices[corner].normal, face.normal);
    }
}

// The same sums on many cores. The faces are cut into consecutive chunks,
// and each chunk notes the range of vertex indices its corners name. A vertex
// of a chunk's range above every earlier chunk's range and below every later
// one's can be named by that chunk's faces only: the chunk sums it, in face
// order. Every other vertex is summed afterwards on one thread from the
// chunks' lists of their corners, in chunk order and so again in face order.
// Every vertex thus receives its additions in exactly the order of the single
// pass, whatever the split. The generators' faces run band after band, so
// only the rings at chunk boundaries go through the lists.
struct FaceChunk {
    uint32_t lowestCorner = UINT32_MAX;
    uint32_t highestCorner = 0;
    // Vertices this chunk sums alone: [firstOwn, lastOwn], empty when
    // firstOwn > lastOwn.
    int64_t firstOwn = 0;
    int64_t lastOwn = -1;
    std::vector<uint32_t> sharedCorners;  // 3 x face + corner number, in face order

    bool owns(uint32_t vertex) const { return vertex >= firstOwn && vertex <= lastOwn; }
};

size_t chunkGrain(size_t faceCount, size_t threads) {
    return std::max<size_t>(1, faceCount / (2 * threads));
}

class ChunkedRecalculation {
public:
    explicit ChunkedRecalculation(Mesh& mesh) : mesh_(mesh) {}

    // False when memory for the chunk lists ran out; the normals are then
    // partial and the caller must compute them again.
    bool run() {
        // Two chunks per thread balance the load; more would share more rings.
        const size_t faceCount = mesh_.liveFaceCount();
        grain_ = chunkGrain(faceCount, parallelThreadCount());
        chunks_.resize(parallelChunkCount(faceCount, grain_));
        computeFaceNormalsAndRanges();
        findOwnedVertices();
        zeroUnownedNormals();
        if (!sumWithinChunks()) return false;
        sumSharedCorners();
        return true;
    }

private:
    void computeFaceNormalsAndRanges() {
        parallelFor(mesh_.liveFaceCount(), grain_, [&](size_t chunk, size_t begin, size_t end) {
            computeFaceNormalsOf(mesh_, begin, end);
            FaceChunk& range = chunks_[chunk];
            for (size_t f = begin; f < end; ++f) {
                for (uint32_t corner : mesh_.faces[f].corners) {
                    range.lowestCorner = std::min(range.lowestCorner, corner);
                    range.highestCorner = std::max(range.highestCorner, corner);
                }
            }
        });
    }

    // A chunk owns its range less everything up to the highest corner of an
    // earlier chunk and from the lowest corner of a later one.
    void findOwnedVertices() {
        std::vector<int64_t> lowestAfter(chunks_.size() + 1, INT64_MAX);
        for (size_t c = chunks_.size(); c-- > 0;) {
            lowestAfter[c] = std::min<int64_t>(lowestAfter[c + 1], chunks_[c].lowestCorner);
        }
        int64_t highestBefore = -1;
        for (size_t c = 0; c < chunks_.size(); ++c) {
            FaceChunk& chunk = chunks_[c];
            chunk.firstOwn = std::max<int64_t>(chunk.lowestCorner, highestBefore + 1);
            chunk.lastOwn = std::min<int64_t>(chunk.highestCorner, lowestAfter[c + 1] - 1);
            highestBefore = std::max<int64_t>(highestBefore, chunk.highestCorner);
        }
    }

    // Owned ranges are zeroed by their chunks; the rest, the shared vertices
    // and any vertex no face names, here. Owned ranges never overlap.
    void zeroUnownedNormals() {
        std::vector<std::pair<int64_t, int64_t>> owned;
        for (const FaceChunk& chunk : chunks_) {
            if (chunk.firstOwn <= chunk.lastOwn) owned.emplace_back(chunk.firstOwn, chunk.lastOwn);
        }
        std::sort(owned.begin(), owned.end());
        int64_t next = 0;
        for (const auto& [first, last] : owned) {
            zeroNormals(next, first);
            next = last + 1;
        }
        zeroNormals(next, mesh_.liveVertexCount());
    }

    void zeroNormals(int64_t begin, int64_t end) {
        for (int64_t k = begin; k < end; ++k) mesh_.vertices[k].normal = {0.0f, 0.0f, 0.0f};
    }

    bool sumWithinChunks() {
        std::atomic<bool> complete{true};
        parallelFor(mesh_.liveFaceCount(), grain_, [&](size_t chunk, size_t begin, size_t end) {
            try {
                sumChunk(chunks_[chunk], begin, end);
            } catch (const std::bad_alloc&) {
                complete.store(false, std::memory_order_relaxed);
            }
        });
        return complete.load(std::memory_order_relaxed);
    }

    void sumChunk(FaceChunk& chunk, size_t begin, size_t end) {
        zeroNormals(chunk.firstOwn, chunk.lastOwn + 1);
        // Enough for the two boundary rings of a generated mesh in one go.
        chunk.sharedCorners.reserve((end - begin) / 2);
        for (size_t f = begin; f < end; ++f) {
            const Face& face = mesh_.faces[f];
            for (uint32_t c = 0; c < 3; ++c) {
                const uint32_t vertex = face.corners[c];
                if (chunk.owns(vertex)) {
                    addNormal(mesh_.vertices[vertex].normal, face.normal);
                } else {
                    chunk.sharedCorners.push_back(static_cast<uint32_t>(3 * f + c));
                }
            }
        }
    }

    void sumSharedCorners() {
        for (const FaceChunk& chunk : chunks_) {
            for (uint32_t corner : chunk.sharedCorners) {
                const Face& face = mesh_.faces[corner / 3];
                addNormal(mesh_.vertices[face.corners[corner % 3]].normal, face.normal);
            }
        }
    }

    Mesh& mesh_;
    size_t grain_ = 1;
    std::vector<FaceChunk> chunks_;
};

// Corner numbers 3 x face + corner must fit 32 bits for the chunk lists.
bool suitsChunkedRecalculation(uint32_t faceCount, size_t threads) {
    return faceCount >= kParallelAccumulationFaces && faceCount <= UINT32_MAX / 3 && threads > 1;
}

bool suitsChunkedRecalculation(const Mesh& mesh) {
    return suitsChunkedRecalculation(mesh.liveFaceCount(), parallelThreadCount());
}

bool recalculateInChunks(Mesh& mesh) {
    try {
        return ChunkedRecalculation(mesh).run();
    } catch (const std::bad_alloc&) {
        return false;
    }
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

uint64_t normalRecalculationScratchBytes(uint32_t faceCount, size_t threads) {
    if (!suitsChunkedRecalculation(faceCount, threads)) return 0;
    const uint64_t chunks = parallelChunkCount(faceCount, chunkGrain(faceCount, threads));
    // The chunk records, the lowest corner after each and the owned ranges.
    const uint64_t records =
        chunks * (sizeof(FaceChunk) + sizeof(int64_t) + 2 * sizeof(std::pair<int64_t, int64_t>));
    // Shared corner lists: three corners a face at the most, grown by
    // doubling from the reservation, so old and new storage in passing.
    const uint64_t sharedLists = uint64_t{faceCount} * 6 * sizeof(uint32_t);
    return records + sharedLists;
}

void recalculateNormals(Mesh& mesh) {
    // Faces come only from the generators, which index their own vertices.
    assert(cornersInRange(mesh) && "face corner outside the vertex array");
    if (!suitsChunkedRecalculation(mesh) || !recalculateInChunks(mesh)) {
        computeFaceNormals(mesh);
        accumulateInFaceOrder(mesh);
    }
    normalizeVertexNormals(mesh);
}

}  // namespace vorpel
