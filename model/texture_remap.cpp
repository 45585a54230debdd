#include "model/texture_remap.h"

namespace vorpel {
namespace {

// Reference of a texture id against the library's last id (-1 when empty):
// a signed comparison, so that an empty library remaps every reference.
bool remapIfMissing(uint8_t& textureId, int lastId) {
    if (static_cast<int>(textureId) <= lastId) return false;
    textureId = 0;
    return true;
}

}  // namespace

bool RemapMissingTextures(CModelObject& object) {
    const int lastId = static_cast<int>(object.textures.count()) - 1;
    bool remapped = false;
    for (Layer& layer : object.layers) {
        remapped |= remapIfMissing(layer.textureId, lastId);
        remapped |= remapIfMissing(layer.envTextureId, lastId);
    }
    for (MeshEntry& entry : object.meshStack) {
        if (entry.kind == Displace) remapped |= remapIfMissing(entry.displace.textureId, lastId);
    }
    return remapped;
}

}  // namespace vorpel
