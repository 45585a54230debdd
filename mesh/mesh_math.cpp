#include "mesh/mesh_math.h"

#include <array>
#include <cmath>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/parallel_for.h"
#include "mesh/normalize_lanes.h"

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

namespace {

Vec3& vectorAt(char* bytes, size_t k, size_t strideBytes) {
    return *reinterpret_cast<Vec3*>(bytes + k * strideBytes);
}

#if defined(__SSE2__)
// normalize of two vectors at once: the same operations, each correctly
// rounded, in the two lanes; a zero length selects zero components.
void normalizePair(Vec3& a, Vec3& b) {
    const __m128d x = _mm_set_pd(b.x, a.x);
    const __m128d y = _mm_set_pd(b.y, a.y);
    const __m128d z = _mm_set_pd(b.z, a.z);
    const __m128d squares =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z));
    const __m128d length = _mm_sqrt_pd(squares);
    const __m128d isZero = _mm_cmpeq_pd(length, _mm_setzero_pd());
    // Dividing by 1 instead of 0 keeps the lanes finite; they are zeroed.
    const __m128d divisor =
        _mm_or_pd(_mm_and_pd(isZero, _mm_set1_pd(1.0)), _mm_andnot_pd(isZero, length));
    alignas(16) float out[3][4];
    _mm_store_ps(out[0], _mm_cvtpd_ps(_mm_andnot_pd(isZero, _mm_div_pd(x, divisor))));
    _mm_store_ps(out[1], _mm_cvtpd_ps(_mm_andnot_pd(isZero, _mm_div_pd(y, divisor))));
    _mm_store_ps(out[2], _mm_cvtpd_ps(_mm_andnot_pd(isZero, _mm_div_pd(z, divisor))));
    a = {out[0][0], out[1][0], out[2][0]};
    b = {out[0][1], out[1][1], out[2][1]};
}
#endif

size_t normalizeInPairs(char* bytes, size_t count, size_t strideBytes) {
    size_t k = 0;
#if defined(__SSE2__)
    for (; k + 2 <= count; k += 2) {
        normalizePair(vectorAt(bytes, k, strideBytes), vectorAt(bytes, k + 1, strideBytes));
    }
#else
    (void)bytes;
    (void)count;
    (void)strideBytes;
#endif
    return k;
}

#if defined(__x86_64__) || defined(__i386__)
// Four and eight at a time, in the wider registers where the processor has
// them: the same operations in more lanes (square root and division are
// correctly rounded in every width), for a quarter and an eighth of the
// instructions. Written with intrinsics only, which are inlined into these
// functions and nowhere else.
__attribute__((target("avx2"))) size_t normalizeInFours(char* bytes, size_t count,
                                                        size_t strideBytes) {
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        alignas(16) float in[3][4];
        for (size_t lane = 0; lane < 4; ++lane) {
            const Vec3& v = vectorAt(bytes, k + lane, strideBytes);
            in[0][lane] = v.x;
            in[1][lane] = v.y;
            in[2][lane] = v.z;
        }
        const __m256d x = _mm256_cvtps_pd(_mm_load_ps(in[0]));
        const __m256d y = _mm256_cvtps_pd(_mm_load_ps(in[1]));
        const __m256d z = _mm256_cvtps_pd(_mm_load_ps(in[2]));
        const __m256d squares = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)), _mm256_mul_pd(z, z));
        const __m256d length = _mm256_sqrt_pd(squares);
        const __m256d isZero = _mm256_cmp_pd(length, _mm256_setzero_pd(), _CMP_EQ_OQ);
        const __m256d divisor = _mm256_blendv_pd(length, _mm256_set1_pd(1.0), isZero);
        _mm_store_ps(in[0], _mm256_cvtpd_ps(_mm256_andnot_pd(isZero, _mm256_div_pd(x, divisor))));
        _mm_store_ps(in[1], _mm256_cvtpd_ps(_mm256_andnot_pd(isZero, _mm256_div_pd(y, divisor))));
        _mm_store_ps(in[2], _mm256_cvtpd_ps(_mm256_andnot_pd(isZero, _mm256_div_pd(z, divisor))));
        for (size_t lane = 0; lane < 4; ++lane) {
            vectorAt(bytes, k + lane, strideBytes) = {in[0][lane], in[1][lane], in[2][lane]};
        }
    }
    return k;
}

// Eight vectors, three floats a vector (the masked lane is never read, so a
// vector at the end of an array is safe), four to a register.
__attribute__((target("avx512f,avx512vl"))) __m128 threeFloats(const char* bytes) {
    constexpr __mmask8 kThreeFloats = 0x7;
    return _mm_maskz_loadu_ps(kThreeFloats, bytes);
}

__attribute__((target("avx512f,avx512vl"))) size_t normalizeInEights(char* bytes, size_t count,
                                                                     size_t strideBytes) {
    size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        char* first = bytes + k * strideBytes;
        __m512 fours[2];
#pragma GCC unroll 2
        for (size_t half = 0; half < 2; ++half) {
            const char* four = first + 4 * half * strideBytes;
            fours[half] =
                fourInOne(threeFloats(four), threeFloats(four + strideBytes),
                          threeFloats(four + 2 * strideBytes), threeFloats(four + 3 * strideBytes));
        }
        storeEightNormalized(fours, first, strideBytes);
    }
    return k;
}
#endif

using NormalizeRun = size_t (*)(char*, size_t, size_t);

NormalizeRun normalizeRun(InstructionSet set) {
    switch (set) {
#if defined(__x86_64__) || defined(__i386__)
        case InstructionSet::Avx512:
            return normalizeInEights;
        case InstructionSet::Avx2:
            return normalizeInFours;
#endif
        default:
            return normalizeInPairs;
    }
}

}  // namespace

void normalizeEachOn(InstructionSet set, Vec3* first, size_t count, size_t strideBytes) {
    char* bytes = reinterpret_cast<char*>(first);
    size_t k = normalizeRun(set)(bytes, count, strideBytes);
    // The tail: pairs, then one by one.
    k += normalizeInPairs(bytes + k * strideBytes, count - k, strideBytes);
    for (; k < count; ++k) normalize(vectorAt(bytes, k, strideBytes));
}

void normalizeEach(Vec3* first, size_t count, size_t strideBytes) {
    normalizeEachOn(widestInstructionSet(), first, count, strideBytes);
}

// e1 = p1 - p2, e2 = p0 - p2, n = e1 x e2: every subtraction and product in
// single precision, each product rounded before the difference.
Vec3 faceNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    Vec3 n = faceCross(p0, p1, p2);
    normalize(n);
    return n;
}

// Each chunk keeps the first of its extreme values; merging the chunks in
// index order keeps the first of the whole mesh, so the bits equal those of
// one pass in vertex order.
void updateBounds(Mesh& mesh) {
    constexpr size_t kGrainVertices = 16384;
    const uint32_t count = mesh.liveVertexCount();
    // On the stack: bounds are updated after every allocation has succeeded
    // and must not fail themselves.
    std::array<RunBounds, kMaxParallelChunks> chunkBounds;
    const size_t chunkCount = parallelChunkCount(count, kGrainVertices);
    parallelFor(count, kGrainVertices, [&](size_t chunk, size_t begin, size_t end) {
        RunBounds bounds;
        for (size_t k = begin; k < end; ++k) bounds.add(mesh.vertices[k].position);
        chunkBounds[chunk] = bounds;
    });
    setBoundsFromRuns(mesh, chunkBounds.data(), chunkCount);
}

float firstZeroCoordinate(const Vertex* vertices, size_t begin, size_t end, int axis) {
    for (size_t k = begin; k < end; ++k) {
        const Vec3& p = vertices[k].position;
        const float c = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
        if (c == 0.0f) return c;
    }
    return 0.0f;
}

void setBoundsFromRuns(Mesh& mesh, const RunBounds* runs, size_t count) {
    RunBounds total;
    for (size_t run = 0; run < count; ++run) total.merge(runs[run]);
    mesh.boundsMax = total.maximum;
    mesh.boundsMin = total.minimum;
}

}  // namespace vorpel
