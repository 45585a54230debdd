// Feeds the same bytes to the modeler's core and to the run-time player: the
// core reads them as a QDO image ('O', 2, then the bytes), the player as the
// bytes of its C array; bytes that start with 'O' are a whole image to the
// player, and so to both. Both refuse, or both build the same textures, stages,
// drawn mesh, morph and layers, bit for bit (a NaN matching any NaN); anything
// else aborts.
// Objects beyond the targets' memory budget or too slow to generate are
// only read by both (both must read them).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fileio/object_file.h"
#include "fuzz/fuzz_budget.h"
#include "model/stack_evaluation.h"
#include "model/stage_blend.h"

extern "C" {
#include "vorpel_player.h"
#include "vp_glyphs_freetype.h"
}

namespace {

using namespace vorpel;

[[noreturn]] void mismatch(const char* what) {
    std::fprintf(stderr, "player and core differ: %s\n", what);
    std::abort();
}

// Floats to the bit, but a NaN matches any NaN: which of two NaN operands an
// addition or product keeps depends on the order its compiler puts them in
// (a blend of a NaN u with an infinite one gives +NaN from one compiler and
// -NaN from another), and nothing reads a NaN's bits.
bool sameFloats(const float* a, const float* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t x = 0;
        uint32_t y = 0;
        std::memcpy(&x, &a[i], sizeof x);
        std::memcpy(&y, &b[i], sizeof y);
        if (x != y && !(std::isnan(a[i]) && std::isnan(b[i]))) return false;
    }
    return true;
}

// count records of floats (vertices, faces, bounds), the first kExact of
// each (a face's corners) compared as they are, the rest as floats.
template <size_t kExact, typename Core, typename Player>
bool sameRecords(const Core* core, const Player* player, uint32_t count) {
    constexpr size_t kFloats = sizeof(Core) / sizeof(float);
    static_assert(sizeof(Core) == sizeof(Player) && sizeof(Core) == kFloats * sizeof(float));
    for (uint32_t k = 0; k < count; ++k) {
        float a[kFloats];
        float b[kFloats];
        std::memcpy(a, &core[k], sizeof a);
        std::memcpy(b, &player[k], sizeof b);
        if (std::memcmp(a, b, kExact * sizeof(float)) != 0 ||
            !sameFloats(a + kExact, b + kExact, kFloats - kExact)) {
            return false;
        }
    }
    return true;
}

void compareMesh(const Mesh& core, const vp_mesh& player, const char* what) {
    if (core.liveVertexCount() != player.vertexCount || core.liveFaceCount() != player.faceCount ||
        !sameRecords<0>(&core.boundsMax, &player.boundsMax, 1) ||
        !sameRecords<0>(&core.boundsMin, &player.boundsMin, 1) ||
        core.mappingType != player.mappingType || core.uOffset != player.uOffset ||
        core.vOffset != player.vOffset ||
        !sameRecords<0>(core.vertices.get(), player.vertices, player.vertexCount) ||
        !sameRecords<3>(core.faces.get(), player.faces, player.faceCount)) {
        mismatch(what);
    }
}

void compare(CModelObject& object, vp_player* player) {
    if (object.textures.count() != vp_texture_count(player)) mismatch("texture count");
    for (uint32_t id = 0; id < object.textures.count(); ++id) {
        const TextureImage& image = object.textures.texture(id).image;
        const vp_texture* texture = vp_texture_at(player, id);
        if (image.width != texture->width || image.height != texture->height ||
            std::memcmp(image.pixels.data(), texture->pixels, image.pixels.size()) != 0) {
            mismatch("texture pixels");
        }
    }
    if (object.entryCount() != vp_stage_count(player)) mismatch("stage count");
    for (uint32_t i = 0; i < object.entryCount(); ++i)
        compareMesh(object.meshStack[i].mesh, *vp_stage(player, i), "stage");
    compareMesh(object.result, *vp_result(player), "result");
    if (object.layerCount() != vp_layer_count(player)) mismatch("layer count");
    for (uint32_t i = 0; i < object.layerCount(); ++i) {
        const Layer& a = object.layers[i];
        const vp_layer& b = *vp_layer_at(player, i);
        if (a.renderMode != b.renderMode || std::memcmp(a.color, b.color, 4) != 0 ||
            a.blendSrc != b.blendSrc || a.blendDst != b.blendDst || a.cullFace != b.cullFace ||
            a.wireSize != b.wireSize || a.pointSize != b.pointSize || a.textureId != b.textureId ||
            a.textureMode != b.textureMode || a.envTextureId != b.envTextureId ||
            a.envTextureMode != b.envTextureMode) {
            mismatch("layer");
        }
    }
    if (object.entryCount() == 0) return;
    for (const float t : {0.5f, 0.3f, 1.0f}) {
        blendStackAt(object, static_cast<int>(t * kStageSliderMaximum + 0.5f));
        if (vp_morph(player, t) != VP_OK) mismatch("morph refused");
        compareMesh(object.result, *vp_result(player), "morph");
    }
}

vp_glyphs_freetype* glyphs() {
    static vp_glyphs_freetype* const fonts = [] {
        auto* opened = new vp_glyphs_freetype;
        vp_glyphs_freetype_open(opened);
        return opened;
    }();
    return fonts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image;
    if (size == 0 || data[0] != 'O') image = {'O', 2};
    image.insert(image.end(), data, data + size);
    vp_input input{};
    input.object = size ? data : image.data() + 2;
    input.objectLength = size;
    input.glyphs = vp_glyphs_freetype_draw;
    input.glyphsUser = glyphs();
    uint64_t bytes = 0;
    const int playerCode = vp_size(&input, &bytes);

    CModelObject object;
    ObjectFile reader("", object);
    reader.setMemoryBudget(MemoryBudget::fixed(fuzz::kLoadBudgetBytes));
    const int coreCode = reader.loadImage(image.data(), image.size(), TexturePixels::Skip);
    if (coreCode != kQdoRead && reader.error() == QdoError::OverBudget) return 0;
    if ((coreCode == kQdoRead) != (playerCode == VP_OK)) {
        // The only refusal left to the evaluation: counts beyond 32 bits.
        if (!(coreCode == kQdoRead && playerCode == VP_ERR_TOO_LARGE))
            mismatch("one refuses, the other reads");
        if (regenerateAll(object)) mismatch("the core evaluates what the player finds too large");
        return 0;
    }
    if (coreCode != kQdoRead || !fuzz::libraryIsCheap(object.textures) ||
        !fuzz::stackIsCheap(object))
        return 0;
    object.textures.GenerateAll();
    if (!regenerateAll(object)) mismatch("the core cannot evaluate what the player builds");
    std::vector<uint64_t> block(static_cast<size_t>(bytes / 8 + 1));
    vp_player* player = nullptr;
    if (vp_build(&player, block.data(), bytes, &input) != VP_OK)
        mismatch("vp_build refused what vp_size sized");
    compare(object, player);
    return 0;
}
