/*
 * Turns list rows into stack positions and applies the edits asked for at such a position. The
 * edits check their indices first, then change the recipes held in the object's mesh stack. Moving
 * an entry goes through entry assignment and drops the geometry of both entries, while moving a
 * modifier leaves the meshes as they are, stale until the next evaluation.
 */
#include "model/stack_editing.h"

#include <cassert>
#include <utility>

namespace vorpel {

// Each entry uses up one row plus its modifier count. With 2 modifiers in entry 0 and 1 in entry
// 1, row 4 leaves 1 after entry 0 and 0 after entry 1's own row, giving {1, 0}.
StackRow RowToStackPosition(const CModelObject& object, int row) {
    if (row < 0) return {};
    int rowsLeft = row;
    for (uint32_t entry = 0; entry < object.entryCount(); ++entry) {
        if (rowsLeft == 0) return {entry, -1};
        --rowsLeft;
        const int modifiers = static_cast<int>(object.meshStack[entry].modifierCount());
        if (rowsLeft < modifiers) return {entry, rowsLeft};
        rowsLeft -= modifiers;
    }
    return {};
}

// base must not be an entry of this same stack, since those are destroyed before it is copied.
void replaceStackWithBase(CModelObject& object, const MeshEntry& base) {
    while (object.entryCount() > 0) object.removeEntry(object.entryCount() - 1);
    object.addEntry(base);
}

void swapEntries(CModelObject& object, uint32_t a, uint32_t b) {
    assert(a < object.entryCount() && b < object.entryCount() && "swapEntries: index out of range");
    if (a == b) return;
    // Through assignment, so both meshes lose their arrays until the next
    // evaluation instead of carrying geometry to the wrong stage.
    const MeshEntry saved = object.meshStack[a];
    object.meshStack[a] = object.meshStack[b];
    object.meshStack[b] = saved;
}

bool moveEntryUp(CModelObject& object, uint32_t entry) {
    // Entry 1 is refused too, as it would trade places with the base.
    if (entry < 2 || entry >= object.entryCount()) return false;
    swapEntries(object, entry - 1, entry);
    return true;
}

bool moveEntryDown(CModelObject& object, uint32_t entry) {
    // entry + 1 would wrap for the largest index.
    if (entry < 1 || entry >= object.entryCount() || entry + 1 >= object.entryCount()) return false;
    swapEntries(object, entry, entry + 1);
    return true;
}

namespace {

bool modifierExists(const CModelObject& object, uint32_t entry, uint32_t modifier) {
    return entry < object.entryCount() && modifier < object.meshStack[entry].modifierCount();
}

// Appends the modifier to the end of another entry and removes it here.
void transferModifier(MeshEntry& from, uint32_t modifier, MeshEntry& to) {
    // Added before it is removed, because the argument refers to the element still in the source
    // list.
    to.addModifier(from.modifiers[modifier]);
    from.removeModifier(modifier);
}

}  // namespace

bool moveModifierUp(CModelObject& object, uint32_t entry, uint32_t modifier) {
    if (!modifierExists(object, entry, modifier)) return false;
    std::deque<MeshModifier>& modifiers = object.meshStack[entry].modifiers;
    if (modifier > 0) {
        std::swap(modifiers[modifier - 1], modifiers[modifier]);
        return true;
    }
    if (entry == 0) return false;
    transferModifier(object.meshStack[entry], modifier, object.meshStack[entry - 1]);
    return true;
}

// Does not always undo moveModifierUp: from [A] [B, C], B moved up gives [A, B] [C], and moved
// down again gives [A] [C, B].
bool moveModifierDown(CModelObject& object, uint32_t entry, uint32_t modifier) {
    if (!modifierExists(object, entry, modifier)) return false;
    std::deque<MeshModifier>& modifiers = object.meshStack[entry].modifiers;
    if (modifier + 1 < modifiers.size()) {
        std::swap(modifiers[modifier], modifiers[modifier + 1]);
        return true;
    }
    if (entry + 1 >= object.entryCount()) return false;
    transferModifier(object.meshStack[entry], modifier, object.meshStack[entry + 1]);
    return true;
}

int removeStackEntry(CModelObject& object, uint32_t entry) {
    if (entry == 0) return -1;
    return object.removeEntry(entry);
}

// Returns the number of modifiers left, so 0 means the last one was removed, not a refusal.
int removeStackModifier(CModelObject& object, uint32_t entry, uint32_t modifier) {
    if (entry >= object.entryCount()) return -1;
    return object.meshStack[entry].removeModifier(modifier);
}

}  // namespace vorpel
