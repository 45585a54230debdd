#include "mesh/quad_generator.h"

#include <algorithm>

#include "base/parallel_for.h"
#include "mesh/face_normals_batch.h"
#include "mesh/generator_steps.h"
#include "mesh/mesh_math.h"
#include "mesh/normal_recalculation.h"
#include "mesh/vertex_faces.h"

namespace vorpel {

namespace {

constexpr float kSizeStep = kQuadSize.factor;

struct QuadShape {
    uint32_t columns;  // C
    uint32_t rows;     // R
    float width;       // W
    float height;      // H
};

// Foreign files may carry fewer than 2 columns or rows; 2 keeps the spacing
// divisions finite.
QuadShape deriveShape(const QuadParams& params) {
    QuadShape shape;
    shape.columns = std::max<uint32_t>(params.columns, 2);
    shape.rows = std::max<uint32_t>(params.rows, 2);
    shape.width = static_cast<float>(params.sizeX) * kSizeStep;
    shape.height = static_cast<float>(params.sizeY) * kSizeStep;
    return shape;
}

// f32(f32(f32(index * extent) / (count - 1)) - f32(extent * 0.5)).
float gridCoordinate(uint32_t index, uint32_t count, float extent) {
    const float along = static_cast<float>(index) * extent;
    const float spaced = along / static_cast<float>(count - 1);
    const float half = extent * 0.5f;
    return spaced - half;
}

// Row by row, x growing along a row and y from row to row.
void writeVertices(Mesh& mesh, const QuadShape& shape) {
    Vertex* vertices = mesh.writableVertices();
    parallelFor(shape.rows, rowGrain(shape.columns), [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const float y = gridCoordinate(static_cast<uint32_t>(i), shape.rows, shape.height);
            Vertex* out = vertices + i * shape.columns;
            for (uint32_t j = 0; j < shape.columns; ++j) {
                out[j].position = {gridCoordinate(j, shape.columns, shape.width), y, 0.0f};
            }
        }
    });
}

// Two faces per cell, wound so that faceNormal gives +z: faces [begin, end)
// of the band-by-band list, 2 x (C - 1) faces a band, into out[0 .. end - begin].
void writeFaceRange(Face* out, uint32_t C, size_t begin, size_t end) {
    const size_t facesPerBand = 2 * size_t{C - 1};
    for (size_t f = begin; f < end;) {
        const size_t band = f / facesPerBand;
        const size_t stop = std::min(end, (band + 1) * facesPerBand);
        for (; f < stop; ++f) {
            const size_t i = f - band * facesPerBand;
            const uint32_t a = static_cast<uint32_t>(band) * C + static_cast<uint32_t>(i / 2) + 1;
            const uint32_t b = a + C;
            out[f - begin] = (i & 1) == 0 ? makeFace(a, a - 1, b - 1) : makeFace(b - 1, b, a);
        }
    }
}

// The faces with their normals, then the vertex normals and u, v: range by
// range in one pass while the mesh keeps the faces around its vertices from
// an earlier run, else band by band and the vertices after.
void writeFacesAndFinish(Mesh& mesh, const QuadShape& shape, ChunkFollower* follower) {
    const uint32_t C = shape.columns;
    Face* faces = mesh.writableFaces();
    // The positions are written already, so any chunk can find any face's normal.
    // The faces lie along rows where the kept index of these corners says so.
    const VertexFaces* kept = mesh.vertexFaces.get();
    const auto writeInto = [&](Face* out, size_t begin, size_t end, NormalsByAxisSink sink) {
        writeFaceRange(out, C, begin, end);
        faceNormalsOf(out, end - begin, mesh.vertices.get(), sink,
                      kept ? kept->rowsFrom(static_cast<uint32_t>(begin)) : FaceRows{});
    };
    const auto writeFaces = [&](size_t, size_t begin, size_t end, NormalsByAxisSink sink) {
        writeInto(faces + begin, begin, end, sink);
    };
    if (finishGeneratedMeshWritingFaces(mesh, LinearX, writeFaces, writeInto, follower)) {
        if (follower) follower->complete();
        return;
    }
    const size_t facesPerBand = 2 * size_t{C - 1};
    parallelFor(shape.rows - 1, rowGrain(facesPerBand),
                [&](size_t chunk, size_t begin, size_t end) {
                    writeFaces(chunk, begin * facesPerBand, end * facesPerBand, {});
                });
    finishGeneratedMesh(mesh, LinearX);
}

}  // namespace

void quadMeshCounts(const QuadParams& params, uint32_t& vertexCount, uint32_t& faceCount) {
    const QuadShape shape = deriveShape(params);
    vertexCount = shape.columns * shape.rows;
    faceCount = 2 * (shape.columns - 1) * (shape.rows - 1);
}

bool generateQuad(Mesh& mesh, const QuadParams& params, ChunkFollower* follower) {
    const QuadShape shape = deriveShape(params);
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    quadMeshCounts(params, vertexCount, faceCount);
    const uint64_t key = topologyKeyOf(kQuadTopology, shape.columns, shape.rows);
    if (!allocateGeneratedMesh(mesh, key, vertexCount, faceCount)) return false;
    writeVertices(mesh, shape);
    updateBounds(mesh);
    writeFacesAndFinish(mesh, shape, follower);
    return true;
}

}  // namespace vorpel
