#include "mesh/displacement.h"

#include <array>
#include <optional>

#include "base/parallel_for.h"
#include "mesh/displacement_run.h"
#include "mesh/mesh_math.h"
#include "mesh/vertex_faces.h"

namespace vorpel {

namespace {

// Small chunks: a displaced copy is a single short loop, and many chunks let
// the cores that finish first take the rest instead of waiting.
constexpr size_t kGrainVertices = 2048;

void displaceVertices(Mesh& mesh, const TextureImage& image, const DisplaceParams& params) {
    const Displacement displacement(image, params);
    Vertex* vertices = mesh.writableVertices();
    parallelFor(mesh.liveVertexCount(), kGrainVertices, [&](size_t, size_t begin, size_t end) {
        RunBounds passed;  // displaceMesh finds the bounds after the last
        displaceRun(vertices, vertices, &displacement, begin, end, passed);
    });
}

// The chunks of vertices the source's faces around each vertex split it
// into, when it keeps them for its count and there are few enough to keep a
// bounds run each.
const VertexFaces* sameChunks(const Mesh& source, uint32_t count) {
    const VertexFaces* chunks = source.vertexFaces.get();
    if (!chunks || chunks->chunkCount() == 0 || chunks->chunkCount() > kMaxParallelChunks) {
        return nullptr;
    }
    return chunks->chunk(chunks->chunkCount()).firstVertex == count ? chunks : nullptr;
}

std::optional<Displacement> displacementOf(const TextureImage* image,
                                           const DisplaceParams& params) {
    if (!hasRgbTexels(image)) return std::nullopt;
    return std::optional<Displacement>(std::in_place, *image, params);
}

}  // namespace

void displaceMesh(Mesh& mesh, const TextureImage* image, const DisplaceParams& params) {
    if (hasRgbTexels(image)) displaceVertices(mesh, *image, params);
    updateBounds(mesh);
}

bool copyDisplaced(Mesh& destination, const Mesh& source, const TextureImage* image,
                   const DisplaceParams& params, ArrayTake faces) {
    if (!takeGeometry(destination, source, ArrayTake::Overwrite, faces)) return false;
    const std::optional<Displacement> displacement = displacementOf(image, params);
    const Displacement* displacing = displacement ? &*displacement : nullptr;
    // On the stack, as in updateBounds: nothing may fail once the arrays exist.
    std::array<RunBounds, kMaxParallelChunks> runs;
    Vertex* written = destination.writableVertices();
    const uint32_t count = destination.vertexCount;
    // In the runs the source was written in, when it keeps them: each core
    // then finds the vertices it wrote in its own caches.
    if (const VertexFaces* chunks = sameChunks(source, count)) {
        parallelFor(chunks->chunkCount(), 1, [&](size_t, size_t first, size_t last) {
            for (size_t c = first; c < last; ++c) {
                displaceRun(written, source.vertices.get(), displacing,
                            chunks->chunk(c).firstVertex, chunks->chunk(c + 1).firstVertex,
                            runs[c]);
            }
        });
        setBoundsFromRuns(destination, runs.data(), chunks->chunkCount());
        return true;
    }
    parallelFor(count, kGrainVertices, [&](size_t run, size_t begin, size_t end) {
        displaceRun(written, source.vertices.get(), displacing, begin, end, runs[run]);
    });
    setBoundsFromRuns(destination, runs.data(), parallelChunkCount(count, kGrainVertices));
    return true;
}

DisplacedCopyFollower::DisplacedCopyFollower(Mesh& destination, const TextureImage* image,
                                             const DisplaceParams& params, ChunkFollower* next)
    : destination_(destination), image_(image), params_(params), next_(next) {}

bool DisplacedCopyFollower::start(const Mesh& source, const VertexFaces& chunks) {
    if (chunks.chunkCount() > kMaxParallelChunks ||
        !takeGeometry(destination_, source, ArrayTake::Overwrite, ArrayTake::Share)) {
        return false;
    }
    source_ = &source;
    chunks_ = &chunks;
    written_ = destination_.writableVertices();
    if (hasRgbTexels(image_)) displacement_.emplace(*image_, params_);
    if (next_ && !next_->follow(destination_, chunks)) next_ = nullptr;
    return true;
}

void DisplacedCopyFollower::chunkFinished(size_t chunk) {
    displaceRun(written_, source_->vertices.get(), displacement_ ? &*displacement_ : nullptr,
                chunks_->chunk(chunk).firstVertex, chunks_->chunk(chunk + 1).firstVertex,
                runs_[chunk]);
    if (next_) next_->chunkFinished(chunk);
}

void DisplacedCopyFollower::finish() {
    setBoundsFromRuns(destination_, runs_.data(), chunks_->chunkCount());
    if (next_) next_->complete();
}

}  // namespace vorpel
