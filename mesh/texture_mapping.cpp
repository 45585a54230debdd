/*
 * Computes texture coordinates from a mesh's mapping type, offsets and bounds. The VertexMapping
 * constructor resolves all of these once, and the apply functions then only read them, so
 * applyMapping can share one object between parallel blocks. Normals must be final before a sphere
 * mapping runs, and positions and bounds before a linear one.
 */
#include "mesh/texture_mapping.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/parallel_for.h"
#include "mesh/sphere_coordinates.h"
#include "model/mesh_entry.h"

namespace vorpel {

namespace {

constexpr float kOffsetStep = kMappingOffset.factor;
constexpr size_t kGrainVertices = 8192;

// uo = f32(f32(offset * 0.008f) - 1.0): 0..250 maps to -1..+1, and 125 to
// exactly 0 because 125 * 0.008f rounds to 1.0f.
float mappingOffset(uint8_t offset) {
    const float scaled = static_cast<float>(offset) * kOffsetStep;
    return static_cast<float>(scaled - 1.0);
}

// f32(f32(f32(p - min) / f32(max - min)) + offset): a flat axis gives 0 / 0.
float linearCoordinate(float p, float minimum, float maximum, float offset) {
    // With bounds 1 to 5 and offset -1, position 3 gives 2 / 4 = 0.5, then -0.5.
    const float fromMinimum = p - minimum;
    const float extent = maximum - minimum;
    const float unit = fromMinimum / extent;
    return unit + offset;
}

float axisOf(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The position axes that u and v follow, by mapping type.
struct LinearAxes {
    uint8_t mappingType;
    int uAxis;
    int vAxis;
};
// Both mappingReadsBounds and the VertexMapping constructor search this table, so a linear type
// needs a row here to be mapped at all.
constexpr LinearAxes kLinearAxes[] = {
    {LinearX, 0, 1},
    {LinearY, 1, 2},
    {LinearZ, 2, 0},
};

}  // namespace

bool mappingReadsBounds(uint8_t mappingType) {
    return std::any_of(
        std::begin(kLinearAxes), std::end(kLinearAxes),
        [mappingType](const LinearAxes& axes) { return axes.mappingType == mappingType; });
}

VertexMapping::VertexMapping(const Mesh& mesh) {
    uo_ = mappingOffset(mesh.uOffset);
    vo_ = mappingOffset(mesh.vOffset);
    if (mesh.mappingType == SphereMapping) {
        sphere_ = true;
        return;
    }
    // A type without a row leaves both flags false, which changesCoordinates reports as nothing to
    // do.
    for (const LinearAxes& axes : kLinearAxes) {
        if (axes.mappingType != mesh.mappingType) continue;
        linear_ = true;
        uAxis_ = axes.uAxis;
        vAxis_ = axes.vAxis;
        uMin_ = axisOf(mesh.boundsMin, uAxis_);
        uMax_ = axisOf(mesh.boundsMax, uAxis_);
        vMin_ = axisOf(mesh.boundsMin, vAxis_);
        vMax_ = axisOf(mesh.boundsMax, vAxis_);
    }
}

void VertexMapping::applySphere(Vertex& vertex) const {
    vertex.u = sphereCoordinate(vertex.normal.x, uo_);
    vertex.v = sphereCoordinate(vertex.normal.z, vo_);
}

void VertexMapping::applyLinear(Vertex& vertex) const {
    vertex.u = linearCoordinate(axisOf(vertex.position, uAxis_), uMin_, uMax_, uo_);
    vertex.v = linearCoordinate(axisOf(vertex.position, vAxis_), vMin_, vMax_, vo_);
}

void VertexMapping::applyToBlock(Vertex* vertices, size_t count) const {
    if (sphere_) {
        setSphereCoordinates(vertices, count, uo_, vo_);
    } else if (linear_) {
        for (size_t k = 0; k < count; ++k) applyLinear(vertices[k]);
    }
}

void applyMapping(Mesh& mesh) {
    const VertexMapping mapping(mesh);
    // Leaving here avoids asking for writable vertices when no coordinate would change.
    if (!mapping.changesCoordinates()) return;
    Vertex* vertices = mesh.writableVertices();
    parallelFor(mesh.liveVertexCount(), kGrainVertices, [&](size_t, size_t begin, size_t end) {
        // Each call writes only its own range [begin, end) through the shared pointer.
        mapping.applyToBlock(&vertices[begin], end - begin);
    });
}

}  // namespace vorpel
