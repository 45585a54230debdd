#pragma once
// The player and the core side by side: one object read and evaluated by
// both, and comparisons that name the first value that differs.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/model_object.h"

extern "C" {
#include "vorpel_player.h"
#include "vp_glyphs_freetype.h"
}

namespace vorpel::testing {

// The modeler's evaluation of an object image (optionally after a QDL): its
// library generated, its stack evaluated. code: the load's result code.
struct CoreObject {
    CModelObject object;
    int code = 0;
    bool evaluated = false;
};
std::unique_ptr<CoreObject> loadInCore(const std::vector<uint8_t>& image,
                                       const std::vector<uint8_t>* library = nullptr);

// Stage slider positions the comparisons blend at, ends and odd values included.
inline const std::vector<float> kMorphPositions = {0.0f, 0.1f, 0.25f, 0.5f, 0.73f, 0.9999f, 1.0f};

// The player built from bytes (a whole image or the C array bytes), with
// the FreeType glyphs; code: vp_size's or vp_build's result.
struct PlayerObject {
    std::vector<uint64_t> block;  // 8-aligned
    vp_player* player = nullptr;  // null when the size is beyond maxBytes
    uint64_t size = 0;
    int code = VP_OK;
};
std::unique_ptr<PlayerObject> buildInPlayer(const std::vector<uint8_t>& bytes,
                                            const std::vector<uint8_t>* library = nullptr,
                                            uint64_t maxBytes = UINT64_MAX);

// The process's one FreeType rasteriser for the player's text.
vp_glyphs_freetype& playerGlyphs();

// Mesh against mesh: counts, bounds and mapping bytes, then every vertex and
// face, bit for bit.
::testing::AssertionResult sameMesh(const Mesh& core, const vp_mesh& player);
// Every texture's size and pixels.
::testing::AssertionResult sameTextures(const TextureLibrary& core, const vp_player& player);
// Every layer's fields.
::testing::AssertionResult sameLayers(const CModelObject& core, const vp_player& player);
// Textures, every stage, the result and the layers; then, for each morph
// position given, the blend of both.
::testing::AssertionResult sameBuild(CoreObject& core, vp_player& player,
                                     const std::vector<float>& morphs = {});

std::vector<uint8_t> readFileBytes(const std::string& path);
std::string examplePath(const std::string& name);
// The examples' .qdo file names.
std::vector<std::string> exampleObjects();
// The C array holds the image less its first two bytes.
std::vector<uint8_t> arrayBytes(const std::vector<uint8_t>& image);

// Both refuse (the core's load or evaluation, the player's build), or both
// build the same: the player reads the image's C array bytes.
::testing::AssertionResult agree(const std::vector<uint8_t>& image,
                                 const std::vector<uint8_t>* library = nullptr);

}  // namespace vorpel::testing
