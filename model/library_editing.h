#pragma once
// Editing the object's texture library as a list: textures inserted, removed
// and exchanged while every reference to a texture (layers' texture and
// environment ids, displace entries) keeps naming the same texture. A texture
// id is an index, so each of these edits renumbers the textures after it.
//
// A reference that names no texture of the library (a stale id, or the 0 of
// a layer in an empty library) is left alone by every edit: only references
// to textures that exist follow them.

#include <cstdint>
#include <string>
#include <vector>

#include "model/model_object.h"

namespace vorpel {

enum class TextureReferenceKind : uint8_t {
    LayerTexture,     // Layer::textureId
    LayerEnvTexture,  // Layer::envTextureId
    DisplaceTexture,  // DisplaceParams::textureId of a Displace entry
};

// A reference that named a removed texture and now names texture 0.
struct ClearedReference {
    TextureReferenceKind kind = TextureReferenceKind::LayerTexture;
    uint32_t index = 0;     // layer or entry index
    uint8_t removedId = 0;  // the texture it named
    bool drawn = false;     // the layer's render mode draws with it; always true for a displacement
};

// The most textures a library holds: its stream stores the count in a byte.
inline constexpr uint32_t kMaxLibraryTextures = 255;

// Inserts texture at id (0 .. count): the textures from id on, and every
// reference to them, move one up. The inserted texture holds no GPU copy
// (glName 0, not uploaded). Returns the new count, or -1 (no change) when id
// is beyond count or the library already holds kMaxLibraryTextures.
int insertTexture(CModelObject& object, uint32_t id, Texture texture);

// Removes texture id: the textures after it, and every reference to them,
// move one down; references to texture id become 0 and are appended to
// cleared (which may be null). The caller frees the texture's GPU copy first.
// Returns the new count, or -1 (no change) when id is not below count.
int removeTexture(CModelObject& object, uint32_t id, std::vector<ClearedReference>* cleared);

// Exchanges textures a and b and every reference to either. Returns 0, or -1
// (no change) when either is not below count.
int swapTextures(CModelObject& object, uint32_t a, uint32_t b);

// Whether the layer's render mode draws with its texture id (Textured,
// TexturedEnv) or with its environment texture id (TexturedEnv).
bool layerDrawsTexture(const Layer& layer);
bool layerDrawsEnvTexture(const Layer& layer);

// One line for each cleared reference that is drawn, for the message the
// editor shows ("Layer 1 used texture 2: it now uses texture 0."); empty
// when none is drawn.
std::string describeClearedReferences(const std::vector<ClearedReference>& cleared);

}  // namespace vorpel
