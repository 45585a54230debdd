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

// The cross products of a block of faces, then their normalization while
// they are still in cache.
void faceNormalsFrom(Face* faces, const Vertex* vertices, size_t begin, size_t end) {
    constexpr size_t kBlockFaces = 256;
    for (size_t block = begin; block < end; block += kBlockFaces) {
        const size_t blockEnd = std::min(end, block + kBlockFaces);
        for (size_t f = block; f < blockEnd; ++f) {
            Face& face = faces[f];
            face.normal =
                faceCross(vertices[face.corners[0]].position, vertices[face.corners[1]].position,
                          vertices[face.corners[2]].position);
        }
        normalizeEach(&faces[block].normal, blockEnd - block, sizeof(Face));
    }
}

// The arrays made the mesh's own before every core writes them; false when
// it has none (or no memory for its own).
bool ownArrays(Mesh& mesh) { return mesh.writableVertices() && mesh.writableFaces(); }

void addNormal(Vec3& sum, const Vec3& n) {
    sum.x += n.x;
    sum.y += n.y;
    sum.z += n.z;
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
// bits, with every vertex on any core.
void gatherVertices(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping,
                    size_t begin, size_t end) {
    Vertex* vertices = mesh.writableVertices();
    const Face* faces = mesh.faces.get();
    const uint32_t* lists = around.faces();
    finishVertices(mesh, mapping, begin, end, [&](size_t blockBegin, size_t blockEnd) {
        for (size_t k = blockBegin; k < blockEnd; ++k) {
            Vec3 sum = {0.0f, 0.0f, 0.0f};
            const uint32_t last = around.first(static_cast<uint32_t>(k + 1));
            for (uint32_t i = around.first(static_cast<uint32_t>(k)); i < last; ++i) {
                addNormal(sum, faces[lists[i]].normal);
            }
            vertices[k].normal = sum;
        }
    });
}

// writeFaces(chunk, begin, end) writes faces [begin, end) with their normals
// (and whatever else of the chunk the gather does not write); each chunk
// gathers its vertices right after its faces, while they are in cache, and
// the vertices that also name a later chunk's faces are gathered once every
// chunk is done.
void gatherInFaceOrder(Mesh& mesh, const VertexFaces& around, const VertexMapping* mapping,
                       ChunkBody writeFaces) {
    const size_t chunks = around.chunkCount();
    parallelFor(chunks, 1, [&](size_t, size_t begin, size_t end) {
        for (size_t c = begin; c < end; ++c) {
            const VertexFaces::Chunk& chunk = around.chunk(c);
            writeFaces(c, chunk.firstFace, around.chunk(c + 1).firstFace);
            gatherVertices(mesh, around, mapping, chunk.firstVertex, chunk.firstDeferred);
        }
    });
    parallelFor(chunks, 1, [&](size_t, size_t begin, size_t end) {
        for (size_t c = begin; c < end; ++c) {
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
    if (!ownArrays(mesh)) return;
    // Faces come only from the generators, which index their own vertices.
    assert(cornersInRange(mesh) && "face corner outside the vertex array");
    if (const std::shared_ptr<const VertexFaces> around = gatherIndexOf(mesh, mesh)) {
        gatherInFaceOrder(mesh, *around, mapping, [&](size_t, size_t begin, size_t end) {
            computeFaceNormals(mesh, begin, end);
        });
        return;
    }
    computeAllFaceNormals(mesh);
    sumInFaceOrder(mesh, mapping);
}

}  // namespace

void computeFaceNormals(Mesh& mesh, size_t begin, size_t end) {
    faceNormalsFrom(mesh.writableFaces(), mesh.vertices.get(), begin, end);
}

void sumVertexNormals(Mesh& mesh, const VertexMapping* mapping) {
    if (!ownArrays(mesh)) return;
    assert(cornersInRange(mesh) && "face corner outside the vertex array");
    if (const std::shared_ptr<const VertexFaces> around = gatherIndexOf(mesh, mesh)) {
        gatherInFaceOrder(mesh, *around, mapping, [](size_t, size_t, size_t) {});
        return;
    }
    sumInFaceOrder(mesh, mapping);
}

bool writeFacesAndSumNormals(Mesh& mesh, const VertexMapping* mapping, ChunkBody writeFaces) {
    if (!suitsGather(mesh.liveFaceCount()) || mesh.topologyKey == 0 || !mesh.vertexFaces) {
        return false;
    }
    gatherInFaceOrder(mesh, *mesh.vertexFaces, mapping, writeFaces);
    return true;
}

namespace {

// The faces copied with their new normals, from the source's positions
// (which the copy shares).
void copyFacesWithNormals(Mesh& destination, const Mesh& source, size_t begin, size_t end) {
    Face* faces = destination.writableFaces();
    std::copy(source.faces.get() + begin, source.faces.get() + end, faces + begin);
    faceNormalsFrom(faces, source.vertices.get(), begin, end);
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
        copyFacesWithNormals(destination, source, begin, end);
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
    gatherInFaceOrder(destination, *around,
                      mapping && vertexMapping.changesCoordinates() ? &vertexMapping : nullptr,
                      [&](size_t chunk, size_t begin, size_t end) {
                          const size_t first = around->chunk(chunk).firstVertex;
                          const size_t last = around->chunk(chunk + 1).firstVertex;
                          std::copy(source.vertices.get() + first, source.vertices.get() + last,
                                    vertices + first);
                          copyFacesWithNormals(destination, source, begin, end);
                      });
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
