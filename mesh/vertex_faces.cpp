#include "mesh/vertex_faces.h"

#include <algorithm>
#include <iterator>

#include "base/parallel_for.h"

namespace vorpel {

namespace {

uint64_t rowBlockWords(uint32_t faceCount) {
    return (uint64_t{faceCount} / FaceRows::kBlockFaces + 63) / 64;
}

uint32_t chunkCountFor(uint32_t vertexCount, uint32_t size) {
    return static_cast<uint32_t>((uint64_t{vertexCount} + size - 1) / size);
}

}  // namespace

VertexFaces::Split VertexFaces::splitOf(uint32_t vertexCount) {
    const size_t threads = parallelThreadCount();
    uint32_t size = kChunkVertices;
    if (chunkCountFor(vertexCount, size) < threads * kLeastChunksPerThread &&
        chunkCountFor(vertexCount, kSmallChunkVertices) <= kMaxParallelChunks) {
        size = kSmallChunkVertices;
    }
    const uint32_t most = chunkCountFor(vertexCount, size);
    if (most <= threads || most % threads == 0) return {vertexCount, most, size, false};
    return {vertexCount, static_cast<uint32_t>(most / threads * threads), size, true};
}

// Walked from the last vertex down, the smallest face named so far is each
// chunk's first face; a vertex then waits when its largest face lies at or
// after the next chunk's first, and so do the vertices after it in its chunk.
void VertexFaces::splitIntoChunks(uint32_t vertexCount, uint32_t faceCount) {
    const Split split = splitOf(vertexCount);
    const uint32_t count = split.count;
    chunks_.resize(size_t{count} + 1);
    chunks_[count] = {vertexCount, faceCount, vertexCount, faceCount};
    uint32_t smallest = faceCount;
    for (uint32_t c = count; c-- > 0;) {
        const uint32_t begin = split.firstVertex(c);
        const uint32_t end = chunks_[c + 1].firstVertex;
        const uint32_t nextFirstFace = chunks_[c + 1].firstFace;
        uint32_t facesEnd = nextFirstFace;
        for (uint32_t v = end; v-- > begin;) {
            if (offsets_[v] == offsets_[v + 1]) continue;
            smallest = std::min(smallest, faces_[offsets_[v]]);
            facesEnd = std::max(facesEnd, faces_[offsets_[v + 1] - 1] + 1);
        }
        uint32_t deferred = begin;
        while (deferred < end && (offsets_[deferred] == offsets_[deferred + 1] ||
                                  faces_[offsets_[deferred + 1] - 1] < nextFirstFace)) {
            ++deferred;
        }
        chunks_[c] = {begin, smallest, deferred, facesEnd};
    }
}

bool VertexFaces::continuesRun(uint32_t vertex) const {
    constexpr uint32_t kFaces = std::size(Run{}.faces);
    const uint32_t first = offsets_[vertex];
    if (offsets_[vertex + 1] - first != kFaces || first - offsets_[vertex - 1] != kFaces) {
        return false;
    }
    for (uint32_t j = 0; j < kFaces; ++j) {
        if (uint64_t{faces_[first + j]} != uint64_t{faces_[first - kFaces + j]} + 2) return false;
    }
    return true;
}

// Counted first, then stored, so that the runs take no more than they need:
// at most one for every kRunVertices vertices, as heldBytes counts them.
void VertexFaces::findRuns(uint32_t vertexCount) {
    constexpr uint32_t kFaces = std::size(Run{}.faces);
    const auto eachRun = [&](const auto& take) {
        uint32_t v = 0;
        while (v < vertexCount) {
            if (offsets_[v + 1] - offsets_[v] != kFaces) {
                ++v;
                continue;
            }
            uint32_t end = v + 1;
            while (end < vertexCount && continuesRun(end)) ++end;
            if (end - v >= kRunVertices) take(v, end - v);
            v = end;
        }
    };
    size_t count = 0;
    eachRun([&](uint32_t, uint32_t) { ++count; });
    runs_.reserve(count);
    eachRun([&](uint32_t first, uint32_t length) {
        Run run{first, length, {}};
        std::copy_n(&faces_[offsets_[first]], kFaces, run.faces);
        runs_.push_back(run);
    });
}

void VertexFaces::findRowBlocks(const Mesh& mesh) {
    const uint32_t blocks = mesh.liveFaceCount() / FaceRows::kBlockFaces;
    rowBlocks_.assign(rowBlockWords(mesh.liveFaceCount()), 0);
    for (uint32_t b = 0; b < blocks; ++b) {
        if (makeRowBlock(&mesh.faces[size_t{b} * FaceRows::kBlockFaces])) {
            rowBlocks_[b / 64] |= uint64_t{1} << (b % 64);
        }
    }
}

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
    index->splitIntoChunks(vertexCount, faceCount);
    index->findRuns(vertexCount);
    index->findRowBlocks(mesh);
    return index;
}

uint64_t VertexFaces::heldBytes(uint32_t vertexCount, uint32_t faceCount) {
    return sizeof(uint32_t) * (uint64_t{vertexCount} + 1 + 3 * uint64_t{faceCount}) +
           sizeof(Chunk) * (uint64_t{chunkCountFor(vertexCount, kSmallChunkVertices)} + 1) +
           sizeof(Run) * (uint64_t{vertexCount} / kRunVertices) +
           sizeof(uint64_t) * rowBlockWords(faceCount);
}

uint64_t VertexFaces::buildBytes(uint32_t vertexCount) {
    return sizeof(uint32_t) * uint64_t{vertexCount};  // the places counted while filling
}

std::shared_ptr<const VertexFaces> vertexFacesOf(Mesh& mesh, const Mesh& corners) {
    if (mesh.topologyKey != 0 && mesh.vertexFaces) return mesh.vertexFaces;
    std::shared_ptr<const VertexFaces> index = VertexFaces::build(corners);
    if (mesh.topologyKey != 0) mesh.vertexFaces = index;
    return index;
}

}  // namespace vorpel
