#include "model/mesh.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "base/parallel_for.h"

namespace vorpel {

namespace {

uint64_t newContentSerial() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

void Mesh::release() {
    vertices.reset();
    faces.reset();
    topologyKey = 0;
    vertexFaces.reset();
    contentSerial = newContentSerial();
}

void Mesh::reset() {
    release();
    vertexCount = 0;
    faceCount = 0;
    boundsMax = {kBoundsMaxStart, kBoundsMaxStart, kBoundsMaxStart};
    boundsMin = {kBoundsMinStart, kBoundsMinStart, kBoundsMinStart};
    mappingType = SphereMapping;
    uOffset = kNoOffset;
    vOffset = kNoOffset;
}

namespace {

static_assert(std::is_trivially_default_constructible_v<Vertex> &&
              std::is_trivially_destructible_v<Vertex> && std::is_aggregate_v<Face> &&
              std::is_trivially_destructible_v<Face>);

template <typename Element>
GeometryArray<Element> rawArray(uint32_t count) {
    return GeometryArray<Element>(
        static_cast<Element*>(::operator new (sizeof(Element) * size_t{count}, std::nothrow)));
}

// The faces are written where they will be used, so their pages are first
// touched by every core rather than by one.
void constructNewFaces(Face* faces, uint32_t count) {
    constexpr size_t kGrainFaces = 16384;
    parallelFor(count, kGrainFaces, [&](size_t, size_t begin, size_t end) {
        std::uninitialized_default_construct_n(faces + begin, end - begin);
    });
}

}  // namespace

bool Mesh::allocateForOverwrite(uint32_t newVertexCount, uint32_t newFaceCount) {
    // Arrays of the same counts are written again where they are: a new
    // allocation of this size comes from the system afresh, and faulting its
    // pages in on every evaluation costs more than the evaluation's own work.
    if (vertices && faces && vertexCount == newVertexCount && faceCount == newFaceCount) {
        topologyKey = 0;
        vertexFaces.reset();
        contentSerial = newContentSerial();
        return true;
    }
    release();
    vertexCount = 0;
    faceCount = 0;
    GeometryArray<Vertex> newVertices = rawArray<Vertex>(newVertexCount);
    GeometryArray<Face> newFaces = rawArray<Face>(newFaceCount);
    if (!newVertices || !newFaces) return false;
    vertices = std::move(newVertices);
    faces = std::move(newFaces);
    vertexCount = newVertexCount;
    faceCount = newFaceCount;
    return true;
}

bool Mesh::allocate(uint32_t newVertexCount, uint32_t newFaceCount) {
    if (!allocateForOverwrite(newVertexCount, newFaceCount)) return false;
    constructNewFaces(faces.get(), faceCount);
    return true;
}

// One core cannot saturate the memory bus; chunks of 256 KiB can.
static void copyBytesInParallel(void* destination, const void* source, size_t bytes) {
    constexpr size_t kGrainBytes = size_t{256} * 1024;
    parallelFor(bytes, kGrainBytes, [&](size_t, size_t begin, size_t end) {
        std::memcpy(static_cast<char*>(destination) + begin,
                    static_cast<const char*>(source) + begin, end - begin);
    });
}

bool copyGeometryButArrays(Mesh& destination, const Mesh& source) {
    if (!destination.allocateForOverwrite(source.liveVertexCount(), source.liveFaceCount())) {
        return false;
    }
    destination.boundsMax = source.boundsMax;
    destination.boundsMin = source.boundsMin;
    destination.mappingType = source.mappingType;
    destination.uOffset = source.uOffset;
    destination.vOffset = source.vOffset;
    destination.topologyKey = source.topologyKey;
    destination.vertexFaces = source.vertexFaces;
    return true;
}

bool copyGeometryButVertices(Mesh& destination, const Mesh& source) {
    if (!copyGeometryButArrays(destination, source)) return false;
    static_assert(std::is_trivially_copyable_v<Vertex> && std::is_trivially_copyable_v<Face>);
    copyBytesInParallel(destination.faces.get(), source.faces.get(),
                        sizeof(Face) * destination.faceCount);
    return true;
}

void swapGeometry(Mesh& a, Mesh& b) noexcept {
    std::swap(a.vertexCount, b.vertexCount);
    std::swap(a.faceCount, b.faceCount);
    std::swap(a.boundsMax, b.boundsMax);
    std::swap(a.boundsMin, b.boundsMin);
    std::swap(a.mappingType, b.mappingType);
    std::swap(a.uOffset, b.uOffset);
    std::swap(a.vOffset, b.vOffset);
    std::swap(a.vertices, b.vertices);
    std::swap(a.faces, b.faces);
    std::swap(a.topologyKey, b.topologyKey);
    std::swap(a.vertexFaces, b.vertexFaces);
    std::swap(a.contentSerial, b.contentSerial);
}

bool copyGeometry(Mesh& destination, const Mesh& source) {
    if (&destination == &source) return true;
    if (!copyGeometryButVertices(destination, source)) return false;
    copyBytesInParallel(destination.vertices.get(), source.vertices.get(),
                        sizeof(Vertex) * destination.vertexCount);
    return true;
}

// f32(a + f32(t * f32(b - a))): every step rounds to single precision.
static float lerp32(float a, float b, float t) {
    const float difference = b - a;
    const float step = t * difference;
    return a + step;
}

static Vec3 lerp32(const Vec3& a, const Vec3& b, float t) {
    return {lerp32(a.x, b.x, t), lerp32(a.y, b.y, t), lerp32(a.z, b.z, t)};
}

void blendMeshes(Mesh& destination, const Mesh& a, const Mesh& b, float t) {
    constexpr size_t kGrainVertices = 8192;
    const uint32_t count =
        std::min({destination.liveVertexCount(), a.liveVertexCount(), b.liveVertexCount()});
    parallelFor(count, kGrainVertices, [&](size_t, size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            const Vertex& va = a.vertices[k];
            const Vertex& vb = b.vertices[k];
            Vertex& out = destination.vertices[k];
            out.position = lerp32(va.position, vb.position, t);
            out.normal = lerp32(va.normal, vb.normal, t);
            out.u = lerp32(va.u, vb.u, t);
            out.v = lerp32(va.v, vb.v, t);
        }
    });
    destination.boundsMax = lerp32(a.boundsMax, b.boundsMax, t);
    destination.boundsMin = lerp32(a.boundsMin, b.boundsMin, t);
}

}  // namespace vorpel
