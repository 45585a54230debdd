/*
 * Converts between texture libraries and recipe text. runQdl parses the arguments and settles help
 * and usage errors, so runDump and runBuild can rely on exactly two positionals: the action, then
 * a path. Dumping takes a bare library straight from its bytes to text, while an object is first
 * loaded into a session. Building works in memory and touches the output only once the whole
 * recipe has been accepted. Failures are reported where they occur and come back as exit codes.
 */
#include <cstdio>
#include <string>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/input_files.h"
#include "fileio/atomic_file.h"
#include "fileio/whole_file_reader.h"
#include "texture/qdl_codec.h"
#include "texture/qdl_text.h"

namespace vorpel::cli {
namespace {

constexpr const char* kName = "qdl";

constexpr const char* kHelp =
    "usage: vorpel-cli qdl dump FILE\n"
    "       vorpel-cli qdl build RECIPE --out LIB.QDL\n"
    "\n"
    "Texture libraries as text.\n"
    "  dump   prints the recipe of a texture library (QDL), or of the library\n"
    "         embedded in an object (QDO), on standard output.\n"
    "  build  turns a recipe back into a texture library file. Nothing is\n"
    "         written when the recipe has an error; the message names its line.\n"
    "A library dumped and built again is the same file, byte for byte.\n"
    "\n"
    "The recipe, one line each, '#' starts a comment:\n"
    "  texture 256x256                 starts a texture (32, 64, 128, 256 or 512)\n"
    "  Clouds redOctaves=5 blendMode=Multiply opacity=128\n"
    "                                  an operation and its parameters by name;\n"
    "                                  those left out keep their defaults\n"
    "  Text font=Courier characters=\"Hi\\x21\"\n"
    "  CustomKernel kernel=0,-1,0,-1,5,-1,0,-1,0 divisor=1\n"
    "Generators: Solid Noise Clouds Cells Plasma RadialGlow Waves Text XorPattern\n"
    "(each with opacity= and blendMode=: Add Subtract Average Multiply Darken\n"
    "Lighten Magnitude And Or Xor). Filters: Greyscale Polar BlurDiamond\n"
    "MotionBlur EdgeDiagonal EdgeDetect Sharpen SharpenWide EdgeInvert Emboss\n"
    "EmbossWide BoxBlur BoxBlurWide CustomKernel. `qdl dump` of any library\n"
    "shows every parameter of the operations it holds.\n"
    "\n"
    "Exit codes: 0 done, 1 wrong usage, 2 FILE or RECIPE does not read,\n"
    "3 the library cannot be written.\n";

int runDump(const Arguments& parsed) {
    // The parser accepts --out for both actions, so dump has to refuse it here; otherwise the
    // option would be ignored in silence.
    if (parsed.has("--out")) return usageError(kName, "dump prints to standard output; no --out");
    InputFile input;
    if (!readInputFile(input, parsed.positionals[1], kName)) return kExitUnreadable;
    ObjectSession session;
    CModelObject& object = session.object();
    if (input.kind == InputKind::Object) {
        // The recipe is made from the library's operations, so no pixels are asked for.
        if (!loadObject(session, input, TexturePixels::Skip, kName)) return kExitUnreadable;
        std::fputs(DumpLibraryText(object.textures).c_str(), stdout);
        return kExitOk;
    }
    std::string text;
    const LibraryReadResult read = DumpQdlText(text, input.bytes.data(), input.bytes.size());
    if (read.code != kQdlRead) {
        reportError(kName, input.path + ": " + describeQdlError(read.error));
        return kExitUnreadable;
    }
    // Trailing bytes are no error: with 1000 bytes read and 980 consumed, the warning names 20
    // bytes and the dump still ends with kExitOk.
    if (read.consumed < input.bytes.size()) {
        reportWarning(input.path + ": the " + std::to_string(input.bytes.size() - read.consumed) +
                      " bytes after the library are not part of it and are left out");
    }
    // Printed only after the whole library has been decoded, so a failed dump leaves no partial
    // recipe on standard output.
    std::fputs(text.c_str(), stdout);
    return kExitOk;
}

// The recipe is text; a library's worth of it is far below the object limit.
constexpr size_t kMaxRecipeLength = 16u << 20;

int runBuild(const Arguments& parsed) {
    const std::string& recipePath = parsed.positionals[1];
    // An empty value, as in "--out=", counts as a missing one.
    if (!parsed.has("--out") || parsed.value("--out").empty()) {
        return usageError(kName, "build needs --out LIB.QDL");
    }
    const std::string output = parsed.value("--out");
    // Checked before any reading, because the final write would replace the recipe with the
    // library built from it.
    if (sameFile(output, recipePath)) {
        return usageError(kName, "--out " + output + " is the recipe itself");
    }
    std::vector<uint8_t> recipe;
    std::string reason;
    if (readWholeFile(recipe, recipePath, kMaxRecipeLength, &reason) != FileReadStatus::Read) {
        reportError(kName, reason);
        return kExitUnreadable;
    }
    std::vector<uint8_t> stream;
    RecipeError error;
    // The view borrows the bytes of recipe, which must stay alive and unchanged until the build
    // returns. It carries its own length, so the text needs no terminating zero.
    const std::string_view text(reinterpret_cast<const char*>(recipe.data()), recipe.size());
    if (!BuildQdlFromText(stream, text, error)) {
        // Appended: GCC 12 warns, wrongly, of an overlap in ":" + string.
        std::string where;
        if (error.line > 0) where.append(":").append(std::to_string(error.line));
        reportError(kName, recipePath + where + ": " + error.message + "; nothing written");
        return kExitUnreadable;
    }
    // stream is complete by now, so an error in the recipe can never reach an existing output
    // file.
    if (!writeFileAtomically(output, stream, &reason)) {
        reportError(kName, "cannot write " + output + " (" + reason + ")");
        return kExitCannotWrite;
    }
    return kExitOk;
}

int runQdl(const std::vector<std::string>& args) {
    Arguments parsed;
    if (!parseArguments(parsed, args, {"--out"}, kName)) return kExitUsage;
    if (parsed.help) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (parsed.positionals.empty()) return usageError(kName, "expects dump FILE or build RECIPE");
    const std::string& action = parsed.positionals[0];
    // The action is checked before the count, so a lone misspelt action is named as such and not
    // answered with a complaint about a missing path.
    if (action != "dump" && action != "build") {
        return usageError(kName, "unknown action '" + action + "' (dump or build)");
    }
    if (parsed.positionals.size() != 2) {
        return usageError(kName, action + " expects one " + (action == "dump" ? "FILE" : "RECIPE"));
    }
    return action == "dump" ? runDump(parsed) : runBuild(parsed);
}

}  // namespace

const Command kQdlCommand = {
    kName, "print a texture library as a text recipe, or build one from a recipe", kHelp, runQdl};

}  // namespace vorpel::cli
