/*
 * Pins the exact text of labels and descriptions, so a change in wording, punctuation or field
 * order fails here. The description tests fill a MeshEntry by hand and pass it with a stack index,
 * since part of the text can depend on the position. The label tables run known values and values
 * outside the known range through three lookups. The last tests let RefreshDescriptions work on a
 * whole CModelObject and read back the names and descriptions it stored in the layers and entries.
 */
#include "model/labels.h"

#include <gtest/gtest.h>

#include "model/model_object.h"
#include "tests/support/object_recipes.h"

namespace vorpel {
namespace {

// No sphere parameter is set, so this fails on a changed default as well as on a changed format.
TEST(Labels, SphereDefaultsDescription) {
    MeshEntry entry;
    entry.kind = BaseSphere;
    EXPECT_EQ(entryDescription(entry, 0), "[50-50-50-50-10000-10000]");
}

// The stored order differs from the printed one: 8 and 12 are the last two fields of quad but come
// first in the text.
TEST(Labels, QuadListsColumnsAndRowsFirst) {
    MeshEntry entry;
    entry.kind = BaseQuad;
    entry.quad = {127, 127, 8, 12};
    EXPECT_EQ(entryDescription(entry, 0), "[8-12-127-127]");
}

// The first stored field, 1, is printed second as Opp, and the second, 4, is printed first as
// TexID. A clone names the entry before it, so index 3 gives mesh 2.
TEST(Labels, DisplaceAndCloneDescriptions) {
    MeshEntry displace;
    displace.kind = Displace;
    displace.displace = {1, 4, 200};
    EXPECT_EQ(entryDescription(displace, 1), "[TexID: 4-Opp:1-Amount:200]");
    MeshEntry clone;
    clone.kind = CloneMesh;
    EXPECT_EQ(entryDescription(clone, 3), "[Cloned mesh: 2]");
}

// The value is an int so that one struct serves the signed entry kinds and the unsigned modes and
// modifiers; each loop casts it to its lookup's type.
struct LabelCase {
    int value;
    const char* label;
};

// 10 is the first value past the named modes and 255 the largest a uint8_t can hold.
const LabelCase kRenderModeLabels[] = {
    {0, "Shaded FN"},     {1, "Shaded VN"},      {2, "Wireframe"},       {3, "Points"},
    {4, "Show Normals"},  {5, "Textured"},       {6, "Textured+Env"},    {7, "Outline"},
    {8, "Lights Enable"}, {9, "Lights Disable"}, {10, "ERROR: UNKNOWN"}, {255, "ERROR: UNKNOWN"},
};

// Kinds are signed, so the table also goes below zero, down to the int8_t minimum of -128.
const LabelCase kEntryKindLabels[] = {
    {0, "Base: Sphere"},   {1, "Base: Quad"},     {2, "Displace"},        {3, "Clone Mesh"},
    {4, "ERROR: UNKNOWN"}, {7, "ERROR: UNKNOWN"}, {-1, "ERROR: UNKNOWN"}, {-128, "ERROR: UNKNOWN"},
};

// Modifier numbers start at 1, so 0 is unknown too: 0 and 3 enclose the valid range.
const LabelCase kModifierLabels[] = {
    {1, "Norm. Rec"},
    {2, "Text. Mapping"},
    {0, "ERROR: UNKNOWN"},
    {3, "ERROR: UNKNOWN"},
};

TEST(Labels, EveryKindAndModeHasItsText) {
    for (const LabelCase& c : kRenderModeLabels) {
        EXPECT_STREQ(renderModeLabel(static_cast<uint8_t>(c.value)), c.label) << c.value;
    }
    for (const LabelCase& c : kEntryKindLabels) {
        EXPECT_STREQ(entryKindLabel(static_cast<int8_t>(c.value)), c.label) << c.value;
    }
    for (const LabelCase& c : kModifierLabels) {
        EXPECT_STREQ(modifierLabel(static_cast<uint8_t>(c.value)), c.label) << c.value;
    }
}

TEST(Labels, LargestParametersFitTheDescription) {
    MeshEntry entry;
    entry.kind = BaseSphere;
    entry.sphere = {65535, 65535, 255, 255, 65535, 65535};
    EXPECT_EQ(entryDescription(entry, 0), "[65535-65535-255-255-65535-65535]");
}

// An unknown kind gets the error text as its name, but its description is left alone. The layer's
// stale name shows that names are overwritten.
TEST(Labels, RefreshNamesUnknownEntryAndKeepsItsDescription) {
    CModelObject object;
    Layer layer;
    layer.renderMode = Outline;
    layer.name = "stale";
    object.addLayer(layer);
    object.addEntry(recipes::sphereEntry());
    MeshEntry unknown;
    unknown.kind = 7;
    unknown.description = "kept";
    object.addEntry(unknown);

    RefreshDescriptions(object);

    EXPECT_EQ(object.layers[0].name, "Outline");
    EXPECT_EQ(object.meshStack[0].name, "Base: Sphere");
    EXPECT_EQ(object.meshStack[0].description, "[50-50-50-50-10000-10000]");
    EXPECT_EQ(object.meshStack[1].name, "ERROR: UNKNOWN");
    EXPECT_EQ(object.meshStack[1].description, "kept");
}

TEST(Labels, RefreshDescribesEveryKnownKindByItsIndex) {
    CModelObject object;
    Layer layer;  // already named for its mode: the rebuild keeps the name
    object.addLayer(layer);
    object.addEntry(recipes::quadEntry());
    object.addEntry(recipes::displaceEntry(2, 255));
    MeshEntry clone = recipes::cloneEntry();
    clone.description = "stale";
    object.addEntry(clone);
    // The same clone is added twice, at indices 2 and 3, so the different texts "1" and "2" can
    // come only from the index.
    object.addEntry(clone);

    RefreshDescriptions(object);

    EXPECT_EQ(object.layers[0].name, "Shaded VN");
    const char* kNames[] = {"Base: Quad", "Displace", "Clone Mesh", "Clone Mesh"};
    const char* kDescriptions[] = {"[10-10-127-127]", "[TexID: 2-Opp:0-Amount:255]",
                                   "[Cloned mesh: 1]", "[Cloned mesh: 2]"};
    for (uint32_t i = 0; i < object.entryCount(); ++i) {
        EXPECT_EQ(object.meshStack[i].name, kNames[i]) << i;
        EXPECT_EQ(object.meshStack[i].description, kDescriptions[i]) << i;
    }
}

}  // namespace
}  // namespace vorpel
