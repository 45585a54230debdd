#pragma once
// Evaluating the mesh stack into geometry.

#include "model/model_object.h"

namespace vorpel {

// Runs the entry's own operation on its mesh, then its modifiers in order.
// Displacement reads textures through entry.textures; an id that names no
// texture, or a texture without pixels, moves nothing. Unknown entry and
// modifier kinds are skipped. Returns false when geometry could not be
// allocated (the mesh is then left empty).
bool evaluateEntry(MeshEntry& entry);

// Evaluates every entry in order, copying each output into the next entry and
// the last one into result. A stage holds the arrays of its input that its
// operation and modifiers leave unchanged instead of a copy, and result the
// last entry's; a stage about to write its arrays holds them alone. An
// entry 0 that is not a base generator starts from an empty mesh. A base generator in entry 0 whose
// recipe (parameters and modifiers) is the one its mesh was last evaluated from here, and whose
// mesh has not been written or released since, keeps that mesh: evaluating it
// again would give the same bits. An empty stack leaves result as it was. Returns false
// when geometry could not be allocated: evaluation stops there, the entries
// before the failing mesh keep this evaluation's geometry, and the failing
// mesh, every later entry's mesh and result are left as new, empty meshes.
bool regenerateAll(CModelObject& object);

// The next regenerateAll evaluates every entry, kept meshes included: for
// timing a whole evaluation.
void evaluateEveryEntryNextTime(CModelObject& object);

}  // namespace vorpel
