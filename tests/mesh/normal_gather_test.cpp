#include "mesh/normal_gather.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "mesh/generator_steps.h"
#include "mesh/mesh_math.h"
#include "mesh_test_support.h"

namespace vorpel {
namespace {

using testing::bitsOf;

constexpr uint32_t kVertices = 75;
constexpr uint32_t kFaces = 150;
constexpr uint32_t kFirstCopied = 100;

uint32_t nextRandom(uint32_t& state) {  // xorshift: every bit varies
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Components among zeros of both signs, denormals, huge and non-finite
// values and ordinary ones of mixed magnitudes, so that a sum in another
// order or from -0 shows in its bits.
float randomComponent(uint32_t& state) {
    const float specials[] = {0.0f, -0.0f,     -0.0f,    1e-40f, -1e-45f, 3.0e38f,
                              1.0f, -INFINITY, INFINITY, NAN,    1e-8f,   -7.25f};
    if (nextRandom(state) % 3 == 0) return specials[nextRandom(state) % std::size(specials)];
    const int32_t mantissa = static_cast<int32_t>(nextRandom(state) >> 8) - (1 << 23);
    return std::ldexp(static_cast<float>(mantissa), static_cast<int>(nextRandom(state) % 40) - 43);
}

Vec3 randomNormal(uint32_t& state) {
    if (nextRandom(state) % 8 == 0) return {-0.0f, -0.0f, -0.0f};
    return {randomComponent(state), randomComponent(state), randomComponent(state)};
}

// Vertex 0 names 40 faces (a pole), vertex 7 is named twice by one face,
// every vertex k with k % 9 == 4 and the last five name none; the rest are
// corners of random faces, a handful each, so lists of one to a dozen faces
// meet in one group of lanes.
void buildMesh(Mesh& mesh, uint32_t& state) {
    ASSERT_TRUE(mesh.allocate(kVertices, kFaces));
    Vertex* vertices = mesh.writableVertices();
    for (uint32_t k = 0; k < kVertices; ++k) {
        vertices[k] = {{1.0f * k, 2.0f, 3.0f}, {5.0f, 5.0f, 5.0f}, 0.25f, 0.75f};
    }
    auto namedCorner = [&state] {
        uint32_t k;
        do {
            k = 1 + nextRandom(state) % (kVertices - 6);
        } while (k % 9 == 4);
        return k;
    };
    Face* faces = mesh.writableFaces();
    for (uint32_t f = 0; f < kFaces; ++f) {
        const bool pole = f % 4 == 1 && f / 4 < 40;
        faces[f].corners[0] = namedCorner();
        faces[f].corners[1] = pole ? 0 : namedCorner();
        faces[f].corners[2] = namedCorner();
        faces[f].normal = randomNormal(state);
    }
    faces[20].corners[0] = 7;
    faces[20].corners[2] = 7;
}

// One pass over the faces, corners first to third, each sum from +0; faces
// from `later.first` on read from `later.copy`.
std::vector<Vec3> sumsInFaceOrder(const Mesh& mesh, LaterNormals later) {
    std::vector<Vec3> sums(mesh.vertexCount, {0.0f, 0.0f, 0.0f});
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Vec3& n = f < later.first ? mesh.faces[f].normal : later.copy[f - later.first].normal;
        for (uint32_t corner : mesh.faces[f].corners) addNormal(sums[corner], n);
    }
    return sums;
}

// Bits, except that any NaN stands for any other: which operand's NaN a sum
// of two keeps is the compiler's choice (it may swap the operands of an
// addition), in the one pass as in the paths.
void expectSameSum(const Vec3& actual, const Vec3& expected) {
    const float a[3] = {actual.x, actual.y, actual.z};
    const float e[3] = {expected.x, expected.y, expected.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::isnan(a[axis]) && std::isnan(e[axis])) continue;
        EXPECT_EQ(bitsOf(a[axis]), bitsOf(e[axis]))
            << "axis " << axis << ": " << a[axis] << " vs " << e[axis];
    }
}

struct Range {
    size_t begin, end;
};

// The vertices in range hold the expected normals, the rest what they held;
// nothing else of any vertex changed.
void expectOnlyNormalsWritten(const std::vector<Vertex>& vertices,
                              const std::vector<Vertex>& before, const std::vector<Vec3>& expected,
                              Range range) {
    for (uint32_t k = 0; k < vertices.size(); ++k) {
        SCOPED_TRACE(k);
        const bool summed = k >= range.begin && k < range.end;
        expectSameSum(vertices[k].normal, summed ? expected[k] : before[k].normal);
        testing::expectSameBits(vertices[k].position, before[k].position);
        EXPECT_EQ(bitsOf(vertices[k].u), bitsOf(before[k].u));
        EXPECT_EQ(bitsOf(vertices[k].v), bitsOf(before[k].v));
    }
}
// Whole groups, tails of every kind, a start inside a group, nothing.
const Range kRanges[] = {{0, kVertices}, {1, kVertices}, {0, 17}, {3, 19}, {16, 32},
                         {9, 9},         {74, 75},       {0, 8},  {5, 12}};

// Every path the processor has against the one pass: the bits of each sum,
// and of each sum normalized, with and without a copy of the later faces,
// and nothing written outside the vertices asked for nor beside their
// normals.
TEST(SumFaceNormals, EveryPathGivesTheSumsOfOnePassInFaceOrder) {
    uint32_t state = 2024;
    Mesh mesh;
    buildMesh(mesh, state);
    const std::shared_ptr<const VertexFaces> around = VertexFaces::build(mesh);
    ASSERT_GT(around->first(1) - around->first(0), 12u);
    // The copy differs from the faces it stands for, which are never read.
    std::vector<Face> copy(mesh.faces.get() + kFirstCopied, mesh.faces.get() + kFaces);
    for (Face& face : copy) face.normal = randomNormal(state);
    Face* faces = mesh.writableFaces();
    for (uint32_t f = kFirstCopied; f < kFaces; ++f) faces[f].normal = {NAN, NAN, NAN};
    const std::vector<Vertex> before(mesh.vertices.get(), mesh.vertices.get() + kVertices);

    for (const LaterNormals later : {LaterNormals{}, LaterNormals{copy.data(), kFirstCopied}}) {
        const std::vector<Vec3> sums = sumsInFaceOrder(mesh, later);
        std::vector<Vec3> units = sums;
        for (Vec3& unit : units) normalize(unit);
        for (const bool normalized : {false, true}) {
            const std::vector<Vec3>& expected = normalized ? units : sums;
            for (const Range& range : kRanges) {
                for (InstructionSet path : supportedInstructionSets()) {
                    SCOPED_TRACE(std::string(instructionSetName(path)) +
                                 (later.copy ? " copy" : "") + (normalized ? " normalized" : "") +
                                 " vertices " + std::to_string(range.begin) + ".." +
                                 std::to_string(range.end));
                    std::vector<Vertex> vertices = before;
                    if (normalized) {
                        sumAndNormalizeOn(path, vertices.data(), *around, mesh.faces.get(),
                                          range.begin, range.end, later);
                    } else {
                        sumFaceNormalsOn(path, vertices.data(), *around, mesh.faces.get(),
                                         range.begin, range.end, later);
                    }
                    expectOnlyNormalsWritten(vertices, before, expected, range);
                }
            }
        }
    }
}

// A grid of kColumns x kRows quads, two faces each, row by row: the inner
// vertices of a row of vertices list six faces, each two on from the
// previous vertex's. One face of the middle row has a corner moved, which
// breaks that row's run in two and leaves vertices of other lists beside it.
constexpr uint32_t kColumns = 45;
constexpr uint32_t kRows = 4;

void buildGrid(Mesh& mesh, uint32_t& state) {
    constexpr uint32_t kRowVertices = kColumns + 1;
    ASSERT_TRUE(mesh.allocate(kRowVertices * (kRows + 1), 2 * kColumns * kRows));
    Vertex* vertices = mesh.writableVertices();
    for (uint32_t k = 0; k < mesh.vertexCount; ++k) {
        vertices[k] = {{1.0f * k, 2.0f, 3.0f}, {5.0f, 5.0f, 5.0f}, 0.25f, 0.75f};
    }
    Face* faces = mesh.writableFaces();
    for (uint32_t row = 0; row < kRows; ++row) {
        for (uint32_t column = 0; column < kColumns; ++column) {
            const uint32_t corner = row * kRowVertices + column;
            Face* quad = faces + 2 * (row * kColumns + column);
            quad[0] = makeFace(corner, corner + kRowVertices, corner + kRowVertices + 1);
            quad[1] = makeFace(corner, corner + kRowVertices + 1, corner + 1);
            quad[0].normal = randomNormal(state);
            quad[1].normal = randomNormal(state);
        }
    }
    faces[2 * (2 * kColumns + 20) + 1].corners[2] = 0;
    // Vertex 77 (row 1, column 31) among faces that are all -0: a zero sum,
    // the zero vector once normalized.
    for (uint32_t row = 0; row < 2; ++row) {
        for (uint32_t column = 30; column < 32; ++column) {
            Face* quad = faces + 2 * (row * kColumns + column);
            quad[0].normal = quad[1].normal = {-0.0f, -0.0f, -0.0f};
        }
    }
}

// The index's runs, and every path with lanes of the faces against the one
// pass: whether lanes hold every face, miss some at either end, or were
// filled in two parts, the second from a copy of the later faces that the
// sums also read; for ranges that start and end inside runs.
TEST(SumFaceNormals, RunsFromLanesGiveTheSumsOfOnePassInFaceOrder) {
    uint32_t state = 77;
    Mesh mesh;
    buildGrid(mesh, state);
    const uint32_t faceCount = mesh.faceCount;
    const std::shared_ptr<const VertexFaces> around = VertexFaces::build(mesh);
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    for (const VertexFaces::Run& run : around->runs())
        runs.emplace_back(run.firstVertex, run.count);
    const std::vector<std::pair<uint32_t, uint32_t>> expectedRuns = {
        {47, 44}, {93, 20}, {114, 23}, {139, 44}};
    EXPECT_EQ(runs, expectedRuns);

    constexpr uint32_t kMiddle = 151;  // odd: the copy's lanes start at an odd offset
    std::vector<Face> copy(mesh.faces.get() + kMiddle, mesh.faces.get() + faceCount);
    for (Face& face : copy) face.normal = randomNormal(state);
    const std::vector<Vertex> before(mesh.vertices.get(), mesh.vertices.get() + mesh.vertexCount);
    std::vector<float> storage[2][3];
    const auto lanesOf = [&](uint32_t first, uint32_t end) {
        NormalsByAxis lanes{first, end, {}};
        for (int parity = 0; parity < 2; ++parity) {
            for (int axis = 0; axis < 3; ++axis) {
                storage[parity][axis].assign((end - first + 1) / 2, NAN);
                lanes.axes[parity][axis] = storage[parity][axis].data();
            }
        }
        return lanes;
    };
    const Range ranges[] = {{0, mesh.vertexCount}, {50, 90}, {60, 75}, {100, 140}, {140, 156}};
    for (const bool copied : {false, true}) {
        const LaterNormals later = copied ? LaterNormals{copy.data(), kMiddle} : LaterNormals{};
        std::vector<Vec3> units = sumsInFaceOrder(mesh, later);
        for (Vec3& unit : units) normalize(unit);
        // Lanes that end at face 155 hold the faces of the sixteen from vertex 63
        // but for the last one.
        for (const Range window :
             {Range{0, faceCount}, Range{40, faceCount}, Range{0, 300}, Range{0, 155}}) {
            const NormalsByAxis lanes = lanesOf(window.begin, window.end);
            if (copied) {
                fillNormalsByAxis(lanes, window.begin, kMiddle, mesh.faces.get() + window.begin);
                fillNormalsByAxis(lanes, kMiddle, window.end, copy.data());
            } else {
                fillNormalsByAxis(lanes, window.begin, window.end, mesh.faces.get() + window.begin);
            }
            for (const Range& range : ranges) {
                for (InstructionSet path : supportedInstructionSets()) {
                    SCOPED_TRACE(std::string(instructionSetName(path)) + (copied ? " copy" : "") +
                                 " lanes " + std::to_string(window.begin) + ".." +
                                 std::to_string(window.end) + " vertices " +
                                 std::to_string(range.begin) + ".." + std::to_string(range.end));
                    std::vector<Vertex> vertices = before;
                    sumAndNormalizeOn(path, vertices.data(), *around, mesh.faces.get(), range.begin,
                                      range.end, later, &lanes);
                    expectOnlyNormalsWritten(vertices, before, units, range);
                }
            }
        }
    }
}

// A sum that starts from +0 stays +0 on faces whose normals are all -0.
TEST(SumFaceNormals, NegativeZeroNormalsSumToPositiveZero) {
    Mesh mesh;
    ASSERT_TRUE(mesh.allocate(3, 2));
    Face* faces = mesh.writableFaces();
    for (Face& face : std::span(faces, 2)) {
        face.corners[0] = 0;
        face.corners[1] = 1;
        face.corners[2] = 1;
        face.normal = {-0.0f, -0.0f, -0.0f};
    }
    const std::shared_ptr<const VertexFaces> around = VertexFaces::build(mesh);
    for (InstructionSet path : supportedInstructionSets()) {
        SCOPED_TRACE(instructionSetName(path));
        Vertex vertices[3] = {};
        for (Vertex& v : vertices) v.normal = {-1.0f, -1.0f, -1.0f};
        sumFaceNormalsOn(path, vertices, *around, faces, 0, 3);
        for (const Vertex& v : vertices) {
            EXPECT_EQ(bitsOf(v.normal.x), 0u);
            EXPECT_EQ(bitsOf(v.normal.y), 0u);
            EXPECT_EQ(bitsOf(v.normal.z), 0u);
        }
    }
}

}  // namespace
}  // namespace vorpel
