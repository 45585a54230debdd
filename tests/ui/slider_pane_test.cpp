// The stage slider: which entries a position blends and by how much, and the
// result mesh it leaves for the preview.
#include "ui/slider_pane.h"

#include <QSlider>

#include "render/preview_renderer.h"
#include "tests/support/object_recipes.h"
#include "ui/preview_widget.h"
#include "ui/support/window_fixture.h"

namespace vorpel::test {
namespace {

// Checks the blend first as plain arithmetic and then through the real window, where moving the
// slider rewrites the object's result mesh, sets the renderer's morph factor and redraws. The
// window tests stop the panel's redraw timer first, because they tell the slider's own draws by
// the preview's frame counter.
TEST(StageBlendAt, PositionsPickNeighbouringEntriesAndTheirWeight) {
    struct BlendCase {
        int position;
        uint32_t entries;
        StageBlend blend;
    };
    // The slider's 0 to 10000 is spread over the gaps between entries. With 3 entries there are
    // two gaps, so 7500 lies at 1.5: entries 1 and 2, weight 0.5. An inner stage starts its next
    // gap with weight 0, while the far end and a single entry name the same entry twice with
    // weight 1.
    const BlendCase kBlends[] = {
        {10000, 3, {2, 2, 1.0f}}, {0, 3, {0, 1, 0.0f}},     {5000, 3, {1, 2, 0.0f}},
        {2500, 3, {0, 1, 0.5f}},  {7500, 3, {1, 2, 0.5f}},  {0, 1, {0, 0, 1.0f}},
        {4321, 1, {0, 0, 1.0f}},  {10000, 2, {1, 1, 1.0f}},
    };
    for (const BlendCase& c : kBlends) {
        const StageBlend blend = StageBlendAt(c.position, c.entries);
        EXPECT_EQ(blend.first, c.blend.first) << c.position << " of " << c.entries;
        EXPECT_EQ(blend.second, c.blend.second) << c.position << " of " << c.entries;
        EXPECT_NEAR(blend.weight, c.blend.weight, 1e-6f) << c.position << " of " << c.entries;
    }
}

class SliderPaneTest : public WindowFixture {
  protected:
    // Sphere, clone with a different look, clone: three stages.
    void buildThreeStages() {
        object().addEntry(recipes::sphereEntry(10, 8));
        const MeshEntry quadLike =
            recipes::withModifiers(recipes::cloneEntry(), {recipes::textureMapping(LinearX)});
        object().addEntry(quadLike);
        object().addEntry(quadLike);
        // Builds the meshes of all three stages. The shift below edits such a mesh directly, so it
        // has to come afterwards.
        panel().RegenerateAndRedraw();
        // Move stage 1's vertices so that blends can be told apart.
        Mesh& middle = object().meshStack[1].mesh;
        for (uint32_t i = 0; i < middle.vertexCount; ++i)
            middle.writableVertices()[i].position.x += 1.0f;
    }
    float resultX(uint32_t vertex) { return object().result.vertices[vertex].position.x; }
    float stageX(uint32_t entry, uint32_t vertex) {
        return object().meshStack[entry].mesh.vertices[vertex].position.x;
    }
};

TEST_F(SliderPaneTest, PositionsBlendTheResultAndRedraw) {
    buildThreeStages();
    panel().redrawTimer().stop();
    QSlider& slider = frame().sliderPane().slider();
    EXPECT_EQ(slider.minimum(), 0);
    EXPECT_EQ(slider.maximum(), 10000);
    EXPECT_EQ(slider.value(), 10000);
    // Taken at the far end of the slider; a blend may move vertices but must leave the faces and
    // the mapping type as they are.
    const uint32_t faces = object().result.faceCount;
    const uint8_t mapping = object().result.mappingType;

    // The slider's ends and midpoint are exactly the blend's 0, 0.5 and 1.
    const struct {
        int position;
        float expected;  // of vertex 3's x, from the stages
        // Runs over the whole slider and not per gap: at 2500 it is 0.25, although the two stages
        // are mixed by 0.5.
        float morphFactor;
    } kPositions[] = {{0, stageX(0, 3), 0.0f},
                      {2500, stageX(0, 3) + 0.5f * (stageX(1, 3) - stageX(0, 3)), 0.25f},
                      {5000, stageX(1, 3), 0.5f},
                      {10000, stageX(2, 3), 1.0f}};
    for (const auto& at : kPositions) {
        // Read anew for each position, so every single move has to cause a draw.
        const int frames = frame().preview().framesDrawn();
        slider.setValue(at.position);
        EXPECT_FLOAT_EQ(resultX(3), at.expected) << "position " << at.position;
        EXPECT_EQ(panel().renderer().settings.morphFactor, at.morphFactor);
        EXPECT_GT(frame().preview().framesDrawn(), frames) << "position " << at.position;
        EXPECT_EQ(object().result.faceCount, faces);
        EXPECT_EQ(object().result.mappingType, mapping);
    }
}

TEST_F(SliderPaneTest, AnEmptyStackOnlyMovesTheMorphFactor) {
    panel().redrawTimer().stop();  // its draws would hide the slider's
    QSlider& slider = frame().sliderPane().slider();
    const int frames = frame().preview().framesDrawn();
    slider.setValue(3000);
    EXPECT_FLOAT_EQ(panel().renderer().settings.morphFactor, 0.3f);
    // Without entries there is nothing to blend, so the slider must not draw a frame, though the
    // factor still becomes 3000 / 10000.
    EXPECT_EQ(frame().preview().framesDrawn(), frames);
}

}  // namespace
}  // namespace vorpel::test
