#pragma once
// Small builders of mesh stack entries and texture recipes for the memory
// budget tests, and the test data they read.

#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "model/mesh_entry.h"
#include "texture/texture_library.h"

namespace vorpel::test {

// A file below tests/data, whole; empty when it cannot be read.
inline std::vector<uint8_t> readDataFile(const std::string& name) {
    std::ifstream in(std::string(VORPEL_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

inline MeshEntry sphereEntry(uint16_t segments, uint16_t rings) {
    MeshEntry entry;
    entry.kind = BaseSphere;
    entry.sphere.segments = segments;
    entry.sphere.rings = rings;
    return entry;
}

inline MeshEntry quadEntry(uint8_t columns, uint8_t rows) {
    MeshEntry entry;
    entry.kind = BaseQuad;
    entry.quad.columns = columns;
    entry.quad.rows = rows;
    return entry;
}

inline MeshEntry cloneEntry() {
    MeshEntry entry;
    entry.kind = CloneMesh;
    return entry;
}

inline MeshEntry displaceEntry(uint8_t textureId, uint8_t amount) {
    MeshEntry entry;
    entry.kind = Displace;
    entry.displace.textureId = textureId;
    entry.displace.amount = amount;
    return entry;
}

inline MeshEntry withModifiers(MeshEntry entry, std::initializer_list<uint8_t> kinds) {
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

inline TextureOp textOp(const char* characters) {
    TextureOp op(Text);
    op.text.length = static_cast<uint8_t>(std::strlen(characters) + 1);
    std::memcpy(op.text.characters.data(), characters, std::strlen(characters));
    return op;
}

inline Texture makeTexture(uint16_t width, uint16_t height, std::vector<TextureOp> recipe) {
    Texture texture;
    texture.recipe = std::move(recipe);
    texture.SetSize(width, height);
    return texture;
}

}  // namespace vorpel::test
