#pragma once
// One entry of the mesh stack: a base generator or an effect, with the
// modifiers that run after it and the geometry it produced last.

#include <cstdint>
#include <deque>
#include <string>

#include "model/mesh.h"
#include "model/parameter_field.h"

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

// Sphere: vertices per ring and latitude bands; the exponents N1 and N2
// (exponent = value * 0.02f, bits 0x3CA3D70A); the sine and cosine periods
// (period = value * 0.0001f, bits 0x38D1B717).
inline constexpr ParameterField kSphereSubdivision = {1, 499, 50, 0.0f};
inline constexpr ParameterField kSphereExponent = {1, 200, 50, 0.02f};
inline constexpr ParameterField kSpherePeriod = {1, 60000, 10000, 0.0001f};
// Quad: X and Y extent = value * 0.007874016f (single-precision 1/127, bits
// 0x3C010204); vertices along X and along Y.
inline constexpr ParameterField kQuadSize = {1, 255, 127, 0.007874016f};
inline constexpr ParameterField kQuadSubdivision = {2, 200, 10, 0.0f};
// Displacement: 0 adds, any other value subtracts (the dialog offers 0 and 1).
inline constexpr ParameterField kDisplaceOperation = {0, 1, 0, 0.0f};
// Displacement scale = value * 0.003921569f (single-precision 1/255, bits 0x3B808081).
inline constexpr ParameterField kDisplaceAmount = {0, 255, 0, 0.003921569f};
// Texture mapping offset = value * 0.008f - 1 (bits 0x3C03126F): 0..250 is
// -1..+1, and the default 125 no offset.
inline constexpr ParameterField kMappingOffset = {0, 250, kNoOffset, 0.008f};

struct SphereParams {
    uint16_t segments = kSphereSubdivision.defaultValue;
    uint16_t rings = kSphereSubdivision.defaultValue;
    uint8_t N1 = kSphereExponent.defaultValue;  // latitude exponent
    uint8_t N2 = kSphereExponent.defaultValue;  // longitude exponent
    uint16_t sinPeriod = kSpherePeriod.defaultValue;
    uint16_t cosPeriod = kSpherePeriod.defaultValue;
    bool operator==(const SphereParams&) const = default;
};

struct QuadParams {
    uint8_t sizeX = kQuadSize.defaultValue;
    uint8_t sizeY = kQuadSize.defaultValue;
    uint8_t columns = kQuadSubdivision.defaultValue;
    uint8_t rows = kQuadSubdivision.defaultValue;
    bool operator==(const QuadParams&) const = default;
};

struct DisplaceParams {
    uint8_t operation = kDisplaceOperation.defaultValue;  // 0 add, anything else subtracts
    uint8_t textureId = 0;                                // index into the texture library
    uint8_t amount = kDisplaceAmount.defaultValue;
    bool operator==(const DisplaceParams&) const = default;
};

struct MeshModifier {
    uint8_t kind = NormalRecalculation;
    uint8_t mappingType = SphereMapping;            // TextureMapping only
    uint8_t uOffset = kMappingOffset.defaultValue;  // TextureMapping only
    uint8_t vOffset = kMappingOffset.defaultValue;  // TextureMapping only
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

    // What the stack evaluation last wrote into mesh for a base generator
    // with no input: the recipe, and the mesh's content serial right after.
    // Never copied with the entry: a copy has no geometry.
    struct GeneratedRecord {
        uint64_t contentSerial = 0;  // 0: nothing recorded
        int8_t kind = BaseSphere;
        SphereParams sphere;
        QuadParams quad;
        std::deque<MeshModifier> modifiers;
    };
    GeneratedRecord generated;
};

}  // namespace vorpel
