#pragma once
// The one edited object: layers, mesh stack, texture library and the result
// mesh that the preview draws.

#include <cstdint>
#include <deque>

#include "model/layer.h"
#include "model/mesh.h"
#include "model/mesh_entry.h"
#include "texture/texture_library.h"

namespace vorpel {

class CModelObject {
  public:
    CModelObject() = default;
    CModelObject(const CModelObject&) = delete;
    CModelObject& operator=(const CModelObject&) = delete;
    virtual ~CModelObject();

    // Appends a copy of the layer, bound to this object's library.
    void addLayer(const Layer& layer);
    // Appends a copy of the entry (no geometry), bound to this object's
    // library; returns the new number of entries.
    int addEntry(const MeshEntry& entry);
    // Removes entry index (later entries move up); returns the new number of
    // entries, or -1 (no change) when index is not below the count.
    int removeEntry(uint32_t index);
    // Frees result's arrays (its counts become 0; bounds and mapping bytes
    // stay) and removes every entry and layer. The texture library is kept.
    void clear();

    uint32_t layerCount() const { return static_cast<uint32_t>(layers.size()); }
    uint32_t entryCount() const { return static_cast<uint32_t>(meshStack.size()); }

    std::deque<Layer> layers;
    std::deque<MeshEntry> meshStack;
    TextureLibrary textures;
    Mesh result;
};

}  // namespace vorpel
