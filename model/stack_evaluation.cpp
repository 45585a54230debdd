#include "model/stack_evaluation.h"

#include <deque>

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

void setMappingState(Mesh& mesh, const MeshModifier& modifier) {
    // The mapping state stays in the mesh and travels on with it.
    mesh.mappingType = modifier.mappingType;
    mesh.uOffset = modifier.uOffset;
    mesh.vOffset = modifier.vOffset;
}

// A normal recalculation followed by a mapping runs as one pass over the
// vertices (each vertex mapped as its normal is finished): the same values
// as the two one after the other. Returns the modifiers it ran.
size_t runModifier(Mesh& mesh, const std::deque<MeshModifier>& modifiers, size_t m) {
    const MeshModifier& modifier = modifiers[m];
    switch (modifier.kind) {
        case NormalRecalculation:
            if (m + 1 < modifiers.size() && modifiers[m + 1].kind == TextureMapping) {
                setMappingState(mesh, modifiers[m + 1]);
                recalculateNormalsAndMap(mesh);
                return 2;
            }
            recalculateNormals(mesh);
            return 1;
        case TextureMapping:
            setMappingState(mesh, modifier);
            applyMapping(mesh);
            return 1;
        default:
            return 1;
    }
}

void runModifiers(MeshEntry& entry) {
    for (size_t m = 0; m < entry.modifiers.size();) m += runModifier(entry.mesh, entry.modifiers, m);
}

// The previous stage's output into entry's mesh; a displacement moves the
// vertices on the way, so that its operation is done when this returns true.
bool copyInto(MeshEntry& entry, const Mesh& previous, bool& operationDone) {
    operationDone = entry.kind == Displace;
    if (operationDone) {
        return copyDisplaced(entry.mesh, previous, displacementImage(entry), entry.displace);
    }
    return copyGeometry(entry.mesh, previous);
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
    runModifiers(entry);
    return true;
}

bool regenerateAll(CModelObject& object) {
    const uint32_t count = object.entryCount();
    // A foreign file may start the stack with an effect. Its input is nothing:
    // left in place, its own previous output would be displaced once more on
    // every evaluation. A base entry keeps its arrays for the generator.
    if (count > 0 && !isBaseKind(object.meshStack[0].kind)) object.meshStack[0].mesh.reset();
    bool operationDone = false;  // entry i's operation ran while its input was copied
    for (uint32_t i = 0; i < count; ++i) {
        MeshEntry& entry = object.meshStack[i];
        if (!operationDone && !runOperation(entry)) {
            emptyFrom(object, i);
            return false;
        }
        runModifiers(entry);
        const bool copied = i + 1 < count
                                ? copyInto(object.meshStack[i + 1], entry.mesh, operationDone)
                                : copyGeometry(object.result, entry.mesh);
        if (!copied) {
            emptyFrom(object, i + 1);
            return false;
        }
    }
    return true;
}

}  // namespace vorpel
