#pragma once
// Triangle geometry: the output of evaluating the mesh stack.

#include <cstddef>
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

class Mesh;

// How a copy of a mesh takes one of its source's arrays.
enum class ArrayTake : uint8_t {
    Copy,       // copied into an array of the destination's own
    Share,      // the source's array itself, for a destination that will not write it
    Overwrite,  // an array of the destination's own, left for the caller to write in full
};

// A vertex or face array that several meshes may hold at once: a stage that
// leaves an array of its input unchanged holds its input's instead of a copy.
// Through it the array is only read; it is written only through
// Mesh::writableVertices / writableFaces, which first give the mesh an array
// of its own while another holds this one. Copying it shares the array.
template <typename Element>
class GeometryArray {
  public:
    GeometryArray() = default;

    const Element* get() const { return storage_.get(); }
    const Element& operator[](size_t index) const { return storage_[index]; }
    explicit operator bool() const { return storage_ != nullptr; }
    bool operator==(std::nullptr_t) const { return storage_ == nullptr; }
    // Elements the array was allocated with (0 when there is none).
    uint32_t size() const { return storage_ ? size_ : 0; }
    // Whether no other holder shares the array.
    bool heldAlone() const { return storage_.use_count() == 1; }
    bool sameArray(const GeometryArray& other) const { return storage_ == other.storage_; }
    void reset() { storage_.reset(); }

  private:
    friend class Mesh;
    friend bool takeGeometry(Mesh&, const Mesh&, ArrayTake, ArrayTake);

    // Holds count elements that no other holder shares: the array held, when
    // it is held alone with that count, or else a new uninitialised one.
    // False on allocation failure (the array is then empty).
    bool own(uint32_t count);
    // The array to write, made private first when shared: a copy of its
    // values when keepValues, else uninitialised. Null when there is none or
    // the private one could not be had (the array is then empty).
    Element* writable(bool keepValues);
    // This holder's array as `take` asks of source's; count: source's live count.
    bool take(const GeometryArray& source, uint32_t count, ArrayTake take);

    std::shared_ptr<Element[]> storage_;
    uint32_t size_ = 0;
};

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

// Holds its vertex and face arrays, alone or shared with other meshes (see
// GeometryArray); counts, bounds and mapping bytes are its own. Not copyable
// (see copyGeometry and shareGeometry).
class Mesh {
  public:
    Mesh() = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    virtual ~Mesh() = default;

    // Lets go of both arrays and the derived faces around each vertex (an
    // array is freed with its last holder); counts, bounds and mapping bytes
    // stay as they were.
    void release();

    // Releases both arrays and gives every field the value of a new mesh:
    // counts 0, start bounds, SphereMapping with no offsets.
    void reset();

    // Releases the arrays and allocates new ones of the given counts, held
    // alone: vertices uninitialised, faces as new faces. On allocation failure
    // the mesh is left empty (counts 0, no arrays) and false is returned.
    bool allocate(uint32_t newVertexCount, uint32_t newFaceCount);

    // As allocate, but the faces are left uninitialised too: for callers that
    // then write every vertex and every face in full. An array that already
    // has its count and that no other mesh holds is kept (its old values
    // count as uninitialised).
    bool allocateForOverwrite(uint32_t newVertexCount, uint32_t newFaceCount);

    // The arrays to write: when another mesh holds one, this mesh first takes
    // a private copy of it, so that no write reaches another mesh. Call it
    // before handing the array to other threads; on an array held alone it
    // only reads and may be called from any thread. Null when the mesh has no
    // such array, or when the copy could not be allocated (the array is then
    // released, so that the live count is 0).
    Vertex* writableVertices();
    Face* writableFaces();

    // writableVertices for a caller that then writes every vertex: a private
    // array taken in place of a shared one is left uninitialised, not copied.
    Vertex* verticesToOverwrite();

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
    GeometryArray<Vertex> vertices;  // read here; written through writableVertices
    GeometryArray<Face> faces;       // read here; written through writableFaces
    // Which corners the faces hold: a generator's key for the shape it wrote
    // (0 when no generator vouches for them), and the faces around each
    // vertex derived from them once, shared by the copies of this mesh while
    // its faces keep those corners. New arrays clear both.
    uint64_t topologyKey = 0;
    std::shared_ptr<const VertexFaces> vertexFaces;
    // A number no earlier content of any mesh had: renewed whenever the arrays
    // are allocated, kept for overwriting, shared or released, so that whoever
    // wrote the mesh can tell later that it still holds what was written.
    uint64_t contentSerial = 0;
};

// Copies counts, bounds, mapping state and what is derived from the faces
// (topology key, faces around each vertex) into destination, and takes each
// array as asked. An own array the destination already holds alone with the
// same count is reused. A source whose arrays were released copies as counts
// 0. On allocation failure the destination is left empty and false is
// returned. destination may be source (nothing changes).
bool takeGeometry(Mesh& destination, const Mesh& source, ArrayTake vertices, ArrayTake faces);

// Deep copy: takeGeometry copying both arrays.
bool copyGeometry(Mesh& destination, const Mesh& source);

// copyGeometry but for both arrays' values: both are allocated and left for
// the caller to write in full. Same failure as copyGeometry.
bool copyGeometryButArrays(Mesh& destination, const Mesh& source);

// destination holds source's arrays themselves: the same values as
// copyGeometry, without copying a byte. Cannot fail.
void shareGeometry(Mesh& destination, const Mesh& source);

// Exchanges everything a and b hold: counts, bounds, mapping state, both
// arrays and what is derived from them (the topology key, the faces around
// each vertex, the content serial), so that either can take the other's
// geometry back without a copy. Every field of Mesh belongs here.
void swapGeometry(Mesh& a, Mesh& b) noexcept;

// Blends the eight vertex values and the six bounds of a and b into destination:
// value = a + t * (b - a), single precision. Faces, counts and mapping bytes of
// destination are kept. Only vertices present in all three meshes are written,
// into a vertex array of destination's own (neither a nor b changes, even when
// destination shared its vertices with one of them).
void blendMeshes(Mesh& destination, const Mesh& a, const Mesh& b, float t);

}  // namespace vorpel
