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

static_assert(std::is_trivially_default_constructible_v<Vertex> &&
              std::is_trivially_destructible_v<Vertex> && std::is_aggregate_v<Face> &&
              std::is_trivially_destructible_v<Face>);
static_assert(std::is_trivially_copyable_v<Vertex> && std::is_trivially_copyable_v<Face>);

namespace {

// Raw storage of count elements, held alone; empty when the memory could not
// be had (a failed control block frees the storage through the deleter).
template <typename Element>
std::shared_ptr<Element[]> rawArray(uint32_t count) {
    void* raw = ::operator new (sizeof(Element) * size_t{count}, std::nothrow);
    if (!raw) return nullptr;
    try {
        return std::shared_ptr<Element[]>(static_cast<Element*>(raw), GeometryArrayDeleter{});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The faces are written where they will be used, so their pages are first
// touched by every core rather than by one.
void constructNewFaces(Face* faces, uint32_t count) {
    constexpr size_t kGrainFaces = 16384;
    parallelFor(count, kGrainFaces, [&](size_t, size_t begin, size_t end) {
        std::uninitialized_default_construct_n(faces + begin, end - begin);
    });
}

// One core cannot saturate the memory bus; chunks of 256 KiB can.
void copyBytesInParallel(void* destination, const void* source, size_t bytes) {
    constexpr size_t kGrainBytes = size_t{256} * 1024;
    parallelFor(bytes, kGrainBytes, [&](size_t, size_t begin, size_t end) {
        std::memcpy(static_cast<char*>(destination) + begin,
                    static_cast<const char*>(source) + begin, end - begin);
    });
}

}  // namespace

// An array kept rather than allocated again: a new allocation of this size
// comes from the system afresh, and faulting its pages in on every evaluation
// costs more than the evaluation's own work. The old array is let go of
// first, so that the two are never held at once.
template <typename Element>
bool GeometryArray<Element>::own(uint32_t count) {
    if (storage_ && heldAlone() && size_ == count) return true;
    storage_.reset();
    storage_ = rawArray<Element>(count);
    size_ = count;
    return storage_ != nullptr;
}

template <typename Element>
Element* GeometryArray<Element>::writable(bool keepValues) {
    if (!storage_ || heldAlone()) return storage_.get();
    std::shared_ptr<Element[]> own = rawArray<Element>(size_);
    if (own && keepValues)
        copyBytesInParallel(own.get(), storage_.get(), sizeof(Element) * size_t{size_});
    storage_ = std::move(own);
    return storage_.get();
}

template <typename Element>
bool GeometryArray<Element>::take(const GeometryArray& source, uint32_t count, ArrayTake take) {
    if (take == ArrayTake::Share) {
        *this = source;
        return true;
    }
    if (!own(count)) return false;
    if (take == ArrayTake::Copy && count > 0) {
        copyBytesInParallel(storage_.get(), source.get(), sizeof(Element) * size_t{count});
    }
    return true;
}

template class GeometryArray<Vertex>;
template class GeometryArray<Face>;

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

bool Mesh::allocateForOverwrite(uint32_t newVertexCount, uint32_t newFaceCount) {
    topologyKey = 0;
    vertexFaces.reset();
    contentSerial = newContentSerial();
    vertexCount = 0;
    faceCount = 0;
    if (!vertices.own(newVertexCount) || !faces.own(newFaceCount)) {
        release();
        return false;
    }
    vertexCount = newVertexCount;
    faceCount = newFaceCount;
    return true;
}

bool Mesh::allocate(uint32_t newVertexCount, uint32_t newFaceCount) {
    if (!allocateForOverwrite(newVertexCount, newFaceCount)) return false;
    constructNewFaces(faces.storage_.get(), faceCount);
    return true;
}

Vertex* Mesh::writableVertices() { return vertices.writable(true); }
Face* Mesh::writableFaces() { return faces.writable(true); }
Vertex* Mesh::verticesToOverwrite() { return vertices.writable(false); }

bool takeGeometry(Mesh& destination, const Mesh& source, ArrayTake vertices, ArrayTake faces) {
    if (&destination == &source) return true;
    const uint32_t vertexCount = source.liveVertexCount();
    const uint32_t faceCount = source.liveFaceCount();
    destination.vertexCount = 0;
    destination.faceCount = 0;
    destination.topologyKey = 0;
    destination.vertexFaces.reset();
    destination.contentSerial = newContentSerial();
    if (!destination.vertices.take(source.vertices, vertexCount, vertices) ||
        !destination.faces.take(source.faces, faceCount, faces)) {
        destination.release();
        return false;
    }
    destination.vertexCount = vertexCount;
    destination.faceCount = faceCount;
    destination.boundsMax = source.boundsMax;
    destination.boundsMin = source.boundsMin;
    destination.mappingType = source.mappingType;
    destination.uOffset = source.uOffset;
    destination.vOffset = source.vOffset;
    destination.topologyKey = source.topologyKey;
    destination.vertexFaces = source.vertexFaces;
    return true;
}

bool copyGeometry(Mesh& destination, const Mesh& source) {
    return takeGeometry(destination, source, ArrayTake::Copy, ArrayTake::Copy);
}

bool copyGeometryButArrays(Mesh& destination, const Mesh& source) {
    return takeGeometry(destination, source, ArrayTake::Overwrite, ArrayTake::Overwrite);
}

void shareGeometry(Mesh& destination, const Mesh& source) {
    takeGeometry(destination, source, ArrayTake::Share, ArrayTake::Share);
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
    uint32_t count =
        std::min({destination.liveVertexCount(), a.liveVertexCount(), b.liveVertexCount()});
    // A blend of every vertex need not copy values it replaces into the
    // array it takes of its own.
    Vertex* written = count == 0                               ? nullptr
                      : count == destination.liveVertexCount() ? destination.verticesToOverwrite()
                                                               : destination.writableVertices();
    if (!written) count = 0;  // no memory for an array of its own: nothing is written
    parallelFor(count, kGrainVertices, [&](size_t, size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            const Vertex& va = a.vertices[k];
            const Vertex& vb = b.vertices[k];
            Vertex& out = written[k];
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
