#include <charconv>
#include <cstdio>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/input_files.h"
#include "cli/vmesh_writer.h"
#include "fileio/atomic_file.h"
#include "fileio/obj_writer.h"
#include "model/stack_evaluation.h"

namespace vorpel::cli {
namespace {

constexpr const char* kName = "mesh";

constexpr const char* kHelp =
    "usage: vorpel-cli mesh FILE.QDO --out FILE [--format obj|vmesh] [--stage N]\n"
    "                       [--library LIB.QDL]\n"
    "\n"
    "Evaluates the object's mesh stack and writes the result mesh, or with\n"
    "--stage N the mesh of stack entry N (0 is the base entry).\n"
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
    "The default format follows the --out extension (.obj, .vmesh), else obj.\n"
    "\n"
    "Exit codes: 0 done, 1 wrong usage (including a stage that does not exist),\n"
    "2 an input does not read, exceeds the memory budget (vorpel-cli --help)\n"
    "or the stack cannot be evaluated,\n"
    "3 the output cannot be written.\n";

enum class MeshFormat { Obj, Vmesh };

bool chooseFormat(MeshFormat& format, const Arguments& parsed) {
    const std::string name = parsed.has("--format") ? parsed.value("--format")
                             : lowerExtension(parsed.value("--out")) == ".vmesh" ? "vmesh"
                                                                                 : "obj";
    if (name == "obj")
        format = MeshFormat::Obj;
    else if (name == "vmesh")
        format = MeshFormat::Vmesh;
    else
        return false;
    return true;
}

bool parseStage(uint32_t& stage, const std::string& text) {
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, stage);
    return error == std::errc() && last == end && !text.empty();
}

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
    for (MeshEntry& entry : object.meshStack) {
        if (&entry.mesh != &kept) entry.mesh.release();
    }
    if (&object.result != &kept) object.result.release();
}

int runMesh(const std::vector<std::string>& args) {
    Arguments parsed;
    if (!parseArguments(parsed, args, {"--out", "--format", "--stage", "--library"}, kName)) {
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
        return usageError(kName,
                          "unknown --format " + parsed.value("--format") + " (obj or vmesh)");
    }
    uint32_t stage = 0;
    const bool staged = parsed.has("--stage");
    if (staged && !parseStage(stage, parsed.value("--stage"))) {
        return usageError(kName, "--stage needs an entry index (0, 1, ...)");
    }

    const std::string out = parsed.value("--out");
    for (const std::string& input : {parsed.positionals[0], parsed.value("--library")}) {
        if (!input.empty() && sameFile(out, input)) {
            return usageError(kName, "--out " + out + " is the input file " + input);
        }
    }

    ObjectSession session;
    CModelObject& object = session.object();
    if (!readObjectWithLibrary(session, parsed.positionals[0], parsed.value("--library"), kName))
        return kExitUnreadable;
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
    if (object.entryCount() == 0) reportWarning(parsed.positionals[0] + " has an empty mesh stack");

    const Mesh& mesh = staged ? object.meshStack[stage].mesh : object.result;
    releaseAllBut(object, mesh);
    std::string reason;
    if (!writeFileAtomically(out, encodeMesh(mesh, format), &reason)) {
        reportError(kName, reason);
        return kExitCannotWrite;
    }
    return kExitOk;
}

}  // namespace

const Command kMeshCommand = {
    kName, "evaluate a QDO's mesh stack and write the mesh as OBJ or raw dump", kHelp, runMesh};

}  // namespace vorpel::cli
