#pragma once
// Textures whose every texel differs from its neighbours, and the positions
// of a mesh, for the tests that compare what a mesh dialog evaluates with a
// fresh evaluation.

#include <vector>

#include "model/mesh.h"
#include "texture/texture_library.h"

namespace vorpel::test {

// Appends `count` textures of 8 x 8 texels to the library; texture t has
// every byte of its pixels set to 40 * (t + 1) + 3 * (row + column), so each
// texture displaces by a different amount and no row repeats another.
void addPatternTextures(TextureLibrary& library, int count);

// Positions of every vertex of the mesh, for comparisons that name the index.
std::vector<Vec3> positionsOf(const Mesh& mesh);

}  // namespace vorpel::test
