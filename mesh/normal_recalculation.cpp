#include "mesh/normal_recalculation.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <new>

#include "base/parallel_for.h"
#include "mesh/mesh_math.h"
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

void addNormal(Vec3& sum, const Vec3& n) {
    sum.x += n.x;
    sum.y += n.y;
    sum.z += n.z;
}

// Normalized, then mapped, vertices [begin, end), block by block.
template <typename SumBlock>
void finishVertices(Mesh& mesh, const VertexMapping* mapping, size_t begin, size_t end,
                    const SumBlock& sumBlock) {
    for (size_t block = begin; block < end; block += kBlockVertices) {
        const size_t blockEnd = std::min(end, block + kBlockVertices);
        sumBlock(block, blockEnd);
        normalizeEach(&mesh.vertices[block].normal, blockEnd - block, sizeof(Vertex));
        if (mapping) {
            for (size_t k = block; k < blockEnd; ++k) mapping->apply(mesh.vertices[k]);
        }
    }
}

// One pass over the faces in order, corners first to third: the order every
// other way of summing must reproduce. A corner listed twice receives the
// normal twice.
void sumInFaceOrder(Mesh& mesh, const VertexMapping* mapping) {
    const uint32_t vertexCount = mesh.liveVertexCount();
    for (uint32_t k = 0; k < vertexCount; ++k) mesh.vertices[k].normal = {0.0f, 0.0f, 0.0f};
    const uint32_t faceCount = mesh.liveFaceCount();
    for (uint32_t f = 0; f < faceCount; ++f) {
        const Face& face = mesh.faces[f];
        for (uint32_t corner : face.corners) addNormal(mesh.vertices[corner].normal, face.normal);
    }
    parallelFor(vertexCount, kGrainVertices, [&](size_t, size_t begin, size_t end) {
        finishVertices(mesh, mapping, begin, end, [](size_t, size_t) {});
    });
}

// Each vertex gathers the normals of its faces from the faces around it, in
// face order: the additions of the single pass, in its order, so the same
// bits, with every vertex on any core.
void gatherInFaceOrder(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping) {
    const Face* faces = mesh.faces.get();
    const uint32_t* lists = around.faces();
    parallelFor(mesh.liveVertexCount(), kGrainVertices, [&](size_t, size_t begin, size_t end) {
        finishVertices(mesh, mapping, begin, end, [&](size_t blockBegin, size_t blockEnd) {
            for (size_t k = blockBegin; k < blockEnd; ++k) {
                Vec3 sum = {0.0f, 0.0f, 0.0f};
                const uint32_t last = around.first(static_cast<uint32_t>(k + 1));
                for (uint32_t i = around.first(static_cast<uint32_t>(k)); i < last; ++i) {
                    addNormal(sum, faces[lists[i]].normal);
                }
                mesh.vertices[k].normal = sum;
            }
        });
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
    parallelFor(mesh.liveFaceCount(), kGrainFaces, [&](size_t, size_t begin, size_t end) {
        computeFaceNormals(mesh, begin, end);
    });
}

}  // namespace

// The cross products of a block of faces, then their normalization while
// they are still in cache.
void computeFaceNormals(Mesh& mesh, size_t begin, size_t end) {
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

void sumVertexNormals(Mesh& mesh, const VertexMapping* mapping) {
    // Faces come only from the generators, which index their own vertices.
    assert(cornersInRange(mesh) && "face corner outside the vertex array");
    if (suitsGather(mesh.liveFaceCount())) {
        std::shared_ptr<const VertexFaces> around;
        try {
            around = vertexFacesOf(mesh);
        } catch (const std::bad_alloc&) {
            // Short of memory the single pass gives the same sums.
        }
        if (around) {
            gatherInFaceOrder(mesh, *around, mapping);
            return;
        }
    }
    sumInFaceOrder(mesh, mapping);
}

void recalculateNormals(Mesh& mesh) {
    computeAllFaceNormals(mesh);
    sumVertexNormals(mesh, nullptr);
}

void recalculateNormalsAndMap(Mesh& mesh) {
    computeAllFaceNormals(mesh);
    const VertexMapping mapping(mesh);
    sumVertexNormals(mesh, mapping.changesCoordinates() ? &mapping : nullptr);
}

NormalIndexBytes normalRecalculationBytes(uint32_t vertexCount, uint32_t faceCount) {
    if (!suitsGather(faceCount)) return {};
    return {VertexFaces::heldBytes(vertexCount, faceCount), VertexFaces::buildBytes(vertexCount)};
}

}  // namespace vorpel
