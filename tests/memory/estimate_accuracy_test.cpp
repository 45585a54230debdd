// The memory estimates held against the bytes evaluation really allocates,
// as the benchmarks' allocation counter (linked into this program) sees them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "fileio/object_file.h"
#include "memory/budget_recipes.h"
#include "model/memory_budget.h"
#include "model/stack_evaluation.h"
#include "texture/qdl_codec.h"
#include "texture/texture_memory.h"

namespace vorpel {
namespace {

using namespace vorpel::test;

// The most the work held at once beyond what was held before it.
size_t peakBytesOf(const std::function<void()>& work) {
    const size_t before = bench::liveHeapBytes();
    bench::resetPeakHeapBytes();
    work();
    return bench::peakHeapBytes() - before;
}

// Within 10 %, or within a kilobyte for recipes that allocate next to
// nothing (a few small bookkeeping blocks are not counted).
void expectWithinTenPercent(uint64_t estimate, size_t measured, const std::string& name) {
    const double tolerance = std::max(0.10 * static_cast<double>(measured), 1024.0);
    EXPECT_NEAR(static_cast<double>(estimate), static_cast<double>(measured), tolerance)
        << name << ": estimate " << estimate << ", allocated " << measured;
}

// Bytes of the evaluated meshes that are shared arrays rather than copies.
// The estimate counts a copy for every stage and for result, as the budget
// must not count on sharing; the evaluation allocates those bytes less.
uint64_t sharedArrayBytes(const CModelObject& object) {
    uint64_t asCopies = libraryHeldBytes(object.textures);
    const auto add = [&asCopies](const Mesh& mesh) {
        asCopies += sizeof(Vertex) * uint64_t{mesh.liveVertexCount()} +
                    sizeof(Face) * uint64_t{mesh.liveFaceCount()};
    };
    for (const MeshEntry& entry : object.meshStack) add(entry.mesh);
    add(object.result);
    return asCopies - objectHeldBytes(object);
}

class EstimateAccuracy : public ::testing::Test {
  protected:
    // The worker threads, the font system and the blend tables are made on
    // first use and kept; they are not part of any one evaluation.
    static void SetUpTestSuite() {
        CModelObject object;
        object.addEntry(sphereEntry(300, 300));
        regenerateAll(object);
        Texture texture = textureOf(32, 32, {cloudsOp(3), textOp("Warm")});
        texture.GenerateTexture();
        object.textures.textures.push_back(textureOf(32, 32, {cloudsOp(1)}));
        object.textures.GenerateAll();
    }
};

struct StackCase {
    const char* name;
    std::deque<MeshEntry> stack;
};

std::vector<StackCase> stackCases() {
    return {
        {"DefaultSphere", {sphereEntry(50, 50)}},
        {"LargestSphere", {sphereEntry(499, 499)}},
        {"SphereWithClones", withClones(sphereEntry(300, 300), 4)},
        {"LargestQuadDisplacedAndRecalculated",
         {quadEntry(200, 200), withModifierKinds(displaceEntry(0, 255), {NormalRecalculation}),
          withModifierKinds(cloneEntry(), {TextureMapping, NormalRecalculation})}},
        {"EveryStageRecalculated",
         {withModifierKinds(sphereEntry(120, 120), {NormalRecalculation}),
          withModifierKinds(cloneEntry(), {NormalRecalculation, NormalRecalculation})}},
        {"SecondBaseGrowsTheTopology",
         {quadEntry(200, 200), cloneEntry(), sphereEntry(400, 400), cloneEntry()}},
        {"SecondBaseShrinksTheTopology",
         {sphereEntry(499, 300), cloneEntry(), quadEntry(2, 2), cloneEntry()}},
        {"UnknownKindsAndModifiers",
         {withModifierKinds(quadEntry(150, 150), {9, 0}),
          [] {
              MeshEntry unknown = cloneEntry();
              unknown.kind = 77;
              return unknown;
          }()}},
        {"EffectFirstStartsFromNothing", {displaceEntry(0, 9), cloneEntry()}},
        {"CountsBeyond32BitsGenerateNothing", withClones(sphereEntry(65535, 65535), 3)},
    };
}

// A 64 x 64 texture for the displacement entries.
void addDisplacementTexture(CModelObject& object) {
    object.textures.textures.push_back(textureOf(64, 64, {cloudsOp(4)}));
    object.textures.GenerateAll();
}

TEST_F(EstimateAccuracy, StackEvaluationFromEmptyMeshes) {
    for (const StackCase& c : stackCases()) {
        CModelObject object;
        addDisplacementTexture(object);
        for (const MeshEntry& entry : c.stack) object.addEntry(entry);
        const uint64_t estimate = stackEvaluationBytes(object.meshStack);
        const size_t measured = peakBytesOf([&] { regenerateAll(object); });
        expectWithinTenPercent(estimate, measured + sharedArrayBytes(object), c.name);
    }
}

TEST_F(EstimateAccuracy, ReevaluationHoldsNoMoreThanTheEstimate) {
    // The previous geometry is replaced stage by stage, never held twice.
    CModelObject object;
    for (const MeshEntry& entry : withClones(sphereEntry(300, 300), 3)) object.addEntry(entry);
    regenerateAll(object);
    const uint64_t estimate = stackEvaluationBytes(object.meshStack);
    const size_t added = peakBytesOf([&] { regenerateAll(object); });
    EXPECT_LE(added, estimate / 10) << "estimate " << estimate;
}

struct TextureCase {
    const char* name;
    uint16_t width;
    uint16_t height;
    std::vector<TextureOp> recipe;
};

TextureOp customKernelOp(int8_t weight, uint8_t divisor) {
    TextureOp op(CustomKernel);
    op.customKernel.kernel.fill(weight);
    op.customKernel.divisor = divisor;
    return op;
}

std::vector<TextureCase> textureCases() {
    return {
        {"EmptyRecipe", 256, 256, {}},
        {"CloudsFiveOctaves", 512, 512, {cloudsOp(5)}},
        {"WidestFilters", 512, 512, {cloudsOp(5), TextureOp(BoxBlurWide), TextureOp(MotionBlur)}},
        {"WidestFiltersSmall", 32, 32, {cloudsOp(2), TextureOp(BoxBlurWide)}},
        {"PolarAndGreyscale",
         256,
         128,
         {TextureOp(Plasma), TextureOp(Polar), TextureOp(Greyscale)}},
        {"CustomKernelTable", 128, 128, {cloudsOp(3), customKernelOp(1, 9)}},
        {"CustomKernelWideSums", 128, 128, {cloudsOp(3), customKernelOp(127, 1)}},
        {"CustomKernelDivisorZero", 128, 128, {cloudsOp(3), customKernelOp(1, 0)}},
        {"WavesAlongColumns", 64, 512, {TextureOp(Waves)}},
        {"TextCanvas", 128, 64, {textOp("Vorpel"), TextureOp(Emboss)}},
    };
}

TEST_F(EstimateAccuracy, OneTextureGeneration) {
    for (TextureCase& c : textureCases()) {
        Texture texture = textureOf(c.width, c.height, c.recipe);
        const uint64_t estimate = textureGenerationBytes(c.width, c.height, c.recipe);
        const size_t measured = peakBytesOf([&] { ASSERT_TRUE(texture.GenerateTexture()); });
        expectWithinTenPercent(estimate, measured, c.name);
    }
}

// Forty textures of every size, with and without recipes.
TextureLibrary mixedLibrary() {
    TextureLibrary library;
    const uint16_t sizes[] = {32, 64, 128, 256, 512};
    for (int i = 0; i < 40; ++i) {
        std::vector<TextureOp> recipe;
        for (int op = 0; op < i % 4; ++op)
            recipe.push_back(op % 2 ? TextureOp(BoxBlurWide) : cloudsOp(4));
        library.textures.push_back(textureOf(sizes[i % 5], sizes[(i / 5) % 5], recipe));
    }
    return library;
}

TEST_F(EstimateAccuracy, LibraryReadAndGenerated) {
    std::vector<uint8_t> stream;
    ASSERT_TRUE(WriteLibrary(mixedLibrary(), stream));
    LibraryMemory estimate;
    ASSERT_EQ(scanLibraryMemory(estimate, stream.data(), stream.size()).code, kQdlRead);

    TextureLibrary library;
    const size_t readPeak = peakBytesOf(
        [&] { ASSERT_EQ(ReadLibrary(library, stream.data(), stream.size()).code, kQdlRead); });
    expectWithinTenPercent(estimate.readPeak, readPeak, "read");
    expectWithinTenPercent(estimate.held, libraryHeldBytes(library), "held, as estimated");

    // Several textures are generated at once; how many overlap depends on
    // the moment, so the estimate is the bound that holds for every moment,
    // and no lower than one texture's work at a time.
    const size_t generated =
        libraryHeldBytes(library) + peakBytesOf([&] { ASSERT_TRUE(library.GenerateAll()); });
    EXPECT_LE(generated, estimate.generatePeak * 102 / 100);
    EXPECT_GE(generated, libraryMemory(library, 1).generatePeak * 9 / 10);
}

TEST_F(EstimateAccuracy, LoadedObjectGeneratedAndEvaluated) {
    CModelObject source;
    source.textures.textures.push_back(textureOf(512, 512, {cloudsOp(5), TextureOp(BoxBlurWide)}));
    for (const MeshEntry& entry : {quadEntry(200, 200), displaceEntry(0, 200), cloneEntry()}) {
        source.addEntry(entry);
    }
    ObjectFile writer("", source);
    ASSERT_TRUE(writer.buildImage());
    const std::vector<uint8_t> image = writer.image();

    CModelObject object;
    ObjectFile reader("", object);
    reader.setMemoryBudget(MemoryBudget::fixed(UINT64_MAX));
    const size_t measured = peakBytesOf([&] {
        ASSERT_EQ(reader.loadImage(image.data(), image.size()), kQdoRead);
        ASSERT_TRUE(regenerateAll(object));
    });
    const LibraryMemory library = libraryMemory(object.textures);
    const uint64_t estimate =
        objectPeakBytes(library.generatePeak, library.held, stackEvaluationBytes(object.meshStack));
    expectWithinTenPercent(estimate, measured + sharedArrayBytes(object), "object");
}

}  // namespace
}  // namespace vorpel
