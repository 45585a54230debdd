#pragma once

#include <cstddef>
#include <cstdint>

#include "base/parallel_for.h"
#include "model/mesh.h"
#include "model/mesh_entry.h"

namespace vorpel {

class VertexMapping;

// Recomputes every face normal from its corners, then every vertex normal as
// the normalized sum of the normals of the faces using it (in face order,
// corners first to third). Positions, u, v and bounds are not touched.
void recalculateNormals(Mesh& mesh);

// recalculateNormals followed by applyMapping with the mesh's mapping state,
// in one pass over the vertices: each vertex's u, v are computed as soon as
// its normal is final. The same values as the two steps one after the other.
void recalculateNormalsAndMap(Mesh& mesh);

// copyGeometry of source into destination followed by recalculateNormals
// of destination and, when mapping is not null, by that TextureMapping
// modifier (its state copied into destination, then applyMapping): the same
// values, in passes that read source once and write destination once.
// False when destination's arrays could not be allocated (it is then left
// empty). destination must not be source.
bool copyWithRecalculatedNormals(Mesh& destination, const Mesh& source,
                                 const MeshModifier* mapping);

// The face normals of faces [begin, end) from their corners: for generators,
// which compute them while the faces they have just written are in cache.
void computeFaceNormals(Mesh& mesh, size_t begin, size_t end);

// The same normals for count faces outside any mesh (a chunk's copy of
// faces it does not write), from their corners' positions in vertices.
void computeFaceNormals(Face* faces, size_t count, const Vertex* vertices);

// The second half of recalculateNormals (the face normals are already
// current), and, when mapping is not null, its u, v of every vertex in the
// same pass. mapping: made from this mesh.
void sumVertexNormals(Mesh& mesh, const VertexMapping* mapping);

// Writes the normals that faces [begin, end) of a mesh being written will
// have into out[0 .. end - begin] (each face's normal field at least; the
// other fields may be anything). A chunk of the gather below uses it for the
// few faces after its own that its last vertices name, so that it finishes
// them without waiting for the chunk that writes those faces. Refers to the
// callable without copying it, as ChunkBody does.
class FaceNormalsWriter {
  public:
    template <typename Callable>
    FaceNormalsWriter(const Callable& callable)  // NOLINT: implicit, as ChunkBody
        : callable_(&callable),
          invoke_([](const void* object, Face* out, size_t begin, size_t end) {
              (*static_cast<const Callable*>(object))(out, begin, end);
          }) {}

    void operator()(Face* out, size_t begin, size_t end) const {
        invoke_(callable_, out, begin, end);
    }

  private:
    const void* callable_;
    void (*invoke_)(const void*, Face*, size_t, size_t);
};

// For a generator rewriting the corners its mesh's kept faces around each
// vertex were built for (Mesh::vertexFaces): writeFaces(chunk, begin, end)
// writes faces [begin, end) whole, normals included (computeFaceNormals, or
// the same values from the generator's own points), which are the faces of
// VertexFaces chunk `chunk`; the vertex normals and, when mapping is not
// null, u, v of that chunk's vertices follow while those faces are in cache.
// laterNormals gives the same normals for faces of other chunks, from the
// generator's points or from positions already written. The same values as
// writing every face and then sumVertexNormals. False, with nothing written,
// when the mesh keeps no such index or is summed in one pass: the generator
// then takes those steps itself. mapping: made from this mesh.
bool writeFacesAndSumNormals(Mesh& mesh, const VertexMapping* mapping, ChunkBody writeFaces,
                             FaceNormalsWriter laterNormals);

// What recalculateNormals allocates for a mesh of these counts: the faces
// around each vertex, which a generated mesh then keeps while its topology
// stays (see Mesh::vertexFaces), and what building them needs in passing.
// Both 0 for meshes small enough to be summed in one pass.
struct NormalIndexBytes {
    uint64_t held = 0;
    uint64_t passing = 0;
};
NormalIndexBytes normalRecalculationBytes(uint32_t vertexCount, uint32_t faceCount);

}  // namespace vorpel
