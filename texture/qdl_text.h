#pragma once
// Texture libraries as text: a recipe a person can read and write, that turns
// into the library stream (QDL) and back without losing a byte.
//
// The recipe is a list of lines; '#' starts a comment (outside quotes) and
// blank lines are ignored. "texture WIDTHxHEIGHT" starts the next texture
// (sizes 32, 64, 128, 256 or 512); each line after it is one operation of
// that texture, in recipe order: the operation's name, then its parameters
// as name=value, each the field of the operation's parameter record of that
// name. A parameter left out keeps the record's default. Lists are written
// with commas (colourA=255,128,0), generators take opacity= and blend= (a
// blend name or code), Text takes text="..." (printable ASCII, \" \\ and
// \xHH for every other byte; without text= the operation stores no
// characters at all). An operation this program does not know is kept as
// "Unknown kind=CODE" so that a foreign library still rebuilds exactly.
//
//   texture 256x256
//     Clouds redOctaves=5 greenOctaves=5 blueOctaves=5
//     Emboss
//
// Names of operations, parameters and values match without regard to case.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "texture/qdl_codec.h"
#include "texture/texture_library.h"

namespace vorpel {

// What is wrong with a recipe and where.
struct RecipeError {
    size_t line = 0;  // 1-based line of the recipe; 0 when no single line is at fault
    std::string message;
};

// The recipe of library: a texture block a texture, every parameter of every
// operation written out. Building it gives back the stream WriteLibrary
// writes for library (sizes other than 32..512 powers of two as 256).
std::string DumpLibraryText(const TextureLibrary& library);

// Reads a library stream (as ReadLibrary) and replaces text with its recipe.
// On a failed read text is left as it was and the read's result is returned.
LibraryReadResult DumpQdlText(std::string& text, const uint8_t* bytes, size_t length);

// Parses a recipe into library, whose textures are replaced on success
// (reset state, black pixels until GenerateAll). On failure library is left
// as it was and error names the first line at fault and what is wrong with
// it. The recipe may end without a newline; CR LF line ends are accepted.
bool BuildLibraryFromText(TextureLibrary& library, std::string_view recipe, RecipeError& error);

// Parses a recipe and replaces stream with its library stream (QDL bytes).
// On failure stream is left as it was and error says why.
bool BuildQdlFromText(std::vector<uint8_t>& stream, std::string_view recipe, RecipeError& error);

}  // namespace vorpel
