#include "model/labels.h"

#include <cstdio>
#include <iterator>

#include "model/model_object.h"

namespace vorpel {

const char* entryKindLabel(int8_t kind) {
    static constexpr const char* kLabels[] = {"Base: Sphere", "Base: Quad", "Displace",
                                              "Clone Mesh"};
    return kind >= 0 && kind < static_cast<int>(std::size(kLabels)) ? kLabels[kind] : kUnknownLabel;
}

const char* modifierLabel(uint8_t kind) {
    switch (kind) {
        case NormalRecalculation:
            return "Norm. Rec";
        case TextureMapping:
            return "Text. Mapping";
        default:
            return kUnknownLabel;
    }
}

std::string entryDescription(const MeshEntry& entry, uint32_t index) {
    char text[kEntryDescriptionCapacity + 1] = "";
    switch (entry.kind) {
        case BaseSphere: {
            const SphereParams& p = entry.sphere;
            std::snprintf(text, sizeof text, "[%d-%d-%d-%d-%d-%d]", p.segments, p.rings, p.N1, p.N2,
                          p.sinPeriod, p.cosPeriod);
            break;
        }
        case BaseQuad: {
            // Columns and rows first: not the storage order.
            const QuadParams& p = entry.quad;
            std::snprintf(text, sizeof text, "[%d-%d-%d-%d]", p.columns, p.rows, p.sizeX, p.sizeY);
            break;
        }
        case Displace: {
            const DisplaceParams& p = entry.displace;
            std::snprintf(text, sizeof text, "[TexID: %d-Opp:%d-Amount:%d]", p.textureId,
                          p.operation, p.amount);
            break;
        }
        case CloneMesh:
            std::snprintf(text, sizeof text, "[Cloned mesh: %d]", static_cast<int>(index) - 1);
            break;
        default:
            break;
    }
    return text;
}

void RefreshDescriptions(CModelObject& object) {
    for (Layer& layer : object.layers) layer.name = renderModeLabel(layer.renderMode);
    for (uint32_t i = 0; i < object.entryCount(); ++i) {
        MeshEntry& entry = object.meshStack[i];
        entry.name = entryKindLabel(entry.kind);
        if (entry.kind >= BaseSphere && entry.kind <= CloneMesh) {
            entry.description = entryDescription(entry, i);
        }
    }
}

}  // namespace vorpel
