#pragma once
// Editing rules of the mesh stack, called with the entry index and modifier
// index of the selected row. They move recipes only; the caller runs
// regenerateAll afterwards. Each returns true when something changed.

#include <cstdint>

#include "model/model_object.h"

namespace vorpel {

// One row of the control panel's mesh stack list: an entry and one of its
// modifiers, or the entry's own row (modifier -1).
struct StackRow {
    uint32_t entry = 0;
    int32_t modifier = -1;
    bool operator==(const StackRow&) const = default;
};

// The position of list row `row`: rows run through the entries in order, an
// entry's own row first, then one row per modifier. A negative row, or one
// past the last row, gives the base entry's own row (0, -1).
StackRow RowToStackPosition(const CModelObject& object, int row);

// Empties the mesh stack and adds `base` (a BaseSphere or BaseQuad entry) as
// its only entry, as the generate commands do; the caller evaluates.
void replaceStackWithBase(CModelObject& object, const MeshEntry& base);

// Exchanges kind, texts, parameters and modifiers of entries a and b (no
// geometry moves). Both must be below the entry count.
void swapEntries(CModelObject& object, uint32_t a, uint32_t b);

// Allowed for 2 <= entry < count: the base entry never moves.
bool moveEntryUp(CModelObject& object, uint32_t entry);
// Allowed for 1 <= entry < count - 1.
bool moveEntryDown(CModelObject& object, uint32_t entry);

// Within the entry, or from its first place to the end of the previous entry.
bool moveModifierUp(CModelObject& object, uint32_t entry, uint32_t modifier);
// Within the entry, or from its last place to the end of the next entry.
bool moveModifierDown(CModelObject& object, uint32_t entry, uint32_t modifier);

// Removes entry i >= 1 (the base entry is never removed); -1 when refused.
int removeStackEntry(CModelObject& object, uint32_t entry);
// Removes modifier j of entry i; -1 when either does not exist.
int removeStackModifier(CModelObject& object, uint32_t entry, uint32_t modifier);

}  // namespace vorpel
