/*
 * Implements the mesh command: evaluates an object's stack and writes one mesh, or the whole stack
 * as glTF, to a file. runMesh settles the options before it loads anything, except that the stage
 * index has to wait for the entry count. It then loads, evaluates, optionally blends, encodes into
 * memory and writes the file last, so a failure in an earlier step leaves the output file
 * untouched. The evaluated object is shared by these steps, and for single-mesh formats its other
 * meshes are released before encoding.
 */
#include <charconv>
#include <cmath>
#include <cstdio>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/input_files.h"
#include "cli/vmesh_writer.h"
#include "fileio/atomic_file.h"
#include "fileio/gltf_export.h"
#include "fileio/obj_writer.h"
#include "model/stack_evaluation.h"
#include "model/stage_blend.h"

namespace vorpel::cli {
namespace {

constexpr const char* kName = "mesh";

constexpr const char* kHelp =
    "usage: vorpel-cli mesh FILE.QDO --out FILE [--format obj|vmesh|gltf|glb]\n"
    "                       [--stage N | --morph T] [--library LIB.QDL]\n"
    "\n"
    "Evaluates the object's mesh stack and writes the result mesh, or with\n"
    "--stage N the mesh of stack entry N (0 is the base entry), or with\n"
    "--morph T the bottom slider's blend of the stack at T, from 0 (the base\n"
    "entry) to 1 (the finished object), taken at the slider's nearest step\n"
    "(T x 10000, rounded), as render --morph draws it.\n"
    "  --library LIB.QDL  read and generate this texture library first; an\n"
    "                     object without a texture section uses it, as Load QDO\n"
    "                     does in the editor\n"
    "  --format obj       Wavefront OBJ with v, vt, vn and f lines (1-based\n"
    "                     indices, corner order); non-finite values become 0\n"
    "  --format vmesh     raw little-endian dump keeping every value as it is:\n"
    "                     \"VMSH\", u32 version 1, u32 vertexCount, u32 faceCount,\n"
    "                     f32 boundsMax[3], f32 boundsMin[3], u8 mappingType,\n"
    "                     u8 uOffset, u8 vOffset, u8 0; per vertex f32 position[3],\n"
    "                     normal[3], u, v; per face u32 corners[3], f32 normal[3],\n"
    "                     colour[4]\n"
    "  --format gltf|glb  glTF 2.0 (.gltf: one JSON file with its data inside;\n"
    "                     .glb: binary): the last stage's mesh with its winding\n"
    "                     made counter-clockwise, the other stages of the same\n"
    "                     vertices and faces as morph targets with an animation\n"
    "                     \"Stage slider\" playing the stage slider from 0 s (left\n"
    "                     end) to 1 s (right end), and a material per Textured\n"
    "                     or Textured+Env layer with its textures as PNG;\n"
    "                     what it leaves out or approximates is printed as\n"
    "                     warnings. Not with --stage or --morph.\n"
    "The default format follows the --out extension (.obj, .vmesh, .gltf, .glb),\n"
    "else obj.\n"
    "\n"
    "Exit codes: 0 done, 1 wrong usage (including a stage that does not exist),\n"
    "2 an input does not read, exceeds the memory budget (vorpel-cli --help)\n"
    "or the stack cannot be evaluated,\n"
    "3 the output cannot be written.\n";

enum class MeshFormat { Obj, Vmesh, Gltf, Glb };

struct FormatRow {
    const char* name;  // also the --out extension that chooses it
    MeshFormat format;
};

// Names are lower case and without a dot, since chooseFormat compares them with a lowered
// extension from which the dot has been removed.
constexpr FormatRow kFormats[] = {{"obj", MeshFormat::Obj},
                                  {"vmesh", MeshFormat::Vmesh},
                                  {"gltf", MeshFormat::Gltf},
                                  {"glb", MeshFormat::Glb}};

// An explicit --format must match a row exactly, or the function returns false. An extension is
// only a hint: "part.GLB" selects glb, while "part.txt" or a name without an extension falls back
// to obj.
bool chooseFormat(MeshFormat& format, const Arguments& parsed) {
    std::string name = parsed.value("--format");
    if (!parsed.has("--format")) {
        const std::string extension = lowerExtension(parsed.value("--out"));
        // substr(1) drops the leading dot; the empty case is handled first because there is no
        // character to drop.
        name = extension.empty() ? "obj" : extension.substr(1);
    }
    for (const FormatRow& row : kFormats) {
        if (name == row.name) {
            format = row.format;
            return true;
        }
    }
    if (parsed.has("--format")) return false;
    format = MeshFormat::Obj;
    return true;
}

bool isGltf(MeshFormat format) { return format == MeshFormat::Gltf || format == MeshFormat::Glb; }

// The whole evaluated stack as glTF; what it cannot carry is printed as warnings.
bool encodeGltf(std::vector<uint8_t>& bytes, const CModelObject& object, MeshFormat format,
                const std::string& input) {
    GltfExportReport report;
    std::string reason;
    const GltfContainer container =
        format == MeshFormat::Glb ? GltfContainer::Binary : GltfContainer::Text;
    if (!exportGltf(bytes, report, object, container, reason)) {
        reportError(kName, input + ": " + reason);
        return false;
    }
    // Reached only after a successful export, so a failed one prints its reason without these
    // notes.
    for (const std::string& note : report.notes) reportWarning(input + ": " + note);
    return true;
}

// The whole text must be a number: "0.5x" fails because last stops before end. "nan" does parse,
// but is refused since both range comparisons are false for it. morph may already be overwritten
// when false is returned, as with "2".
bool parseMorph(float& morph, const std::string& text) {
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, morph);
    return error == std::errc() && last == end && !text.empty() && morph >= 0.0f && morph <= 1.0f;
}

// Being unsigned, stage takes no minus sign, and 4294967296 is refused as out of range. Whether
// the entry exists is checked in runMesh after the load.
bool parseStage(uint32_t& stage, const std::string& text) {
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, stage);
    return error == std::errc() && last == end && !text.empty();
}

// Handles the two single-mesh formats; whatever is not Vmesh is written as OBJ, so glTF has to be
// branched off before this call.
std::vector<uint8_t> encodeMesh(const Mesh& mesh, MeshFormat format) {
    if (format == MeshFormat::Vmesh) return meshVmeshBytes(mesh);
    size_t nonFinite = 0;
    const std::string text = meshObjText(mesh, nonFinite);
    if (nonFinite > 0) {
        reportWarning(std::to_string(nonFinite) +
                      " non-finite values written as 0 in the OBJ file");
    }
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Only the mesh written is needed once the stack is evaluated; the other
// stages' arrays make room for its encoding.
void releaseAllBut(CModelObject& object, const Mesh& kept) {
    // Meshes are told apart by address, so kept must be a reference into this object, not a copy;
    // with a copy every mesh would be released. The entries themselves stay in the vector, so the
    // reference remains valid.
    for (MeshEntry& entry : object.meshStack) {
        if (&entry.mesh != &kept) entry.mesh.release();
    }
    if (&object.result != &kept) object.result.release();
}

int runMesh(const std::vector<std::string>& args) {
    Arguments parsed;
    if (!parseArguments(parsed, args, {"--out", "--format", "--stage", "--morph", "--library"},
                        kName)) {
        return kExitUsage;
    }
    if (parsed.help) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (parsed.positionals.size() != 1) return usageError(kName, "expects one FILE.QDO");
    if (parsed.value("--out").empty()) return usageError(kName, "missing --out FILE");
    MeshFormat format = MeshFormat::Obj;
    if (!chooseFormat(format, parsed)) {
        return usageError(
            kName, "unknown --format " + parsed.value("--format") + " (obj, vmesh, gltf or glb)");
    }
    uint32_t stage = 0;
    // Presence is tracked apart from the value, because 0 is also a valid stage.
    const bool staged = parsed.has("--stage");
    if (staged && !parseStage(stage, parsed.value("--stage"))) {
        return usageError(kName, "--stage needs an entry index (0, 1, ...)");
    }
    if (staged && isGltf(format)) {
        return usageError(kName, "--stage does not go with glTF, which holds every stage");
    }
    if (staged && parsed.has("--morph"))
        return usageError(kName, "--stage and --morph exclude each other");
    float morph = 0.0f;
    const bool morphed = parsed.has("--morph");
    if (morphed && !parseMorph(morph, parsed.value("--morph"))) {
        return usageError(kName, "--morph needs a number from 0 to 1");
    }
    if (morphed && isGltf(format)) {
        return usageError(kName, "--morph does not go with glTF, which holds every stage");
    }
    const std::string out = parsed.value("--out");
    // Writing replaces the file at out, so a path that names an input would destroy it. An absent
    // --library is an empty string and is skipped.
    for (const std::string& input : {parsed.positionals[0], parsed.value("--library")}) {
        if (!input.empty() && sameFile(out, input)) {
            return usageError(kName, "--out " + out + " is the input file " + input);
        }
    }

    ObjectSession session;
    CModelObject& object = session.object();
    if (!readObjectWithLibrary(session, parsed.positionals[0], parsed.value("--library"), kName))
        return kExitUnreadable;
    // The entry count is known only now. Testing it before regenerateAll spares an evaluation
    // whose result could not be used. With an empty stack every --stage is refused here.
    if (staged && stage >= object.entryCount()) {
        return usageError(kName, "stage " + std::to_string(stage) +
                                     " does not exist: the mesh stack has " +
                                     std::to_string(object.entryCount()) +
                                     (object.entryCount() == 1 ? " entry" : " entries"));
    }
    if (!regenerateAll(object)) {
        reportError(kName,
                    parsed.positionals[0] + ": the mesh stack cannot be evaluated (out of memory)");
        return kExitUnreadable;
    }
    // Only a warning: the command goes on and writes a file for the empty stack.
    if (object.entryCount() == 0) reportWarning(parsed.positionals[0] + " has an empty mesh stack");
    // Must follow regenerateAll, as it blends the evaluated stages, and the mesh written below is
    // then object.result. Rounding matters: 0.29 as a float is slightly low and gives about
    // 2899.9999, which a plain cast would cut to 2899 instead of 2900.
    if (morphed)
        blendStackAt(object, static_cast<int>(std::lround(double{morph} * kStageSliderMaximum)));

    std::vector<uint8_t> bytes;
    // glTF needs the other stages as morph targets, so nothing is released on this path.
    if (isGltf(format)) {
        if (!encodeGltf(bytes, object, format, parsed.positionals[0])) return kExitUnreadable;
    } else {
        // A reference, not a copy: releaseAllBut recognises the mesh to keep by its address.
        const Mesh& mesh = staged ? object.meshStack[stage].mesh : object.result;
        releaseAllBut(object, mesh);
        bytes = encodeMesh(mesh, format);
    }
    std::string reason;
    if (!writeFileAtomically(out, bytes, &reason)) {
        reportError(kName, reason);
        return kExitCannotWrite;
    }
    return kExitOk;
}

}  // namespace

// The order of the fields counts: main.cpp uses them as name, summary, help text and run function.
const Command kMeshCommand = {
    kName, "evaluate a QDO's mesh stack and write the mesh as OBJ, glTF or raw dump", kHelp,
    runMesh};

}  // namespace vorpel::cli
