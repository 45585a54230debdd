#pragma once
// The builders the memory budget tests use (the shared recipe pieces and a
// few of their own), and the test data they read.

#include <cstdint>
#include <deque>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "model/mesh_entry.h"
#include "tests/support/object_recipes.h"
#include "texture/texture_library.h"

namespace vorpel::test {

// A file below tests/data, whole; empty when it cannot be read.
inline std::vector<uint8_t> readDataFile(const std::string& name) {
    std::ifstream in(std::string(VORPEL_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

using recipes::cloneEntry;
using recipes::displaceEntry;
using recipes::quadEntry;
using recipes::sphereEntry;
using recipes::textOp;
using recipes::textureOf;

// The entry with a modifier of each kind appended (any byte, as a file may
// hold it), mapping LinearX.
inline MeshEntry withModifierKinds(MeshEntry entry, std::initializer_list<uint8_t> kinds) {
    for (uint8_t kind : kinds) {
        MeshModifier modifier;
        modifier.kind = kind;
        modifier.mappingType = LinearX;
        entry.addModifier(modifier);
    }
    return entry;
}

// A base entry followed by `clones` clone entries.
inline std::deque<MeshEntry> withClones(const MeshEntry& base, size_t clones) {
    std::deque<MeshEntry> stack = {base};
    for (size_t i = 0; i < clones; ++i) stack.push_back(cloneEntry());
    return stack;
}

inline TextureOp cloudsOp(uint8_t octaves) {
    TextureOp op(Clouds);
    op.clouds.redOctaves = op.clouds.greenOctaves = op.clouds.blueOctaves = octaves;
    op.clouds.greenSeed = 7;
    return op;
}

}  // namespace vorpel::test
