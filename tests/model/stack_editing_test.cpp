/*
 * Runs the stack editing functions on a small object and reads back where its entries and
 * modifiers ended up. Each test fills the fixture's object through addEntries, which numbers the
 * entries from 0, then edits it and compares markers or modifier kinds in their new order. Entry 0
 * is the base, which can be neither moved, swapped with a neighbour nor removed. A refused move
 * returns false and a refused removal returns -1.
 */
#include "model/stack_editing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorpel {
namespace {

constexpr MeshModifier kNormRec = {NormalRecalculation, 0, 0, 0};
constexpr MeshModifier kTextMapping = {TextureMapping, LinearX, 125, 125};

// Entries told apart by kind and by a marker in their displace block.
class StackEditingTest : public ::testing::Test {
  protected:
    void addEntries(std::initializer_list<int8_t> kinds) {
        uint8_t marker = 0;
        for (int8_t kind : kinds) {
            MeshEntry entry;
            entry.kind = kind;
            // The name is built before the marker is incremented, so both carry the same number.
            // to_string promotes the uint8_t to int and so writes digits, not a character.
            entry.name = "entry " + std::to_string(marker);
            entry.displace.amount = marker++;
            object.addEntry(entry);
        }
    }
    // Every entry carries a marker whatever its kind, so {0, 2, 1} means that the last two of
    // three entries changed places.
    std::vector<uint8_t> markers() const {
        std::vector<uint8_t> out;
        for (const MeshEntry& entry : object.meshStack) out.push_back(entry.displace.amount);
        return out;
    }
    // The entry index must be valid. Only kinds are returned, in list order, so tests that care
    // about parameters compare the whole modifier instead.
    std::vector<uint8_t> modifierKinds(uint32_t entry) const {
        std::vector<uint8_t> out;
        for (const MeshModifier& modifier : object.meshStack[entry].modifiers) {
            out.push_back(modifier.kind);
        }
        return out;
    }
    CModelObject object;
};

using Markers = std::vector<uint8_t>;
using Kinds = std::vector<uint8_t>;

TEST_F(StackEditingTest, EntryMovesNeverTouchTheBase) {
    addEntries({BaseSphere, Displace, CloneMesh});
    EXPECT_FALSE(moveEntryUp(object, 0));
    EXPECT_FALSE(moveEntryDown(object, 0));
    // Entry 1 may move in general, but going up would push the base out of index 0.
    EXPECT_FALSE(moveEntryUp(object, 1));
    EXPECT_FALSE(moveEntryDown(object, 2));  // already last
    EXPECT_FALSE(moveEntryUp(object, 3));    // no such entry
    EXPECT_FALSE(moveEntryDown(object, 3));
    EXPECT_FALSE(moveEntryUp(object, UINT32_MAX));
    EXPECT_FALSE(moveEntryDown(object, UINT32_MAX));  // index + 1 must not wrap to 0
    EXPECT_EQ(markers(), (Markers{0, 1, 2}));

    EXPECT_TRUE(moveEntryDown(object, 1));
    EXPECT_EQ(markers(), (Markers{0, 2, 1}));
    // Kind and name must travel together with the displace block that holds the marker.
    EXPECT_EQ(object.meshStack[1].kind, CloneMesh);
    EXPECT_EQ(object.meshStack[1].name, "entry 2");
    EXPECT_TRUE(moveEntryUp(object, 2));
    EXPECT_EQ(markers(), (Markers{0, 1, 2}));
    EXPECT_EQ(object.meshStack[2].kind, CloneMesh);
}

TEST_F(StackEditingTest, SwapMovesModifiersButNoGeometry) {
    addEntries({BaseSphere, Displace, CloneMesh});
    object.meshStack[1].addModifier(kTextMapping);
    // Both meshes need arrays before the swap, or the null checks after it would prove nothing.
    // Equal counts let the count check hold for either entry.
    ASSERT_TRUE(object.meshStack[1].mesh.allocate(5, 3));
    ASSERT_TRUE(object.meshStack[2].mesh.allocate(5, 3));

    swapEntries(object, 1, 2);

    EXPECT_EQ(modifierKinds(1), Kinds{});
    EXPECT_EQ(modifierKinds(2), Kinds{TextureMapping});
    for (uint32_t i : {1u, 2u}) {
        EXPECT_EQ(object.meshStack[i].mesh.vertices, nullptr);
        EXPECT_EQ(object.meshStack[i].mesh.vertexCount, 5u);
        EXPECT_EQ(object.meshStack[i].textures, &object.textures);
    }
}

TEST_F(StackEditingTest, ModifierUpFromFirstPlaceJoinsPreviousEntry) {
    addEntries({BaseSphere, Displace});
    object.meshStack[0].addModifier(kNormRec);
    object.meshStack[1].addModifier(kTextMapping);
    object.meshStack[1].addModifier(kNormRec);

    // The modifier is appended to entry 0, so the sequence across both entries keeps its order and
    // only the boundary between them shifts.
    EXPECT_TRUE(moveModifierUp(object, 1, 0));

    EXPECT_EQ(modifierKinds(0), (Kinds{NormalRecalculation, TextureMapping}));
    EXPECT_EQ(modifierKinds(1), (Kinds{NormalRecalculation}));
    EXPECT_EQ(object.meshStack[0].modifiers[1], kTextMapping);
}

TEST_F(StackEditingTest, ModifierDownFromLastPlaceJoinsNextEntry) {
    addEntries({BaseSphere, Displace});
    object.meshStack[0].addModifier(kTextMapping);
    object.meshStack[0].addModifier(kNormRec);
    object.meshStack[1].addModifier(kNormRec);

    EXPECT_TRUE(moveModifierDown(object, 0, 1));

    EXPECT_EQ(modifierKinds(0), (Kinds{TextureMapping}));
    EXPECT_EQ(modifierKinds(1), (Kinds{NormalRecalculation, NormalRecalculation}));
}

TEST_F(StackEditingTest, ModifierMovesWithinAnEntryAndAtTheEnds) {
    addEntries({BaseSphere, CloneMesh});
    // Same kind as kTextMapping, so only comparing whole modifiers can tell the two apart.
    const MeshModifier kOther = {TextureMapping, LinearZ, 1, 2};
    object.meshStack[0].addModifier(kTextMapping);
    object.meshStack[0].addModifier(kOther);
    object.meshStack[1].addModifier(kNormRec);

    EXPECT_TRUE(moveModifierUp(object, 0, 1));
    EXPECT_EQ(object.meshStack[0].modifiers[0], kOther);
    EXPECT_TRUE(moveModifierDown(object, 0, 0));
    EXPECT_EQ(object.meshStack[0].modifiers[1], kOther);

    EXPECT_FALSE(moveModifierUp(object, 0, 0));    // first of the base entry
    EXPECT_FALSE(moveModifierDown(object, 1, 0));  // last of the last entry
    EXPECT_FALSE(moveModifierUp(object, 1, 1));    // no such modifier
    EXPECT_FALSE(moveModifierDown(object, 2, 0));  // no such entry
    EXPECT_EQ(object.meshStack[0].modifierCount(), 2u);
    EXPECT_EQ(modifierKinds(1), (Kinds{NormalRecalculation}));
}

TEST_F(StackEditingTest, RemoveNeverTakesTheBase) {
    addEntries({BaseQuad, Displace, CloneMesh});
    object.meshStack[2].addModifier(kNormRec);
    EXPECT_EQ(removeStackEntry(object, 0), -1);
    EXPECT_EQ(removeStackEntry(object, 3), -1);
    EXPECT_EQ(removeStackModifier(object, 2, 1), -1);
    EXPECT_EQ(removeStackModifier(object, 5, 0), -1);
    // A successful removal gives the number left, here 0 of one modifier and then 2 of three
    // entries, so 0 is not a failure.
    EXPECT_EQ(removeStackModifier(object, 2, 0), 0);
    EXPECT_EQ(removeStackEntry(object, 1), 2);
    EXPECT_EQ(markers(), (Markers{0, 2}));
}

}  // namespace
}  // namespace vorpel
