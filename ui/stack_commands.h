#pragma once
// The control panel's mesh stack commands: new effects and modifiers, delete,
// modify and move of the selected row. Each checks its own preconditions,
// applies the stack's editing rules and rebuilds the panel's lists.

#include "model/stack_editing.h"

namespace vorpel {

class CControls;

// "QDT displace": appends a Displace entry (operation from the panel's
// add/subtract toggle, texture 1, amount 255) and edits it in the modal
// "Displace texture" dialog. Warns when the stack or the library is empty.
void DisplaceMeshCommand(CControls& panel);
// "Clone Last Mesh": appends a CloneMesh entry; warns on an empty stack.
void CloneLastMeshCommand(CControls& panel);
// "Texture Mapping": appends a TextureMapping modifier, started from the
// result's mapping, to the last entry and edits it in the modal "Mapping
// Properties" dialog. Nothing on an empty stack.
void TextureMappingCommand(CControls& panel);
// "Normal Recalculation": appends that modifier to the last entry. Nothing on
// an empty stack.
void NormalRecalculationCommand(CControls& panel);
// The mesh operation button: flips the operation of later displace entries.
void ToggleMeshOperationCommand(CControls& panel);
// "Delete Mesh": removes the selected entry or modifier; warns when nothing
// or the base entry is selected.
void DeleteMeshCommand(CControls& panel);
// Double-click on the stack list: edits a selected Displace entry.
void ModifyMeshCommand(CControls& panel);
// "UP" and "DN" of the stack: move the selected entry or modifier.
void MoveStackRowUpCommand(CControls& panel);
void MoveStackRowDownCommand(CControls& panel);

}  // namespace vorpel
