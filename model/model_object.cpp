#include "model/model_object.h"

namespace vorpel {

CModelObject::~CModelObject() {
    // Release order: result, library, entries, layers.
    result.release();
    textures.clear();
    meshStack.clear();
    layers.clear();
}

void CModelObject::addLayer(const Layer& layer) {
    layers.push_back(layer);
    layers.back().textures = &textures;
}

int CModelObject::addEntry(const MeshEntry& entry) {
    meshStack.push_back(entry);
    meshStack.back().textures = &textures;
    return static_cast<int>(meshStack.size());
}

int CModelObject::removeEntry(uint32_t index) {
    if (index >= meshStack.size()) return -1;
    meshStack.erase(meshStack.begin() + index);
    return static_cast<int>(meshStack.size());
}

void CModelObject::clear() {
    // Counts to 0 as well: a pass that draws result by its counts must find
    // nothing rather than arrays that are gone.
    result.release();
    result.vertexCount = 0;
    result.faceCount = 0;
    meshStack.clear();
    layers.clear();
}

}  // namespace vorpel
