#include "mesh/face_normals_batch.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "mesh/generator_steps.h"
#include "mesh/mesh_math.h"
#include "mesh/normalize_lanes.h"

namespace vorpel {

namespace {

Vec3 ringPoint(float c, float s, RingTerms ring) { return {c * ring.r, s * ring.r, ring.z}; }

void faceNormalsOneByOne(Face* out, const Face* from, size_t count, const Vertex* vertices) {
    for (size_t f = 0; f < count; ++f) {
        Face face = from[f];
        face.normal =
            faceNormal(vertices[face.corners[0]].position, vertices[face.corners[1]].position,
                       vertices[face.corners[2]].position);
        out[f] = face;
    }
}

void writeBandFacesOneByOne(Face* out, const BandFaces& band, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
        const RingTerms third = (i & 1) != 0 ? band.upper : band.lower;
        Face& face = out[i - begin];
        face =
            makeFace(band.firstVertex + band.offsets[0][i], band.firstVertex + band.offsets[1][i],
                     band.firstVertex + band.offsets[2][i]);
        face.normal = faceNormal(ringPoint(band.cosines[0][i], band.sines[0][i], band.upper),
                                 ringPoint(band.cosines[1][i], band.sines[1][i], band.lower),
                                 ringPoint(band.cosines[2][i], band.sines[2][i], third));
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen faces are 160 words of records, ten registers, five for each half
// of eight faces. A half's register takes its words from registers that hold
// one field of the half's eight faces in each of their two halves: corners 0
// and 1, corner 2 and x, y and z (permutes of two tables at a time), then
// the colour's ones.
constexpr size_t kFaceWords = sizeof(Face) / sizeof(float);
static_assert(kFaceWords == 10 && offsetof(Face, normal) == 12 && offsetof(Face, colour) == 24,
              "the lanes below place the fields of a 40-byte face");
constexpr int kHalfFaces = 8;
constexpr int kHalfRegisters = 5;

struct RecordLanes {
    // Words from (corners 0 | 1) as 0-15 and (corner 2 | x) as 16-31.
    alignas(64) int32_t fromCornersAndX[kHalfRegisters][16];
    // Words kept (their own index) or from (y | z) as 16-31.
    alignas(64) int32_t fromYZ[kHalfRegisters][16];
    uint16_t colour[kHalfRegisters];
};

// visit(reg, word, face, field) for each word of the five registers that
// hold eight records: the face it belongs to (0-7) and its field (0-9).
template <typename Visit>
constexpr void forEachRecordWord(const Visit& visit) {
    for (int reg = 0; reg < kHalfRegisters; ++reg) {
        for (int word = 0; word < 16; ++word) {
            const int at = 16 * reg + word;
            visit(reg, word, at / static_cast<int>(kFaceWords), at % static_cast<int>(kFaceWords));
        }
    }
}

constexpr RecordLanes recordLanes() {
    RecordLanes lanes{};
    forEachRecordWord([&](int reg, int word, int face, int field) {
        lanes.fromYZ[reg][word] = word;
        if (field < 4) {
            lanes.fromCornersAndX[reg][word] = field / 2 * 16 + field % 2 * kHalfFaces + face;
        } else if (field < 6) {
            lanes.fromYZ[reg][word] = 16 + (field - 4) * kHalfFaces + face;
        } else {
            lanes.colour[reg] = static_cast<uint16_t>(lanes.colour[reg] | 1u << word);
        }
    });
    return lanes;
}

constexpr RecordLanes kRecordLanes = recordLanes();

struct Lanes3 {
    __m512 x, y, z;
};

// faceCross in sixteen lanes: the same operations in the same order.
__attribute__((target("avx512f"))) __m512 crossTerm(__m512 a, __m512 b, __m512 c, __m512 d) {
    return _mm512_sub_ps(_mm512_mul_ps(a, b), _mm512_mul_ps(c, d));
}

__attribute__((target("avx512f"))) Lanes3 crossInSixteen(const Lanes3& p0, const Lanes3& p1,
                                                         const Lanes3& p2) {
    const Lanes3 e1 = {_mm512_sub_ps(p1.x, p2.x), _mm512_sub_ps(p1.y, p2.y),
                       _mm512_sub_ps(p1.z, p2.z)};
    const Lanes3 e2 = {_mm512_sub_ps(p0.x, p2.x), _mm512_sub_ps(p0.y, p2.y),
                       _mm512_sub_ps(p0.z, p2.z)};
    return {crossTerm(e1.y, e2.z, e1.z, e2.y), crossTerm(e1.z, e2.x, e1.x, e2.z),
            crossTerm(e1.x, e2.y, e1.y, e2.x)};
}

__attribute__((target("avx512f"))) __mmask16 firstLanes(size_t n) {
    return n >= 16 ? __mmask16{0xFFFF} : static_cast<__mmask16>((1u << n) - 1);
}

// The words of register `reg` (0-9) of n faces' records that exist.
__attribute__((target("avx512f"))) __mmask16 recordWords(size_t n, int reg) {
    const size_t words = n * kFaceWords;
    const size_t first = static_cast<size_t>(reg) * 16;
    return words <= first ? __mmask16{0} : firstLanes(words - first);
}

// (half h of a | half h of b): lanes 8h-8h+7 of each. The zero-masked form
// with every lane selected: the plain one starts from an undefined register,
// which GCC 12 warns about.
constexpr __mmask16 kAllWords = 0xFFFF;

__attribute__((target("avx512f"))) __m512i halves(__m512i a, __m512i b, int h) {
    return h == 0 ? _mm512_maskz_shuffle_i32x4(kAllWords, a, b, _MM_SHUFFLE(1, 0, 1, 0))
                  : _mm512_maskz_shuffle_i32x4(kAllWords, a, b, _MM_SHUFFLE(3, 2, 3, 2));
}

__attribute__((target("avx512f"))) __m512i lanesOf(const int32_t (&words)[16]) {
    return _mm512_load_si512(words);
}

// The whole records of the first n (1-16) faces.
__attribute__((target("avx512f"))) void storeSixteenFaces(Face* out, const __m512i (&corners)[3],
                                                          const Lanes3& normal, size_t n) {
    int32_t* words = reinterpret_cast<int32_t*>(out);
    const __m512i ones = _mm512_castps_si512(_mm512_set1_ps(1.0f));
    for (int h = 0; h < 2; ++h) {
        const __m512i firstCorners = halves(corners[0], corners[1], h);
        const __m512i lastCornerAndX = halves(corners[2], _mm512_castps_si512(normal.x), h);
        const __m512i yz = halves(_mm512_castps_si512(normal.y), _mm512_castps_si512(normal.z), h);
        for (int reg = 0; reg < kHalfRegisters; ++reg) {
            const int whole = h * kHalfRegisters + reg;
            const __mmask16 present = recordWords(n, whole);
            if (present == 0) return;
            __m512i record = _mm512_permutex2var_epi32(
                firstCorners, lanesOf(kRecordLanes.fromCornersAndX[reg]), lastCornerAndX);
            record = _mm512_permutex2var_epi32(record, lanesOf(kRecordLanes.fromYZ[reg]), yz);
            record = _mm512_mask_blend_epi32(kRecordLanes.colour[reg], record, ones);
            _mm512_mask_storeu_epi32(words + 16 * whole, present, record);
        }
    }
}

// One face in one register, x y z in lanes 0-2: the products of faceCross
// as the rotations (y z x) (z x y) - (z x y) (y z x) of its two edges, each
// lane the same operations. A position is loaded in two loads that read it
// alone, 0 in lane 3: the normal after it may be being written by another
// core meanwhile.
__attribute__((target("avx2"))) __m128 positionOf(const Vertex& vertex) {
    const __m128 xy =
        _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&vertex.position.x));
    return _mm_movelh_ps(xy, _mm_load_ss(&vertex.position.z));
}

__attribute__((target("avx2"))) __m128 crossOf(const Face& face, const Vertex* vertices) {
    const __m128 p2 = positionOf(vertices[face.corners[2]]);
    const __m128 e1 = _mm_sub_ps(positionOf(vertices[face.corners[1]]), p2);
    const __m128 e2 = _mm_sub_ps(positionOf(vertices[face.corners[0]]), p2);
    const __m128 e1yzx = _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 e1zxy = _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 e2yzx = _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 e2zxy = _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 1, 0, 2));
    return _mm_sub_ps(_mm_mul_ps(e1yzx, e2zxy), _mm_mul_ps(e1zxy, e2yzx));
}

__attribute__((target("avx2"))) void faceCrossesInRegisters(Face* faces, size_t count,
                                                            const Vertex* vertices) {
    for (size_t f = 0; f < count; ++f) {
        const __m128 n = crossOf(faces[f], vertices);
        _mm_storel_pi(reinterpret_cast<__m64*>(&faces[f].normal.x), n);
        _mm_store_ss(&faces[f].normal.z, _mm_movehl_ps(n, n));
    }
}

// Blocks of faces copied and crossed, then normalized while they are in cache.
__attribute__((target("avx2"))) void faceNormalsInFours(Face* out, const Face* from, size_t count,
                                                        const Vertex* vertices) {
    constexpr size_t kBlockFaces = 256;
    for (size_t block = 0; block < count; block += kBlockFaces) {
        const size_t n = std::min(count - block, kBlockFaces);
        if (out != from) std::copy(from + block, from + block + n, out + block);
        faceCrossesInRegisters(out + block, n, vertices);
        normalizeEachOn(InstructionSet::Avx2, &out[block].normal, n, sizeof(Face));
    }
}

// Two halves of eight floats back in one sixteen-float register: the
// zero-masked forms again, for the same reason.
__attribute__((target("avx512f"))) __m512 joined(__m256 low, __m256 high) {
    return _mm512_castpd_ps(_mm512_maskz_insertf64x4(0xFF, _mm512_castps_pd(eightPlusZeros(low)),
                                                     _mm256_castps_pd(high), 1));
}

// normalize of each of sixteen vectors, eight at a time.
[[gnu::always_inline]] inline __attribute__((target("avx512f,avx512vl"))) Lanes3 normalizedSixteen(
    const Lanes3& n) {
    __m256 unit[2][3];
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        const __m256 axes[3] = {halfOf(n.x, h), halfOf(n.y, h), halfOf(n.z, h)};
        normalizeEightInLanes(axes, unit[h]);
    }
    return {joined(unit[0][0], unit[1][0]), joined(unit[0][1], unit[1][1]),
            joined(unit[0][2], unit[1][2])};
}

// Eight faces' crosses, a face a register, brought into lanes by axis (two
// registers of four, one permute an axis) and normalized there, their
// records copied meanwhile: each record is written once but for its normal,
// which is written once too, over the copy's.
__attribute__((target("avx512f,avx512vl"))) void eightFaceNormals(Face* out, const Face* from,
                                                                  const Vertex* vertices,
                                                                  NormalsByAxisSink sink) {
    static_assert(8 * sizeof(Face) == 5 * 64, "eight records are five registers");
    __m512 fours[2];
#pragma GCC unroll 2
    for (int half = 0; half < 2; ++half) {
        const Face* four = from + 4 * half;
        fours[half] = fourInOne(crossOf(four[0], vertices), crossOf(four[1], vertices),
                                crossOf(four[2], vertices), crossOf(four[3], vertices));
    }
    if (out != from) {
        const float* source = reinterpret_cast<const float*>(from);
        float* target = reinterpret_cast<float*>(out);
#pragma GCC unroll 5
        for (int r = 0; r < 5; ++r)
            _mm512_storeu_ps(target + 16 * r, _mm512_loadu_ps(source + 16 * r));
    }
    __m256 axes[3];
    axesOfEight(fours, axes);
    __m256 unit[3];
    normalizeEightInLanes(axes, unit);
    storeEight(reinterpret_cast<char*>(&out->normal), sizeof(Face), unit);
    if (sink.lanes) storeEightByAxis(sink, unit, 8);
}

// Inside a row of a grid of quads of two faces (a sphere's band, a row of a
// quad), each face's corners are those of the face two before it, plus one.
// Thirty-two such faces name, at each corner of the even ones and of the odd
// ones, sixteen vertices in a row: their positions come into lanes from
// loads of the vertex records, with no load of a corner index, and the even
// and the odd faces are sixteen lanes each.
constexpr size_t kRowFaces = FaceRows::kBlockFaces;
// The positions of vertices [0, 16) by axis. A load reads two positions and
// nothing else of their records (whose normals another core may be writing
// meanwhile); three rounds of permutes gather four vertices by axis, then
// eight (x with y, and z), then sixteen.
[[gnu::always_inline]] inline __attribute__((target("avx512f"))) Lanes3 positionsOfSixteen(
    const Vertex* vertices) {
    static_assert(sizeof(Vertex) == 32 && offsetof(Vertex, position) == 0,
                  "a register holds the records of two vertices");
    constexpr __mmask16 kTwoPositions = 0x0707;
    const float* words = reinterpret_cast<const float*>(vertices);
    const __m512i fourByAxis =
        _mm512_setr_epi32(0, 8, 16, 24, 1, 9, 17, 25, 2, 10, 18, 26, 0, 0, 0, 0);
    const __m512i eightXY =
        _mm512_setr_epi32(0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23);
    const __m512i eightZ = _mm512_setr_epi32(8, 9, 10, 11, 24, 25, 26, 27, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i lowHalves =
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
    const __m512i highHalves =
        _mm512_setr_epi32(8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
    __m512 xy[2], z[2];
#pragma GCC unroll 2
    for (int e = 0; e < 2; ++e) {
        __m512 fours[2];
#pragma GCC unroll 2
        for (int q = 0; q < 2; ++q) {
            const float* pair = words + 64 * e + 32 * q;
            fours[q] =
                _mm512_permutex2var_ps(_mm512_maskz_loadu_ps(kTwoPositions, pair), fourByAxis,
                                       _mm512_maskz_loadu_ps(kTwoPositions, pair + 16));
        }
        xy[e] = _mm512_permutex2var_ps(fours[0], eightXY, fours[1]);
        z[e] = _mm512_permutex2var_ps(fours[0], eightZ, fours[1]);
    }
    return {_mm512_permutex2var_ps(xy[0], lowHalves, xy[1]),
            _mm512_permutex2var_ps(xy[0], highHalves, xy[1]),
            _mm512_permutex2var_ps(z[0], lowHalves, z[1])};
}

// Where the words of a normal go in the five registers of eight records:
// x and y from the first of two registers, which holds the eight faces' x
// then y, z from the second, which holds their z. One permute of the two
// brings a register's normal words into place.
struct NormalWords {
    alignas(64) int32_t fromXYAndZ[kHalfRegisters][16];
    __mmask16 words[kHalfRegisters];
};

constexpr NormalWords normalWords() {
    NormalWords words{};
    forEachRecordWord([&](int reg, int word, int face, int field) {
        if (field < 3 || field > 5) return;
        words.fromXYAndZ[reg][word] = field == 5 ? 16 + face : (field - 3) * kHalfFaces + face;
        words.words[reg] = static_cast<__mmask16>(words.words[reg] | 1u << word);
    });
    return words;
}

constexpr NormalWords kNormalWords = normalWords();

// Sixteen records of from into out with the normals n (lanes in face order)
// in place of theirs; in place, the normals' words alone are stored.
__attribute__((target("avx512f"))) void storeSixteenWithNormals(Face* out, const Face* from,
                                                                const Lanes3& n) {
    const int32_t* source = reinterpret_cast<const int32_t*>(from);
    int32_t* target = reinterpret_cast<int32_t*>(out);
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        const __m512i xy = halves(_mm512_castps_si512(n.x), _mm512_castps_si512(n.y), h);
        const __m512i z = halves(_mm512_castps_si512(n.z), _mm512_castps_si512(n.z), h);
#pragma GCC unroll 5
        for (int reg = 0; reg < kHalfRegisters; ++reg) {
            const int whole = 16 * (h * kHalfRegisters + reg);
            const __mmask16 normalWords = kNormalWords.words[reg];
            const __m512i normals =
                _mm512_permutex2var_epi32(xy, lanesOf(kNormalWords.fromXYAndZ[reg]), z);
            if (out == from) {
                _mm512_mask_storeu_epi32(target + whole, normalWords, normals);
            } else {
                const __m512i record = _mm512_loadu_si512(source + whole);
                _mm512_storeu_si512(target + whole,
                                    _mm512_mask_blend_epi32(normalWords, record, normals));
            }
        }
    }
}

// Lanes 8g to 8g + 7 of the even faces' and the odd faces' registers,
// interleaved: faces 16g to 16g + 15 in face order.
__attribute__((target("avx512f"))) __m512 inFaceOrder(__m512 even, __m512 odd, int g) {
    const __m512i first = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const __m512i lanes = _mm512_add_epi32(first, _mm512_set1_epi32(8 * g));
    return _mm512_permutex2var_ps(even, lanes, odd);
}

// Lanes 1-15 of lanes, then value (shift 1), or value, then lanes 0-14
// (shift 15).
template <int kShift>
[[gnu::always_inline]] inline __attribute__((target("avx512f"))) __m512 shiftedIn(__m512 lanes,
                                                                                  float value) {
    const __m512i in = _mm512_castps_si512(_mm512_set1_ps(value));
    const __m512i run = _mm512_castps_si512(lanes);
    // The zero-masked form with every lane selected, as elsewhere.
    return _mm512_castsi512_ps(kShift == 1 ? _mm512_maskz_alignr_epi32(0xFFFF, in, run, 1)
                                           : _mm512_maskz_alignr_epi32(0xFFFF, run, in, 15));
}

// The positions of the run from one vertex on (shift 1: vertex `in` is its
// last) or from one vertex before (shift 15: `in` is its first).
template <int kShift>
[[gnu::always_inline]] inline __attribute__((target("avx512f"))) Lanes3 runShifted(
    const Lanes3& run, const Vertex& in) {
    return {shiftedIn<kShift>(run.x, in.position.x), shiftedIn<kShift>(run.y, in.position.y),
            shiftedIn<kShift>(run.z, in.position.z)};
}

// The positions of the sixteen vertices from firsts[S] on, from the runs
// before it where one starts there (a quad's diagonal) or a vertex before or
// after (the run beside it in a row): a shift of registers and one vertex's
// loads instead of sixteen vertices' loads and permutes. The choices are
// branches on the starts, so that the runs stay in registers.
template <int S>
[[gnu::always_inline]] inline __attribute__((target("avx512f"))) Lanes3 cornerRun(
    const Vertex* vertices, const uint32_t (&firsts)[6], const Lanes3 (&runs)[6]) {
    const uint32_t first = firsts[S];
#pragma GCC unroll 6
    for (int t = 0; t < S; ++t) {
        if (firsts[t] == first) return runs[t];
    }
#pragma GCC unroll 6
    for (int t = 0; t < S; ++t) {
        if (firsts[t] + 1 == first) return runShifted<1>(runs[t], vertices[first + 15]);
        if (first + 1 == firsts[t]) return runShifted<15>(runs[t], vertices[first]);
    }
    return positionsOfSixteen(vertices + first);
}

// Thirty-two faces of a row block: out[f] becomes from[f] with its
// normal, the normals into sink too.
__attribute__((target("avx512f,avx512vl"))) void rowFaceNormals(Face* out, const Face* from,
                                                                const Vertex* vertices,
                                                                NormalsByAxisSink sink) {
    // Corner j of face 2i is corner j of face 0 plus i, of face 2i + 1 that
    // of face 1 plus i.
    const uint32_t firsts[6] = {from[0].corners[0], from[0].corners[1], from[0].corners[2],
                                from[1].corners[0], from[1].corners[1], from[1].corners[2]};
    Lanes3 corners[6];
    corners[0] = positionsOfSixteen(vertices + firsts[0]);
    corners[1] = cornerRun<1>(vertices, firsts, corners);
    corners[2] = cornerRun<2>(vertices, firsts, corners);
    corners[3] = cornerRun<3>(vertices, firsts, corners);
    corners[4] = cornerRun<4>(vertices, firsts, corners);
    corners[5] = cornerRun<5>(vertices, firsts, corners);
    const Lanes3 even = normalizedSixteen(crossInSixteen(corners[0], corners[1], corners[2]));
    const Lanes3 odd = normalizedSixteen(crossInSixteen(corners[3], corners[4], corners[5]));
#pragma GCC unroll 2
    for (int g = 0; g < 2; ++g) {
        const Lanes3 ordered = {inFaceOrder(even.x, odd.x, g), inFaceOrder(even.y, odd.y, g),
                                inFaceOrder(even.z, odd.z, g)};
        storeSixteenWithNormals(out + 16 * g, from + 16 * g, ordered);
    }
    if (!sink.lanes) return;
    // The even faces are sixteen floats in a row of one parity's arrays, the
    // odd ones of the other's.
    const NormalsByAxis& lanes = *sink.lanes;
    const uint32_t offset = sink.face - lanes.first;
    const __m512 evenAxes[3] = {even.x, even.y, even.z};
    const __m512 oddAxes[3] = {odd.x, odd.y, odd.z};
#pragma GCC unroll 3
    for (int axis = 0; axis < 3; ++axis) {
        _mm512_storeu_ps(lanes.axes[offset % 2][axis] + offset / 2, evenAxes[axis]);
        _mm512_storeu_ps(lanes.axes[(offset + 1) % 2][axis] + (offset + 1) / 2, oddAxes[axis]);
    }
}

// Eight faces at a time, then the rest.
__attribute__((target("avx512f,avx512vl"))) void faceNormalsInEights(Face* out, const Face* from,
                                                                     size_t count,
                                                                     const Vertex* vertices,
                                                                     NormalsByAxisSink sink) {
    size_t f = 0;
    for (; f + 8 <= count; f += 8) eightFaceNormals(out + f, from + f, vertices, sink.at(f));
    if (f == count) return;
    if (out != from) std::copy(from + f, from + count, out + f);
    faceCrossesInRegisters(out + f, count - f, vertices);
    normalizeEachOn(InstructionSet::Avx512, &out[f].normal, count - f, sizeof(Face));
    sink.at(f).fillFrom(out + f, count - f);
}

// Row blocks thirty-two faces at a time, the other faces eight at a time.
__attribute__((target("avx512f,avx512vl"))) void faceNormalsInSixteenLanes(
    Face* out, const Face* from, size_t count, const Vertex* vertices, NormalsByAxisSink sink,
    FaceRows rows) {
    if (!rows.blocks) {
        faceNormalsInEights(out, from, count, vertices, sink);
        return;
    }
    size_t f = std::min(count, rows.beforeFirstBlock());
    faceNormalsInEights(out, from, f, vertices, sink);
    for (; f + kRowFaces <= count; f += kRowFaces) {
        if (rows.isRowBlock(f)) {
            assert(makeRowBlock(from + f) && "a row block whose corners are not a row's");
            rowFaceNormals(out + f, from + f, vertices, sink.at(f));
        } else {
            faceNormalsInEights(out + f, from + f, kRowFaces, vertices, sink.at(f));
        }
    }
    faceNormalsInEights(out + f, from + f, count - f, vertices, sink.at(f));
}

__attribute__((target("avx512f"))) Lanes3 ringPoints(const float* cosines, const float* sines,
                                                     __m512 r, __m512 z, __mmask16 lanes) {
    return {_mm512_mul_ps(_mm512_maskz_loadu_ps(lanes, cosines), r),
            _mm512_mul_ps(_mm512_maskz_loadu_ps(lanes, sines), r), z};
}

// The crosses are normalized in the registers they are computed in, before
// the records are stored: no second pass over the faces.
__attribute__((target("avx512f,avx512vl"))) void writeBandFacesInSixteens(Face* out,
                                                                          const BandFaces& band,
                                                                          size_t begin, size_t end,
                                                                          NormalsByAxisSink sink) {
    const __m512 upperR = _mm512_set1_ps(band.upper.r);
    const __m512 upperZ = _mm512_set1_ps(band.upper.z);
    const __m512 lowerR = _mm512_set1_ps(band.lower.r);
    const __m512 lowerZ = _mm512_set1_ps(band.lower.z);
    const __m512i firstVertex = _mm512_set1_epi32(static_cast<int>(band.firstVertex));
    for (size_t i = begin; i < end; i += 16) {
        const size_t n = std::min<size_t>(16, end - i);
        const __mmask16 lanes = firstLanes(n);
        // Lane l holds face i + l: the odd faces' third corner is on the upper ring.
        const __mmask16 odd = (i & 1) != 0 ? 0x5555 : 0xAAAA;
        const __m512 thirdR = _mm512_mask_blend_ps(odd, lowerR, upperR);
        const __m512 thirdZ = _mm512_mask_blend_ps(odd, lowerZ, upperZ);
        const Lanes3 normal = normalizedSixteen(crossInSixteen(
            ringPoints(band.cosines[0] + i, band.sines[0] + i, upperR, upperZ, lanes),
            ringPoints(band.cosines[1] + i, band.sines[1] + i, lowerR, lowerZ, lanes),
            ringPoints(band.cosines[2] + i, band.sines[2] + i, thirdR, thirdZ, lanes)));
        __m512i corners[3];
        for (int j = 0; j < 3; ++j) {
            corners[j] =
                _mm512_add_epi32(firstVertex, _mm512_maskz_loadu_epi32(lanes, band.offsets[j] + i));
        }
        storeSixteenFaces(out + (i - begin), corners, normal, n);
        if (sink.lanes) storeSixteenByAxis(sink.at(i - begin), {normal.x, normal.y, normal.z}, n);
    }
}

// The same in eight lanes, for processors without the sixteen-float ones.
struct EightLanes3 {
    __m256 x, y, z;
};

__attribute__((target("avx2"))) __m256 crossTerm(__m256 a, __m256 b, __m256 c, __m256 d) {
    return _mm256_sub_ps(_mm256_mul_ps(a, b), _mm256_mul_ps(c, d));
}

__attribute__((target("avx2"))) EightLanes3 difference(const EightLanes3& a, const EightLanes3& b) {
    return {_mm256_sub_ps(a.x, b.x), _mm256_sub_ps(a.y, b.y), _mm256_sub_ps(a.z, b.z)};
}

__attribute__((target("avx2"))) EightLanes3 crossInEight(const EightLanes3& p0,
                                                         const EightLanes3& p1,
                                                         const EightLanes3& p2) {
    const EightLanes3 e1 = difference(p1, p2);
    const EightLanes3 e2 = difference(p0, p2);
    return {crossTerm(e1.y, e2.z, e1.z, e2.y), crossTerm(e1.z, e2.x, e1.x, e2.z),
            crossTerm(e1.x, e2.y, e1.y, e2.x)};
}

// Eight records from registers of one field each: (corners, x) and
// (y, z, 1, 1) by two rounds of interleaving, lanes 0-3 and 4-7 apart, then
// 16 + 16 + 8 bytes a face for the first n (1-8).
__attribute__((target("avx2"))) void storeEightFaces(Face* out, const __m256i (&corners)[3],
                                                     const EightLanes3& normal, size_t n) {
    const __m256i x = _mm256_castps_si256(normal.x);
    const __m256i ones = _mm256_castps_si256(_mm256_set1_ps(1.0f));
    const __m256i firstPairs = _mm256_unpacklo_epi32(corners[0], corners[1]);
    const __m256i secondPairs = _mm256_unpackhi_epi32(corners[0], corners[1]);
    const __m256i thirdAndX = _mm256_unpacklo_epi32(corners[2], x);
    const __m256i fourthAndX = _mm256_unpackhi_epi32(corners[2], x);
    const __m256i yz[2] = {
        _mm256_unpacklo_epi32(_mm256_castps_si256(normal.y), _mm256_castps_si256(normal.z)),
        _mm256_unpackhi_epi32(_mm256_castps_si256(normal.y), _mm256_castps_si256(normal.z))};
    // Face q of each half of four.
    const __m256i heads[4] = {_mm256_unpacklo_epi64(firstPairs, thirdAndX),
                              _mm256_unpackhi_epi64(firstPairs, thirdAndX),
                              _mm256_unpacklo_epi64(secondPairs, fourthAndX),
                              _mm256_unpackhi_epi64(secondPairs, fourthAndX)};
    const __m256i middles[4] = {
        _mm256_unpacklo_epi64(yz[0], ones), _mm256_unpackhi_epi64(yz[0], ones),
        _mm256_unpacklo_epi64(yz[1], ones), _mm256_unpackhi_epi64(yz[1], ones)};
    for (size_t f = 0; f < n; ++f) {
        float* words = reinterpret_cast<float*>(&out[f]);
        const size_t q = f % 4;
        const __m128i head =
            f < 4 ? _mm256_castsi256_si128(heads[q]) : _mm256_extracti128_si256(heads[q], 1);
        const __m128i middle =
            f < 4 ? _mm256_castsi256_si128(middles[q]) : _mm256_extracti128_si256(middles[q], 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words), head);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words + 4), middle);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(words + 8), _mm256_castsi256_si128(ones));
    }
}

__attribute__((target("avx2"))) EightLanes3 ringPoints(const float* cosines, const float* sines,
                                                       __m256 r, __m256 z, __m256i lanes) {
    return {_mm256_mul_ps(_mm256_maskload_ps(cosines, lanes), r),
            _mm256_mul_ps(_mm256_maskload_ps(sines, lanes), r), z};
}

__attribute__((target("avx2"))) void writeBandFacesInEights(Face* out, const BandFaces& band,
                                                            size_t begin, size_t end) {
    const __m256 upperR = _mm256_set1_ps(band.upper.r);
    const __m256 upperZ = _mm256_set1_ps(band.upper.z);
    const __m256 lowerR = _mm256_set1_ps(band.lower.r);
    const __m256 lowerZ = _mm256_set1_ps(band.lower.z);
    const __m256i firstVertex = _mm256_set1_epi32(static_cast<int>(band.firstVertex));
    const __m256i laneIndex = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (size_t i = begin; i < end; i += 8) {
        const size_t n = std::min<size_t>(8, end - i);
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(n)), laneIndex);
        // Lane l holds face i + l: the odd faces' third corner is on the upper ring.
        const bool oddFirst = (i & 1) != 0;
        const __m256 thirdR = oddFirst ? _mm256_blend_ps(lowerR, upperR, 0x55)
                                       : _mm256_blend_ps(lowerR, upperR, 0xAA);
        const __m256 thirdZ = oddFirst ? _mm256_blend_ps(lowerZ, upperZ, 0x55)
                                       : _mm256_blend_ps(lowerZ, upperZ, 0xAA);
        const EightLanes3 normal =
            crossInEight(ringPoints(band.cosines[0] + i, band.sines[0] + i, upperR, upperZ, lanes),
                         ringPoints(band.cosines[1] + i, band.sines[1] + i, lowerR, lowerZ, lanes),
                         ringPoints(band.cosines[2] + i, band.sines[2] + i, thirdR, thirdZ, lanes));
        __m256i corners[3];
        for (int j = 0; j < 3; ++j) {
            const int* offsets = reinterpret_cast<const int*>(band.offsets[j] + i);
            corners[j] = _mm256_add_epi32(firstVertex, _mm256_maskload_epi32(offsets, lanes));
        }
        storeEightFaces(out + (i - begin), corners, normal, n);
    }
}
#endif

}  // namespace

void faceNormalsOn(InstructionSet set, Face* out, const Face* from, size_t count,
                   const Vertex* vertices, NormalsByAxisSink sink, FaceRows rows) {
#if defined(__x86_64__) || defined(__i386__)
    // A face a register: sixteen faces in lanes, their corners gathered,
    // took three times as long on the processors measured.
    if (set == InstructionSet::Avx512) {
        faceNormalsInSixteenLanes(out, from, count, vertices, sink, rows);
        return;
    }
    if (set == InstructionSet::Avx2) {
        faceNormalsInFours(out, from, count, vertices);
        sink.fillFrom(out, count);
        return;
    }
#endif
    (void)set;
    (void)rows;
    faceNormalsOneByOne(out, from, count, vertices);
    sink.fillFrom(out, count);
}

void faceNormalsOf(Face* out, const Face* from, size_t count, const Vertex* vertices,
                   NormalsByAxisSink sink, FaceRows rows) {
    faceNormalsOn(widestInstructionSet(), out, from, count, vertices, sink, rows);
}

void writeBandFacesOn(InstructionSet set, Face* out, const BandFaces& band, size_t begin,
                      size_t end, NormalsByAxisSink sink) {
#if defined(__x86_64__) || defined(__i386__)
    if (set == InstructionSet::Avx512) {
        writeBandFacesInSixteens(out, band, begin, end, sink);
        return;
    }
    if (set == InstructionSet::Avx2) {
        writeBandFacesInEights(out, band, begin, end);
        if (begin < end) normalizeEachOn(set, &out->normal, end - begin, sizeof(Face));
        sink.fillFrom(out, end - begin);
        return;
    }
#endif
    (void)set;
    writeBandFacesOneByOne(out, band, begin, end);
    sink.fillFrom(out, end - begin);
}

void writeBandFaces(Face* out, const BandFaces& band, size_t begin, size_t end,
                    NormalsByAxisSink sink) {
    writeBandFacesOn(widestInstructionSet(), out, band, begin, end, sink);
}

}  // namespace vorpel
