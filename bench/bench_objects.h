#pragma once
// The objects the mesh and file benchmarks evaluate and store, built in code
// so that the benchmarks never depend on files.

#include <cstddef>
#include <cstdint>

#include "model/mesh.h"
#include "model/model_object.h"

namespace vorpel::bench {

// Bytes of a mesh's vertex and face arrays for the given counts.
constexpr size_t geometryBytes(size_t vertexCount, size_t faceCount) {
    return vertexCount * sizeof(Vertex) + faceCount * sizeof(Face);
}

// Vertices and faces of the largest sphere (499 x 499).
inline constexpr size_t kLargestSphereVertices = 499 * (499 - 1) + 2;
inline constexpr size_t kLargestSphereFaces = 2 * 499 * (499 - 1);
// The largest stack holds four copies: sphere, displace, clone and result.
inline constexpr size_t kLargestStackMeshes = 4;
inline constexpr size_t kLargestStackBytes =
    kLargestStackMeshes * geometryBytes(kLargestSphereVertices, kLargestSphereFaces);
static_assert(kLargestStackBytes == 4 * (248504 * 32 + 497004 * 40));

// Bytes held by every entry's mesh and by result.
size_t stackGeometryBytes(const CModelObject& object);

// Each builder expects an empty object and leaves the stack unevaluated.

// [sphere with the default parameters (50 x 50)].
void buildDefaultSphereStack(CModelObject& object);

// [sphere 499 x 499, Displace by a 512 x 512 Clouds texture, CloneMesh
// carrying NormalRecalculation and a SphereMapping TextureMapping]. Adds the
// texture, pixels generated, to the object's library.
void buildLargestSphereStack(CModelObject& object);

// [quad 200 x 200, Displace by a 256 x 256 Clouds texture carrying
// NormalRecalculation]. Adds the texture, pixels generated.
void buildDisplacedQuadStack(CModelObject& object);

// Appends the layers every preview benchmark of the largest stack draws:
// [Shaded VN, Textured (the stack's displacement texture, mapped by its
// SphereMapping), Wireframe], each named for its mode.
void addLargestStackLayers(CModelObject& object);

// A small finished object of the kind a demo ships: a library of four
// textures (pixels generated), a displaced sphere stack with modifiers and
// three layers.
void buildExampleObject(CModelObject& object);

}  // namespace vorpel::bench
