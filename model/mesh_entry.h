#pragma once
// One entry of the mesh stack: a base generator or an effect, with the
// modifiers that run after it and the geometry it produced last.

#include <cstdint>
#include <deque>
#include <string>

#include "model/mesh.h"

namespace vorpel {

class TextureLibrary;

enum MeshEntryKind : int8_t {
    BaseSphere = 0,
    BaseQuad = 1,
    Displace = 2,
    CloneMesh = 3,
};

enum ModifierKind : uint8_t {
    NormalRecalculation = 1,
    TextureMapping = 2,
};

// Parameter ranges are those the dialogs accept; the generators guard
// against values outside them read from foreign files.
struct SphereParams {
    uint16_t segments = 50;     // 1..499, vertices per ring
    uint16_t rings = 50;        // 1..499, latitude bands
    uint8_t N1 = 50;            // 1..200, latitude exponent = N1 * 0.02
    uint8_t N2 = 50;            // 1..200, longitude exponent = N2 * 0.02
    uint16_t sinPeriod = 10000; // 1..60000, sine period = value * 0.0001
    uint16_t cosPeriod = 10000; // 1..60000, cosine period = value * 0.0001
    bool operator==(const SphereParams&) const = default;
};

struct QuadParams {
    uint8_t sizeX = 127;  // 1..255, X extent = value * 0.007874016
    uint8_t sizeY = 127;  // 1..255
    uint8_t columns = 10; // 2..200, vertices along X
    uint8_t rows = 10;    // 2..200, vertices along Y
    bool operator==(const QuadParams&) const = default;
};

struct DisplaceParams {
    uint8_t operation = 0;  // 0 add, anything else subtracts
    uint8_t textureId = 0;  // index into the texture library
    uint8_t amount = 0;     // 0..255, scale = value * 0.003921569
    bool operator==(const DisplaceParams&) const = default;
};

struct MeshModifier {
    uint8_t kind = NormalRecalculation;
    uint8_t mappingType = SphereMapping;  // TextureMapping only
    uint8_t uOffset = kNoOffset;          // 0..250, TextureMapping only
    uint8_t vOffset = kNoOffset;          // 0..250, TextureMapping only
    bool operator==(const MeshModifier&) const = default;
};

inline constexpr size_t kEntryNameCapacity = 31;
inline constexpr size_t kEntryDescriptionCapacity = 127;

class MeshEntry {
public:
    explicit MeshEntry(const TextureLibrary* library = nullptr) : textures(library) {}
    // Copies carry kind, texts, parameters, modifiers and the library
    // reference, never geometry.
    MeshEntry(const MeshEntry& other);
    // Frees this entry's geometry (its counts stay) and replaces its recipe.
    MeshEntry& operator=(const MeshEntry& other);
    virtual ~MeshEntry() = default;

    // Appends a copy of the modifier; returns the new modifier count.
    int addModifier(const MeshModifier& modifier);
    // Removes modifier index; returns the new count, or -1 (no change) when
    // index is not below the count.
    int removeModifier(uint32_t index);
    uint32_t modifierCount() const { return static_cast<uint32_t>(modifiers.size()); }

    int8_t kind = BaseSphere;
    std::string name;         // derived label, at most 31 characters
    std::string description;  // derived parameter summary, at most 127 characters
    SphereParams sphere;
    QuadParams quad;
    DisplaceParams displace;
    std::deque<MeshModifier> modifiers;
    Mesh mesh;  // cached output of entries 0..this one
    const TextureLibrary* textures = nullptr;
};

}  // namespace vorpel
