#include "model/labels.h"

#include <gtest/gtest.h>

#include "model/model_object.h"

namespace vorpel {
namespace {

TEST(Labels, SphereDefaultsDescription) {
    MeshEntry entry;
    entry.kind = BaseSphere;
    EXPECT_EQ(entryDescription(entry, 0), "[50-50-50-50-10000-10000]");
}

TEST(Labels, QuadListsColumnsAndRowsFirst) {
    MeshEntry entry;
    entry.kind = BaseQuad;
    entry.quad = {127, 127, 8, 12};
    EXPECT_EQ(entryDescription(entry, 0), "[8-12-127-127]");
}

TEST(Labels, DisplaceAndCloneDescriptions) {
    MeshEntry displace;
    displace.kind = Displace;
    displace.displace = {1, 4, 200};
    EXPECT_EQ(entryDescription(displace, 1), "[TexID: 4-Opp:1-Amount:200]");
    MeshEntry clone;
    clone.kind = CloneMesh;
    EXPECT_EQ(entryDescription(clone, 3), "[Cloned mesh: 2]");
}

TEST(Labels, RenderModeAndModifierLabels) {
    EXPECT_STREQ(renderModeLabel(ShadedFN), "Shaded FN");
    EXPECT_STREQ(renderModeLabel(TexturedEnv), "Textured+Env");
    EXPECT_STREQ(renderModeLabel(LightsDisable), "Lights Disable");
    EXPECT_STREQ(renderModeLabel(10), "ERROR: UNKNOWN");
    EXPECT_STREQ(modifierLabel(1), "Norm. Rec");
    EXPECT_STREQ(modifierLabel(2), "Text. Mapping");
    EXPECT_STREQ(modifierLabel(0), "ERROR: UNKNOWN");
}

TEST(Labels, RefreshNamesUnknownEntryAndKeepsItsDescription) {
    CModelObject object;
    Layer layer;
    layer.renderMode = Outline;
    layer.name = "stale";
    object.addLayer(layer);
    MeshEntry sphere;
    sphere.kind = BaseSphere;
    object.addEntry(sphere);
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

}  // namespace
}  // namespace vorpel
