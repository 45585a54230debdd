#include "mesh/generator_steps.h"

#include "mesh/normal_recalculation.h"
#include "mesh/texture_mapping.h"

namespace vorpel {

void finishGeneratedMesh(Mesh& mesh, uint8_t mappingType) {
    recalculateNormals(mesh);
    mesh.mappingType = mappingType;
    mesh.uOffset = kNoOffset;
    mesh.vOffset = kNoOffset;
    applyMapping(mesh);
}

}  // namespace vorpel
