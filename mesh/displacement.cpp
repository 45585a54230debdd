#include "mesh/displacement.h"

#include <array>
#include <cmath>
#include <optional>

#include "base/parallel_for.h"
#include "mesh/mesh_math.h"
#include "mesh/vertex_faces.h"

namespace vorpel {

namespace {

constexpr float kAmountStep = kDisplaceAmount.factor;
constexpr float kBrightnessStep = 0.0026041667f;  // single-precision 1/384, bits 0x3B2AAAAB
constexpr size_t kBytesPerTexel = 3;
// Small chunks: a displaced copy is a single short loop, and many chunks let
// the cores that finish first take the rest instead of waiting.
constexpr size_t kGrainVertices = 2048;

// Texel index along one axis of size texels: f32((size - 1) * wrapUnit(t)),
// NaN to 0, clamped to 0 .. size - 1, truncated. Coordinates beyond -2 .. 2
// (extreme offsets) and NaN (a flat linear mapping) stay inside the image.
uint32_t texelIndex(float t, uint16_t size) {
    const float last = static_cast<float>(size - 1);
    float f = last * wrapUnit(t);
    if (std::isnan(f)) f = 0.0f;
    // Comparisons rather than fmin / fmax calls; -0 and +0 truncate alike.
    if (f < 0.0f) f = 0.0f;
    if (f > last) f = last;
    return static_cast<uint32_t>(f);
}

// f32((red + green + blue) * 1/384f) on the integer sum: white gives 1.9921875.
float texelBrightness(const TextureImage& image, uint32_t x, uint32_t y) {
    const size_t offset = (size_t{y} * image.width + x) * kBytesPerTexel;
    const uint8_t* texel = image.pixels.data() + offset;
    const int sum = texel[0] + texel[1] + texel[2];
    return static_cast<float>(sum) * kBrightnessStep;
}

bool hasRgbTexels(const TextureImage* image) {
    return image && image->hasPixels() &&
           image->pixels.size() >= kBytesPerTexel * image->width * image->height;
}

// position = f32(position +- f32(m * normal)) per component.
void pushAlongNormal(Vertex& vertex, float m, bool subtract) {
    const Vec3 step = {m * vertex.normal.x, m * vertex.normal.y, m * vertex.normal.z};
    Vec3& p = vertex.position;
    if (subtract) {
        p = {p.x - step.x, p.y - step.y, p.z - step.z};
    } else {
        p = {p.x + step.x, p.y + step.y, p.z + step.z};
    }
}

// The displaced position of one vertex, per the texel under its u, v.
struct Displacement {
    const TextureImage& image;
    float scale;
    bool subtract;

    Displacement(const TextureImage& texture, const DisplaceParams& params)
        : image(texture),
          scale(static_cast<float>(params.amount) * kAmountStep),
          subtract(params.operation != 0) {}

    void apply(Vertex& vertex) const {
        const uint32_t x = texelIndex(vertex.u, image.width);
        const uint32_t y = texelIndex(vertex.v, image.height);
        const float m = texelBrightness(image, x, y) * scale;
        pushAlongNormal(vertex, m, subtract);
    }
};

void displaceVertices(Mesh& mesh, const TextureImage& image, const DisplaceParams& params) {
    const Displacement displacement(image, params);
    Vertex* vertices = mesh.writableVertices();
    parallelFor(mesh.liveVertexCount(), kGrainVertices, [&](size_t, size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) displacement.apply(vertices[k]);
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

}  // namespace

float wrapUnit(float t) {
    if (t >= 0.0f && t <= 1.0f) return t;
    if (t > 1.0f) return t - 1.0f;
    if (t >= -1.0f) return t + 1.0f;
    return t + 2.0f;
}

void displaceMesh(Mesh& mesh, const TextureImage* image, const DisplaceParams& params) {
    if (hasRgbTexels(image)) displaceVertices(mesh, *image, params);
    updateBounds(mesh);
}

namespace {

// Vertices [begin, end) of source, displaced, into written[begin, end) and
// their run's bounds.
void displaceRun(Vertex* written, const Vertex* source, const Displacement* displacement,
                 size_t begin, size_t end, RunBounds& bounds) {
    bounds = RunBounds();
    for (size_t k = begin; k < end; ++k) {
        Vertex vertex = source[k];
        if (displacement) displacement->apply(vertex);
        written[k] = vertex;
        bounds.add(vertex.position);
    }
}

std::optional<Displacement> displacementOf(const TextureImage* image,
                                           const DisplaceParams& params) {
    if (!hasRgbTexels(image)) return std::nullopt;
    return std::optional<Displacement>(std::in_place, *image, params);
}

}  // namespace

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
    if (next_ && !next_->follow(destination_, chunks)) next_ = nullptr;
    return true;
}

void DisplacedCopyFollower::chunkFinished(size_t chunk) {
    const std::optional<Displacement> displacement = displacementOf(image_, params_);
    displaceRun(written_, source_->vertices.get(), displacement ? &*displacement : nullptr,
                chunks_->chunk(chunk).firstVertex, chunks_->chunk(chunk + 1).firstVertex,
                runs_[chunk]);
    if (next_) next_->chunkFinished(chunk);
}

void DisplacedCopyFollower::finish() {
    setBoundsFromRuns(destination_, runs_.data(), chunks_->chunkCount());
    if (next_) next_->complete();
}

}  // namespace vorpel
