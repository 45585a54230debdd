#pragma once
// Reading the files the commands take: QDO objects and QDL texture libraries,
// told apart by their first byte rather than by their extension.

#include <cstdint>
#include <string>
#include <vector>

#include "fileio/object_file.h"
#include "model/model_object.h"
#include "session/object_session.h"
#include "texture/texture_library.h"

namespace vorpel::cli {

enum class InputKind { Object, Library };

struct InputFile {
    std::string path;
    InputKind kind = InputKind::Object;
    std::vector<uint8_t> bytes;
};

// Reads path whole and classifies it by byte 0 ('O' object, 'L' library).
// Returns false after reporting, as one line naming the file, a file that
// cannot be read, is empty or is neither kind.
bool readInputFile(InputFile& input, const std::string& path, const char* command);

// Whether the command evaluates the mesh stack of the object it loads, so
// that the load counts that evaluation against the memory budget.
enum class StackUse { Evaluated, NotEvaluated };

// Loads an object file into the session's object (ObjectSession::loadObject;
// the command evaluates the stack itself). Returns false after reporting why
// the file does not read or does not fit the memory budget. A load that
// skips the pixels lists or exports the recipe: its stack never counts.
bool loadObject(ObjectSession& session, const InputFile& input, TexturePixels pixels,
                const char* command, StackUse stack = StackUse::Evaluated);

// Replaces library's textures with those of a library file and, unless pixels
// is Skip, generates them. Returns false after reporting why it does not read
// or does not fit the memory budget; library is then left as it was.
bool loadLibrary(TextureLibrary& library, const InputFile& input, TexturePixels pixels,
                 const char* command);

// Reports that input is of the wrong kind for the command; returns false.
bool requireKind(const InputFile& input, InputKind kind, const char* command);

// Reads the library at libraryPath (when not empty) and then the object at
// objectPath into the session's object, generating every texture's pixels,
// as Load QDO does after an import: an object without a texture section
// keeps the library. Reports what failed and returns false.
bool readObjectWithLibrary(ObjectSession& session, const std::string& objectPath,
                           const std::string& libraryPath, const char* command);

}  // namespace vorpel::cli
