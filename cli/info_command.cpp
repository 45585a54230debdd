/*
 * Implements the info command, which prints a text listing of an object or library file. runInfo
 * parses the arguments, reads the file, and branches on the kind that readInputFile found, loading
 * into an ObjectSession or a bare TextureLibrary before the matching print function runs. Both
 * loads skip the texture pixels, as the listing uses only sizes, recipes and labels. The loaders
 * report their own failures, so runInfo just turns them into exit codes.
 */
#include <cstdio>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/input_files.h"
#include "model/labels.h"
#include "texture/qdl_codec.h"

namespace vorpel::cli {
namespace {

constexpr const char* kName = "info";

constexpr const char* kHelp =
    "usage: vorpel-cli info FILE\n"
    "\n"
    "Lists what a Vorpel file holds. The kind is taken from the first byte,\n"
    "not from the extension.\n"
    "  object (QDO):  the mesh stack entries with their descriptions and\n"
    "                 modifiers, the layers, the texture count, the file size\n"
    "  library (QDL): each texture's size and its operations\n"
    "\n"
    "Exit codes: 0 done, 1 wrong usage, 2 FILE does not read,\n"
    "3 standard output cannot be written.\n";

void printObject(const InputFile& input, CModelObject& object) {
    // Has to come before the loop below, which prints each entry's description.
    RefreshDescriptions(object);
    std::printf("%s: object file (QDO version %d), %zu bytes\n", input.path.c_str(), kQdoVersion,
                input.bytes.size());
    std::printf("textures: %u\n", object.textures.count());
    std::printf("mesh stack: %u %s\n", object.entryCount(),
                object.entryCount() == 1 ? "entry" : "entries");
    for (uint32_t i = 0; i < object.entryCount(); ++i) {
        const MeshEntry& entry = object.meshStack[i];
        // The two-space gap is printed only with a description, so an entry without one leaves no
        // trailing blanks.
        std::printf("  %u  %s%s%s\n", i, entry.name.c_str(), entry.description.empty() ? "" : "  ",
                    entry.description.c_str());
        for (const MeshModifier& modifier : entry.modifiers) {
            std::printf("       - %s\n", modifierLabel(modifier.kind));
        }
    }
    std::printf("layers: %u\n", object.layerCount());
    for (uint32_t i = 0; i < object.layerCount(); ++i) {
        std::printf("  %u  %s\n", i, object.layers[i].name.c_str());
    }
}

void printLibrary(const InputFile& input, const TextureLibrary& library) {
    std::printf("%s: texture library (QDL version %d), %zu bytes\n", input.path.c_str(),
                kQdlVersion, input.bytes.size());
    std::printf("textures: %u\n", library.count());
    for (uint32_t id = 0; id < library.count(); ++id) {
        const Texture& texture = library.texture(id);
        // The braces widen the sizes to the unsigned int that %u expects, and would stop compiling
        // if a field's type could no longer be converted without narrowing.
        std::printf("  texture %u: %u x %u, %d %s\n", id, unsigned{texture.image.width},
                    unsigned{texture.image.height}, texture.opCount(),
                    texture.opCount() == 1 ? "operation" : "operations");
        for (const TextureOp& op : texture.recipe) {
            std::printf("       - %s\n", textureOpKindName(op.kind));
        }
    }
}

int runInfo(const std::vector<std::string>& args) {
    Arguments parsed;
    if (!parseArguments(parsed, args, {}, kName)) return kExitUsage;
    // Tested before the positionals are counted, so that --help works without a FILE.
    if (parsed.help) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (parsed.positionals.size() != 1) return usageError(kName, "expects one FILE");

    InputFile input;
    if (!readInputFile(input, parsed.positionals[0], kName)) return kExitUnreadable;
    // A successful read leaves kind as Object or Library, so the else branch needs no further
    // test.
    if (input.kind == InputKind::Object) {
        ObjectSession session;
        CModelObject& object = session.object();
        if (!loadObject(session, input, TexturePixels::Skip, kName)) return kExitUnreadable;
        printObject(input, object);
    } else {
        TextureLibrary library;
        if (!loadLibrary(library, input, TexturePixels::Skip, kName)) return kExitUnreadable;
        printLibrary(input, library);
    }
    // printf output may still sit in the buffer, so a write error can first show up here. Flushing
    // under kName ties the message to this command, and the failure becomes exit code 3 instead of
    // success.
    return flushStandardOutput(kName) ? kExitOk : kExitCannotWrite;
}

}  // namespace

// A namespace-scope const has internal linkage unless an extern declaration comes first, so
// cli/commands.h has to stay included for the command table in main.cpp to link.
const Command kInfoCommand = {kName, "list the entries, layers and textures of a QDO or QDL file",
                              kHelp, runInfo};

}  // namespace vorpel::cli
