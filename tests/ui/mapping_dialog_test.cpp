// "Mapping Properties": the controls load the modifier's bytes, and each radio
// button and slider stores its value and re-evaluates at once.
#include "ui/mapping_dialog.h"

#include <gtest/gtest.h>

#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include "model/stack_evaluation.h"
#include "tests/support/object_recipes.h"
#include "ui/support/fake_panel.h"
#include "ui/support/pattern_textures.h"

namespace vorpel {
namespace {

// Radio buttons in the order of the mapping types 10..13.
constexpr const char* kRadioNames[] = {"sphereMappingRadio", "linearXRadio", "linearYRadio",
                                       "linearZRadio"};

// A small sphere and a displace entry; the texture mapping modifier sits on
// the last entry, as "Texture Mapping" adds it, behind a normal recalculation.
class MappingDialogTest : public ::testing::Test {
  protected:
    void buildStack(MeshModifier mapping) {
        test::addPatternTextures(hooks.model.textures, 1);
        mapping.kind = TextureMapping;
        hooks.model.addEntry(recipes::sphereEntry(9, 7));
        hooks.model.addEntry(recipes::withModifiers(recipes::displaceEntry(0, 90),
                                                    {recipes::normalRecalculation(), mapping}));
        ASSERT_TRUE(regenerateAll(hooks.model));
    }
    MeshModifier& stored() { return hooks.model.meshStack[1].modifiers[1]; }

    // u, v of every vertex that a fresh evaluation gives with this modifier.
    void expectCoordinatesOf(const MeshModifier& mapping) {
        CModelObject reference;
        test::addPatternTextures(reference.textures, 1);
        reference.addEntry(hooks.model.meshStack[0]);
        reference.addEntry(hooks.model.meshStack[1]);
        reference.meshStack[1].modifiers[1] = mapping;
        ASSERT_TRUE(regenerateAll(reference));
        const Mesh& actual = hooks.model.result;
        ASSERT_EQ(actual.liveVertexCount(), reference.result.liveVertexCount());
        EXPECT_EQ(actual.mappingType, mapping.mappingType);
        for (uint32_t i = 0; i < actual.liveVertexCount(); ++i) {
            EXPECT_EQ(actual.vertices[i].u, reference.result.vertices[i].u) << "vertex " << i;
            EXPECT_EQ(actual.vertices[i].v, reference.result.vertices[i].v) << "vertex " << i;
        }
    }

    test::FakePanel hooks;
};

TEST_F(MappingDialogTest, OpeningChecksTheStoredTypeAndPlacesTheSliders) {
    struct Case {
        uint8_t type;
        int checked;  // index into kRadioNames, -1 for none
    };
    const Case kCases[] = {{SphereMapping, 0}, {LinearX, 1}, {LinearY, 2},
                           {LinearZ, 3},       {9, -1},      {14, -1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        hooks.model.clear();
        hooks.model.textures.clear();
        buildStack({TextureMapping, c.type, 3, 250});
        hooks.regenerations = 0;

        CMappingDlg dialog(hooks, 1, 1, nullptr);
        for (int i = 0; i < 4; ++i) {
            auto* radio = dialog.findChild<QRadioButton*>(kRadioNames[i]);
            ASSERT_NE(radio, nullptr);
            EXPECT_EQ(radio->isChecked(), i == c.checked) << kRadioNames[i];
        }
        auto* u = dialog.findChild<QSlider*>("uOffsetSlider");
        auto* v = dialog.findChild<QSlider*>("vOffsetSlider");
        EXPECT_EQ(u->minimum(), 0);
        EXPECT_EQ(u->maximum(), 250);
        EXPECT_EQ(u->value(), 3);
        EXPECT_EQ(v->value(), 250);
        // Opening is no edit.
        EXPECT_EQ(hooks.regenerations, 0);
        EXPECT_TRUE(hooks.edits.empty());
        EXPECT_EQ(stored(), (MeshModifier{TextureMapping, c.type, 3, 250}));
    }
}

TEST_F(MappingDialogTest, EachRadioButtonStoresItsTypeAndTheCoordinatesFollow) {
    buildStack({TextureMapping, SphereMapping, kNoOffset, kNoOffset});
    CMappingDlg dialog(hooks, 1, 1, nullptr);
    dialog.show();
    // Z first: the case the preview must follow at once.
    const int kOrder[] = {3, 1, 2, 0};
    for (int index : kOrder) {
        SCOPED_TRACE(kRadioNames[index]);
        const int before = hooks.regenerations;
        QTest::mouseClick(dialog.findChild<QRadioButton*>(kRadioNames[index]), Qt::LeftButton);
        const uint8_t type = static_cast<uint8_t>(SphereMapping + index);
        EXPECT_EQ(stored().mappingType, type);
        EXPECT_EQ(hooks.regenerations, before + 1);
        expectCoordinatesOf({TextureMapping, type, kNoOffset, kNoOffset});
    }
    EXPECT_EQ(hooks.edits.size(), 4u);
}

TEST_F(MappingDialogTest, OffsetSlidersStoreAndEvaluateAtEveryStep) {
    buildStack({TextureMapping, LinearX, kNoOffset, kNoOffset});
    CMappingDlg dialog(hooks, 1, 1, nullptr);
    auto* u = dialog.findChild<QSlider*>("uOffsetSlider");
    auto* v = dialog.findChild<QSlider*>("vOffsetSlider");
    u->setFocus();
    for (int step = 0; step < 5; ++step) QTest::keyClick(u, Qt::Key_Right);
    v->setValue(0);
    EXPECT_EQ(stored(), (MeshModifier{TextureMapping, LinearX, 130, 0}));
    EXPECT_EQ(hooks.regenerations, 6);
    expectCoordinatesOf({TextureMapping, LinearX, 130, 0});
    // Each slider is its own undo step; a drag of one slider merges.
    ASSERT_EQ(hooks.edits.size(), 6u);
    EXPECT_EQ(hooks.edits[0].mergeKey, hooks.edits[4].mergeKey);
    EXPECT_NE(hooks.edits[4].mergeKey, hooks.edits[5].mergeKey);
}

}  // namespace
}  // namespace vorpel
