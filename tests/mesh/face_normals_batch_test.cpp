#include "mesh/face_normals_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "mesh/mesh_math.h"
#include "mesh/vertex_faces.h"
#include "mesh_test_support.h"

namespace vorpel {
namespace {

using Bits = testing::XorshiftBits;
constexpr uint32_t kSeed = 12345;

// Ordinary values among zeros of both signs, denormals, huge values, infinities
// and NaN, so that every lane meets what the one-at-a-time path meets.
float someFloat(Bits& bits) {
    const float specials[] = {0.0f,  -0.0f, 1e-40f,   -1e-45f,   3.0e38f, -3.0e38f, 1.0f,
                              -1.0f, 0.5f,  INFINITY, -INFINITY, NAN,     1e-30f,   -7.25f};
    if (bits.next() % 5 == 0) return specials[bits.next() % std::size(specials)];
    return static_cast<float>(static_cast<int32_t>(bits.next() >> 8) - (1 << 23)) / 65536.0f;
}

bool sameFloat(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Bit for bit, so that a failure names the face and nothing else changes;
// but any NaN for a NaN normal component: of two NaN operands a product
// keeps the first's, and for the one-at-a-time code the compiler may take
// them in either order.
void expectSameFaces(const std::vector<Face>& actual, const std::vector<Face>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t f = 0; f < actual.size(); ++f) {
        const Face& a = actual[f];
        const Face& e = expected[f];
        EXPECT_EQ(std::memcmp(a.corners, e.corners, sizeof a.corners), 0) << "face " << f;
        EXPECT_EQ(std::memcmp(a.colour, e.colour, sizeof a.colour), 0) << "face " << f;
        EXPECT_TRUE(sameFloat(a.normal.x, e.normal.x) && sameFloat(a.normal.y, e.normal.y) &&
                    sameFloat(a.normal.z, e.normal.z))
            << "face " << f << ": " << a.normal.x << " " << a.normal.y << " " << a.normal.z
            << " vs " << e.normal.x << " " << e.normal.y << " " << e.normal.z;
    }
}

// Lanes of faces [0, end) that hold a NaN of a payload no pass computes, so
// that a test sees what a pass put there and that it put nothing else.
class MarkedLanes {
  public:
    explicit MarkedLanes(uint32_t end) {
        lanes.first = 0;
        lanes.end = end;
        for (int parity = 0; parity < 2; ++parity) {
            for (int axis = 0; axis < 3; ++axis) {
                axes_[parity][axis].assign((end + 1) / 2, kMark);
                lanes.axes[parity][axis] = axes_[parity][axis].data();
            }
        }
    }

    // Faces [first, first + normals' count) hold those normals, the rest the mark.
    void expectHolds(uint32_t first, const std::vector<Face>& faces, size_t count) const {
        for (uint32_t f = 0; f < lanes.end; ++f) {
            const bool written = f >= first && f < first + count;
            const Vec3 expected = written ? faces[f - first].normal : Vec3{kMark, kMark, kMark};
            float* const* axes = lanes.axes[f % 2];
            const float actual[3] = {axes[0][f / 2], axes[1][f / 2], axes[2][f / 2]};
            const float wanted[3] = {expected.x, expected.y, expected.z};
            for (int axis = 0; axis < 3; ++axis) {
                const bool marked = testing::bitsOf(actual[axis]) == testing::bitsOf(kMark);
                EXPECT_TRUE(written ? sameFloat(actual[axis], wanted[axis]) && !marked : marked)
                    << "lanes' face " << f << " axis " << axis;
            }
        }
    }

    NormalsByAxis lanes;

  private:
    static inline const float kMark = std::bit_cast<float>(uint32_t{0x7fc0beef});
    std::vector<float> axes_[2][3];
};

// Every path against faceNormal one face at a time, over runs of every length
// up to past two sixteen-face steps: corners anywhere, corners repeated and
// corners on one line (zero area), positions with the values above; each
// face's corners and colour (not white) must stay as they were, in place and
// in a copy.
TEST(FaceNormals, EveryPathGivesTheBitsOfOneAtATime) {
    Bits bits{kSeed};
    std::vector<Vertex> vertices(64);
    for (Vertex& vertex : vertices) {
        vertex.position = {someFloat(bits), someFloat(bits), someFloat(bits)};
        vertex.normal = {someFloat(bits), someFloat(bits), someFloat(bits)};
        vertex.u = someFloat(bits);
        vertex.v = someFloat(bits);
    }
    // Vertices 0, 1, 2 on one line.
    vertices[0].position = {1.0f, 2.0f, 3.0f};
    vertices[1].position = {2.0f, 4.0f, 6.0f};
    vertices[2].position = {3.0f, 6.0f, 9.0f};
    for (size_t count = 0; count <= 40; ++count) {
        std::vector<Face> input(count);
        for (Face& face : input) {
            const uint32_t pick = bits.next() % 4;
            const uint32_t a = bits.next() % vertices.size();
            const uint32_t b = pick == 0 ? a : bits.next() % vertices.size();
            const uint32_t c = pick == 1 ? b : bits.next() % vertices.size();
            face.corners[0] = pick == 2 ? 0 : a;
            face.corners[1] = pick == 2 ? 1 : b;
            face.corners[2] = pick == 2 ? 2 : c;
            face.normal = {someFloat(bits), someFloat(bits), someFloat(bits)};
            for (float& channel : face.colour) channel = someFloat(bits);
        }
        std::vector<Face> expected = input;
        for (Face& face : expected) {
            face.normal =
                faceNormal(vertices[face.corners[0]].position, vertices[face.corners[1]].position,
                           vertices[face.corners[2]].position);
        }
        for (InstructionSet path : supportedInstructionSets()) {
            SCOPED_TRACE("count " + std::to_string(count) + " " + instructionSetName(path));
            // The normals by axis too, from an even and an odd face of the lanes.
            const uint32_t first = 3 + count % 2;
            MarkedLanes lanes(first + 44);
            std::vector<Face> inPlace = input;
            faceNormalsOn(path, inPlace.data(), inPlace.data(), count, vertices.data(),
                          {&lanes.lanes, first});
            expectSameFaces(inPlace, expected);
            lanes.expectHolds(first, expected, count);
            // Into another array, from faces that must stay as they were.
            std::vector<Face> copied(count, Face{});
            const std::vector<Face> from = input;
            faceNormalsOn(path, copied.data(), from.data(), count, vertices.data());
            expectSameFaces(copied, expected);
            expectSameFaces(from, input);
        }
    }
}

// Faces along rows, each face's corners those of the face two before it plus
// one: the even and the odd faces' corners apart, shared as a quad's
// diagonal is, or one vertex (zero area); a sphere's band and a quad's row,
// whose runs of corners start a vertex apart; rows that meet inside a block, a
// face that breaks one, a row block that starts at a row's odd face. Every
// path, from starts on and off the blocks' bounds, in place and in a copy,
// with the normals by axis, against one face at a time; the index finds the
// row blocks the corners make.
TEST(FaceNormals, RowBlocksGiveTheBitsOfOneAtATime) {
    constexpr uint32_t kVertices = 200;
    constexpr uint32_t kFaces = 296;
    Bits bits{kSeed};
    Mesh mesh;
    ASSERT_TRUE(mesh.allocate(kVertices, kFaces));
    for (uint32_t k = 0; k < kVertices; ++k) {
        mesh.writableVertices()[k] = {{someFloat(bits), someFloat(bits), someFloat(bits)},
                                      {someFloat(bits), someFloat(bits), someFloat(bits)},
                                      someFloat(bits),
                                      someFloat(bits)};
    }
    struct Row {
        uint32_t even[3], odd[3];
        uint32_t faces;
    };
    const Row rows[] = {{{0, 40, 41}, {0, 41, 1}, 70},  // a sphere's band
                        {{3, 90, 17}, {60, 2, 33}, 65},
                        {{5, 5, 5}, {5, 5, 5}, 65},
                        {{101, 100, 140}, {140, 141, 101}, 96}};  // a quad's row
    Face* faces = mesh.writableFaces();
    uint32_t f = 0;
    for (const Row& row : rows) {
        for (uint32_t i = 0; i < row.faces; ++i, ++f) {
            const uint32_t* firsts = i % 2 == 0 ? row.even : row.odd;
            for (int j = 0; j < 3; ++j) faces[f].corners[j] = firsts[j] + i / 2;
            faces[f].normal = {someFloat(bits), someFloat(bits), someFloat(bits)};
            for (float& channel : faces[f].colour) channel = someFloat(bits);
        }
    }
    faces[100].corners[1] = 7;
    const std::shared_ptr<const VertexFaces> around = VertexFaces::build(mesh);
    for (uint32_t block = 0; block * 32 < kFaces; ++block) {
        EXPECT_EQ(around->rowsFrom(0).isRowBlock(32 * block),
                  block == 0 || block == 1 || block == 5 || block == 7 || block == 8)
            << "block " << block;
    }
    const std::vector<Face> input(faces, faces + kFaces);
    std::vector<Face> expected = input;
    for (Face& face : expected) {
        face.normal = faceNormal(mesh.vertices[face.corners[0]].position,
                                 mesh.vertices[face.corners[1]].position,
                                 mesh.vertices[face.corners[2]].position);
    }
    const struct {
        uint32_t first, end;
    } passes[] = {{0, kFaces}, {1, kFaces}, {31, 192},  {32, 64},
                  {37, 161},   {160, 192},  {150, 199}, {224, 288}};
    for (const auto& pass : passes) {
        const uint32_t count = pass.end - pass.first;
        const FaceRows passRows = around->rowsFrom(pass.first);
        std::vector<Face> wanted(expected.begin() + pass.first, expected.begin() + pass.end);
        for (InstructionSet path : supportedInstructionSets()) {
            SCOPED_TRACE("faces " + std::to_string(pass.first) + "-" + std::to_string(pass.end) +
                         " " + instructionSetName(path));
            const uint32_t laneFirst = pass.first % 3;
            MarkedLanes lanes(laneFirst + count + 2);
            std::vector<Face> inPlace = input;
            faceNormalsOn(path, inPlace.data() + pass.first, inPlace.data() + pass.first, count,
                          mesh.vertices.get(), {&lanes.lanes, laneFirst}, passRows);
            std::vector<Face> whole = input;
            std::copy(wanted.begin(), wanted.end(), whole.begin() + pass.first);
            expectSameFaces(inPlace, whole);
            lanes.expectHolds(laneFirst, wanted, count);
            std::vector<Face> copied(count, Face{});
            faceNormalsOn(path, copied.data(), input.data() + pass.first, count,
                          mesh.vertices.get(), {}, passRows);
            expectSameFaces(copied, wanted);
        }
    }
}

// A band of 24 faces (12 quads), its longitude terms with the values above,
// some faces with all three corners at one longitude (zero area) and rings
// that are the same ring in one case.
struct BandFixture {
    static constexpr size_t kFaces = 24;
    std::vector<float> terms = std::vector<float>(6 * kFaces);
    std::vector<uint32_t> offsets = std::vector<uint32_t>(3 * kFaces);
    BandFaces band = {};

    explicit BandFixture(Bits& bits) {
        for (float& term : terms) term = someFloat(bits);
        for (uint32_t& offset : offsets) offset = bits.next() % 1000;
        for (int j = 0; j < 3; ++j) {
            band.cosines[j] = terms.data() + j * kFaces;
            band.sines[j] = terms.data() + (3 + j) * kFaces;
            band.offsets[j] = offsets.data() + j * kFaces;
        }
        for (size_t i = 0; i < kFaces; i += 5) {
            for (int j = 1; j < 3; ++j) {
                terms[j * kFaces + i] = terms[i];
                terms[(3 + j) * kFaces + i] = terms[3 * kFaces + i];
            }
        }
        band.firstVertex = 0xFFFFFF00u;  // with the offsets, some corners wrap past 2^32
    }
};

Vec3 pointAt(float c, float s, RingTerms ring) { return {c * ring.r, s * ring.r, ring.z}; }

// Every path against the band's faces one at a time, written from the
// contract: from every first face (odd and even) every length to the band's
// end, into a buffer whose faces past the range must stay untouched.
TEST(BandFaces, EveryPathGivesTheBitsOfOneAtATime) {
    Bits bits{kSeed};
    BandFixture fixture(bits);
    BandFaces& band = fixture.band;
    const RingTerms rings[][2] = {
        {{0.75f, 0.5f}, {0.5f, -0.25f}},
        {{someFloat(bits), someFloat(bits)}, {someFloat(bits), someFloat(bits)}},
        {{0.5f, 0.125f}, {0.5f, 0.125f}}};
    for (const auto& ring : rings) {
        band.upper = ring[0];
        band.lower = ring[1];
        for (size_t begin = 0; begin <= BandFixture::kFaces; ++begin) {
            for (size_t end = begin; end <= BandFixture::kFaces; ++end) {
                Face untouched;
                untouched.normal = {NAN, NAN, NAN};
                std::vector<Face> expected(end - begin + 3, untouched);
                for (size_t i = begin; i < end; ++i) {
                    Face& face = expected[i - begin];
                    face = Face{};
                    const RingTerms third = i % 2 == 1 ? band.upper : band.lower;
                    const RingTerms onRing[3] = {band.upper, band.lower, third};
                    Vec3 points[3];
                    for (int j = 0; j < 3; ++j) {
                        face.corners[j] = band.firstVertex + band.offsets[j][i];
                        points[j] = pointAt(band.cosines[j][i], band.sines[j][i], onRing[j]);
                    }
                    face.normal = faceNormal(points[0], points[1], points[2]);
                }
                for (InstructionSet path : supportedInstructionSets()) {
                    SCOPED_TRACE("faces " + std::to_string(begin) + " to " + std::to_string(end) +
                                 " " + instructionSetName(path));
                    std::vector<Face> actual(expected.size(), untouched);
                    const uint32_t first = static_cast<uint32_t>(1 + end % 2);
                    MarkedLanes lanes(first + BandFixture::kFaces);
                    writeBandFacesOn(path, actual.data(), band, begin, end, {&lanes.lanes, first});
                    expectSameFaces(actual, expected);
                    lanes.expectHolds(first, expected, end - begin);
                }
            }
        }
    }
}

}  // namespace
}  // namespace vorpel
