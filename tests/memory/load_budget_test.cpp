// Loading an object file within the memory budget: a load that would exceed
// it is refused before anything is allocated or changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "fileio/object_file.h"
#include "memory/budget_recipes.h"
#include "model/labels.h"
#include "model/memory_budget.h"
#include "tests/support/encoded_bytes.h"
#include "texture/qdl_codec.h"
#include "texture/texture_memory.h"

namespace vorpel {
namespace {

using namespace vorpel::test;
using Bytes = std::vector<uint8_t>;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// An edited object with a generated library and evaluated geometry.
void makeWork(CModelObject& object) {
    object.textures.textures.push_back(textureOf(128, 128, {cloudsOp(3)}));
    object.textures.GenerateAll();
    object.addEntry(sphereEntry(40, 30));
    object.addEntry(displaceEntry(0, 80));
    object.addLayer(Layer(&object.textures));
    RefreshDescriptions(object);
}

// The bytes a load of image needs, as the loader adds them up: the file's
// library (or the object's own when the file has none) and the stack.
uint64_t neededToLoad(const Bytes& image, const CModelObject& into, TexturePixels pixels) {
    // Parses into a scratch object with an unlimited budget and no pixels, so measuring changes
    // nothing in the object passed as into.
    CModelObject parsed;
    ObjectFile reader("", parsed);
    reader.setMemoryBudget(MemoryBudget::fixed(UINT64_MAX));
    EXPECT_EQ(reader.loadImage(image.data(), image.size(), TexturePixels::Skip), kQdoRead);
    // A kept library is already in memory and nothing is generated for it, so its peak equals what
    // it holds. A library in the file replaces both figures, and the pixel mode then picks between
    // the generating and the reading peak.
    uint64_t held = libraryHeldBytes(into.textures);
    uint64_t peak = held;
    if (reader.textureFlag() != 0) {
        const LibraryMemory library = libraryMemory(parsed.textures);
        held = library.held;
        peak = pixels == TexturePixels::Generate ? library.generatePeak : library.readPeak;
    }
    return objectPeakBytes(peak, held, stackEvaluationBytes(parsed.meshStack));
}

TEST(LoadBudget, HostileFileIsRefusedWithNothingAllocatedOrChanged) {
    const Bytes hostile = readDataFile("hostile/sphere-499-254-clones.qdo");
    ASSERT_EQ(hostile.size(), 536u);
    CModelObject object;
    makeWork(object);
    const Bytes before = qdoOf(object);

    ObjectFile file("hostile.qdo", object);
    file.setMemoryBudget(MemoryBudget::fixed(uint64_t{1} << 30));
    // Baseline first, then the peak reset, directly before the load: the difference below is then
    // what the load alone added.
    const size_t live = bench::liveHeapBytes();
    bench::resetPeakHeapBytes();
    EXPECT_EQ(file.loadImage(hostile.data(), hostile.size()), kQdoUnreadable);
    EXPECT_LT(bench::peakHeapBytes() - live, size_t{1} << 20);
    EXPECT_EQ(file.error(), QdoError::OverBudget);
    // 256 meshes of the largest sphere and the faces around each of its
    // vertices, beside the library the file keeps.
    const uint64_t needed = 7125065728 + 7458972 + libraryHeldBytes(object.textures);
    // The file's 255 entries and result make 256 meshes of 27832288 bytes, 7125065728 in all. With
    // 7458972 for the faces that is 7132524700, about 6.64 GiB, so the literal 6.6 holds while the
    // kept library stays small.
    EXPECT_TRUE(contains(file.errorMessage(),
                         "the object needs " + std::to_string(needed) + " bytes (6.6 GiB)"))
        << file.errorMessage();
    EXPECT_TRUE(contains(file.errorMessage(), "1073741824 bytes (1.0 GiB)")) << file.errorMessage();
    EXPECT_EQ(qdoOf(object), before);
    EXPECT_EQ(object.textures.count(), 1u);
    EXPECT_TRUE(object.textures.texture(0).image.hasPixels());
}

struct EdgeCase {
    const char* name;
    const char* file;  // below tests/data/hostile
    TexturePixels pixels;
};

TEST(LoadBudget, ExactlyTheNeededBytesLoadAndOneLessDoesNot) {
    // The pixel mode changes the needed figure only for files that carry a library; for the others
    // neededToLoad counts the library makeWork made.
    const EdgeCase cases[] = {
        {"StackOnly", "quad-200-8-clones.qdo", TexturePixels::Generate},
        {"StackBesideTheKeptLibrary", "quad-200-8-clones.qdo", TexturePixels::Skip},
        {"LibraryGenerated", "library-4-64-widest.qdo", TexturePixels::Generate},
        {"LibraryReadOnly", "library-4-64-widest.qdo", TexturePixels::Skip},
    };
    for (const EdgeCase& c : cases) {
        const Bytes image = readDataFile(std::string("hostile/") + c.file);
        ASSERT_FALSE(image.empty()) << c.file;
        CModelObject object;
        makeWork(object);
        const Bytes before = qdoOf(object);
        const uint64_t needed = neededToLoad(image, object, c.pixels);

        ObjectFile refused("", object);
        refused.setMemoryBudget(MemoryBudget::fixed(needed - 1));
        EXPECT_EQ(refused.loadImage(image.data(), image.size(), c.pixels), kQdoUnreadable)
            << c.name;
        EXPECT_EQ(refused.error(), QdoError::OverBudget) << c.name;
        EXPECT_EQ(qdoOf(object), before) << c.name;

        // The same object serves again, as the refusal left it unchanged and needed therefore
        // still applies. A budget equal to the need is enough.
        ObjectFile accepted("", object);
        accepted.setMemoryBudget(MemoryBudget::fixed(needed));
        EXPECT_EQ(accepted.loadImage(image.data(), image.size(), c.pixels), kQdoRead)
            << c.name << ": " << accepted.errorMessage();
    }
}

TEST(LoadBudget, RecipeOnlyLoadsLeaveTheStackOut) {
    const Bytes hostile = readDataFile("hostile/sphere-499-254-clones.qdo");
    CModelObject object;
    ObjectFile file("", object);
    // 1 MiB is about 6800 times less than evaluating this stack needs, so the load passes only
    // because the stack is left out of the sum.
    file.setMemoryBudget(MemoryBudget::fixed(uint64_t{1} << 20));
    file.countStackEvaluation(false);
    ASSERT_EQ(file.loadImage(hostile.data(), hostile.size(), TexturePixels::Skip), kQdoRead);
    EXPECT_EQ(object.entryCount(), 255u);
    EXPECT_EQ(object.result.vertices, nullptr);
}

class LoadBudgetFromTheProcess : public ::testing::Test {
  protected:
    // The variable belongs to the whole process, so it is removed even after a failed assertion;
    // otherwise it could limit later tests.
    void TearDown() override { unsetenv(kMemoryLimitVariable); }
};

TEST_F(LoadBudgetFromTheProcess, LimitVariableBindsAndABadOneIsAnError) {
    const Bytes image = readDataFile("hostile/quad-200-8-clones.qdo");
    CModelObject object;
    makeWork(object);
    const Bytes before = qdoOf(object);

    setenv(kMemoryLimitVariable, "1M", 1);
    // No setMemoryBudget call in this test, so the limit comes from the environment; the variable
    // is set before each ObjectFile is constructed.
    ObjectFile limited("", object);
    EXPECT_EQ(limited.loadImage(image.data(), image.size()), kQdoUnreadable);
    EXPECT_TRUE(contains(limited.errorMessage(), "allowed by VORPEL_MEMORY_LIMIT"))
        << limited.errorMessage();

    setenv(kMemoryLimitVariable, "1 megabyte", 1);
    ObjectFile misspelt("", object);
    EXPECT_EQ(misspelt.loadImage(image.data(), image.size()), kQdoUnreadable);
    // A value that does not parse refuses the load as OverBudget rather than being ignored, and
    // the message quotes it.
    EXPECT_EQ(misspelt.error(), QdoError::OverBudget);
    EXPECT_TRUE(contains(misspelt.errorMessage(),
                         "VORPEL_MEMORY_LIMIT=\"1 megabyte\" is not a memory size"))
        << misspelt.errorMessage();
    // Covers both refusals, and has to come before the accepted load, which replaces the object's
    // contents.
    EXPECT_EQ(qdoOf(object), before);

    // The nine entries and result need about 45.7 MB, between 1M (1048576 bytes) and 64M
    // (67108864), with room for the kept library.
    setenv(kMemoryLimitVariable, "64M", 1);
    ObjectFile fits("", object);
    EXPECT_EQ(fits.loadImage(image.data(), image.size()), kQdoRead) << fits.errorMessage();
}

}  // namespace
}  // namespace vorpel
