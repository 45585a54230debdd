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

bool isBaseKind(int8_t kind) { return kind == BaseSphere || kind == BaseQuad; }

// Entry `from` onwards and result: no half-built or previous geometry is left
// beside this evaluation's, and every count matches its (missing) array.
void emptyFrom(CModelObject& object, uint32_t from) {
    for (uint32_t i = from; i < object.entryCount(); ++i) object.meshStack[i].mesh.reset();
    object.result.reset();
}

}  // namespace

bool evaluateEntry(MeshEntry& entry) {
    if (!runOperation(entry)) return false;
    for (const MeshModifier& modifier : entry.modifiers) runModifier(entry.mesh, modifier);
    return true;
}

bool regenerateAll(CModelObject& object) {
    const uint32_t count = object.entryCount();
    // A foreign file may start the stack with an effect. Its input is nothing:
    // left in place, its own previous output would be displaced once more on
    // every evaluation. A base entry keeps its arrays for the generator.
    if (count > 0 && !isBaseKind(object.meshStack[0].kind)) object.meshStack[0].mesh.reset();
    for (uint32_t i = 0; i < count; ++i) {
        MeshEntry& entry = object.meshStack[i];
        if (!evaluateEntry(entry)) {
            emptyFrom(object, i);
            return false;
        }
        Mesh& next = i + 1 < count ? object.meshStack[i + 1].mesh : object.result;
        if (!copyGeometry(next, entry.mesh)) {
            emptyFrom(object, i + 1);
            return false;
        }
    }
    return true;
}

}  // namespace vorpel
