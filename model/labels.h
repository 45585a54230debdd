#pragma once
// Texts shown for entries, modifiers and layers. They are derived from kinds
// and parameters after every edit and never stored.

#include <cstdint>
#include <string>

#include "model/mesh_entry.h"

namespace vorpel {

class CModelObject;

inline constexpr const char* kUnknownLabel = "ERROR: UNKNOWN";

// "Base: Sphere", "Base: Quad", "Displace", "Clone Mesh"; kUnknownLabel otherwise.
const char* entryKindLabel(int8_t kind);

// The parameter summary of an entry at stack position index, e.g.
// "[50-50-50-50-10000-10000]"; empty for unknown kinds.
std::string entryDescription(const MeshEntry& entry, uint32_t index);

// "Norm. Rec", "Text. Mapping"; kUnknownLabel otherwise.
const char* modifierLabel(uint8_t kind);

// Rebuilds every layer name and every entry name and description. An entry of
// unknown kind is named kUnknownLabel and keeps its description.
void RefreshDescriptions(CModelObject& object);

}  // namespace vorpel
