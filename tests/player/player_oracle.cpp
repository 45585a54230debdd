/*
 * Builds one object image twice, once with the modeler's core and once with the C player, and
 * compares the two value by value. loadInCore and buildInPlayer each return an owner of what they
 * built, with a result code to check before the build is used. sameBuild then walks textures,
 * stages, result and layers, stops at the first difference, and in its morph pass changes the
 * result mesh on both sides. agree joins these steps for input that may be bad, where two refusals
 * count as agreement.
 */
#include "player/player_oracle.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fileio/object_file.h"
#include "model/stack_evaluation.h"
#include "model/stage_blend.h"
#include "texture/qdl_codec.h"

namespace vorpel::testing {

// Success takes both members: code tells whether the image was read, evaluated whether its stack
// was then computed. After a failed read evaluated stays false, and the object should not be
// compared.
std::unique_ptr<CoreObject> loadInCore(const std::vector<uint8_t>& image,
                                       const std::vector<uint8_t>* library) {
    auto core = std::make_unique<CoreObject>();
    if (library != nullptr) {
        // A bad separate library ends the load before the image is looked at, and is reported with
        // an object code so that callers have one code to check.
        if (ReadLibrary(core->object.textures, library->data(), library->size()).code != kQdlRead) {
            core->code = kQdoUnreadable;
            return core;
        }
        // The pixels are generated before the object is read, since an object without a library of
        // its own is evaluated with these textures.
        core->object.textures.GenerateAll();
    }
    ObjectFile file("", core->object);
    // A fixed budget gives every load here the same limit.
    file.setMemoryBudget(MemoryBudget::fixed(uint64_t{8} << 30));
    core->code = file.loadImage(image.data(), image.size());
    if (core->code == kQdoRead) core->evaluated = regenerateAll(core->object);
    return core;
}

vp_glyphs_freetype& playerGlyphs() {
    // The static is set up once, on the first call, and later calls share it. It is never deleted,
    // so it stays valid for any test until the process ends.
    static vp_glyphs_freetype* const fonts = [] {
        auto* opened = new vp_glyphs_freetype;
        vp_glyphs_freetype_open(opened);
        return opened;
    }();
    return *fonts;
}

// Works in the player's two steps: vp_size reads the input and says how many bytes are needed,
// then vp_build fills a block of that size from the same input. The block is owned by the returned
// PlayerObject, which must outlive every use of the player.
std::unique_ptr<PlayerObject> buildInPlayer(const std::vector<uint8_t>& bytes,
                                            const std::vector<uint8_t>* library,
                                            uint64_t maxBytes) {
    auto built = std::make_unique<PlayerObject>();
    vp_input input{};
    input.object = bytes.data();
    input.objectLength = bytes.size();
    if (library != nullptr) {
        input.library = library->data();
        input.libraryLength = library->size();
    }
    input.glyphs = vp_glyphs_freetype_draw;
    input.glyphsUser = &playerGlyphs();
    uint64_t size = 0;
    built->code = vp_size(&input, &size);
    built->size = size;
    // A size over maxBytes returns with VP_OK and a null player. agree relies on that pair to tell
    // an object that was read but not built from one that was refused.
    if (built->code != VP_OK || size > maxBytes) return built;
    // Words of 8 bytes keep the block aligned. The division rounds down, so the extra word covers
    // the remainder: 20 bytes give 20 / 8 + 1 = 3 words, or 24 bytes. Even a size of 0 gets one
    // word.
    built->block.resize(static_cast<size_t>(size / 8 + 1));
    built->code = vp_build(&built->player, built->block.data(), size, &input);
    return built;
}

namespace {

// Comparing bits is stricter than ==, which takes 0.0f and -0.0f as equal, and it also lets a NaN
// match a NaN with the same bits. memcpy reads the bits without breaking the aliasing rules.
uint32_t bitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool sameVec(const Vec3& a, const vp_vec3& b) {
    return bitsOf(a.x) == bitsOf(b.x) && bitsOf(a.y) == bitsOf(b.y) && bitsOf(a.z) == bitsOf(b.z);
}

// std::to_string prints six decimals, so two values that differ only in their lowest bits can look
// the same in a failure message.
std::string vecText(const Vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}

}  // namespace

::testing::AssertionResult sameMesh(const Mesh& core, const vp_mesh& player) {
    // The memcmp calls below treat a core struct and a player struct as the same bytes. Equal
    // sizes are checked here; the fields must also stand in the same order with the same types.
    static_assert(sizeof(Vertex) == sizeof(vp_vertex) && sizeof(Face) == sizeof(vp_face));
    const uint32_t vertices = core.liveVertexCount();
    const uint32_t faces = core.liveFaceCount();
    // The counts come first because the loops below index both meshes with the core's counts.
    if (vertices != player.vertexCount || faces != player.faceCount) {
        return ::testing::AssertionFailure()
               << "counts: core " << vertices << " vertices, " << faces << " faces; player "
               << player.vertexCount << ", " << player.faceCount;
    }
    if (!sameVec(core.boundsMax, player.boundsMax) || !sameVec(core.boundsMin, player.boundsMin)) {
        return ::testing::AssertionFailure() << "bounds: core max " << vecText(core.boundsMax)
                                             << " min " << vecText(core.boundsMin);
    }
    if (core.mappingType != player.mappingType || core.uOffset != player.uOffset ||
        core.vOffset != player.vOffset) {
        return ::testing::AssertionFailure() << "mapping bytes differ";
    }
    for (uint32_t k = 0; k < vertices; ++k) {
        if (std::memcmp(&core.vertices[k], &player.vertices[k], sizeof(Vertex)) != 0) {
            const Vertex& v = core.vertices[k];
            const vp_vertex& p = player.vertices[k];
            return ::testing::AssertionFailure()
                   << "vertex " << k << ": core position " << vecText(v.position) << " normal "
                   << vecText(v.normal) << " uv " << v.u << ", " << v.v << "; player position ("
                   << p.position.x << ", " << p.position.y << ", " << p.position.z << ") normal ("
                   << p.normal.x << ", " << p.normal.y << ", " << p.normal.z << ") uv " << p.u
                   << ", " << p.v;
        }
    }
    for (uint32_t f = 0; f < faces; ++f) {
        if (std::memcmp(&core.faces[f], &player.faces[f], sizeof(Face)) != 0) {
            return ::testing::AssertionFailure() << "face " << f << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameTextures(const TextureLibrary& core, const vp_player& player) {
    // Equal counts make every id in the loop valid on both sides.
    if (core.count() != vp_texture_count(&player)) {
        return ::testing::AssertionFailure() << "texture count: core " << core.count()
                                             << ", player " << vp_texture_count(&player);
    }
    for (uint32_t id = 0; id < core.count(); ++id) {
        const TextureImage& image = core.texture(id).image;
        const vp_texture* texture = vp_texture_at(&player, id);
        // The pixel loop runs to the core's byte count and reads the player's pixels at the same
        // index, so the sizes have to match before it starts.
        if (image.width != texture->width || image.height != texture->height) {
            return ::testing::AssertionFailure() << "texture " << id << ": sizes differ";
        }
        // Pixels are three bytes each, row after row, which is how the message turns k into a
        // place: at width 32, byte 100 is pixel 33, so row 1, column 1, channel 1.
        for (size_t k = 0; k < image.pixels.size(); ++k) {
            if (image.pixels[k] != texture->pixels[k]) {
                return ::testing::AssertionFailure()
                       << "texture " << id << " (" << image.width << " x " << image.height
                       << "): byte " << k << " (row " << k / 3 / image.width << ", column "
                       << k / 3 % image.width << ", channel " << k % 3 << ") core "
                       << int{image.pixels[k]} << ", player " << int{texture->pixels[k]};
            }
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameLayers(const CModelObject& core, const vp_player& player) {
    if (core.layerCount() != vp_layer_count(&player)) {
        return ::testing::AssertionFailure() << "layer counts differ";
    }
    for (uint32_t i = 0; i < core.layerCount(); ++i) {
        const Layer& a = core.layers[i];
        const vp_layer& b = *vp_layer_at(&player, i);
        // Fields are compared one by one, so the two layer structs need not share a memory layout.
        // A field added to both has to be added here as well, or a difference in it goes
        // unnoticed.
        const bool same =
            a.renderMode == b.renderMode && std::memcmp(a.color, b.color, 4) == 0 &&
            a.blendSrc == b.blendSrc && a.blendDst == b.blendDst && a.cullFace == b.cullFace &&
            a.wireSize == b.wireSize && a.pointSize == b.pointSize && a.textureId == b.textureId &&
            a.textureMode == b.textureMode && std::memcmp(a.textureExtra, b.textureExtra, 3) == 0 &&
            a.envTextureId == b.envTextureId && a.envTextureMode == b.envTextureMode &&
            a.outlineSize == b.outlineSize;
        if (!same) return ::testing::AssertionFailure() << "layer " << i << " differs";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameBuild(CoreObject& core, vp_player& player,
                                     const std::vector<float>& morphs) {
    CModelObject& object = core.object;
    // Textures go first and the stages follow in stack order before the result, so a failure names
    // the earliest differing step rather than a later one that may only follow from it.
    if (auto textures = sameTextures(object.textures, player); !textures) return textures;
    if (object.entryCount() != vp_stage_count(&player)) {
        return ::testing::AssertionFailure() << "stage counts differ";
    }
    for (uint32_t i = 0; i < object.entryCount(); ++i) {
        if (auto stage = sameMesh(object.meshStack[i].mesh, *vp_stage(&player, i)); !stage) {
            return stage << " (stage " << i << ")";
        }
    }
    if (auto result = sameMesh(object.result, *vp_result(&player)); !result) {
        return result << " (result)";
    }
    if (auto layers = sameLayers(object, player); !layers) return layers;
    // Blending overwrites the result on both sides, so the unblended result has to be compared
    // before this loop. With the default empty list nothing is blended.
    for (float t : morphs) {
        // Without entries there is nothing to blend, and vp_morph answers VP_ERR_ARGUMENT, which
        // would count as a difference here.
        if (object.entryCount() == 0) break;
        // The core takes a whole slider position and the player the fraction itself, so t is
        // scaled and rounded to the nearest step. The product is formed in double to keep float
        // rounding from moving it to a neighbouring step.
        blendStackAt(object, static_cast<int>(std::lround(double{t} * kStageSliderMaximum)));
        if (vp_morph(&player, t) != VP_OK)
            return ::testing::AssertionFailure() << "vp_morph refused " << t;
        if (auto result = sameMesh(object.result, *vp_result(&player)); !result) {
            return result << " (morph " << t << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Binary mode keeps line-end bytes as they are. A file that cannot be opened gives an empty
// vector, not an error.
std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::string examplePath(const std::string& name) {
    return std::string(VORPEL_EXAMPLES_DIR) + "/" + name;
}

// The directory is not searched recursively, and the order of the names is whatever the file
// system gives.
std::vector<std::string> exampleObjects() {
    std::vector<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(VORPEL_EXAMPLES_DIR)) {
        if (file.path().extension() == ".qdo") names.push_back(file.path().filename().string());
    }
    return names;
}

// The image must hold at least two bytes.
std::vector<uint8_t> arrayBytes(const std::vector<uint8_t>& image) {
    return std::vector<uint8_t>(image.begin() + 2, image.end());
}

::testing::AssertionResult agree(const std::vector<uint8_t>& image,
                                 const std::vector<uint8_t>* library) {
    // Objects of some hundred megabytes are only read by both, not built.
    constexpr uint64_t kBuiltLimit = uint64_t{16} << 20;
    // The player goes first, because the size it reports decides whether the core builds the
    // object at all.
    std::unique_ptr<PlayerObject> player = buildInPlayer(arrayBytes(image), library, kBuiltLimit);
    if (player->code == VP_OK && player->player == nullptr) {
        CModelObject object;
        ObjectFile file("", object);
        // The core now only has to read the object: no budget limit, no stack evaluation counted
        // and no texture pixels, so that it does not refuse for size what the player has merely
        // measured.
        file.setMemoryBudget(MemoryBudget::fixed(UINT64_MAX));
        file.countStackEvaluation(false);
        const int code = file.loadImage(image.data(), image.size(), TexturePixels::Skip);
        // The separate library is not loaded into this object, so with one given the core's code
        // does not decide the outcome.
        if (code == kQdoRead || library) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "core code " << code << ", player read it";
    }
    std::unique_ptr<CoreObject> core = loadInCore(image, library);
    const bool coreBuilt = core->code == 0 && core->evaluated;
    if (!coreBuilt || player->code != VP_OK) {
        // At least one side has refused here, so equal outcomes mean that both did. The codes
        // themselves are not compared, as each side has its own set.
        if (coreBuilt == (player->code == VP_OK)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "core code " << core->code << (core->evaluated ? "" : " (not evaluated)")
               << ", player code " << player->code;
    }
    return sameBuild(*core, *player->player, kMorphPositions);
}

}  // namespace vorpel::testing
