#pragma once
// Texture references against the library they name. A texture id is an index
// into the object's library, so a library that shrinks can leave layers and
// displacements naming textures that are gone.

#include "model/model_object.h"

namespace vorpel {

// Sets every layer texture, layer environment texture and displace texture
// that names no texture of the object's library to 0. Returns whether any
// reference was noted for remapping: with an empty library every layer and
// displace entry is, even when it already used texture 0.
bool RemapMissingTextures(CModelObject& object);

}  // namespace vorpel
