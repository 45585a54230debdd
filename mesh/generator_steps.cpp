/*
 * Brackets a generator's work on a mesh: arrays are allocated under a topology key first, and
 * mapping state, vertex normals and coordinates come last, after the faces or in one call that
 * also writes them.
 */
#include "mesh/generator_steps.h"

#include <memory>

#include "mesh/normal_recalculation.h"
#include "mesh/texture_mapping.h"

namespace vorpel {

bool allocateGeneratedMesh(Mesh& mesh, uint64_t key, uint32_t vertexCount, uint32_t faceCount) {
    std::shared_ptr<const VertexFaces> kept;
    // Compared before the key is overwritten below; for a different key this stays null, so the
    // later assignment drops the old faces.
    if (mesh.topologyKey == key) kept = std::move(mesh.vertexFaces);
    if (!mesh.allocateForOverwrite(vertexCount, faceCount)) return false;
    mesh.topologyKey = key;
    mesh.vertexFaces = std::move(kept);
    return true;
}

namespace {

void setGeneratedMapping(Mesh& mesh, uint8_t mappingType) {
    mesh.mappingType = mappingType;
    mesh.uOffset = kNoOffset;
    mesh.vOffset = kNoOffset;
}

}  // namespace

// Sphere mapping reads the final normals, linear mapping the bounds: either
// can be computed the moment a vertex's normal is done.
void finishGeneratedMesh(Mesh& mesh, uint8_t mappingType) {
    setGeneratedMapping(mesh, mappingType);
    const VertexMapping mapping(mesh);
    sumVertexNormals(mesh, mapping.changesCoordinates() ? &mapping : nullptr);
}

bool finishGeneratedMeshWritingFaces(Mesh& mesh, uint8_t mappingType, FaceChunkWriter writeFaces,
                                     FaceNormalsWriter laterNormals, ChunkFollower* follower) {
    setGeneratedMapping(mesh, mappingType);
    const VertexMapping mapping(mesh);
    // The mapping is a local, so its pointer holds only during this call; null is passed when it
    // changes no coordinates.
    return writeFacesAndSumNormals(mesh, mapping.changesCoordinates() ? &mapping : nullptr,
                                   writeFaces, laterNormals, follower);
}

}  // namespace vorpel
