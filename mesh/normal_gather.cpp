#include "mesh/normal_gather.h"

#include <algorithm>
#include <iterator>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mesh/mesh_math.h"
#include "mesh/normalize_lanes.h"

namespace vorpel {

namespace {

const Vec3& normalOf(const Face* faces, LaterNormals later, uint32_t f) {
    return f < later.first ? faces[f].normal : later.copy[f - later.first].normal;
}

#if !defined(__SSE2__)
void sumOneByOne(Vertex* vertices, const VertexFaces& around, const Face* faces, LaterNormals later,
                 size_t begin, size_t end) {
    const uint32_t* lists = around.faces();
    for (size_t k = begin; k < end; ++k) {
        Vec3 sum = {0.0f, 0.0f, 0.0f};
        const uint32_t last = around.first(static_cast<uint32_t>(k + 1));
        for (uint32_t i = around.first(static_cast<uint32_t>(k)); i < last; ++i) {
            addNormal(sum, normalOf(faces, later, lists[i]));
        }
        vertices[k].normal = sum;
    }
}
#endif

#if defined(__SSE2__)
// A sum's x, y, z in lanes 0-2 of one register and zero in lane 3: one
// addition of registers is the three of addNormal, each rounded on its own,
// for a third of the loads and additions. Each instruction set loads and
// stores the three floats its own way; lane 3 never reaches memory. Here the
// 64-bit integer forms, which read and write unaligned memory.
struct TwoLoads {
    static __m128 load(const Vec3& n) {
        const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&n.x)));
        return _mm_movelh_ps(xy, _mm_load_ss(&n.z));
    }
    static void store(Vec3& out, __m128 sum) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&out.x), _mm_castps_si128(sum));
        _mm_store_ss(&out.z, _mm_movehl_ps(sum, sum));
    }
};

template <typename Registers, bool kCopied>
__attribute__((always_inline)) inline __m128 normalAt(const Face* faces, LaterNormals later,
                                                      uint32_t f) {
    return Registers::load(kCopied ? normalOf(faces, later, f) : faces[f].normal);
}

// Each list is where the previous vertex's ends: one run through them, with
// the common list of six faces (inside a grid) in one go.
template <typename Registers, bool kCopied, typename Sink>
__attribute__((always_inline)) inline void sumListsOf(const Sink& sink, const VertexFaces& around,
                                                      const Face* faces, LaterNormals later,
                                                      size_t begin, size_t end) {
    const uint32_t* firsts = around.firsts();
    const uint32_t* lists = around.faces();
    const uint32_t* f = lists + firsts[begin];
    for (size_t k = begin; k < end; ++k) {
        __m128 sum = _mm_setzero_ps();
        const uint32_t* listEnd = lists + firsts[k + 1];
        if (listEnd - f == 6) {
#pragma GCC unroll 6
            for (int j = 0; j < 6; ++j) {
                sum = _mm_add_ps(sum, normalAt<Registers, kCopied>(faces, later, f[j]));
            }
            f = listEnd;
        } else {
            for (; f < listEnd; ++f) {
                sum = _mm_add_ps(sum, normalAt<Registers, kCopied>(faces, later, *f));
            }
        }
        sink(k, sum);
    }
}

// sink(k, sum) takes vertex k's sum.
template <typename Registers, typename Sink>
__attribute__((always_inline)) inline void sumListsInto(const Sink& sink, const VertexFaces& around,
                                                        const Face* faces, LaterNormals later,
                                                        size_t begin, size_t end) {
    if (later.copy) {
        sumListsOf<Registers, true>(sink, around, faces, later, begin, end);
    } else {
        sumListsOf<Registers, false>(sink, around, faces, later, begin, end);
    }
}

// Each sum stored as the vertex's normal.
template <typename Registers>
struct IntoNormals {
    Vertex* vertices;
    __attribute__((always_inline)) void operator()(size_t k, __m128 sum) const {
        Registers::store(vertices[k].normal, sum);
    }
};

template <typename Registers>
__attribute__((always_inline)) inline void sumLists(Vertex* vertices, const VertexFaces& around,
                                                    const Face* faces, LaterNormals later,
                                                    size_t begin, size_t end) {
    sumListsInto<Registers>(IntoNormals<Registers>{vertices}, around, faces, later, begin, end);
}

void sumInRegisters(Vertex* vertices, const VertexFaces& around, const Face* faces,
                    LaterNormals later, size_t begin, size_t end) {
    sumLists<TwoLoads>(vertices, around, faces, later, begin, end);
}
#endif

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
// One load a normal: vmaskmovps reads the three floats alone. Its store form
// is slow on some processors, so the sums leave as with two loads.
struct MaskedLoad : TwoLoads {
    __attribute__((target("avx2"))) static __m128 load(const Vec3& n) {
        return _mm_maskload_ps(&n.x, _mm_setr_epi32(-1, -1, -1, 0));
    }
};

// One load and one store a vector: AVX-512's masks on 128-bit registers.
struct MaskedLoadAndStore {
    static constexpr __mmask8 kThreeFloats = 0x7;
    __attribute__((target("avx512f,avx512vl"))) static __m128 load(const Vec3& n) {
        return _mm_maskz_loadu_ps(kThreeFloats, &n.x);
    }
    __attribute__((target("avx512f,avx512vl"))) static void store(Vec3& out, __m128 sum) {
        _mm_mask_storeu_ps(&out.x, kThreeFloats, sum);
    }
};

__attribute__((target("avx2"))) void sumWithMaskedLoads(Vertex* vertices, const VertexFaces& around,
                                                        const Face* faces, LaterNormals later,
                                                        size_t begin, size_t end) {
    sumLists<MaskedLoad>(vertices, around, faces, later, begin, end);
}

__attribute__((target("avx512f,avx512vl"))) void sumWithMasks(Vertex* vertices,
                                                              const VertexFaces& around,
                                                              const Face* faces, LaterNormals later,
                                                              size_t begin, size_t end) {
    sumLists<MaskedLoadAndStore>(vertices, around, faces, later, begin, end);
}

// Eight sums side by side, x y z 0 each, for normalizing in lanes.
struct IntoGroup {
    float* group;
    size_t first;
    __attribute__((always_inline)) void operator()(size_t k, __m128 sum) const {
        _mm_store_ps(group + 4 * (k - first), sum);
    }
};

constexpr size_t kRunVertices = VertexFaces::kRunVertices;
constexpr int kRunFaces = static_cast<int>(std::size(VertexFaces::Run{}.faces));

// Whether every face the sixteen vertices from a run's vertex name is in
// lanes, six being that vertex's list.
bool isInLanes(const NormalsByAxis& lanes, const uint32_t (&six)[kRunFaces]) {
    const auto [lowest, highest] = std::minmax_element(std::begin(six), std::end(six));
    return *lowest >= lanes.first &&
           uint64_t{*highest} + 2 * (kRunVertices - 1) < uint64_t{lanes.end};
}

// The run's sums, +0 then its six faces in list order in each lane, as
// sumListsOf adds them, normalized and stored.
__attribute__((target("avx512f,avx512vl"))) void sumRunFromLanes(Vertex* vertices,
                                                                 const NormalsByAxis& lanes,
                                                                 const uint32_t (&six)[kRunFaces]) {
    __m512 sums[3] = {_mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps()};
#pragma GCC unroll 6
    for (int j = 0; j < kRunFaces; ++j) {
        const uint32_t offset = six[j] - lanes.first;
        const size_t parity = offset % 2;
#pragma GCC unroll 3
        for (int axis = 0; axis < 3; ++axis) {
            sums[axis] =
                _mm512_add_ps(sums[axis], _mm512_loadu_ps(lanes.axes[parity][axis] + offset / 2));
        }
    }
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        const __m256 axes[3] = {halfOf(sums[0], h), halfOf(sums[1], h), halfOf(sums[2], h)};
        __m256 unit[3];
        normalizeEightInLanes(axes, unit);
        storeEight(reinterpret_cast<char*>(&vertices[8 * h].normal), sizeof(Vertex), unit);
    }
}

// The sums of eight vertices at a time normalized in lanes before they are
// stored: each normal is written once, never read back.
__attribute__((target("avx512f,avx512vl"))) void sumAndNormalizeByLists(Vertex* vertices,
                                                                        const VertexFaces& around,
                                                                        const Face* faces,
                                                                        LaterNormals later,
                                                                        size_t begin, size_t end) {
    if (begin == end) return;
    alignas(64) float group[8 * 4];
    size_t k = begin;
    for (; k + 8 <= end; k += 8) {
        sumListsInto<MaskedLoadAndStore>(IntoGroup{group, k}, around, faces, later, k, k + 8);
        // Read back as the sums were stored, sixteen bytes at a time: a
        // wider load of several stores waits until they have left the core.
        __m512 fours[2];
#pragma GCC unroll 2
        for (int half = 0; half < 2; ++half) {
            const float* four = group + 16 * half;
            fours[half] = fourInOne(_mm_load_ps(four), _mm_load_ps(four + 4), _mm_load_ps(four + 8),
                                    _mm_load_ps(four + 12));
        }
        storeEightNormalized(fours, reinterpret_cast<char*>(&vertices[k].normal), sizeof(Vertex));
    }
    if (k == end) return;
    sumWithMasks(vertices, around, faces, later, k, end);
    normalizeEachOn(InstructionSet::Avx512, &vertices[k].normal, end - k, sizeof(Vertex));
}

// The index's runs sixteen vertices at a time from lanes, where it holds
// their faces; the other vertices by their lists.
__attribute__((target("avx512f,avx512vl"))) void sumAndNormalizeWithMasks(
    Vertex* vertices, const VertexFaces& around, const Face* faces, LaterNormals later,
    const NormalsByAxis* lanes, size_t begin, size_t end) {
    size_t k = begin;
    if (lanes) {
        const std::vector<VertexFaces::Run>& runs = around.runs();
        auto run = std::upper_bound(runs.begin(), runs.end(), begin,
                                    [](size_t vertex, const VertexFaces::Run& r) {
                                        return vertex < size_t{r.firstVertex} + r.count;
                                    });
        for (; run != runs.end() && run->firstVertex < end; ++run) {
            const size_t from = std::max<size_t>(k, run->firstVertex);
            const size_t to = std::min<size_t>(end, size_t{run->firstVertex} + run->count);
            sumAndNormalizeByLists(vertices, around, faces, later, k, from);
            k = from;
            // A piece's last sixteen end at its end, over vertices already
            // summed: their sums come out the same, and nothing reads them
            // until the block's mapping.
            while (k < to && to - from >= kRunVertices) {
                const size_t at = std::min(k, to - kRunVertices);
                const uint32_t step = static_cast<uint32_t>(2 * (at - run->firstVertex));
                uint32_t six[kRunFaces];
                for (int j = 0; j < kRunFaces; ++j) six[j] = run->faces[j] + step;
                if (!isInLanes(*lanes, six)) break;
                sumRunFromLanes(vertices + at, *lanes, six);
                k = at + kRunVertices;
            }
        }
    }
    sumAndNormalizeByLists(vertices, around, faces, later, k, end);
}
#endif

using SumRun = void (*)(Vertex*, const VertexFaces&, const Face*, LaterNormals, size_t, size_t);

SumRun sumRun(InstructionSet set) {
    switch (set) {
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
        case InstructionSet::Avx512:
            return sumWithMasks;
        case InstructionSet::Avx2:
            return sumWithMaskedLoads;
#endif
        default:
#if defined(__SSE2__)
            return sumInRegisters;
#else
            return sumOneByOne;
#endif
    }
}

}  // namespace

void sumFaceNormalsOn(InstructionSet set, Vertex* vertices, const VertexFaces& around,
                      const Face* faces, size_t begin, size_t end, LaterNormals later) {
    if (begin == end) return;
    sumRun(set)(vertices, around, faces, later, begin, end);
}

void sumAndNormalizeOn(InstructionSet set, Vertex* vertices, const VertexFaces& around,
                       const Face* faces, size_t begin, size_t end, LaterNormals later,
                       const NormalsByAxis* lanes) {
    if (begin == end) return;
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
    if (set == InstructionSet::Avx512) {
        sumAndNormalizeWithMasks(vertices, around, faces, later, lanes, begin, end);
        return;
    }
#endif
    (void)lanes;
    sumRun(set)(vertices, around, faces, later, begin, end);
    normalizeEachOn(set, &vertices[begin].normal, end - begin, sizeof(Vertex));
}

void sumAndNormalize(Vertex* vertices, const VertexFaces& around, const Face* faces, size_t begin,
                     size_t end, LaterNormals later, const NormalsByAxis* lanes) {
    sumAndNormalizeOn(widestInstructionSet(), vertices, around, faces, begin, end, later, lanes);
}

}  // namespace vorpel
