#include "model/mesh.h"

#include <algorithm>
#include <new>

namespace vorpel {

void Mesh::release() {
    vertices.reset();
    faces.reset();
}

bool Mesh::allocate(uint32_t newVertexCount, uint32_t newFaceCount) {
    release();
    vertexCount = 0;
    faceCount = 0;
    try {
        auto newVertices = std::make_unique_for_overwrite<Vertex[]>(newVertexCount);
        auto newFaces = std::make_unique<Face[]>(newFaceCount);
        vertices = std::move(newVertices);
        faces = std::move(newFaces);
    } catch (const std::bad_alloc&) {
        return false;
    }
    vertexCount = newVertexCount;
    faceCount = newFaceCount;
    return true;
}

bool copyGeometry(Mesh& destination, const Mesh& source) {
    if (&destination == &source) return true;
    if (!destination.allocate(source.liveVertexCount(), source.liveFaceCount())) return false;
    destination.boundsMax = source.boundsMax;
    destination.boundsMin = source.boundsMin;
    destination.mappingType = source.mappingType;
    destination.uOffset = source.uOffset;
    destination.vOffset = source.vOffset;
    std::copy_n(source.vertices.get(), destination.vertexCount, destination.vertices.get());
    std::copy_n(source.faces.get(), destination.faceCount, destination.faces.get());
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
    const uint32_t count = std::min({destination.liveVertexCount(), a.liveVertexCount(),
                                     b.liveVertexCount()});
    for (uint32_t k = 0; k < count; ++k) {
        const Vertex& va = a.vertices[k];
        const Vertex& vb = b.vertices[k];
        Vertex& out = destination.vertices[k];
        out.position = lerp32(va.position, vb.position, t);
        out.normal = lerp32(va.normal, vb.normal, t);
        out.u = lerp32(va.u, vb.u, t);
        out.v = lerp32(va.v, vb.v, t);
    }
    destination.boundsMax = lerp32(a.boundsMax, b.boundsMax, t);
    destination.boundsMin = lerp32(a.boundsMin, b.boundsMin, t);
}

}  // namespace vorpel
