#pragma once
// The texture library stream (QDL): each texture's size codes and recipe,
// never pixels. A QDL file holds one stream; every QDO file embeds one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "texture/texture_library.h"

namespace vorpel {

inline constexpr uint8_t kQdlMagic = 76;  // 'L'
inline constexpr uint8_t kQdlVersion = 15;
inline constexpr size_t kQdlMaxStreamLength = 65535;  // positions are 16-bit

// Result codes of ReadLibrary.
inline constexpr int kQdlRead = 1;
inline constexpr int kQdlWrongVersion = -1;
inline constexpr int kQdlNotValid = -2;  // wrong magic, truncated, too long, unreadable

// Why a read failed, for messages that name the cause.
enum class QdlError {
    None,
    WrongMagic,
    WrongVersion,
    Truncated,   // ends before its last declared record
    TooLong,     // more than 65535 bytes
    CannotOpen,  // file only
};

struct LibraryReadResult {
    int code = kQdlNotValid;  // kQdlRead, kQdlWrongVersion or kQdlNotValid
    size_t consumed = 0;      // bytes of the stream, when read
    QdlError error = QdlError::None;
};

// Reads a library stream from bytes[0..length). Bytes after the last record
// are ignored (consumed says where the stream ended). On success the
// library's textures are replaced (reset state, sizes and recipes; pixels are
// black until GenerateAll); on any failure the library is left exactly as it
// was. Never reads past length.
LibraryReadResult ReadLibrary(TextureLibrary& library, const uint8_t* bytes, size_t length);

// Called by ScanLibrary for each texture record, in stream order, with the
// texture's size and recipe; the recipe is only valid during the call.
using TextureRecordVisitor =
    std::function<void(uint16_t width, uint16_t height, const std::vector<TextureOp>& recipe)>;

// Reads a library stream as ReadLibrary does, with the same result and
// consumed length, but builds no texture and allocates no pixels: visit is
// called for every texture record instead. Lets a caller weigh a library
// before reading it.
LibraryReadResult ScanLibrary(const uint8_t* bytes, size_t length,
                              const TextureRecordVisitor& visit);

// Reads a whole QDL file with ReadLibrary; a file that cannot be opened gives
// kQdlNotValid with QdlError::CannotOpen.
LibraryReadResult ReadLibraryFile(TextureLibrary& library, const std::string& path);

// Appends the library's stream to out. Returns false, leaving out as it was,
// when the stream would exceed 65535 bytes or a count exceeds 255.
bool WriteLibrary(const TextureLibrary& library, std::vector<uint8_t>& out);

// Reads one texture record from bytes[0..length): two size codes (5..9 give
// 32..512, any other 256), the op count and the ops. On success the texture
// is replaced (reset, black pixels of the new size) and the record's length
// is returned; 0 means the record does not fit in length, and the texture is
// left as it was.
size_t ReadTexture(Texture& texture, const uint8_t* bytes, size_t length);

// Appends the texture's record to out (sizes other than 32..512 powers of two
// are written as 256). Returns false, leaving out as it was, when the texture
// has more than 255 ops.
bool WriteTexture(const Texture& texture, std::vector<uint8_t>& out);

// Whether the stream stores size as it is (32, 64, 128, 256 or 512); every
// other size is written as 256.
bool isStoredTextureSize(uint16_t size);

// A one-line English description of a read failure, e.g. "not a texture
// library" or "truncated".
const char* describeQdlError(QdlError error);

}  // namespace vorpel
