#include "texture/qdl_codec.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "base/byte_reader.h"

namespace vorpel {

namespace {

struct SizeCode {
    uint8_t code;
    uint16_t size;
};

constexpr SizeCode kSizeCodes[] = {{5, 32}, {6, 64}, {7, 128}, {8, 256}, {9, 512}};
constexpr uint8_t kDefaultSizeCode = 8;

uint16_t sizeFromCode(uint8_t code) {
    for (const SizeCode& entry : kSizeCodes) {
        if (entry.code == code) return entry.size;
    }
    return kDefaultTextureSize;
}

uint8_t codeFromSize(uint16_t size) {
    for (const SizeCode& entry : kSizeCodes) {
        if (entry.size == size) return entry.code;
    }
    return kDefaultSizeCode;
}

// Calls visit(block) on the op's block of its own kind, the only one the
// stream stores. Kinds without a block (filters without parameters, unknown
// kinds) store nothing. Op may be const or not.
template <class Op, class Visit>
bool visitStoredBlock(Op& op, Visit&& visit) {
    switch (op.kind) {
        case Solid:
            return visit(op.solid);
        case Noise:
            return visit(op.noise);
        case Clouds:
            return visit(op.clouds);
        case Cells:
            return visit(op.cells);
        case Plasma:
            return visit(op.plasma);
        case RadialGlow:
            return visit(op.radialGlow);
        case Waves:
            return visit(op.waves);
        case Text:
            return visit(op.text);
        case XorPattern:
            return visit(op.xorPattern);
        case CustomKernel:
            return visit(op.customKernel);
        default:
            return true;
    }
}

// The stream holds length - 1 characters of a text, without its terminator.
size_t storedCharacterCount(uint8_t length) { return length > 1 ? size_t{length} - 1 : 0; }

template <class Params>
bool readBlock(ByteReader& reader, Params& params) {
    const uint8_t* bytes = nullptr;
    if (!reader.take(Params::kSize, bytes)) return false;
    params.read(bytes);
    return true;
}

// The characters after the stored ones are zero, which also terminates the text.
bool readBlock(ByteReader& reader, TextParams& text) {
    const uint8_t* header = nullptr;
    const uint8_t* characters = nullptr;
    if (!reader.take(TextParams::kHeaderSize, header)) return false;
    const size_t characterCount = storedCharacterCount(header[7]);
    if (!reader.take(characterCount, characters)) return false;
    std::array<uint8_t, TextParams::kSize> layout{};
    std::copy_n(header, TextParams::kHeaderSize, layout.begin());
    std::copy_n(characters, characterCount, layout.begin() + TextParams::kHeaderSize);
    text.read(layout.data());
    return true;
}

template <class Params>
void writeBlock(std::vector<uint8_t>& out, const Params& params) {
    std::array<uint8_t, Params::kSize> bytes{};
    params.write(bytes.data());
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Exactly length - 1 characters as they are in memory, zeros included, so
// that a text read from a stream is written back byte for byte.
void writeBlock(std::vector<uint8_t>& out, const TextParams& text) {
    std::array<uint8_t, TextParams::kSize> layout{};
    text.write(layout.data());
    const size_t storedBytes = TextParams::kHeaderSize + storedCharacterCount(text.length);
    out.insert(out.end(), layout.begin(), layout.begin() + storedBytes);
}

bool readOp(ByteReader& reader, TextureOp& op) {
    if (!reader.u8(op.kind)) return false;
    // Every kind below 100, known or not, carries opacity and blend mode.
    if (!isFilterKind(op.kind) && !(reader.u8(op.opacity) && reader.u8(op.blendMode))) {
        return false;
    }
    return visitStoredBlock(op, [&](auto& block) { return readBlock(reader, block); });
}

void writeOp(std::vector<uint8_t>& out, const TextureOp& op) {
    out.push_back(op.kind);
    if (!isFilterKind(op.kind)) {
        out.push_back(op.opacity);
        out.push_back(op.blendMode);
    }
    visitStoredBlock(op, [&](const auto& block) {
        writeBlock(out, block);
        return true;
    });
}

// One texture record as the stream holds it: sizes and recipe, no pixels.
struct TextureRecord {
    uint16_t width = kDefaultTextureSize;
    uint16_t height = kDefaultTextureSize;
    std::vector<TextureOp> recipe;
};

// Decodes a whole record into record, whose recipe storage is reused.
bool decodeTextureRecord(ByteReader& reader, TextureRecord& record) {
    uint8_t widthCode = 0, heightCode = 0, opCount = 0;
    if (!reader.u8(widthCode) || !reader.u8(heightCode) || !reader.u8(opCount)) return false;
    record.width = sizeFromCode(widthCode);
    record.height = sizeFromCode(heightCode);
    record.recipe.assign(opCount, TextureOp{});
    for (TextureOp& op : record.recipe) {
        if (!readOp(reader, op)) return false;
    }
    return true;
}

LibraryReadResult failure(int code, QdlError error) { return {code, 0, error}; }

// A stream ends at byte 65535 at the latest (positions are 16-bit); one cut
// short there is too long rather than truncated.
struct StreamReader {
    StreamReader(const uint8_t* bytes, size_t length)
        : reader(bytes, std::min(length, kQdlMaxStreamLength)),
          incomplete(length > kQdlMaxStreamLength ? QdlError::TooLong : QdlError::Truncated) {}
    ByteReader reader;
    QdlError incomplete;
};

// Reads magic, version and texture count; false with the failure otherwise.
bool readLibraryHeader(StreamReader& stream, uint8_t& count, LibraryReadResult& result) {
    ByteReader& reader = stream.reader;
    uint8_t magic = 0, version = 0;
    if (!reader.u8(magic)) {
        result = failure(kQdlNotValid, stream.incomplete);
    } else if (magic != kQdlMagic) {
        result = failure(kQdlNotValid, QdlError::WrongMagic);
    } else if (!reader.u8(version)) {
        result = failure(kQdlNotValid, stream.incomplete);
    } else if (version != kQdlVersion) {
        result = failure(kQdlWrongVersion, QdlError::WrongVersion);
    } else if (!reader.u8(count)) {
        result = failure(kQdlNotValid, stream.incomplete);
    } else {
        return true;
    }
    return false;
}

}  // namespace

size_t ReadTexture(Texture& texture, const uint8_t* bytes, size_t length) {
    ByteReader reader(bytes, length);
    TextureRecord record;
    if (!decodeTextureRecord(reader, record)) return 0;
    texture.ResetTexture();
    texture.recipe = std::move(record.recipe);
    texture.SetSize(record.width, record.height);
    return reader.position();
}

bool WriteTexture(const Texture& texture, std::vector<uint8_t>& out) {
    if (texture.recipe.size() > 255) return false;
    out.push_back(codeFromSize(texture.image.width));
    out.push_back(codeFromSize(texture.image.height));
    out.push_back(static_cast<uint8_t>(texture.recipe.size()));
    for (const TextureOp& op : texture.recipe) writeOp(out, op);
    return true;
}

LibraryReadResult ReadLibrary(TextureLibrary& library, const uint8_t* bytes, size_t length) {
    // A stream that does not read allocates no pixels: a truncated one could
    // otherwise claim 255 textures of 512 x 512 before its end is found.
    const LibraryReadResult checked =
        ScanLibrary(bytes, length, [](uint16_t, uint16_t, const std::vector<TextureOp>&) {});
    if (checked.code != kQdlRead) return checked;

    StreamReader stream(bytes, length);
    uint8_t count = 0;
    LibraryReadResult result;
    readLibraryHeader(stream, count, result);
    // Read into a new library so that a failure leaves the old one as it was.
    // Textures are made one at a time at their own size.
    std::vector<Texture> textures;
    textures.reserve(count);
    TextureRecord record;
    for (uint32_t id = 0; id < count; ++id) {
        decodeTextureRecord(stream.reader, record);
        textures.emplace_back(record.width, record.height).recipe = std::move(record.recipe);
    }
    library.textures = std::move(textures);
    return checked;
}

LibraryReadResult ScanLibrary(const uint8_t* bytes, size_t length,
                              const TextureRecordVisitor& visit) {
    StreamReader stream(bytes, length);
    uint8_t count = 0;
    LibraryReadResult result;
    if (!readLibraryHeader(stream, count, result)) return result;
    TextureRecord record;
    for (uint32_t id = 0; id < count; ++id) {
        if (!decodeTextureRecord(stream.reader, record)) {
            return failure(kQdlNotValid, stream.incomplete);
        }
        visit(record.width, record.height, record.recipe);
    }
    return {kQdlRead, stream.reader.position(), QdlError::None};
}

LibraryReadResult ReadLibraryFile(TextureLibrary& library, const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return failure(kQdlNotValid, QdlError::CannotOpen);
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) return failure(kQdlNotValid, QdlError::CannotOpen);
    // One byte more than a stream may hold tells a long stream from a truncated one.
    std::vector<uint8_t> data(kQdlMaxStreamLength + 1);
    file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (file.bad()) return failure(kQdlNotValid, QdlError::CannotOpen);
    data.resize(static_cast<size_t>(file.gcount()));
    return ReadLibrary(library, data.data(), data.size());
}

bool WriteLibrary(const TextureLibrary& library, std::vector<uint8_t>& out) {
    if (library.textures.size() > 255) return false;
    std::vector<uint8_t> stream = {kQdlMagic, kQdlVersion,
                                   static_cast<uint8_t>(library.textures.size())};
    for (const Texture& texture : library.textures) {
        if (!WriteTexture(texture, stream) || stream.size() > kQdlMaxStreamLength) return false;
    }
    out.insert(out.end(), stream.begin(), stream.end());
    return true;
}

bool isStoredTextureSize(uint16_t size) {
    return std::any_of(std::begin(kSizeCodes), std::end(kSizeCodes),
                       [size](const SizeCode& entry) { return entry.size == size; });
}

const char* describeQdlError(QdlError error) {
    switch (error) {
        case QdlError::None:
            return "no error";
        case QdlError::WrongMagic:
            return "not a texture library (wrong first byte)";
        case QdlError::WrongVersion:
            return "unsupported library version";
        case QdlError::Truncated:
            return "truncated";
        case QdlError::TooLong:
            return "longer than 65535 bytes";
        case QdlError::CannotOpen:
            return "cannot open the file";
    }
    return "unknown error";
}

}  // namespace vorpel
