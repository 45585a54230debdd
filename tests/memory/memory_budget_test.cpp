#include "model/memory_budget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/memory_available.h"
#include "memory/budget_recipes.h"
#include "model/stack_evaluation.h"
#include "texture/qdl_codec.h"

namespace vorpel {
namespace {

using namespace vorpel::test;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

uint64_t meshBytes(uint64_t vertices, uint64_t faces) {
    return vertices * sizeof(Vertex) + faces * sizeof(Face);
}

TEST(StackEvaluationBytes, EveryStageAndTheResultHoldOneMesh) {
    EXPECT_EQ(stackEvaluationBytes({}), 0u);
    // 10 x 10 quad: 100 vertices, 162 faces, in entry 0 and in result.
    EXPECT_EQ(stackEvaluationBytes({quadEntry(10, 10)}), 2 * meshBytes(100, 162));
    // The 536-byte hostile file: a 499 x 499 sphere (248 504 vertices,
    // 497 004 faces) in 255 entries and in result, and the faces around each
    // vertex the stages share: 4 x (248 504 + 1 + 3 x 497 004) bytes, with
    // 16 bytes for each of its (at most) 122 chunks of 2048 vertices and their end and
    // 32 for each of at most 248 504 / 16 runs of vertices that need no lists,
    // and a bit for each whole block of 32 faces, in 64-bit words.
    EXPECT_EQ(stackEvaluationBytes(withClones(sphereEntry(499, 499), 254)),
              256 * meshBytes(248504, 497004) + 4 * (248504 + 1 + 3 * 497004) + 16 * (122 + 1) +
                  32 * (248504 / 16) + 8 * ((497004 / 32 + 63) / 64));
    // An effect first starts from nothing; a later base sets the topology.
    EXPECT_EQ(stackEvaluationBytes({displaceEntry(0, 1), quadEntry(3, 2), cloneEntry()}),
              3 * meshBytes(6, 4));
}

TEST(CheckEvaluationBudget, RefusesOneByteBeyondWithoutTouchingTheObject) {
    CModelObject object;
    object.textures.textures.push_back(textureOf(64, 64, {cloudsOp(2)}));
    object.textures.GenerateAll();
    object.addEntry(quadEntry(200, 200));
    object.addEntry(displaceEntry(0, 100));
    const uint64_t needed =
        libraryHeldBytes(object.textures) + stackEvaluationBytes(object.meshStack);

    EXPECT_EQ(checkEvaluationBudget(object, MemoryBudget::fixed(needed)), std::nullopt);
    const std::optional<BudgetError> error =
        checkEvaluationBudget(object, MemoryBudget::fixed(needed - 1));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->needed, needed);
    EXPECT_EQ(error->allowed, needed - 1);
    EXPECT_TRUE(contains(error->message, "needs " + std::to_string(needed) + " bytes"))
        << error->message;
    EXPECT_TRUE(contains(error->message, std::to_string(needed - 1) + " bytes")) << error->message;
    EXPECT_EQ(object.meshStack[0].mesh.vertices, nullptr);
    EXPECT_EQ(object.result.vertexCount, 0u);
}

struct LimitCase {
    const char* name;
    const char* value;  // null: unset
    bool refused;
    BudgetSource source;
    uint64_t bytes;  // for LimitVariable
};

class MemoryLimitVariable : public ::testing::Test {
  protected:
    void TearDown() override { unsetenv(kMemoryLimitVariable); }
    static void set(const char* value) {
        if (value) {
            setenv(kMemoryLimitVariable, value, 1);
        } else {
            unsetenv(kMemoryLimitVariable);
        }
    }
};

TEST_F(MemoryLimitVariable, SetsTheBudgetWhenSmallerThanTheMemoryAvailable) {
    const uint64_t available = memoryAvailableToProcess(readMemoryLimits()).value_or(UINT64_MAX);
    const LimitCase cases[] = {
        {"Unset", nullptr, false, BudgetSource::AvailableMemory, 0},
        {"EmptyIsUnset", "", false, BudgetSource::AvailableMemory, 0},
        {"Gigabyte", "1G", false, BudgetSource::LimitVariable, uint64_t{1} << 30},
        {"Bytes", "1000", false, BudgetSource::LimitVariable, 1000},
        {"BeyondTheMachine", "16000000G", false, BudgetSource::AvailableMemory, 0},
        {"NotASize", "lots", true, BudgetSource::Unbounded, 0},
        {"Negative", "-5M", true, BudgetSource::Unbounded, 0},
    };
    for (const LimitCase& c : cases) {
        set(c.value);
        MemoryBudget budget = MemoryBudget::fixed(7);
        const std::optional<BudgetError> error = readMemoryBudget(budget, 0);
        EXPECT_EQ(error.has_value(), c.refused) << c.name;
        if (error) {
            EXPECT_TRUE(contains(error->message, std::string(kMemoryLimitVariable) + "=\"" +
                                                     c.value + "\" is not a memory size"))
                << error->message;
            EXPECT_EQ(budget.bytes, 7u) << c.name << ": left as it was";
            continue;
        }
        EXPECT_EQ(budget.source, c.source) << c.name;
        if (c.source == BudgetSource::LimitVariable) {
            EXPECT_EQ(budget.bytes, c.bytes) << c.name;
        } else {
            // Other processes move the machine's figure between two reads.
            EXPECT_NEAR(static_cast<double>(budget.bytes), static_cast<double>(available),
                        static_cast<double>(available) / 4)
                << c.name;
        }
    }
}

TEST_F(MemoryLimitVariable, WhatTheObjectHoldsIsAvailableAgain) {
    set(nullptr);
    MemoryBudget without;
    MemoryBudget with;
    ASSERT_EQ(readMemoryBudget(without, 0), std::nullopt);
    ASSERT_EQ(readMemoryBudget(with, uint64_t{1} << 40), std::nullopt);
    // MemAvailable moves between the two reads; a terabyte does not drown in it.
    EXPECT_GT(with.bytes, without.bytes + (uint64_t{1} << 39));
}

TEST_F(MemoryLimitVariable, LibraryImportCountsGenerationAndTheStack) {
    // 255 textures of 512 x 512: 200 MB of pixels from a stream of 3.5 KB.
    const std::vector<uint8_t> stream = readDataFile("hostile/library-255-512-widest.qdl");
    ASSERT_EQ(stream.size(), 3573u);

    CModelObject object;
    set("100M");
    std::optional<BudgetError> error =
        checkLibraryImportBudget(object, stream.data(), stream.size());
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(contains(error->message, "the texture library needs")) << error->message;
    EXPECT_TRUE(contains(error->message, "allowed by VORPEL_MEMORY_LIMIT")) << error->message;

    set("1G");
    EXPECT_EQ(checkLibraryImportBudget(object, stream.data(), stream.size()), std::nullopt);
    for (const MeshEntry& entry : withClones(sphereEntry(499, 499), 30)) object.addEntry(entry);
    EXPECT_TRUE(checkLibraryImportBudget(object, stream.data(), stream.size()).has_value());
    // A stream that does not read is its reader's to report.
    EXPECT_EQ(checkLibraryImportBudget(object, stream.data(), 10), std::nullopt);
}

TEST(DescribeByteCount, PicksTheLargestUnitBelowTheSize) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0 bytes"},           {1023, "1023 bytes"},    {1024, "1.0 KiB"},
        {1048575, "1024.0 KiB"},  // rounds up within its unit
        {536870912, "512.0 MiB"}, {1610612736, "1.5 GiB"}, {7125065728, "6.6 GiB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(describeByteCount(bytes), text) << bytes;
}

}  // namespace
}  // namespace vorpel
