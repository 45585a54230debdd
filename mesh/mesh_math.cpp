#include "mesh/mesh_math.h"

#include <cmath>

namespace vorpel {

// length = sqrt(x*x + y*y + z*z) in double; component = f32(component / length).
void normalize(Vec3& v) {
    const double x = v.x;
    const double y = v.y;
    const double z = v.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0) {
        v = {0.0f, 0.0f, 0.0f};
        return;
    }
    v.x = static_cast<float>(x / length);
    v.y = static_cast<float>(y / length);
    v.z = static_cast<float>(z / length);
}

// e1 = p1 - p2, e2 = p0 - p2, n = e1 x e2: every subtraction and product in
// single precision, each product rounded before the difference.
Vec3 faceNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    const Vec3 e1 = {p1.x - p2.x, p1.y - p2.y, p1.z - p2.z};
    const Vec3 e2 = {p0.x - p2.x, p0.y - p2.y, p0.z - p2.z};
    const float yz = e1.y * e2.z;
    const float zy = e1.z * e2.y;
    const float zx = e1.z * e2.x;
    const float xz = e1.x * e2.z;
    const float xy = e1.x * e2.y;
    const float yx = e1.y * e2.x;
    Vec3 n = {yz - zy, zx - xz, xy - yx};
    normalize(n);
    return n;
}

void updateBounds(Mesh& mesh) {
    Vec3 maximum = {kBoundsMaxStart, kBoundsMaxStart, kBoundsMaxStart};
    Vec3 minimum = {kBoundsMinStart, kBoundsMinStart, kBoundsMinStart};
    const uint32_t count = mesh.liveVertexCount();
    for (uint32_t k = 0; k < count; ++k) {
        const Vec3& p = mesh.vertices[k].position;
        // Strict comparisons: a NaN coordinate never becomes a bound.
        if (p.x > maximum.x) maximum.x = p.x;
        if (p.y > maximum.y) maximum.y = p.y;
        if (p.z > maximum.z) maximum.z = p.z;
        if (p.x < minimum.x) minimum.x = p.x;
        if (p.y < minimum.y) minimum.y = p.y;
        if (p.z < minimum.z) minimum.z = p.z;
    }
    mesh.boundsMax = maximum;
    mesh.boundsMin = minimum;
}

}  // namespace vorpel
