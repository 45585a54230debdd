#include "mesh/mesh_math.h"

#include <array>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/parallel_for.h"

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

#if defined(__SSE2__)
// normalize of two vectors at once: the same operations, each correctly
// rounded, in the two lanes; a zero length selects zero components.
static void normalizePair(Vec3& a, Vec3& b) {
    const __m128d x = _mm_set_pd(b.x, a.x);
    const __m128d y = _mm_set_pd(b.y, a.y);
    const __m128d z = _mm_set_pd(b.z, a.z);
    const __m128d squares =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z));
    const __m128d length = _mm_sqrt_pd(squares);
    const __m128d isZero = _mm_cmpeq_pd(length, _mm_setzero_pd());
    // Dividing by 1 instead of 0 keeps the lanes finite; they are zeroed.
    const __m128d divisor = _mm_or_pd(_mm_and_pd(isZero, _mm_set1_pd(1.0)),
                                      _mm_andnot_pd(isZero, length));
    alignas(16) float out[3][4];
    _mm_store_ps(out[0], _mm_cvtpd_ps(_mm_andnot_pd(isZero, _mm_div_pd(x, divisor))));
    _mm_store_ps(out[1], _mm_cvtpd_ps(_mm_andnot_pd(isZero, _mm_div_pd(y, divisor))));
    _mm_store_ps(out[2], _mm_cvtpd_ps(_mm_andnot_pd(isZero, _mm_div_pd(z, divisor))));
    a = {out[0][0], out[1][0], out[2][0]};
    b = {out[0][1], out[1][1], out[2][1]};
}
#endif

void normalizeEach(Vec3* first, size_t count, size_t strideBytes) {
    char* bytes = reinterpret_cast<char*>(first);
    auto at = [&](size_t k) -> Vec3& { return *reinterpret_cast<Vec3*>(bytes + k * strideBytes); };
    size_t k = 0;
#if defined(__SSE2__)
    for (; k + 2 <= count; k += 2) normalizePair(at(k), at(k + 1));
#endif
    for (; k < count; ++k) normalize(at(k));
}

// e1 = p1 - p2, e2 = p0 - p2, n = e1 x e2: every subtraction and product in
// single precision, each product rounded before the difference.
Vec3 faceCross(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    const Vec3 e1 = {p1.x - p2.x, p1.y - p2.y, p1.z - p2.z};
    const Vec3 e2 = {p0.x - p2.x, p0.y - p2.y, p0.z - p2.z};
    const float yz = e1.y * e2.z;
    const float zy = e1.z * e2.y;
    const float zx = e1.z * e2.x;
    const float xz = e1.x * e2.z;
    const float xy = e1.x * e2.y;
    const float yx = e1.y * e2.x;
    return {yz - zy, zx - xz, xy - yx};
}

Vec3 faceNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    Vec3 n = faceCross(p0, p1, p2);
    normalize(n);
    return n;
}

namespace {

struct Bounds {
    Vec3 maximum = {kBoundsMaxStart, kBoundsMaxStart, kBoundsMaxStart};
    Vec3 minimum = {kBoundsMinStart, kBoundsMinStart, kBoundsMinStart};
};

// Strict comparisons: a NaN coordinate never becomes a bound, and among equal
// values (+0 and -0) the first one met stays.
void raiseMaximum(Vec3& maximum, const Vec3& p) {
    if (p.x > maximum.x) maximum.x = p.x;
    if (p.y > maximum.y) maximum.y = p.y;
    if (p.z > maximum.z) maximum.z = p.z;
}

void lowerMinimum(Vec3& minimum, const Vec3& p) {
    if (p.x < minimum.x) minimum.x = p.x;
    if (p.y < minimum.y) minimum.y = p.y;
    if (p.z < minimum.z) minimum.z = p.z;
}

}  // namespace

// Each chunk keeps the first of its extreme values; merging the chunks in
// index order with the same strict comparisons keeps the first of the whole
// mesh, so the bits equal those of one pass in vertex order.
void updateBounds(Mesh& mesh) {
    constexpr size_t kGrainVertices = 16384;
    const uint32_t count = mesh.liveVertexCount();
    // On the stack: bounds are updated after every allocation has succeeded
    // and must not fail themselves.
    std::array<Bounds, kMaxParallelChunks> chunkBounds;
    const size_t chunkCount = parallelChunkCount(count, kGrainVertices);
    parallelFor(count, kGrainVertices, [&](size_t chunk, size_t begin, size_t end) {
        Bounds bounds;
        for (size_t k = begin; k < end; ++k) {
            raiseMaximum(bounds.maximum, mesh.vertices[k].position);
            lowerMinimum(bounds.minimum, mesh.vertices[k].position);
        }
        chunkBounds[chunk] = bounds;
    });
    Bounds total;
    for (size_t chunk = 0; chunk < chunkCount; ++chunk) {
        const Bounds& bounds = chunkBounds[chunk];
        raiseMaximum(total.maximum, bounds.maximum);
        lowerMinimum(total.minimum, bounds.minimum);
    }
    mesh.boundsMax = total.maximum;
    mesh.boundsMin = total.minimum;
}

}  // namespace vorpel
