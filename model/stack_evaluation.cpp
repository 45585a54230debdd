#include "model/stack_evaluation.h"

#include "mesh/displacement.h"
#include "mesh/normal_recalculation.h"
#include "mesh/quad_generator.h"
#include "mesh/sphere_generator.h"
#include "mesh/texture_mapping.h"

namespace vorpel {

namespace {

// An id that names no texture, or a texture not generated, gives no image:
// displacement then leaves the positions where they are.
const TextureImage* displacementImage(const MeshEntry& entry) {
    if (!entry.textures) return nullptr;
    const Texture* texture = entry.textures->find(entry.displace.textureId);
    return texture ? &texture->image : nullptr;
}

// Kinds read from foreign files that are not known leave the mesh as it is.
bool runOperation(MeshEntry& entry) {
    switch (entry.kind) {
        case BaseSphere:
            return generateSphere(entry.mesh, entry.sphere);
        case BaseQuad:
            return generateQuad(entry.mesh, entry.quad);
        case Displace:
            displaceMesh(entry.mesh, displacementImage(entry), entry.displace);
            return true;
        default:
            return true;
    }
}

void runModifier(Mesh& mesh, const MeshModifier& modifier) {
    switch (modifier.kind) {
        case NormalRecalculation:
            recalculateNormals(mesh);
            break;
        case TextureMapping:
            // The mapping state stays in the mesh and travels on with it.
            mesh.mappingType = modifier.mappingType;
            mesh.uOffset = modifier.uOffset;
            mesh.vOffset = modifier.vOffset;
            applyMapping(mesh);
            break;
        default:
            break;
    }
}

}  // namespace

bool evaluateEntry(MeshEntry& entry) {
    if (!runOperation(entry)) return false;
    for (const MeshModifier& modifier : entry.modifiers) runModifier(entry.mesh, modifier);
    return true;
}

bool regenerateAll(CModelObject& object) {
    const uint32_t count = object.entryCount();
    for (uint32_t i = 0; i < count; ++i) {
        MeshEntry& entry = object.meshStack[i];
        if (!evaluateEntry(entry)) return false;
        Mesh& next = i + 1 < count ? object.meshStack[i + 1].mesh : object.result;
        if (!copyGeometry(next, entry.mesh)) return false;
    }
    return true;
}

}  // namespace vorpel
