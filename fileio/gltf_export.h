#pragma once
// The evaluated object as a glTF 2.0 asset, so that engines, web viewers and
// 3D suites can open it: the last stage's mesh (positions, normals, texture
// coordinates, indices and their bounds), the stages of the stage slider as
// morph targets with an animation that plays the slider, and a material per
// textured layer with its textures embedded as PNG.
//
// What the asset holds, and how it approximates the preview:
// - The mesh is the last entry's, as "vorpel-cli mesh" writes it. Triangles
//   are written with their second and third corners swapped: Vorpel winds
//   faces clockwise seen from the front, glTF counter-clockwise.
// - Texture coordinates are the mesh's (u, v) as they are, and each PNG
//   holds the texture's row 0 as its top line, which is where glTF puts v = 0.
// - Every other stage whose vertices and faces match the last stage's is a
//   morph target (position, normal and texture coordinate differences;
//   stages with equal values share one) and the animation "Stage slider"
//   runs the slider from its left end at 0 s to its right end at 1 s; the
//   node's resting weights are 0, the last stage. Stages of another topology
//   are left out, and a note names them.
// - Each Textured and Textured+Env layer is a primitive over the same
//   vertices with its own material: the layer's texture as base colour with
//   its filter as the sampler (repeating, as the preview does); unlit
//   (KHR_materials_unlit) when the layer draws after Lights Disable or its
//   texture mode replaces the lit colour (GL_REPLACE, GL_DECAL); the layer's
//   colour as the base colour factor where it reaches the picture; culling
//   of GL's front faces as single-sided, no culling as double-sided. A
//   Textured+Env layer's sphere-mapped texture is embedded too and named in
//   the material's extras, glTF having no sphere mapping. An object without
//   textured layers gets one primitive with the material of its first shaded
//   layer (or none).
// - Blending that glTF's alpha modes cannot express (additive and the like)
//   is written opaque, and a note says so.

#include <cstdint>
#include <string>
#include <vector>

namespace vorpel {

class CModelObject;

enum class GltfContainer {
    Text,    // .gltf: JSON with the buffer embedded as a data URI
    Binary,  // .glb: JSON and binary chunks in one file
};

struct GltfExportReport {
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    uint32_t morphTargets = 0;
    uint32_t materials = 0;
    uint32_t images = 0;
    // One sentence each: stages left out, approximations, replaced values.
    std::vector<std::string> notes;
};

// Replaces bytes with the asset of an evaluated object (every entry's mesh
// as regenerateAll left it). Returns false, with a reason in error and bytes
// empty, when the stack is empty, its last mesh has no vertices or faces or a
// face names a vertex that does not exist, or when encoding fails.
bool exportGltf(std::vector<uint8_t>& bytes, GltfExportReport& report, const CModelObject& object,
                GltfContainer container, std::string& error);

}  // namespace vorpel
