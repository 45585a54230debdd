/*
 * Reads input files, tells the two kinds apart and loads them into a session or library. A caller
 * runs readInputFile first, since the loaders take their bytes and the path for their messages
 * from the InputFile it fills; readObjectWithLibrary chains these steps for a library and an
 * object. Each function reports its own failure and returns false, so callers need only stop.
 */
#include "cli/input_files.h"

#include <cstdio>

#include "cli/cli_support.h"
#include "fileio/whole_file_reader.h"
#include "model/memory_budget.h"
#include "texture/qdl_codec.h"

namespace vorpel::cli {

bool readInputFile(InputFile& input, const std::string& path, const char* command) {
    // Set before anything can fail. kind, by contrast, keeps its earlier value when the read fails
    // or the first byte is unknown.
    input.path = path;
    std::string reason;
    // One length limit serves both kinds, because the kind is known only once the bytes are in
    // memory.
    if (readWholeFile(input.bytes, path, kQdoMaxFileLength, &reason) != FileReadStatus::Read) {
        reportError(command, reason);
        return false;
    }
    // Guards the bytes[0] access below.
    if (input.bytes.empty()) {
        reportError(command, path + ": the file is empty");
        return false;
    }
    switch (input.bytes[0]) {
        case kQdoMagic:
            input.kind = InputKind::Object;
            return true;
        case kQdlMagic:
            input.kind = InputKind::Library;
            return true;
        default: {
            // "0x7B" and its terminator take 5 of the 8 bytes.
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", input.bytes[0]);
            reportError(command, path +
                                     ": not a Vorpel object (QDO) or texture library (QDL): "
                                     "first byte is " +
                                     byte);
            return false;
        }
    }
}

bool loadObject(ObjectSession& session, const InputFile& input, TexturePixels pixels,
                const char* command, StackUse stack) {
    const StackAfterLoad after =
        stack == StackUse::Evaluated ? StackAfterLoad::CallerEvaluates : StackAfterLoad::Unused;
    const SessionResult loaded = session.loadObject(input.bytes, {pixels, after});
    if (!loaded) {
        reportError(command, input.path + ": " + loaded.reason);
        return false;
    }
    return true;
}

bool loadLibrary(TextureLibrary& library, const InputFile& input, TexturePixels pixels,
                 const char* command) {
    // The check works from the raw bytes before ReadLibrary touches library, so a refusal leaves
    // the old textures in place. Pixel generation is counted only when it will really follow.
    if (const std::optional<BudgetError> error =
            checkLibraryBudget(input.bytes.data(), input.bytes.size(),
                               pixels == TexturePixels::Generate, 0, libraryHeldBytes(library))) {
        reportError(command, input.path + ": " + error->message);
        return false;
    }
    const LibraryReadResult read = ReadLibrary(library, input.bytes.data(), input.bytes.size());
    if (read.code != kQdlRead) {
        reportError(command, input.path + ": " + describeQdlError(read.error));
        return false;
    }
    if (pixels == TexturePixels::Generate) library.GenerateAll();
    return true;
}

bool requireKind(const InputFile& input, InputKind kind, const char* command) {
    if (input.kind == kind) return true;
    // With just two kinds, the one the file has also settles which one was wanted.
    reportError(command, input.path + (input.kind == InputKind::Object
                                           ? ": is an object file (QDO), not a texture library"
                                           : ": is a texture library (QDL), not an object file"));
    return false;
}

bool readObjectWithLibrary(ObjectSession& session, const std::string& objectPath,
                           const std::string& libraryPath, const char* command) {
    if (!libraryPath.empty()) {
        // Scoped to this block, so the library file's bytes are freed before the object file is
        // read.
        InputFile library;
        // The order matters: || stops at the first failure, so the kind is tested only after a
        // good read, and a wrong kind does not reach loadLibrary. The textures go straight into
        // the session's object, ahead of the object load.
        if (!readInputFile(library, libraryPath, command) ||
            !requireKind(library, InputKind::Library, command) ||
            !loadLibrary(session.object().textures, library, TexturePixels::Generate, command)) {
            return false;
        }
    }
    InputFile input;
    return readInputFile(input, objectPath, command) &&
           requireKind(input, InputKind::Object, command) &&
           loadObject(session, input, TexturePixels::Generate, command);
}

}  // namespace vorpel::cli
