/*
 * Copies a stack entry's recipe without its geometry and edits its modifier list, whose order is
 * kept.
 */
#include "model/mesh_entry.h"

namespace vorpel {

MeshEntry::MeshEntry(const MeshEntry& other)
    : kind(other.kind),
      name(other.name),
      description(other.description),
      sphere(other.sphere),
      quad(other.quad),
      displace(other.displace),
      modifiers(other.modifiers),
      textures(other.textures) {}

MeshEntry& MeshEntry::operator=(const MeshEntry& other) {
    if (this == &other) return *this;
    // Also gives the mesh a new content serial, so the generated record, which is not touched
    // here, no longer matches it.
    mesh.release();
    modifiers.clear();
    kind = other.kind;
    name = other.name;
    description = other.description;
    sphere = other.sphere;
    quad = other.quad;
    displace = other.displace;
    modifiers = other.modifiers;
    textures = other.textures;
    return *this;
}

int MeshEntry::addModifier(const MeshModifier& modifier) {
    modifiers.push_back(modifier);
    return static_cast<int>(modifiers.size());
}

int MeshEntry::removeModifier(uint32_t index) {
    // Also refuses every index on an empty list, so erase gets a valid iterator.
    if (index >= modifiers.size()) return -1;
    modifiers.erase(modifiers.begin() + index);
    return static_cast<int>(modifiers.size());
}

}  // namespace vorpel
