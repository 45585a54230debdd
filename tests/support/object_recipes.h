#pragma once
// The pieces that the tests, the benchmarks and the example files build
// objects from by hand: mesh stack entries, modifiers, layers and textures.
// Every field a builder does not name keeps the record's own default, so an
// object reads as the recipe a user would click together.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "model/layer.h"
#include "model/mesh_entry.h"
#include "model/model_object.h"
#include "texture/texture_library.h"
#include "texture/texture_op.h"

namespace vorpel::recipes {

// A sphere base entry with segments x rings (1..499).
inline MeshEntry sphereEntry(uint16_t segments = kSphereSubdivision.defaultValue,
                             uint16_t rings = kSphereSubdivision.defaultValue) {
    MeshEntry entry;
    entry.kind = BaseSphere;
    entry.sphere.segments = segments;
    entry.sphere.rings = rings;
    return entry;
}

// A quad base entry with columns x rows vertices (2..200) and the extent
// sizeX x sizeY (1..255).
inline MeshEntry quadEntry(uint8_t columns = kQuadSubdivision.defaultValue,
                           uint8_t rows = kQuadSubdivision.defaultValue,
                           uint8_t sizeX = kQuadSize.defaultValue,
                           uint8_t sizeY = kQuadSize.defaultValue) {
    MeshEntry entry;
    entry.kind = BaseQuad;
    entry.quad = {sizeX, sizeY, columns, rows};
    return entry;
}

// An entry that adds texture textureId, scaled by amount, along the normals.
inline MeshEntry displaceEntry(uint8_t textureId, uint8_t amount) {
    MeshEntry entry;
    entry.kind = Displace;
    entry.displace.textureId = textureId;
    entry.displace.amount = amount;
    return entry;
}

inline MeshEntry cloneEntry() {
    MeshEntry entry;
    entry.kind = CloneMesh;
    return entry;
}

inline MeshModifier normalRecalculation() {
    MeshModifier modifier;
    modifier.kind = NormalRecalculation;
    return modifier;
}

// A texture mapping of the given MappingType, offsets 0..250 (kNoOffset: none).
inline MeshModifier textureMapping(uint8_t mappingType, uint8_t uOffset = kNoOffset,
                                   uint8_t vOffset = kNoOffset) {
    return {TextureMapping, mappingType, uOffset, vOffset};
}

// The entry with the modifiers appended in order.
inline MeshEntry withModifiers(MeshEntry entry, std::initializer_list<MeshModifier> modifiers) {
    for (const MeshModifier& modifier : modifiers) entry.addModifier(modifier);
    return entry;
}

// A layer of the render mode, named for it as the control panel names it.
inline Layer layerOf(uint8_t renderMode) {
    Layer layer;
    layer.renderMode = renderMode;
    layer.name = renderModeLabel(renderMode);
    return layer;
}

// The smallest object a user saves: a sphere with the default parameters
// and a new layer, no textures. Adds both to the object.
inline void addDefaultSphereObject(CModelObject& object) {
    object.addEntry(sphereEntry());
    object.addLayer(Layer());
}

// A texture of width x height with the recipe; pixels not generated.
inline Texture textureOf(uint16_t width, uint16_t height, std::vector<TextureOp> recipe) {
    Texture texture;
    texture.recipe = std::move(recipe);
    texture.SetSize(width, height);
    return texture;
}

// A Text operation writing the characters (cut to the field's capacity) with
// the record's position, font and cell height.
inline TextureOp textOp(const char* characters) {
    TextureOp op(Text);
    const size_t length = std::min(std::strlen(characters), TextParams::kCharacterCapacity - 1);
    std::copy_n(characters, length, op.text.characters.begin());
    op.text.length = static_cast<uint8_t>(length + 1);
    return op;
}

// Appends `count` textures of size x size texels with empty recipes (black
// once generated) to the library.
inline void addBlankTextures(TextureLibrary& library, size_t count, uint16_t size) {
    for (size_t i = 0; i < count; ++i) library.textures.push_back(textureOf(size, size, {}));
}

// Appends the texture to the object's library; returns its id.
inline uint8_t addTexture(CModelObject& object, Texture texture) {
    object.textures.textures.push_back(std::move(texture));
    return static_cast<uint8_t>(object.textures.count() - 1);
}

}  // namespace vorpel::recipes
