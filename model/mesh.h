#pragma once
// Triangle geometry: the output of evaluating the mesh stack.

#include <cstdint>
#include <memory>

namespace vorpel {

// Trivial so that vertex arrays can be allocated without a zeroing pass.
struct Vec3 {
    float x, y, z;
};

struct Vertex {
    Vec3 position;
    Vec3 normal;  // unit length or the zero vector
    float u, v;
};

struct Face {
    uint32_t corners[3] = {0, 0, 0};
    Vec3 normal = {0.0f, 0.0f, 0.0f};
    // Opaque white: the colour the textured render modes set before drawing.
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// Geometry arrays are raw storage, so that an array whose every element the
// caller writes is not first filled by one thread: Vertex is trivial and Face
// an aggregate, both trivially destructible, so the storage holds them as it is.
struct GeometryArrayDeleter {
    void operator()(void* array) const noexcept { ::operator delete(array); }
};
template <typename Element>
using GeometryArray = std::unique_ptr<Element[], GeometryArrayDeleter>;

inline constexpr float kBoundsMaxStart = -9999999.0f;
inline constexpr float kBoundsMinStart = 9999999.0f;

enum MappingType : uint8_t {
    SphereMapping = 10,
    LinearX = 11,
    LinearY = 12,
    LinearZ = 13,
};

inline constexpr uint8_t kNoOffset = 125;

// The faces around each vertex, derived from the corners alone (see
// mesh/vertex_faces.h).
class VertexFaces;

// Owns its vertex and face arrays exclusively; not copyable (see copyGeometry).
class Mesh {
  public:
    Mesh() = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    virtual ~Mesh() = default;

    // Frees both arrays and the derived faces around each vertex; counts,
    // bounds and mapping bytes stay as they were.
    void release();

    // Frees both arrays and gives every field the value of a new mesh: counts
    // 0, start bounds, SphereMapping with no offsets.
    void reset();

    // Frees the arrays and allocates new ones of the given counts: vertices
    // uninitialised, faces as new faces. On allocation failure the mesh is
    // left empty (counts 0, no arrays) and false is returned.
    bool allocate(uint32_t newVertexCount, uint32_t newFaceCount);

    // As allocate, but the faces are left uninitialised too: for callers that
    // then write every vertex and every face in full. Arrays that already
    // have these counts are kept (their old values count as uninitialised).
    bool allocateForOverwrite(uint32_t newVertexCount, uint32_t newFaceCount);

    // Vertices and faces that really exist: 0 when the arrays were released.
    uint32_t liveVertexCount() const { return vertices ? vertexCount : 0; }
    uint32_t liveFaceCount() const { return faces ? faceCount : 0; }

    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    Vec3 boundsMax = {kBoundsMaxStart, kBoundsMaxStart, kBoundsMaxStart};
    Vec3 boundsMin = {kBoundsMinStart, kBoundsMinStart, kBoundsMinStart};
    uint8_t mappingType = SphereMapping;
    uint8_t uOffset = kNoOffset;
    uint8_t vOffset = kNoOffset;
    GeometryArray<Vertex> vertices;
    GeometryArray<Face> faces;
    // Which corners the faces hold: a generator's key for the shape it wrote
    // (0 when no generator vouches for them), and the faces around each
    // vertex derived from them once, shared by the copies of this mesh while
    // its faces keep those corners. New arrays clear both.
    uint64_t topologyKey = 0;
    std::shared_ptr<const VertexFaces> vertexFaces;
    // A number no earlier content of any mesh had: renewed whenever the arrays
    // are allocated, kept for overwriting or released, so that whoever wrote
    // the mesh can tell later that it still holds what was written.
    uint64_t contentSerial = 0;
};

// Deep copy of counts, bounds, mapping state and both arrays into destination.
// A source whose arrays were released copies as counts 0. On allocation
// failure the destination is left empty and false is returned.
bool copyGeometry(Mesh& destination, const Mesh& source);

// copyGeometry but for both arrays' values: both are allocated and left for
// the caller to write in full. Same failure as copyGeometry.
bool copyGeometryButArrays(Mesh& destination, const Mesh& source);

// copyGeometry but for the vertex values: the vertex array is allocated and
// left for the caller to write in full (a copy that changes the vertices on
// the way, in one pass). Same failure as copyGeometry.
bool copyGeometryButVertices(Mesh& destination, const Mesh& source);

// Exchanges everything a and b hold: counts, bounds, mapping state, both
// arrays and what is derived from them (the topology key, the faces around
// each vertex, the content serial), so that either can take the other's
// geometry back without a copy. Every field of Mesh belongs here.
void swapGeometry(Mesh& a, Mesh& b) noexcept;

// Blends the eight vertex values and the six bounds of a and b into destination:
// value = a + t * (b - a), single precision. Faces, counts and mapping bytes of
// destination are kept. Only vertices present in all three meshes are written.
void blendMeshes(Mesh& destination, const Mesh& a, const Mesh& b, float t);

}  // namespace vorpel
