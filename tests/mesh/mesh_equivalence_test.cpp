// The mesh operations run on many cores and reuse their arrays; here each is
// compared, to the bit, with a plain single pass written from the recipe, on
// random inputs large enough to be split into many chunks.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/parallel_for.h"
#include "mesh/displacement.h"
#include "mesh/mesh_math.h"
#include "mesh/normal_recalculation.h"
#include "mesh/quad_generator.h"
#include "mesh/sphere_generator.h"
#include "mesh/texture_mapping.h"
#include "mesh/vertex_faces.h"
#include "model/mesh.h"
#include "tests/support/test_random.h"
#include "texture/texture_library.h"

namespace vorpel {
namespace {

using Random = test::TestRandom;

// ---- Plain definitions -----------------------------------------------------

void plainBounds(Mesh& mesh) {
    // Both corners begin at the start constants, so an empty mesh keeps them as its bounds, and so
    // does an axis on which no coordinate gets past them. The parallel version has to give the
    // same answer in those cases.
    Vec3 maximum = {kBoundsMaxStart, kBoundsMaxStart, kBoundsMaxStart};
    Vec3 minimum = {kBoundsMinStart, kBoundsMinStart, kBoundsMinStart};
    for (uint32_t k = 0; k < mesh.vertexCount; ++k) {
        const Vec3& p = mesh.vertices[k].position;
        // The strict comparisons decide two cases. A NaN coordinate fails both tests and never
        // enters the bounds. An equal value doesn't replace the one already held, so of -0.0 and
        // 0.0 the first in vertex order stays, and the bitwise comparison tells them apart.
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

// Works in separate passes: all face normals, then zeroed vertex normals, then the sums, then
// normalizing. The sums take faces in ascending index order. Float addition depends on order, so a
// parallel sum must add the faces around a vertex in that same order to match to the bit.
void plainNormals(Mesh& mesh) {
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        Face& face = mesh.writableFaces()[f];
        face.normal = faceNormal(mesh.vertices[face.corners[0]].position,
                                 mesh.vertices[face.corners[1]].position,
                                 mesh.vertices[face.corners[2]].position);
    }
    // The vertices may hold normals from random input or an earlier run, and the next pass only
    // adds to them, so they must start from zero.
    for (uint32_t k = 0; k < mesh.vertexCount; ++k)
        mesh.writableVertices()[k].normal = {0.0f, 0.0f, 0.0f};
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face& face = mesh.faces[f];
        // A face that names one vertex twice adds its normal to that vertex twice. An index that
        // dropped the repeat would give a different sum.
        for (uint32_t corner : face.corners) {
            Vec3& n = mesh.writableVertices()[corner].normal;
            n.x += face.normal.x;
            n.y += face.normal.y;
            n.z += face.normal.z;
        }
    }
    for (uint32_t k = 0; k < mesh.vertexCount; ++k) normalize(mesh.writableVertices()[k].normal);
}

// Maps a byte to a shift of the texture coordinate: 0 gives -1, 125 gives 0 and 250 gives 1. The
// product is rounded to float first, then the subtraction runs in double because 1.0 is a double.
// Changing either type could change the last bit.
float plainOffset(uint8_t offset) {
    return static_cast<float>(static_cast<float>(offset) * 0.008f - 1.0);
}

// Scales p to its place between minimum and maximum, then shifts it. With bounds -1 and 1 and
// offset 0, p = 0.5 gives 0.75. The quotient is stored as a float before the offset is added,
// which settles where rounding happens. If both bounds equal p, the division is 0/0 and gives NaN.
float plainLinear(float p, float minimum, float maximum, float offset) {
    const float unit = (p - minimum) / (maximum - minimum);
    return unit + offset;
}

// The linear types read the bounds and the sphere type reads the vertex normals, so both must be
// up to date before the call. The extents come from the mesh's stored bounds and are not measured
// again here.
void plainMapping(Mesh& mesh) {
    const float uo = plainOffset(mesh.uOffset);
    const float vo = plainOffset(mesh.vOffset);
    const Vec3& lo = mesh.boundsMin;
    const Vec3& hi = mesh.boundsMax;
    for (uint32_t k = 0; k < mesh.vertexCount; ++k) {
        Vertex& v = mesh.writableVertices()[k];
        const Vec3& p = v.position;
        switch (mesh.mappingType) {
            case SphereMapping:
                // asin lies between -pi/2 and pi/2, and 0.31830987 is about 1/pi, so the result
                // runs from 0 to 1 before the offset. A component of 0.5 gives about 0.1667 + 0.5
                // = 0.6667. The sum is done in double and narrowed once at the end. Only the
                // normal's x and z count; y is not read.
                v.u = static_cast<float>(std::asin(double{v.normal.x}) * 0.31830987f + 0.5 + uo);
                v.v = static_cast<float>(std::asin(double{v.normal.z}) * 0.31830987f + 0.5 + vo);
                break;
            case LinearX:
                v.u = plainLinear(p.x, lo.x, hi.x, uo);
                v.v = plainLinear(p.y, lo.y, hi.y, vo);
                break;
            case LinearY:
                v.u = plainLinear(p.y, lo.y, hi.y, uo);
                v.v = plainLinear(p.z, lo.z, hi.z, vo);
                break;
            case LinearZ:
                v.u = plainLinear(p.z, lo.z, hi.z, uo);
                v.v = plainLinear(p.x, lo.x, hi.x, vo);
                break;
            // An unlisted mapping type leaves u and v as they were, so the comparison also checks
            // that nothing was written to them.
            default:
                break;
        }
    }
}

// Raises the magnitude to the power and puts the sign back afterwards, because pow of a negative
// base with a fractional exponent is NaN. With e = 0.5, t = -0.25 gives -0.5. Negative zero isn't
// below 0.0f, so it takes the positive branch.
float plainSignedPower(float t, float e) {
    const double magnitude = std::pow(std::fabs(double{t}), double{e});
    return static_cast<float>(t < 0.0f ? -magnitude : magnitude);
}

Face plainFace(uint32_t a, uint32_t b, uint32_t c) {
    // Only the corners are set here. The normal is filled in later by plainNormals, and the colour
    // stays as default construction leaves it, which expectSameMesh compares as well.
    Face face;
    face.corners[0] = a;
    face.corners[1] = b;
    face.corners[2] = c;
    return face;
}

// Rows of vertices with phi and theta advanced by repeated float addition,
// faces cap, bands, cap, then normals and sphere mapping.
void plainSphere(Mesh& mesh, const SphereParams& params) {
    const uint32_t S = params.segments;
    const uint32_t R = params.rings;
    // One vertex for each pole and S for each of the R - 1 rings between them. The two caps have S
    // faces each and the R - 2 bands 2 * S each, which adds up to 2 * S * (R - 1). For 499 by 499
    // that is 248504 vertices and 497004 faces. With R = 1 only the two poles are left and there
    // are no faces.
    ASSERT_TRUE(mesh.allocate(S * (R - 1) + 2, 2 * S * (R - 1)));
    // Integer parameters become exponents and periods: an N of 50 gives exponent 1 and a period of
    // 10000 gives 1, which together make a round sphere. The periods are divisors below, so a zero
    // would divide by zero; the cases here start at 1.
    const float e1 = static_cast<float>(params.N1) * 0.02f;
    const float e2 = static_cast<float>(params.N2) * 0.02f;
    const float ps = static_cast<float>(params.sinPeriod) * 0.0001f;
    const float pc = static_cast<float>(params.cosPeriod) * 0.0001f;
    const float dPhi = 3.1415927f / static_cast<float>(R);
    const float dTheta = 6.2831855f / static_cast<float>(S);
    uint32_t out = 0;
    float phi = -1.5707964f;
    for (uint32_t n = 0; n <= R; ++n) {
        // The quotient is rounded to float before it is widened for cos. At the first pole phi is
        // slightly past -pi/2 in float, so with period 1 the cosine is about -4.4e-8, not 0, and r
        // carries that tiny negative value into the pole's x and y.
        const float c = static_cast<float>(std::cos(double{phi / pc}));
        const float s = static_cast<float>(std::sin(double{phi / ps}));
        const float r = plainSignedPower(c, e1);
        const float z = plainSignedPower(s, e1);
        const uint32_t ringSize = n == 0 || n == R ? 1 : S;
        // The angle starts afresh on each ring, so rounding error from the repeated additions
        // builds up along one ring only. Computing k * dTheta instead would round differently and
        // break the match.
        float theta = -3.1415927f;
        for (uint32_t k = 0; k < ringSize; ++k) {
            const float ct = static_cast<float>(std::cos(double{theta}));
            const float st = static_cast<float>(std::sin(double{theta}));
            mesh.writableVertices()[out++].position = {plainSignedPower(ct, e2) * r,
                                                       plainSignedPower(st, e2) * r, z};
            theta += dTheta;
        }
        phi += dPhi;
    }
    plainBounds(mesh);
    uint32_t f = 0;
    const uint32_t last = mesh.vertexCount - 1;
    // The last face wraps round to vertex 1. For S = 3 the cap is (0,1,2), (0,2,3), (0,3,1). With
    // R = 1 there is no ring to join to the pole, so the loop must not run.
    for (uint32_t k = 0; k < S && R >= 2; ++k)
        mesh.writableFaces()[f++] = plainFace(0, k + 1, k + 1 < S ? k + 2 : 1);
    // Written as j + 3 <= R because R - 3 would wrap round to a huge unsigned number when R is
    // below 3.
    for (uint32_t j = 0; j + 3 <= R; ++j) {
        for (uint32_t k = 0; k < S; ++k) {
            // Vertex k of ring j, counted after the pole at index 0; a + S is the same column one
            // ring further on.
            const uint32_t a = 1 + j * S + k;
            if (k < S - 1) {
                mesh.writableFaces()[f++] = plainFace(a, a + S, a + S + 1);
                mesh.writableFaces()[f++] = plainFace(a, a + S + 1, a + 1);
            } else {
                // At the seam a + 1 is already the first vertex of the next ring, and a + 1 - S is
                // the first of this one. For S = 3, j = 0, k = 2, a is 3 and the faces are (3,6,4)
                // and (3,4,1).
                mesh.writableFaces()[f++] = plainFace(a, a + S, a + 1);
                mesh.writableFaces()[f++] = plainFace(a, a + 1, a + 1 - S);
            }
        }
    }
    for (uint32_t k = 0; k < S && R >= 2; ++k) {
        // Starts at the last full ring. For S = 3 and R = 3, a runs over 4, 5, 6 and the pole is
        // 7, which gives (5,4,7), (6,5,7), (4,6,7). The R >= 2 test in the loop keeps R - 2 from
        // wrapping round.
        const uint32_t a = 1 + (R - 2) * S + k;
        mesh.writableFaces()[f++] = plainFace(k < S - 1 ? a + 1 : a + 1 - S, a, last);
    }
    // Normals come before the mapping, because the sphere mapping computes u and v from them. The
    // offset byte 125 stands for a shift of zero.
    plainNormals(mesh);
    mesh.mappingType = SphereMapping;
    mesh.uOffset = mesh.vOffset = 125;
    plainMapping(mesh);
}

void plainQuad(Mesh& mesh, const QuadParams& params) {
    const uint32_t C = params.columns;
    const uint32_t R = params.rows;
    // Each of the (C - 1) * (R - 1) cells has two triangles, so 127 by 127 gives 16129 vertices
    // and 31752 faces. Columns and rows must be at least 1, or the unsigned subtractions wrap
    // round.
    ASSERT_TRUE(mesh.allocate(C * R, 2 * (C - 1) * (R - 1)));
    const float W = static_cast<float>(params.sizeX) * 0.007874016f;
    const float H = static_cast<float>(params.sizeY) * 0.007874016f;
    for (uint32_t i = 0; i < R; ++i) {
        for (uint32_t j = 0; j < C; ++j) {
            // Multiplies, then divides, then moves the centre to zero; another order could round
            // differently. Three columns land at -W/2, 0 and W/2. With a single column the
            // quotient is 0/0, so x is NaN, the bounds pass over it, and the generator has to
            // produce the same NaN bits.
            const float x = static_cast<float>(j) * W / static_cast<float>(C - 1) - W * 0.5f;
            const float y = static_cast<float>(i) * H / static_cast<float>(R - 1) - H * 0.5f;
            mesh.writableVertices()[i * C + j].position = {x, y, 0.0f};
        }
    }
    plainBounds(mesh);
    uint32_t f = 0;
    for (uint32_t i = 0; i + 1 < R; ++i) {
        for (uint32_t j = 1; j < C; ++j) {
            // a is the cell's right corner on row i and b the one above it on row i + 1. For C =
            // 3, i = 0, j = 1 they are 1 and 4, and the faces are (1,0,3) and (3,4,1), which share
            // the diagonal from 1 to 3.
            const uint32_t a = i * C + j;
            const uint32_t b = (i + 1) * C + j;
            mesh.writableFaces()[f++] = plainFace(a, a - 1, b - 1);
            mesh.writableFaces()[f++] = plainFace(b - 1, b, a);
        }
    }
    // The linear mapping reads the bounds set above, so plainBounds has to run before it. u
    // follows x and v follows y.
    plainNormals(mesh);
    mesh.mappingType = LinearX;
    mesh.uOffset = mesh.vOffset = 125;
    plainMapping(mesh);
}

// The column of t: (size - 1) x wrapUnit(t), NaN to 0, clamped, truncated.
uint32_t plainTexel(float t, uint16_t size) {
    float f = static_cast<float>(size - 1) * wrapUnit(t);
    // NaN is handled first because it would fail both clamps below, and converting a NaN to an
    // integer is undefined. For size 128, a wrapped value of 0.5 gives 63.5, which is cut to
    // column 63.
    if (std::isnan(f)) f = 0.0f;
    if (f < 0.0f) f = 0.0f;
    if (f > static_cast<float>(size - 1)) f = static_cast<float>(size - 1);
    return static_cast<uint32_t>(f);
}

// Moves each position along its vertex normal by an amount taken from the texel's summed channels.
// Normals, u and v are left alone, so the displaced mesh keeps the normals of its old shape until
// they are recalculated.
void plainDisplace(Mesh& mesh, const TextureImage& image, const DisplaceParams& params) {
    // An amount of 255 gives a scale of about 1. A full white texel sums to 765, and 765 *
    // 0.0026041667 is about 1.99, the longest move along a unit normal.
    const float scale = static_cast<float>(params.amount) * 0.003921569f;
    for (uint32_t k = 0; k < mesh.vertexCount; ++k) {
        Vertex& v = mesh.writableVertices()[k];
        const size_t x = plainTexel(v.u, image.width);
        const size_t y = plainTexel(v.v, image.height);
        // Rows of three-byte texels. In an image 128 wide, x = 5 and y = 2 starts at byte (2 * 128
        // + 5) * 3 = 783.
        const uint8_t* texel = &image.pixels[(y * image.width + x) * 3];
        const float m = static_cast<float>(texel[0] + texel[1] + texel[2]) * 0.0026041667f * scale;
        const float sign = params.operation == 0 ? 1.0f : -1.0f;
        v.position.x = sign > 0 ? v.position.x + m * v.normal.x : v.position.x - m * v.normal.x;
        v.position.y = sign > 0 ? v.position.y + m * v.normal.y : v.position.y - m * v.normal.y;
        v.position.z = sign > 0 ? v.position.z + m * v.normal.z : v.position.z - m * v.normal.z;
    }
    // The bounds can only be taken once all the positions have moved.
    plainBounds(mesh);
}

// ---- Comparison --------------------------------------------------------------

uint32_t bits(float value) { return std::bit_cast<uint32_t>(value); }

// Compares bit patterns because == would call 0.0 and -0.0 equal and would call a NaN different
// from itself. The function returns void because GoogleTest's ASSERT macros need that.
void expectSameBits(const Vec3& actual, const Vec3& expected, const char* what, uint32_t index) {
    ASSERT_EQ(bits(actual.x), bits(expected.x)) << what << " x of " << index;
    ASSERT_EQ(bits(actual.y), bits(expected.y)) << what << " y of " << index;
    ASSERT_EQ(bits(actual.z), bits(expected.z)) << what << " z of " << index;
}

// Element by element, stopping at the first difference so that a failure
// names its index.
void expectSameMesh(const Mesh& actual, const Mesh& expected) {
    // The counts are asserted first because the loops below use the actual mesh's counts to index
    // both meshes. The topology key and the index of faces around vertices are not compared.
    ASSERT_EQ(actual.vertexCount, expected.vertexCount);
    ASSERT_EQ(actual.faceCount, expected.faceCount);
    expectSameBits(actual.boundsMax, expected.boundsMax, "boundsMax", 0);
    expectSameBits(actual.boundsMin, expected.boundsMin, "boundsMin", 0);
    EXPECT_EQ(actual.mappingType, expected.mappingType);
    EXPECT_EQ(actual.uOffset, expected.uOffset);
    EXPECT_EQ(actual.vOffset, expected.vOffset);
    for (uint32_t k = 0; k < actual.vertexCount; ++k) {
        const Vertex& a = actual.vertices[k];
        const Vertex& e = expected.vertices[k];
        expectSameBits(a.position, e.position, "position", k);
        expectSameBits(a.normal, e.normal, "normal", k);
        ASSERT_EQ(bits(a.u), bits(e.u)) << "u of " << k;
        ASSERT_EQ(bits(a.v), bits(e.v)) << "v of " << k;
    }
    for (uint32_t f = 0; f < actual.faceCount; ++f) {
        const Face& a = actual.faces[f];
        const Face& e = expected.faces[f];
        for (int c = 0; c < 3; ++c) ASSERT_EQ(a.corners[c], e.corners[c]) << "face " << f;
        expectSameBits(a.normal, e.normal, "face normal", f);
        for (int c = 0; c < 4; ++c) ASSERT_EQ(bits(a.colour[c]), bits(e.colour[c])) << "face " << f;
    }
}

// Copies raw bytes, so NaN payloads and signed zeros arrive unchanged. It doesn't go through
// copyGeometry, which is itself under test. The topology key and the vertex-face index are not
// carried over; a test that needs them sets them itself.
void copyInto(Mesh& destination, const Mesh& source) {
    ASSERT_TRUE(destination.allocate(source.vertexCount, source.faceCount));
    std::memcpy(destination.writableVertices(), source.vertices.get(),
                sizeof(Vertex) * source.vertexCount);
    std::memcpy(destination.writableFaces(), source.faces.get(), sizeof(Face) * source.faceCount);
    destination.boundsMax = source.boundsMax;
    destination.boundsMin = source.boundsMin;
    destination.mappingType = source.mappingType;
    destination.uOffset = source.uOffset;
    destination.vOffset = source.vOffset;
}

// ---- Random inputs -------------------------------------------------------------

// Positions with the awkward values an evaluation can meet: signed zeros,
// NaN, values beyond the bounds' start values.
float awkwardCoordinate(Random& random) {
    switch (random.below(16)) {
        case 0:
            return 0.0f;
        case 1:
            return -0.0f;
        case 2:
            return std::numeric_limits<float>::quiet_NaN();
        case 3:
            return random.symmetric(3e7f);
        default:
            return random.symmetric(2.0f);
    }
}

Vec3 randomUnitish(Random& random) {
    Vec3 n = {random.symmetric(1.0f), random.symmetric(1.0f), random.symmetric(1.0f)};
    normalize(n);
    return n;
}

// Vertices with random positions and normals; faces that either stay near
// one another's vertices, as the generators' bands do (spread small), or name
// any vertex at all (spread 0), with some degenerate ones.
void randomMesh(Mesh& mesh, Random& random, uint32_t vertexCount, uint32_t faceCount,
                uint32_t spread) {
    ASSERT_TRUE(mesh.allocate(vertexCount, faceCount));
    for (uint32_t k = 0; k < vertexCount; ++k) {
        Vertex& v = mesh.writableVertices()[k];
        v.position = {random.symmetric(2.0f), random.symmetric(2.0f), random.symmetric(2.0f)};
        v.normal = randomUnitish(random);
        // u and v reach well beyond 0..1, so a texture lookup has to wrap them.
        v.u = random.symmetric(3.0f);
        v.v = random.symmetric(3.0f);
    }
    for (uint32_t f = 0; f < faceCount; ++f) {
        uint32_t* corners = mesh.writableFaces()[f].corners;
        // The middle of the vertices that face f may name, in proportion to its place among the
        // faces. The product needs 64 bits: 120000 faces times 60000 vertices is 7.2e9, past the
        // 32-bit range.
        const uint64_t centre = uint64_t{f} * vertexCount / faceCount;
        for (int c = 0; c < 3; ++c) {
            if (spread == 0) {
                corners[c] = random.below(vertexCount);
            } else {
                // The arithmetic is signed because the first faces can reach below vertex 0. With
                // spread 40, face 0 may land on -40, which is then clamped to 0.
                const int64_t near =
                    static_cast<int64_t>(centre) + random.between(0, 2 * spread) - spread;
                corners[c] = static_cast<uint32_t>(std::clamp<int64_t>(near, 0, vertexCount - 1));
            }
        }
        // About one face in fifty names its first vertex twice.
        if (random.below(50) == 0) corners[2] = corners[0];
    }
    mesh.mappingType = SphereMapping;
}

TEST(MeshEquivalence, SphereGeneratorMatchesThePlainRecipe) {
    Random random(1);
    // The extremes are chosen by hand. With one segment, faces repeat a corner; with one ring
    // step, there are two poles and no faces at all.
    std::vector<SphereParams> cases = {{499, 499, 50, 50, 10000, 10000},
                                       {1, 7, 50, 50, 10000, 10000},
                                       {5, 1, 50, 50, 10000, 10000},
                                       {3, 2, 200, 1, 1, 60000}};
    for (int n = 0; n < 10; ++n) {
        cases.push_back({static_cast<uint16_t>(random.between(1, 320)),
                         static_cast<uint16_t>(random.between(1, 320)),
                         static_cast<uint8_t>(random.between(1, 200)),
                         static_cast<uint8_t>(random.between(1, 200)),
                         static_cast<uint16_t>(random.between(1, 60000)),
                         static_cast<uint16_t>(random.between(1, 60000))});
    }
    // Lives through all the cases, so each run starts from arrays left by a mesh of another size.
    Mesh reused;
    for (const SphereParams& params : cases) {
        SCOPED_TRACE(testing::Message() << params.segments << " x " << params.rings << ", N "
                                        << int{params.N1} << " " << int{params.N2} << ", periods "
                                        << params.sinPeriod << " " << params.cosPeriod);
        Mesh expected;
        plainSphere(expected, params);
        Mesh fresh;
        ASSERT_TRUE(generateSphere(fresh, params));
        expectSameMesh(fresh, expected);
        // Twice into the same mesh: the second run overwrites the first's arrays.
        ASSERT_TRUE(generateSphere(reused, params));
        ASSERT_TRUE(generateSphere(reused, params));
        expectSameMesh(reused, expected);
    }
}

TEST(MeshEquivalence, QuadGeneratorMatchesThePlainRecipe) {
    Random random(2);
    std::vector<QuadParams> cases = {{127, 127, 200, 200}, {1, 255, 2, 2}, {255, 3, 200, 2}};
    for (int n = 0; n < 8; ++n) {
        cases.push_back({static_cast<uint8_t>(random.between(1, 255)),
                         static_cast<uint8_t>(random.between(1, 255)),
                         static_cast<uint8_t>(random.between(2, 200)),
                         static_cast<uint8_t>(random.between(2, 200))});
    }
    Mesh reused;
    for (const QuadParams& params : cases) {
        SCOPED_TRACE(testing::Message() << int{params.columns} << " x " << int{params.rows});
        Mesh expected;
        plainQuad(expected, params);
        ASSERT_TRUE(generateQuad(reused, params));
        expectSameMesh(reused, expected);
    }
}

// Arrays of exactly the counts a generator needs, every byte of them, the
// bounds and the mapping bytes holding values no generator writes: NaN
// floats, corners far outside the vertex array.
void poisonArrays(Mesh& mesh) {
    // The counts and the allocation stay as they are; only the contents change. All bits set makes
    // each float a NaN and each corner 4294967295.
    std::memset(static_cast<void*>(mesh.writableVertices()), 0xFF,
                sizeof(Vertex) * mesh.vertexCount);
    std::memset(static_cast<void*>(mesh.writableFaces()), 0xFF, sizeof(Face) * mesh.faceCount);
    // A NaN bound would stick if a generator went on from the old bounds, since comparisons with
    // it are false. The mapping type and offsets also differ from what the generators set.
    mesh.boundsMax = {std::nanf(""), 7.0f, 7.0f};
    mesh.boundsMin = {std::nanf(""), -7.0f, -7.0f};
    mesh.mappingType = 99;
    mesh.uOffset = 0;
    mesh.vOffset = 250;
}

void poisonArraysOfCounts(Mesh& mesh, uint32_t vertexCount, uint32_t faceCount) {
    ASSERT_TRUE(mesh.allocate(vertexCount, faceCount));
    poisonArrays(mesh);
}

// The generators allocate their arrays uninitialised; a mesh that held
// poisoned arrays of the same counts shows any field they leave unwritten
// whenever the allocator hands the same memory back.
TEST(MeshEquivalence, GeneratorsWriteEveryFieldOfTheirArrays) {
    const SphereParams kSpheres[] = {{499, 499, 50, 50, 10000, 10000},
                                     {7, 5, 13, 130, 7000, 12345},
                                     {1, 4, 50, 50, 10000, 10000},
                                     {9, 1, 50, 50, 10000, 10000}};
    for (const SphereParams& params : kSpheres) {
        SCOPED_TRACE(testing::Message() << "sphere " << params.segments << " x " << params.rings);
        Mesh expected;
        plainSphere(expected, params);
        Mesh reused;
        poisonArraysOfCounts(reused, expected.vertexCount, expected.faceCount);
        ASSERT_TRUE(generateSphere(reused, params));
        expectSameMesh(reused, expected);
        // Again over the same arrays, now with the faces around each vertex
        // kept: the faces are written range by range as the normals are summed.
        poisonArrays(reused);
        ASSERT_TRUE(generateSphere(reused, params));
        expectSameMesh(reused, expected);
    }
    const QuadParams kQuads[] = {
        {127, 127, 200, 200}, {255, 255, 9, 200}, {255, 3, 7, 4}, {1, 1, 2, 2}};
    for (const QuadParams& params : kQuads) {
        SCOPED_TRACE(testing::Message()
                     << "quad " << int{params.columns} << " x " << int{params.rows});
        Mesh expected;
        plainQuad(expected, params);
        Mesh reused;
        poisonArraysOfCounts(reused, expected.vertexCount, expected.faceCount);
        ASSERT_TRUE(generateQuad(reused, params));
        expectSameMesh(reused, expected);
        poisonArrays(reused);
        ASSERT_TRUE(generateQuad(reused, params));
        expectSameMesh(reused, expected);
    }
}

TEST(MeshEquivalence, NormalRecalculationSumsInFaceOrder) {
    struct Shape {
        const char* name;
        uint32_t vertices;
        uint32_t faces;
        uint32_t spread;  // 0: corners anywhere
    };
    // The shapes vary how many faces meet at a vertex. Seven vertices under 40000 faces get over
    // 17000 additions each, so a changed order is very likely to show in the low bits.
    const Shape kShapes[] = {
        {"BandedLikeTheGenerators", 60000, 120000, 40},
        {"CornersAnywhere", 5000, 60000, 0},
        {"FewVerticesManyFaces", 7, 40000, 3},
        {"BelowTheParallelSize", 300, 500, 10},
    };
    Random random(3);
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        Mesh actual;
        randomMesh(actual, random, shape.vertices, shape.faces, shape.spread);
        Mesh expected;
        copyInto(expected, actual);
        recalculateNormals(actual);
        plainNormals(expected);
        expectSameMesh(actual, expected);
    }
}

// Faces whose corners lie in one of the chunks the faces around each vertex
// split vertexCount vertices into, each chunk naming every one of its
// vertices; the chunks' faces come in chunk order, or mirrored (the last
// chunk's faces first).
void runLocalMesh(Mesh& mesh, Random& random, uint32_t vertexCount, uint32_t facesPerRun,
                  bool mirrored) {
    const VertexFaces::Split split = VertexFaces::splitOf(vertexCount);
    const uint32_t runs = split.count;
    // Only the positions, normals and texture coordinates of the random mesh are kept; the loop
    // below replaces all its corners.
    randomMesh(mesh, random, vertexCount, runs * facesPerRun, 1);
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const uint32_t order = f / facesPerRun;
        // With six runs and mirroring, the first block of faces names chunk 5 and the last block
        // chunk 0.
        const uint32_t run = mirrored ? runs - 1 - order : order;
        const uint32_t first = split.firstVertex(run);
        const uint32_t size = (run + 1 < runs ? split.firstVertex(run + 1) : vertexCount) - first;
        uint32_t* corners = mesh.writableFaces()[f].corners;
        // The first corner steps through the chunk in turn, so every vertex gets named as long as
        // facesPerRun is at least the chunk's size. The other two corners are random within the
        // same chunk.
        corners[0] = first + f % facesPerRun % size;
        corners[1] = first + random.below(size);
        corners[2] = first + random.below(size);
    }
}

uint32_t deferredVertices(const VertexFaces& around) {
    uint32_t count = 0;
    for (size_t c = 0; c < around.chunkCount(); ++c) {
        // A chunk's deferred vertices run from firstDeferred to its end, which is where the next
        // chunk begins. The loop therefore reads one entry past the last chunk. A chunk deferring
        // from 1990 with the next starting at 2000 adds 10.
        count += around.chunk(c + 1).firstVertex - around.chunk(c).firstDeferred;
    }
    return count;
}

// The last vertex of chunk `near` named by the next chunk's first face, and
// the last of chunk `far` by the very last face: each waits for later faces,
// the first for a few it copies, the second for every chunk.
void reachOutOfTwoChunks(Mesh& mesh, const VertexFaces::Split& split, uint32_t near, uint32_t far) {
    const uint32_t facesPerRun = mesh.faceCount / split.count;
    // Changes corners 1 and 2 only, because corner 0 is what names every vertex of a chunk.
    // Choosing the last vertex of each chunk keeps the deferred stretch to one vertex, hence the
    // expected total of 2. Both chunks must come before the last one, or nothing later would reach
    // them.
    mesh.writableFaces()[(near + 1) * facesPerRun].corners[1] = split.firstVertex(near + 1) - 1;
    mesh.writableFaces()[mesh.faceCount - 1].corners[2] = split.firstVertex(far + 1) - 1;
}

// The gather finishes a vertex right after its chunk's faces when it names
// no later ones, from a copy of the later faces when it names a few, and
// after every chunk otherwise: the same bits every way, in place and in a
// copy, whichever vertices wait, and whether the chunks are of the fixed size
// or equal shares in whole rounds of the threads.
TEST(MeshEquivalence, ChunkedGatherMatchesTheSinglePassWhateverItDefers) {
    constexpr uint32_t kVertices = 5 * VertexFaces::kChunkVertices + 1234;
    // Four rounds of the threads and one chunk more (as the largest sphere on
    // 15 cores): equal shares, unless on one thread.
    const uint32_t notInWholeRounds =
        4 * static_cast<uint32_t>(parallelThreadCount()) * VertexFaces::kChunkVertices + 100;
    enum Reach { Local, Mirrored, TwoChunksReachOut };
    struct Case {
        const char* name;
        uint32_t vertices;
        Reach reach;
    };
    const Case kCases[] = {
        {"EveryVertexInItsChunk", kVertices, Local},
        {"EveryVertexButTheLastChunksDeferred", kVertices, Mirrored},
        {"OneChunkCopiesLaterFacesOneWaits", kVertices, TwoChunksReachOut},
        {"ChunksNotInWholeRounds", notInWholeRounds, TwoChunksReachOut},
    };
    Random random(11);
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.name);
        const VertexFaces::Split split = VertexFaces::splitOf(test.vertices);
        const uint32_t lastChunk = test.vertices - split.firstVertex(split.count - 1);
        // Mirrored faces should defer everything outside the last chunk, two reaching faces
        // exactly two vertices, and local faces none.
        const uint32_t deferred = test.reach == Mirrored            ? test.vertices - lastChunk
                                  : test.reach == TwoChunksReachOut ? 2
                                                                    : 0;
        Mesh source;
        runLocalMesh(source, random, test.vertices, 3 * VertexFaces::kChunkVertices,
                     test.reach == Mirrored);
        if (test.reach == TwoChunksReachOut) reachOutOfTwoChunks(source, split, 1, 3);
        source.topologyKey = 77;  // kept index, as a generator's
        Mesh expected;
        copyInto(expected, source);
        plainNormals(expected);

        Mesh inPlace;
        copyInto(inPlace, source);
        // copyInto leaves the key out, so it is set by hand; the index is then expected to be kept
        // on the mesh.
        inPlace.topologyKey = source.topologyKey;
        recalculateNormals(inPlace);
        expectSameMesh(inPlace, expected);
        ASSERT_TRUE(inPlace.vertexFaces);
        // The normals should match whichever way a vertex is finished, so equal bits alone
        // wouldn't show that the intended way was taken. The count does.
        EXPECT_EQ(deferredVertices(*inPlace.vertexFaces), deferred);

        // A copy with the source's index, then one building its own.
        source.vertexFaces = inPlace.vertexFaces;
        // The modifier's offsets 40 and 200 mean shifts of about -0.68 and 0.6. The expected mesh
        // gets the same mapping after its normals are done, since the sphere type reads them.
        const MeshModifier mapping{TextureMapping, SphereMapping, 40, 200};
        expected.mappingType = SphereMapping;
        expected.uOffset = 40;
        expected.vOffset = 200;
        plainMapping(expected);
        // The kept index has to be tried first, because the second round clears the key and the
        // index from the source.
        for (bool kept : {true, false}) {
            SCOPED_TRACE(kept ? "kept index" : "own index");
            if (!kept) {
                source.topologyKey = 0;
                source.vertexFaces.reset();
            }
            Mesh copy;
            ASSERT_TRUE(copyWithRecalculatedNormals(copy, source, &mapping));
            expectSameMesh(copy, expected);
        }
    }
}

TEST(MeshEquivalence, BoundsKeepTheFirstOfEqualExtremes) {
    Random random(4);
    // With no vertices the bounds must come out as the start values, and a single vertex must set
    // both corners where it passes them.
    for (uint32_t count : {0u, 1u, 1000u, 100000u}) {
        SCOPED_TRACE(count);
        Mesh actual;
        randomMesh(actual, random, count, 0, 1);
        for (uint32_t k = 0; k < count; ++k) {
            actual.writableVertices()[k].position = {
                awkwardCoordinate(random), awkwardCoordinate(random), awkwardCoordinate(random)};
        }
        Mesh expected;
        copyInto(expected, actual);
        updateBounds(actual);
        plainBounds(expected);
        expectSameMesh(actual, expected);
    }
}

TEST(MeshEquivalence, MappingMatchesThePlainTable) {
    Random random(5);
    for (uint8_t type : {uint8_t{SphereMapping}, uint8_t{LinearX}, uint8_t{LinearY},
                         uint8_t{LinearZ}, uint8_t{14}}) {
        SCOPED_TRACE(int{type});
        Mesh actual;
        randomMesh(actual, random, 70000, 0, 1);
        // The linear types divide by the extent of the bounds, so these are computed before the
        // copy and both meshes map from the same ones.
        updateBounds(actual);
        actual.mappingType = type;
        actual.uOffset = static_cast<uint8_t>(random.below(256));
        actual.vOffset = static_cast<uint8_t>(random.below(256));
        Mesh expected;
        copyInto(expected, actual);
        applyMapping(actual);
        plainMapping(expected);
        expectSameMesh(actual, expected);
    }
}

TEST(MeshEquivalence, DisplacementMatchesThePlainRecipe) {
    Random random(6);
    Texture texture;
    texture.SetSize(128, 64);
    // Random bytes make neighbouring texels differ, so a lookup one column or row off changes the
    // displacement.
    for (uint8_t& byte : texture.image.pixels) byte = static_cast<uint8_t>(random.below(256));
    for (uint8_t operation : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(int{operation});
        Mesh actual;
        randomMesh(actual, random, 70000, 0, 1);
        // Gives vertices 0, 7, 14 and so on up to 693 a NaN u, which must read column 0.
        for (uint32_t k = 0; k < 100; ++k) actual.writableVertices()[k * 7].u = std::nanf("");
        Mesh expected;
        copyInto(expected, actual);
        const DisplaceParams params{operation, 0, static_cast<uint8_t>(random.between(1, 255))};
        displaceMesh(actual, &texture.image, params);
        plainDisplace(expected, texture.image, params);
        expectSameMesh(actual, expected);
    }
    // The displaced copy, split into runs of its own or into the chunks of
    // vertices its source keeps (their bounds merged in order either way).
    for (bool keepsChunks : {false, true}) {
        SCOPED_TRACE(keepsChunks ? "source's chunks" : "own runs");
        Mesh source;
        randomMesh(source, random, 70000, 140000, 40);
        // The index is built from the finished corners, so it has to come after randomMesh.
        if (keepsChunks) {
            source.topologyKey = 99;
            source.vertexFaces = VertexFaces::build(source);
        }
        Mesh expected;
        copyInto(expected, source);
        const DisplaceParams params{1, 0, 200};
        plainDisplace(expected, texture.image, params);
        Mesh copy;
        ASSERT_TRUE(copyDisplaced(copy, source, &texture.image, params, ArrayTake::Share));
        expectSameMesh(copy, expected);
    }
}

TEST(MeshEquivalence, CopyOverwritesEveryValueOfTheDestination) {
    Random random(7);
    Mesh source;
    randomMesh(source, random, 50000, 90000, 20);
    source.boundsMax = {1, 2, 3};
    source.mappingType = LinearZ;
    Mesh destination;
    randomMesh(destination, random, 50000, 90000, 0);
    // randomMesh doesn't write colours, so without this both meshes could hold the same ones and a
    // colour left uncopied would go unnoticed.
    for (uint32_t f = 0; f < destination.faceCount; ++f)
        destination.writableFaces()[f].colour[1] = 0.5f;

    ASSERT_TRUE(copyGeometry(destination, source));
    expectSameMesh(destination, source);

    // Copying a much smaller mesh over the large one checks that the counts shrink too.
    Mesh smaller;
    randomMesh(smaller, random, 10, 4, 2);
    ASSERT_TRUE(copyGeometry(destination, smaller));
    expectSameMesh(destination, smaller);
}

TEST(MeshEquivalence, BlendMatchesThePlainFormula) {
    Random random(8);
    Mesh a;
    Mesh b;
    randomMesh(a, random, 60000, 10, 2);
    randomMesh(b, random, 60000, 10, 2);
    Mesh actual;
    randomMesh(actual, random, 60000, 10, 2);
    Mesh expected;
    // Faces and mapping stay those of the destination, so the expected mesh starts as its copy;
    // only the vertices and bounds come from a and b.
    copyInto(expected, actual);
    const float t = random.unit();
    blendMeshes(actual, a, b, t);
    // With t = 0.25, 2 and 6 give 3. The equivalent (1 - t) * x + t * y can round differently, so
    // the form matters for a bitwise match.
    auto lerp = [t](float x, float y) { return x + t * (y - x); };
    auto lerp3 = [&](const Vec3& x, const Vec3& y) {
        return Vec3{lerp(x.x, y.x), lerp(x.y, y.y), lerp(x.z, y.z)};
    };
    for (uint32_t k = 0; k < expected.vertexCount; ++k) {
        const Vertex& va = a.vertices[k];
        const Vertex& vb = b.vertices[k];
        expected.writableVertices()[k] = {lerp3(va.position, vb.position),
                                          lerp3(va.normal, vb.normal), lerp(va.u, vb.u),
                                          lerp(va.v, vb.v)};
    }
    // The bounds are blended like the vertices, not measured from the blended positions, and the
    // blended normals are not normalized again.
    expected.boundsMax = lerp3(a.boundsMax, b.boundsMax);
    expected.boundsMin = lerp3(a.boundsMin, b.boundsMin);
    expectSameMesh(actual, expected);
}

}  // namespace
}  // namespace vorpel
