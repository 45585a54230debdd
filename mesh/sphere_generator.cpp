#include "mesh/sphere_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "base/parallel_for.h"
#include "mesh/face_normals_batch.h"
#include "mesh/generator_steps.h"
#include "mesh/mesh_math.h"
#include "mesh/normal_recalculation.h"
#include "mesh/ring_positions.h"
#include "mesh/vertex_faces.h"

namespace vorpel {

namespace {

constexpr float kExponentStep = kSphereExponent.factor;
constexpr float kPeriodStep = kSpherePeriod.factor;
constexpr float kPi = 3.1415927f;     // bits 0x40490FDB
constexpr float kTwoPi = 6.2831855f;  // bits 0x40C90FDB
constexpr float kHalfPi = 1.5707964f;
constexpr size_t kGrainFaces = 8192;
constexpr size_t kGrainVertices = 8192;
// Angles whose cosine, sine and powers one chunk computes: some 10 us.
constexpr size_t kGrainAngles = 64;

struct SphereShape {
    uint32_t segments;  // S
    uint32_t rings;     // R
    float e1, e2;       // latitude and longitude exponents
    float ps, pc;       // sine and cosine periods
    float latitudeStep;
    float longitudeStep;
};

// Foreign files may carry 0 segments or rings; 1 keeps every index in range.
SphereShape deriveShape(const SphereParams& params) {
    SphereShape shape;
    shape.segments = std::max<uint32_t>(params.segments, 1);
    shape.rings = std::max<uint32_t>(params.rings, 1);
    shape.e1 = static_cast<float>(params.N1) * kExponentStep;
    shape.e2 = static_cast<float>(params.N2) * kExponentStep;
    shape.ps = static_cast<float>(params.sinPeriod) * kPeriodStep;
    shape.pc = static_cast<float>(params.cosPeriod) * kPeriodStep;
    shape.latitudeStep = kPi / static_cast<float>(shape.rings);
    shape.longitudeStep = kTwoPi / static_cast<float>(shape.segments);
    return shape;
}

// spow(t, e) = f32(sgn(t) * pow(|t|, e)) in double, with sgn(0) = +1.
float signedPower(float t, float e) {
    const double magnitude = std::pow(std::fabs(static_cast<double>(t)), static_cast<double>(e));
    return static_cast<float>(t < 0.0f ? -magnitude : magnitude);
}

// spow(f32(cos theta), e2) and spow(f32(sin theta), e2) of one longitude.
struct LongitudeTerms {
    float cosTerm;
    float sinTerm;
};

LongitudeTerms longitudeTerms(float theta, float e2) {
    const float c = static_cast<float>(std::cos(static_cast<double>(theta)));
    const float s = static_cast<float>(std::sin(static_cast<double>(theta)));
    return {signedPower(c, e2), signedPower(s, e2)};
}

// Every ring walks the same theta sequence (start -pi, repeated float
// addition), so its terms are computed once per longitude index. Entry 0 is
// also the poles' longitude: -pi widened to double is the same angle.
std::unique_ptr<LongitudeTerms[]> longitudeTable(const SphereShape& shape) {
    std::unique_ptr<LongitudeTerms[]> table(new (std::nothrow) LongitudeTerms[shape.segments]);
    if (!table) return table;
    // The angles in order, each in its entry's first field, then the terms
    // of every entry from its angle on all cores.
    float theta = -kPi;
    for (uint32_t k = 0; k < shape.segments; ++k) {
        table[k].cosTerm = theta;
        theta += shape.longitudeStep;
    }
    LongitudeTerms* terms = table.get();
    parallelFor(shape.segments, kGrainAngles, [&](size_t, size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) terms[k] = longitudeTerms(terms[k].cosTerm, shape.e2);
    });
    return table;
}

// r = spow(f32(cos(f32(phi / pc))), e1), z = spow(f32(sin(f32(phi / ps))), e1).
struct LatitudeTerms {
    float r;
    float z;
};

LatitudeTerms latitudeTerms(float phi, const SphereShape& shape) {
    const float cosArgument = phi / shape.pc;
    const float sinArgument = phi / shape.ps;
    const float c = static_cast<float>(std::cos(static_cast<double>(cosArgument)));
    const float s = static_cast<float>(std::sin(static_cast<double>(sinArgument)));
    return {signedPower(c, shape.e1), signedPower(s, shape.e1)};
}

Vec3 surfacePoint(const LongitudeTerms& longitude, const LatitudeTerms& latitude) {
    return {longitude.cosTerm * latitude.r, longitude.sinTerm * latitude.r, latitude.z};
}

// The latitude terms of rows 0 .. R; phi advances by repeated addition, so
// the angles are walked in order (each in its entry's first field) and the
// terms computed from them in parallel, as the rows are written afterwards.
std::vector<LatitudeTerms> latitudeTable(const SphereShape& shape) {
    std::vector<LatitudeTerms> table(shape.rings + 1);
    float phi = -kHalfPi;
    for (uint32_t row = 0; row <= shape.rings; ++row) {
        table[row].r = phi;
        phi += shape.latitudeStep;
    }
    parallelFor(table.size(), kGrainAngles, [&](size_t, size_t begin, size_t end) {
        for (size_t row = begin; row < end; ++row) table[row] = latitudeTerms(table[row].r, shape);
    });
    return table;
}

// The surface point at ring row `row` (0 and R: the poles, with k = 0) and
// longitude index k: the position the vertex there is given.
struct SpherePoints {
    const LongitudeTerms* longitudes;
    const LatitudeTerms* latitudes;

    Vec3 at(uint32_t row, uint32_t k) const { return surfacePoint(longitudes[k], latitudes[row]); }
};

// Every band's faces have the same corners but for the band's first vertex
// and the same longitudes: their offsets and longitude terms by face index
// in the band, each corner's field an array of its own, once for all bands.
// The two faces of quad k: (k, S + k, S + next), (k, S + next, next), with
// next = k + 1, or 0 for the last quad, which closes the band.
struct BandPattern {
    std::unique_ptr<float[]> terms;
    std::unique_ptr<uint32_t[]> offsets;
    BandFaces faces;  // without its rings and first vertex
};

constexpr size_t kBandPatternArrays = 9;

size_t bandPatternBytes(uint32_t segments) {
    return kBandPatternArrays * 2 * size_t{segments} * sizeof(float);
}

// False when there is no memory for it.
bool makeBandPattern(BandPattern& pattern, uint32_t S, const LongitudeTerms* longitudes) {
    const size_t count = 2 * size_t{S};
    pattern.terms.reset(new (std::nothrow) float[6 * count]);
    pattern.offsets.reset(new (std::nothrow) uint32_t[3 * count]);
    if (!pattern.terms || !pattern.offsets) return false;
    for (int j = 0; j < 3; ++j) {
        pattern.faces.cosines[j] = pattern.terms.get() + j * count;
        pattern.faces.sines[j] = pattern.terms.get() + (3 + j) * count;
        pattern.faces.offsets[j] = pattern.offsets.get() + j * count;
    }
    for (uint32_t k = 0; k < S; ++k) {
        const uint32_t next = k + 1 < S ? k + 1 : 0;
        const uint32_t offsets[2][3] = {{k, S + k, S + next}, {k, S + next, next}};
        const uint32_t longitude[2][3] = {{k, k, next}, {k, next, next}};
        for (size_t second = 0; second < 2; ++second) {
            const size_t i = 2 * size_t{k} + second;
            for (int j = 0; j < 3; ++j) {
                pattern.terms[j * count + i] = longitudes[longitude[second][j]].cosTerm;
                pattern.terms[(3 + j) * count + i] = longitudes[longitude[second][j]].sinTerm;
                pattern.offsets[j * count + i] = offsets[second][j];
            }
        }
    }
    return true;
}

// A face corner: its vertex and where that vertex lies on the surface.
struct SphereCorner {
    uint32_t vertex;
    uint32_t row;
    uint32_t k;
};
using SphereFace = std::array<SphereCorner, 3>;

// First cap (S faces), R - 2 bands (2 x S faces each), second cap (S faces).
// Clockwise seen from outside, so faceNormal points outwards. The normals
// come from the points themselves, the values the vertices hold or will
// hold, so faces can be written before or beside their vertices.
struct SphereFaces {
    uint32_t S;
    uint32_t R;
    uint32_t lastVertex;
    SpherePoints points;
    const BandPattern* pattern;

    size_t secondCap() const { return S + 2 * size_t{R - 2} * S; }

    SphereFace firstCap(uint32_t k) const {
        const SphereCorner next = k + 1 < S ? SphereCorner{k + 2, 1, k + 1} : SphereCorner{1, 1, 0};
        return {SphereCorner{0, 0, 0}, SphereCorner{k + 1, 1, k}, next};
    }

    // The 2 x S faces of the quads between ring row j + 1 and row j + 2.
    BandFaces band(uint32_t j) const {
        BandFaces faces = pattern->faces;
        faces.upper = {points.latitudes[j + 1].r, points.latitudes[j + 1].z};
        faces.lower = {points.latitudes[j + 2].r, points.latitudes[j + 2].z};
        faces.firstVertex = 1 + j * S;
        return faces;
    }

    SphereFace secondCapFace(uint32_t k) const {
        const uint32_t a = 1 + (R - 2) * S + k;
        const SphereCorner next =
            k + 1 < S ? SphereCorner{a + 1, R - 1, k + 1} : SphereCorner{a + 1 - S, R - 1, 0};
        return {next, SphereCorner{a, R - 1, k}, SphereCorner{lastVertex, R, 0}};
    }

    void put(Face& face, const SphereFace& corners) const {
        face = makeFace(corners[0].vertex, corners[1].vertex, corners[2].vertex);
        face.normal = faceNormal(points.at(corners[0].row, corners[0].k),
                                 points.at(corners[1].row, corners[1].k),
                                 points.at(corners[2].row, corners[2].k));
    }

    // Faces [begin, end) of the whole list with their normals into
    // out[0 .. end - begin], the normals also into sink, out[0]'s as its face.
    void write(Face* out, size_t begin, size_t end, NormalsByAxisSink sink = {}) const {
        size_t f = begin;
        for (; f < end && f < S; ++f) put(out[f - begin], firstCap(static_cast<uint32_t>(f)));
        sink.fillFrom(out, f - begin);
        const size_t bandsEnd = std::min(end, secondCap());
        while (f < bandsEnd) {
            const size_t j = (f - S) / (2 * size_t{S});
            const size_t bandBegin = S + 2 * j * S;
            const size_t stop = std::min(bandsEnd, bandBegin + 2 * size_t{S});
            writeBandFaces(out + (f - begin), band(static_cast<uint32_t>(j)), f - bandBegin,
                           stop - bandBegin, sink.at(f - begin));
            f = stop;
        }
        const size_t capsBegin = f;
        for (; f < end; ++f)
            put(out[f - begin], secondCapFace(static_cast<uint32_t>(f - secondCap())));
        sink.at(capsBegin - begin).fillFrom(out + (capsBegin - begin), end - capsBegin);
    }
};

// Positions of vertices [begin, end), in vertex order, into their run's
// bounds: the poles one by one, the rings' vertices a ring's run at a time.
void writePositions(Vertex* vertices, const SphereFaces& sphere, size_t begin, size_t end,
                    RunBounds& bounds) {
    static_assert(sizeof(LongitudeTerms) == 2 * sizeof(float), "terms are pairs of floats");
    size_t v = begin;
    if (v == 0 && v < end) {
        vertices[0].position = sphere.points.at(0, 0);
        bounds.add(vertices[0].position);
        ++v;
    }
    const size_t ringsEnd = std::min<size_t>(end, sphere.lastVertex);
    while (v < ringsEnd) {
        const uint32_t row = static_cast<uint32_t>((v - 1) / sphere.S) + 1;
        const uint32_t k = static_cast<uint32_t>((v - 1) % sphere.S);
        const size_t count = std::min<size_t>(ringsEnd - v, sphere.S - k);
        const LatitudeTerms& latitude = sphere.points.latitudes[row];
        writeRingPositions(vertices + v, &sphere.points.longitudes[k].cosTerm,
                           {latitude.r, latitude.z}, count, bounds);
        v += count;
    }
    if (v < end) {
        vertices[v].position = sphere.points.at(sphere.R, 0);
        bounds.add(vertices[v].position);
    }
}

// Positions and bounds of every vertex, runs of vertices on all cores; their
// bounds merged in vertex order give the bits of one pass, whatever the split.
void writeVerticesAndBounds(Mesh& mesh, const SphereFaces& sphere) {
    Vertex* vertices = mesh.writableVertices();
    // On the stack, as updateBounds keeps them: nothing may fail from here.
    std::array<RunBounds, kMaxParallelChunks> runs;
    const size_t chunks = parallelChunkCount(mesh.vertexCount, kGrainVertices);
    parallelFor(mesh.vertexCount, kGrainVertices, [&](size_t chunk, size_t begin, size_t end) {
        writePositions(vertices, sphere, begin, end, runs[chunk]);
    });
    setBoundsFromRuns(mesh, runs.data(), chunks);
}

// With the faces around each vertex kept from an earlier run, each chunk
// writes its vertices' positions, then its faces, and sums the normals of
// its vertices in the same go; false, with nothing written, when the mesh
// keeps no such index or has more chunks than bounds runs are kept for.
bool writeInOnePass(Mesh& mesh, const SphereFaces& sphere, ChunkFollower* follower) {
    if (!mesh.vertexFaces || mesh.vertexFaces->chunkCount() > kMaxParallelChunks) return false;
    const VertexFaces& around = *mesh.vertexFaces;
    // On the stack, as updateBounds keeps them: nothing may fail from here.
    std::array<RunBounds, kMaxParallelChunks> runs;
    Vertex* vertices = mesh.writableVertices();
    Face* faces = mesh.writableFaces();
    const auto writeChunk = [&](size_t chunk, size_t begin, size_t end, NormalsByAxisSink sink) {
        writePositions(vertices, sphere, around.chunk(chunk).firstVertex,
                       around.chunk(chunk + 1).firstVertex, runs[chunk]);
        sphere.write(faces + begin, begin, end, sink);
    };
    const auto laterNormals = [&](Face* out, size_t begin, size_t end, NormalsByAxisSink sink) {
        sphere.write(out, begin, end, sink);
    };
    // Sphere mapping reads the normals alone, not the bounds set afterwards.
    if (!finishGeneratedMeshWritingFaces(mesh, SphereMapping, writeChunk, laterNormals, follower)) {
        return false;
    }
    setBoundsFromRuns(mesh, runs.data(), around.chunkCount());
    if (follower) follower->complete();
    return true;
}

// Positions and bounds, faces with their normals, then the vertex normals
// and u, v: in one pass when the mesh keeps its topology from an earlier run.
void writeGeometry(Mesh& mesh, const SphereShape& shape, const LongitudeTerms* longitudes,
                   const LatitudeTerms* latitudes, const BandPattern& pattern,
                   ChunkFollower* follower) {
    const SphereFaces sphere = {
        shape.segments, shape.rings, mesh.vertexCount - 1, {longitudes, latitudes}, &pattern};
    if (writeInOnePass(mesh, sphere, follower)) return;
    writeVerticesAndBounds(mesh, sphere);
    Face* faces = mesh.writableFaces();
    parallelFor(mesh.faceCount, kGrainFaces,
                [&](size_t, size_t begin, size_t end) { sphere.write(faces + begin, begin, end); });
    finishGeneratedMesh(mesh, SphereMapping);
}

// S x (R - 1) + 2 vertices and 2 x S x (R - 1) faces; false when the counts
// of a foreign file's parameters do not fit the 32-bit fields.
bool sphereCounts(const SphereShape& shape, uint32_t& vertexCount, uint32_t& faceCount) {
    const uint64_t bands = uint64_t{shape.segments} * (shape.rings - 1);
    const uint64_t vertices = bands + 2;
    const uint64_t faces = 2 * bands;
    constexpr uint64_t kLimit = std::numeric_limits<uint32_t>::max();
    if (vertices > kLimit || faces > kLimit) return false;
    vertexCount = static_cast<uint32_t>(vertices);
    faceCount = static_cast<uint32_t>(faces);
    return true;
}

void leaveEmpty(Mesh& mesh) {
    mesh.release();
    mesh.vertexCount = 0;
    mesh.faceCount = 0;
}

}  // namespace

bool sphereMeshCounts(const SphereParams& params, uint32_t& vertexCount, uint32_t& faceCount) {
    return sphereCounts(deriveShape(params), vertexCount, faceCount);
}

uint64_t sphereGeneratorScratchBytes(const SphereParams& params) {
    const SphereShape shape = deriveShape(params);
    return sizeof(LongitudeTerms) * uint64_t{shape.segments} +
           sizeof(LatitudeTerms) * (uint64_t{shape.rings} + 1) + bandPatternBytes(shape.segments);
}

bool generateSphere(Mesh& mesh, const SphereParams& params, ChunkFollower* follower) {
    const SphereShape shape = deriveShape(params);
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    if (!sphereCounts(shape, vertexCount, faceCount)) {
        leaveEmpty(mesh);
        return false;
    }
    const std::unique_ptr<LongitudeTerms[]> longitudes = longitudeTable(shape);
    BandPattern pattern;
    const uint64_t key = topologyKeyOf(kSphereTopology, shape.segments, shape.rings);
    if (!longitudes || !makeBandPattern(pattern, shape.segments, longitudes.get()) ||
        !allocateGeneratedMesh(mesh, key, vertexCount, faceCount)) {
        leaveEmpty(mesh);
        return false;
    }
    std::vector<LatitudeTerms> latitudes;
    try {
        latitudes = latitudeTable(shape);
    } catch (const std::bad_alloc&) {
        leaveEmpty(mesh);
        return false;
    }
    writeGeometry(mesh, shape, longitudes.get(), latitudes.data(), pattern, follower);
    return true;
}

}  // namespace vorpel
