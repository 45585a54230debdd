#pragma once
// The stored fields of mesh entries and modifiers, one row a field, in the
// order the QDO file keeps them, and the kinds with their labels. The QDO
// reader and writer and the labels read these tables; the values each field
// takes are the descriptions beside the records (model/mesh_entry.h).

#include <cstdint>
#include <span>

#include "model/mesh_entry.h"
#include "model/stored_field.h"

namespace vorpel {

using EntryField = StoredField<MeshEntry>;
using ModifierField = StoredField<MeshModifier>;

// ---- Parameter blocks ---------------------------------------------------------

inline constexpr EntryField kSphereSegmentsField =
    storedField<MeshEntry, &MeshEntry::sphere, &SphereParams::segments>("segments",
                                                                        &kSphereSubdivision);
inline constexpr EntryField kSphereRingsField =
    storedField<MeshEntry, &MeshEntry::sphere, &SphereParams::rings>("rings", &kSphereSubdivision);
inline constexpr EntryField kSphereN1Field =
    storedField<MeshEntry, &MeshEntry::sphere, &SphereParams::N1>("N1", &kSphereExponent);
inline constexpr EntryField kSphereN2Field =
    storedField<MeshEntry, &MeshEntry::sphere, &SphereParams::N2>("N2", &kSphereExponent);
inline constexpr EntryField kSphereSinPeriodField =
    storedField<MeshEntry, &MeshEntry::sphere, &SphereParams::sinPeriod>("sinPeriod",
                                                                         &kSpherePeriod);
inline constexpr EntryField kSphereCosPeriodField =
    storedField<MeshEntry, &MeshEntry::sphere, &SphereParams::cosPeriod>("cosPeriod",
                                                                         &kSpherePeriod);

inline constexpr EntryField kQuadSizeXField =
    storedField<MeshEntry, &MeshEntry::quad, &QuadParams::sizeX>("sizeX", &kQuadSize);
inline constexpr EntryField kQuadSizeYField =
    storedField<MeshEntry, &MeshEntry::quad, &QuadParams::sizeY>("sizeY", &kQuadSize);
inline constexpr EntryField kQuadColumnsField =
    storedField<MeshEntry, &MeshEntry::quad, &QuadParams::columns>("columns", &kQuadSubdivision);
inline constexpr EntryField kQuadRowsField =
    storedField<MeshEntry, &MeshEntry::quad, &QuadParams::rows>("rows", &kQuadSubdivision);

inline constexpr FieldValueName kDisplaceOperationNames[] = {{0, "0 - Add"}, {1, "1 - Substract"}};
inline constexpr EntryField kDisplaceOperationField =
    storedField<MeshEntry, &MeshEntry::displace, &DisplaceParams::operation>(
        "operation", &kDisplaceOperation, kDisplaceOperationNames);
inline constexpr EntryField kDisplaceTextureIdField =
    storedField<MeshEntry, &MeshEntry::displace, &DisplaceParams::textureId>("textureId", nullptr);
inline constexpr EntryField kDisplaceAmountField =
    storedField<MeshEntry, &MeshEntry::displace, &DisplaceParams::amount>("amount",
                                                                          &kDisplaceAmount);

inline constexpr const EntryField* kSphereBlock[] = {
    &kSphereSegmentsField, &kSphereRingsField,     &kSphereN1Field,
    &kSphereN2Field,       &kSphereSinPeriodField, &kSphereCosPeriodField,
};
inline constexpr const EntryField* kQuadBlock[] = {
    &kQuadSizeXField,
    &kQuadSizeYField,
    &kQuadColumnsField,
    &kQuadRowsField,
};
inline constexpr const EntryField* kDisplaceBlock[] = {
    &kDisplaceOperationField,
    &kDisplaceTextureIdField,
    &kDisplaceAmountField,
};

// ---- Entry kinds --------------------------------------------------------------

// One field in an entry's description: the text before its value.
struct DescribedField {
    const char* prefix;
    const EntryField* field;
};

inline constexpr DescribedField kSphereDescription[] = {
    {"", &kSphereSegmentsField}, {"", &kSphereRingsField},     {"", &kSphereN1Field},
    {"", &kSphereN2Field},       {"", &kSphereSinPeriodField}, {"", &kSphereCosPeriodField},
};
// Columns and rows first: not the storage order.
inline constexpr DescribedField kQuadDescription[] = {
    {"", &kQuadColumnsField},
    {"", &kQuadRowsField},
    {"", &kQuadSizeXField},
    {"", &kQuadSizeYField},
};
inline constexpr DescribedField kDisplaceDescription[] = {
    {"TexID: ", &kDisplaceTextureIdField},
    {"Opp:", &kDisplaceOperationField},
    {"Amount:", &kDisplaceAmountField},
};

struct EntryKindRow {
    int8_t kind;
    const char* label;              // the entry's name
    StoredFields<MeshEntry> block;  // the parameter block a file stores, in byte order
    // "[" the fields joined by "-" "]"; a clone names the entry it repeats instead.
    std::span<const DescribedField> description;
};

inline constexpr EntryKindRow kEntryKinds[] = {
    {BaseSphere, "Base: Sphere", kSphereBlock, kSphereDescription},
    {BaseQuad, "Base: Quad", kQuadBlock, kQuadDescription},
    {Displace, "Displace", kDisplaceBlock, kDisplaceDescription},
    {CloneMesh, "Clone Mesh", {}, {}},
};

// The row of a kind, null for a kind this program does not know.
constexpr const EntryKindRow* entryKindRow(int8_t kind) {
    for (const EntryKindRow& row : kEntryKinds) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

// ---- Modifiers ----------------------------------------------------------------

inline constexpr ModifierField kMappingTypeField =
    storedField<MeshModifier, &MeshModifier::mappingType>("mappingType", nullptr);
inline constexpr ModifierField kMappingUOffsetField =
    storedField<MeshModifier, &MeshModifier::uOffset>("uOffset", &kMappingOffset);
inline constexpr ModifierField kMappingVOffsetField =
    storedField<MeshModifier, &MeshModifier::vOffset>("vOffset", &kMappingOffset);

inline constexpr const ModifierField* kMappingBlock[] = {
    &kMappingTypeField,
    &kMappingUOffsetField,
    &kMappingVOffsetField,
};

struct ModifierKindRow {
    uint8_t kind;
    const char* label;
    StoredFields<MeshModifier> block;  // what a file stores after the kind byte
};

// A modifier of any other kind is its kind byte alone.
inline constexpr ModifierKindRow kModifierKinds[] = {
    {NormalRecalculation, "Norm. Rec", {}},
    {TextureMapping, "Text. Mapping", kMappingBlock},
};

constexpr const ModifierKindRow* modifierKindRow(uint8_t kind) {
    for (const ModifierKindRow& row : kModifierKinds) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

}  // namespace vorpel
