// Feeds the same bytes to the modeler's core and to the run-time player: the
// core reads them as a QDO image ('O', 2, then the bytes), the player as the
// bytes of its C array; bytes that start with 'O' are a whole image to the
// player, and so to both. Both refuse, or both build the same textures, stages,
// drawn mesh, morph and layers, bit for bit; anything else aborts.
// Objects beyond the targets' memory budget or too slow to generate are
// only read by both (both must read them).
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

void compareMesh(const Mesh& core, const vp_mesh& player, const char* what) {
    static_assert(sizeof(Vertex) == sizeof(vp_vertex) && sizeof(Face) == sizeof(vp_face));
    if (core.liveVertexCount() != player.vertexCount || core.liveFaceCount() != player.faceCount ||
        std::memcmp(&core.boundsMax, &player.boundsMax, sizeof(Vec3)) != 0 ||
        std::memcmp(&core.boundsMin, &player.boundsMin, sizeof(Vec3)) != 0 ||
        core.mappingType != player.mappingType || core.uOffset != player.uOffset ||
        core.vOffset != player.vOffset ||
        (player.vertexCount && std::memcmp(core.vertices.get(), player.vertices,
                                           sizeof(Vertex) * player.vertexCount) != 0) ||
        (player.faceCount &&
         std::memcmp(core.faces.get(), player.faces, sizeof(Face) * player.faceCount) != 0)) {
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
