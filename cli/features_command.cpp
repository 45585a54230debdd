/*
 * Collects the features that a set of QDO and QDL files use and prints them as #defines. Each file
 * is loaded into a session of its own, and addObject walks its textures, mesh stack and layers,
 * turning codes into names through the tables. The names gather in one std::set shared by all the
 * files, which drops repeats and keeps them sorted. Nothing is printed until every file has
 * loaded, so an unreadable file leaves no partial header on stdout.
 */
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/input_files.h"
#include "texture/qdl_codec.h"

namespace vorpel::cli {
namespace {

constexpr const char* kName = "features";

constexpr const char* kHelp =
    "usage: vorpel-cli features FILE.QDO|FILE.QDL [FILE ...]\n"
    "\n"
    "Prints a C header of #defines naming every generator, filter, blend\n"
    "mode, mesh entry kind, modifier, mapping type and render mode the files\n"
    "use. The run-time player compiled with it (-DVP_FEATURES_HEADER='\"FILE.h\"',\n"
    "or -include FILE.h) contains only those, and refuses with VP_ERR_FEATURE\n"
    "any object that uses something else.\n"
    "\n"
    "Exit codes: 0 done, 1 wrong usage, 2 a file does not read,\n"
    "3 standard output cannot be written.\n";

// The feature names of the player, by code.
struct FeatureName {
    // Matched against TextureOp::kind.
    int code;
    const char* name;
};

// Searched by code, not indexed, because the codes have gaps: 8 is followed by 100, and 112 by
// 150.
constexpr FeatureName kOpNames[] = {
    {0, "GENERATOR_SOLID"},        {1, "GENERATOR_NOISE"},        {2, "GENERATOR_CLOUDS"},
    {3, "GENERATOR_CELLS"},        {4, "GENERATOR_PLASMA"},       {5, "GENERATOR_RADIAL_GLOW"},
    {6, "GENERATOR_WAVES"},        {7, "GENERATOR_TEXT"},         {8, "GENERATOR_XOR_PATTERN"},
    {100, "FILTER_GREYSCALE"},     {101, "FILTER_POLAR"},         {102, "FILTER_BLUR_DIAMOND"},
    {103, "FILTER_MOTION_BLUR"},   {104, "FILTER_EDGE_DIAGONAL"}, {105, "FILTER_EDGE_DETECT"},
    {106, "FILTER_SHARPEN"},       {107, "FILTER_SHARPEN_WIDE"},  {108, "FILTER_EDGE_INVERT"},
    {109, "FILTER_EMBOSS"},        {110, "FILTER_EMBOSS_WIDE"},   {111, "FILTER_BOX_BLUR"},
    {112, "FILTER_BOX_BLUR_WIDE"}, {150, "FILTER_CUSTOM_KERNEL"},
};
// Indexed by TextureOp::blendMode, so the order is part of the meaning: mode 3 gives "MULTIPLY",
// printed as VP_USE_BLEND_MULTIPLY.
constexpr const char* kBlendNames[] = {"ADD",     "SUBTRACT",  "AVERAGE", "MULTIPLY", "DARKEN",
                                       "LIGHTEN", "MAGNITUDE", "AND",     "OR",       "XOR"};
// Indexed by the numeric value of MeshEntry::kind; a new kind needs its name at the matching
// position.
constexpr const char* kEntryNames[] = {"ENTRY_SPHERE", "ENTRY_QUAD", "ENTRY_DISPLACE",
                                       "ENTRY_CLONE"};
// Indexed by the distance from SphereMapping, so the names must follow the order of the mapping
// type values.
constexpr const char* kMappingNames[] = {"MAPPING_SPHERE", "MAPPING_LINEAR_X", "MAPPING_LINEAR_Y",
                                         "MAPPING_LINEAR_Z"};
// Indexed by Layer::renderMode: mode 2 gives RENDER_WIREFRAME.
constexpr const char* kRenderNames[] = {
    "RENDER_SHADED_FN",     "RENDER_SHADED_VN",     "RENDER_WIREFRAME",    "RENDER_POINTS",
    "RENDER_SHOW_NORMALS",  "RENDER_TEXTURED",      "RENDER_TEXTURED_ENV", "RENDER_OUTLINE",
    "RENDER_LIGHTS_ENABLE", "RENDER_LIGHTS_DISABLE"};

// Works from the recipes alone and needs no pixels. A kind that is not in kOpNames adds no name.
void addLibrary(std::set<std::string>& used, const TextureLibrary& library) {
    for (const Texture& texture : library.textures) {
        for (const TextureOp& op : texture.recipe) {
            for (const FeatureName& feature : kOpNames) {
                if (feature.code == op.kind) used.insert(feature.name);
            }
            // A blend mode counts only for ops that are not filters. An op of kind 1 with blend
            // mode 2 adds GENERATOR_NOISE and BLEND_AVERAGE, while a filter adds just its own
            // name.
            if (!isFilterKind(op.kind) && op.blendMode < std::size(kBlendNames)) {
                used.insert(std::string("BLEND_") + kBlendNames[op.blendMode]);
            }
        }
    }
}

void addObject(std::set<std::string>& used, const CModelObject& object) {
    addLibrary(used, object.textures);
    for (const MeshEntry& entry : object.meshStack) {
        // As an unsigned value the kind needs only the upper bound check before it indexes the
        // table.
        const auto kind = static_cast<uint8_t>(entry.kind);
        if (kind < std::size(kEntryNames)) used.insert(kEntryNames[kind]);
        for (const MeshModifier& modifier : entry.modifiers) {
            if (modifier.kind == NormalRecalculation) used.insert("MODIFIER_NORMALS");
            // The mapping type is read for texture mapping modifiers only, so its value in other
            // modifiers adds no feature.
            if (modifier.kind != TextureMapping) continue;
            used.insert("MODIFIER_MAPPING");
            // Both ends are checked because the subtraction below must give an index inside
            // kMappingNames. A type outside the range still leaves MODIFIER_MAPPING in the set.
            if (modifier.mappingType >= SphereMapping && modifier.mappingType <= LinearZ) {
                used.insert(kMappingNames[modifier.mappingType - SphereMapping]);
            }
        }
    }
    for (const Layer& layer : object.layers) {
        if (layer.renderMode < std::size(kRenderNames)) used.insert(kRenderNames[layer.renderMode]);
    }
}

int runFeatures(const std::vector<std::string>& args) {
    Arguments parsed;
    if (!parseArguments(parsed, args, {}, kName)) return kExitUsage;
    if (parsed.help) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (parsed.positionals.empty()) return usageError(kName, "expects FILE.QDO or FILE.QDL");
    std::set<std::string> used;
    std::string names;
    for (const std::string& path : parsed.positionals) {
        InputFile input;
        if (!readInputFile(input, path, kName)) return kExitUnreadable;
        ObjectSession session;
        // A library is loaded into the textures of the session's object, so addObject serves both
        // kinds of file. Pixels and stack evaluation are left out because only the recipes and the
        // codes are read.
        const bool loaded =
            input.kind == InputKind::Object
                ? loadObject(session, input, TexturePixels::Skip, kName, StackUse::NotEvaluated)
                : loadLibrary(session.object().textures, input, TexturePixels::Skip, kName);
        if (!loaded) return kExitUnreadable;
        addObject(used, session.object());
        names += (names.empty() ? "" : " ") + path;
    }
    std::printf(
        "/* Run-time player features of %s\n"
        " * (vorpel-cli features %s).\n"
        " * A player compiled with this header contains only these and refuses,\n"
        " * with VP_ERR_FEATURE, any object that uses something else. */\n"
        "#define VP_ONLY_FEATURES 1\n",
        names.c_str(), names.c_str());
    // The set is walked in sorted order, so the same files given in another order yield the same
    // #defines; only the names in the heading change places.
    for (const std::string& name : used) std::printf("#define VP_USE_%s 1\n", name.c_str());
    return flushStandardOutput(kName) ? kExitOk : kExitCannotWrite;
}

}  // namespace

const Command kFeaturesCommand = {
    kName, "print the #defines of the player features that QDO and QDL files use", kHelp,
    runFeatures};

}  // namespace vorpel::cli
