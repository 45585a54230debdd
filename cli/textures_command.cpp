/*
 * Exports each texture of a library as image files. runTextures checks the arguments, loads a
 * library or an object with pixels generated, creates the folder and walks the ids in order. Both
 * kinds of input end up in object.textures, so the loop does not care where the library came from.
 * writeTexture encodes one texture and sends its files through writeOutput, which guards the input
 * file. The first failure ends the run, and files written before it stay.
 */
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/input_files.h"
#include "fileio/atomic_file.h"
#include "fileio/png_writer.h"

namespace vorpel::cli {
namespace {

constexpr const char* kName = "textures";

constexpr const char* kHelp =
    "usage: vorpel-cli textures FILE --out DIR [--format png|raw|both]\n"
    "\n"
    "Generates every texture of a texture library (QDL) or of the library\n"
    "embedded in an object (QDO) and writes, for texture id NNN:\n"
    "  DIR/texture-NNN.png  upright as the preview shows it (the top line of\n"
    "                       the picture is the texture's last row)\n"
    "  DIR/texture-NNN.rgb  raw: width x height x 3 bytes, row 0 first\n"
    "DIR is created when missing. The default format is png.\n"
    "\n"
    "Exit codes: 0 done, 1 wrong usage, 2 FILE does not read or exceeds the\n"
    "memory budget (vorpel-cli --help), 3 an output cannot be written.\n";

// Two independent flags, so that "both" needs no case of its own when writing.
struct Formats {
    bool png = false;
    bool raw = false;
};

// "raw" gives png = false and raw = true. An unknown name leaves both flags false, and that is how
// the failure shows.
bool parseFormats(Formats& formats, const std::string& name) {
    formats.png = name == "png" || name == "both";
    formats.raw = name == "raw" || name == "both";
    return formats.png || formats.raw;
}

// Joining as paths makes "out" and "out/" name the same file.
std::string texturePath(const std::string& folder, uint32_t id, const char* extension) {
    return (std::filesystem::path(folder) / textureExportFileName(id, extension)).string();
}

// The input has been read whole by now, but replacing it would still destroy
// what the user asked to read.
bool writeOutput(const std::string& path, const std::vector<uint8_t>& bytes,
                 const std::string& inputPath) {
    std::string reason;
    // Each output is compared with the input, because the names depend on the texture ids: a FILE
    // called texture-000.png inside DIR would otherwise be overwritten. Refusal and failed write
    // share the report below.
    if (sameFile(path, inputPath)) {
        reason = "will not replace the input file " + inputPath + " with " + path;
    } else if (writeFileAtomically(path, bytes, &reason)) {
        return true;
    }
    reportError(kName, reason);
    return false;
}

int writeTexture(const std::string& folder, uint32_t id, const Texture& texture,
                 const Formats& formats, const std::string& inputPath) {
    // A texture without pixels is reported as an unreadable input, not as a failed output, and no
    // file is made for its id.
    if (!texture.image.hasPixels()) {
        reportError(kName,
                    "texture " + std::to_string(id) + " could not be generated (out of memory)");
        return kExitUnreadable;
    }
    // PNG goes first; if it fails, the raw file of the same texture is not attempted.
    if (formats.png) {
        std::vector<uint8_t> png;
        std::string reason;
        if (!encodePng(png, texture.image, reason)) {
            reportError(kName, "texture " + std::to_string(id) + ": " + reason);
            return kExitCannotWrite;
        }
        if (!writeOutput(texturePath(folder, id, "png"), png, inputPath)) return kExitCannotWrite;
    }
    // The pixels are written without a header: a 256x256 texture gives 196608 bytes, and its size
    // has to be known from elsewhere.
    if (formats.raw &&
        !writeOutput(texturePath(folder, id, "rgb"), texture.image.pixels, inputPath)) {
        return kExitCannotWrite;
    }
    return kExitOk;
}

int runTextures(const std::vector<std::string>& args) {
    Arguments parsed;
    if (!parseArguments(parsed, args, {"--out", "--format"}, kName)) return kExitUsage;
    if (parsed.help) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (parsed.positionals.size() != 1) return usageError(kName, "expects one FILE");
    if (!parsed.has("--out") || parsed.value("--out").empty()) {
        return usageError(kName, "missing --out DIR");
    }
    Formats formats;
    const std::string format = parsed.value("--format", "png");
    // The last of the usage checks, all of which run before the input is read or a folder is
    // created.
    if (!parseFormats(formats, format)) {
        return usageError(kName, "unknown --format " + format + " (png, raw or both)");
    }

    InputFile input;
    if (!readInputFile(input, parsed.positionals[0], kName)) return kExitUnreadable;
    ObjectSession session;
    CModelObject& object = session.object();
    // Pixels are generated for either kind. For an object the mesh stack is left unevaluated,
    // since only its textures are exported.
    const bool loaded =
        input.kind == InputKind::Object
            ? loadObject(session, input, TexturePixels::Generate, kName, StackUse::NotEvaluated)
            : loadLibrary(object.textures, input, TexturePixels::Generate, kName);
    if (!loaded) return kExitUnreadable;

    const std::string folder = parsed.value("--out");
    std::error_code code;
    // Comes after loading, so an unreadable input leaves no empty folder behind. The error_code
    // form does not throw, and a folder that already exists is no error.
    std::filesystem::create_directories(folder, code);
    if (code || !std::filesystem::is_directory(folder)) {
        reportError(kName, "cannot create folder " + folder +
                               (code ? ": " + code.message() : std::string(": not a folder")));
        return kExitCannotWrite;
    }
    const TextureLibrary& library = object.textures;
    // An empty library still ends with kExitOk, and the folder remains.
    if (library.count() == 0) reportWarning(input.path + " holds no textures; nothing written");
    for (uint32_t id = 0; id < library.count(); ++id) {
        // If id 1 of three textures fails, the files of id 0 stay and id 2 is not tried.
        const int result = writeTexture(folder, id, library.texture(id), formats, input.path);
        if (result != kExitOk) return result;
    }
    return kExitOk;
}

}  // namespace

const Command kTexturesCommand = {
    kName, "generate every texture of a QDL or QDO file as PNG or raw RGB", kHelp, runTextures};

}  // namespace vorpel::cli
