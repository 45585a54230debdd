/*
 * Turns one QDO into C source on stdout: the file is loaded into a session's object, ObjectFile
 * rebuilds an image from that object, and objectCArrayText formats the image as text. The array
 * printed is therefore that of the rebuilt image, not of the bytes read from disk. The tool
 * reaches runCarray through the function pointer in kCarrayCommand.
 */
#include <cstdio>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/input_files.h"
#include "fileio/c_array_export.h"

namespace vorpel::cli {
namespace {

constexpr const char* kName = "carray";

constexpr const char* kHelp =
    "usage: vorpel-cli carray FILE.QDO\n"
    "\n"
    "Prints the object as C source, exactly as the Object information dialog\n"
    "shows it (\"unsigned char OBJ[n]={...};\", CR LF line breaks after every\n"
    "30 bytes, no final line break), on stdout; the image size in bytes goes\n"
    "to stderr. The image is rebuilt from the loaded object, as the editor\n"
    "does after Load QDO.\n"
    "\n"
    "Exit codes: 0 done, 1 wrong usage, 2 FILE does not read or cannot be\n"
    "stored again, 3 standard output cannot be written.\n";

int runCarray(const std::vector<std::string>& args) {
    Arguments parsed;
    if (!parseArguments(parsed, args, {}, kName)) return kExitUsage;
    if (parsed.help) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (parsed.positionals.size() != 1) return usageError(kName, "expects one FILE.QDO");

    InputFile input;
    ObjectSession session;
    CModelObject& object = session.object();
    // The steps run left to right and stop at the first failure, so loadObject only gets input
    // that was read and is an object.
    if (!readInputFile(input, parsed.positionals[0], kName) ||
        !requireKind(input, InputKind::Object, kName) ||
        !loadObject(session, input, TexturePixels::Skip, kName)) {
        return kExitUnreadable;
    }
    ObjectFile file("", object);
    const bool built = file.buildImage();
    const std::string text = objectCArrayText(file.image());
    // The written count is not needed here: a failed write sets the stream's error flag, which
    // flushStandardOutput checks.
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!flushStandardOutput(kName)) return kExitCannotWrite;
    if (!built) {
        reportError(kName, input.path + ": " + file.errorMessage());
        return kExitUnreadable;
    }
    // The size goes to stderr so that redirected stdout holds nothing but C source.
    std::fprintf(stderr, "image size: %zu bytes\n", file.length());
    return kExitOk;
}

}  // namespace

const Command kCarrayCommand = {
    kName, "print a QDO as the C array of the Object information dialog", kHelp, runCarray};

}  // namespace vorpel::cli
