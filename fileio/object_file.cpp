/*
 * Turns an object into its byte image and back: a five-byte header, the texture library if the
 * flag is set, then the mesh entries and the layers. Both directions walk the same field tables,
 * so a table describes a record's layout once for writer and reader. Loading first parses
 * everything into a ParsedObject, weighs the memory the result needs, and only then replaces the
 * object's contents. ObjectFile wraps this with file access, error state and a check-only mode
 * that stops just before the replacement.
 */
#include "fileio/object_file.h"

#include <algorithm>
#include <deque>
#include <new>
#include <utility>

#include "base/byte_reader.h"
#include "fileio/atomic_file.h"
#include "fileio/whole_file_reader.h"
#include "model/entry_fields.h"
#include "model/layer_fields.h"
#include "texture/qdl_codec.h"
#include "texture/texture_memory.h"

namespace vorpel {
namespace {

// ---- Writing ------------------------------------------------------------------

void putU8(std::vector<uint8_t>& out, uint8_t value) { out.push_back(value); }

// Low byte first: 0x1234 is stored as 0x34, 0x12.
void putU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Writes the fields in table order without names or lengths, so changing a table's order or widths
// changes the file layout. Width 2 takes two bytes and any other width one. The casts keep the low
// bits: -1 becomes 0xFF or 0xFFFF.
template <class Record>
void putFields(std::vector<uint8_t>& out, const Record& record, StoredFields<Record> fields) {
    for (const StoredField<Record>* field : fields) {
        const int value = field->get(record);
        if (field->width == 2) {
            putU16(out, static_cast<uint16_t>(value));
        } else {
            putU8(out, static_cast<uint8_t>(value));
        }
    }
}

// CloneMesh and unknown kinds store no parameters.
StoredFields<MeshEntry> parameterBlockOf(int8_t kind) {
    const EntryKindRow* row = entryKindRow(kind);
    return row ? row->block : StoredFields<MeshEntry>{};
}

// Other kinds than TextureMapping store their kind byte alone.
StoredFields<MeshModifier> modifierBlockOf(uint8_t kind) {
    const ModifierKindRow* row = modifierKindRow(kind);
    return row ? row->block : StoredFields<MeshModifier>{};
}

// The kind goes first because readModifier needs it to choose the block that follows.
void putModifier(std::vector<uint8_t>& out, const MeshModifier& modifier) {
    putU8(out, modifier.kind);
    putFields(out, modifier, modifierBlockOf(modifier.kind));
}

// The modifier count stands before the parameters, while the modifiers themselves come after them.
// The count is cut to one byte here, so encodeObjectImage checks it beforehand.
void putEntryHead(std::vector<uint8_t>& out, const MeshEntry& entry) {
    putU8(out, static_cast<uint8_t>(entry.kind));
    putU8(out, static_cast<uint8_t>(entry.modifierCount()));
    putFields(out, entry, parameterBlockOf(entry.kind));
}

void putEntry(std::vector<uint8_t>& out, const MeshEntry& entry) {
    putEntryHead(out, entry);
    for (const MeshModifier& modifier : entry.modifiers) putModifier(out, modifier);
}

// The tail's layout depends on the render mode, which the reader has to know once the head is
// read.
void putLayer(std::vector<uint8_t>& out, const Layer& layer) {
    putFields(out, layer, StoredFields<Layer>(kLayerHead));
    putFields(out, layer, layerTailOf(layer.renderMode));
}

// ---- Reading ------------------------------------------------------------------

// The library is only weighed while parsing; it is read into the object
// once everything else has read and the load fits the memory budget.
struct ParsedObject {
    uint8_t textureFlag = 0;
    uint8_t entryCount = 0;
    uint8_t layerCount = 0;
    // Points into the caller's bytes, not into a copy; they must stay alive and unchanged until
    // commit has read the library from them.
    const uint8_t* libraryStream = nullptr;
    size_t libraryLength = 0;
    LibraryMemory libraryMemory;
    std::deque<MeshEntry> entries;
    std::deque<Layer> layers;
};

// The defaults describe truncation; every failing parse step replaces the whole struct, message
// included.
struct ParseFailure {
    int code = kQdoUnreadable;
    QdoError error = QdoError::Truncated;
    std::string message;
};

// Checks the length of the whole block first: a block cut short sets nothing.
template <class Record>
bool readFields(ByteReader& in, Record& record, StoredFields<Record> fields) {
    if (!in.has(storedSize(fields))) return false;
    // The reads need no check of their own, since the block's full size was tested above. Bytes
    // and words are handed to the setters unsigned.
    for (const StoredField<Record>* field : fields) {
        uint8_t byte = 0;
        uint16_t word = 0;
        if (field->width == 2) {
            in.u16(word);
            field->set(record, word);
        } else {
            in.u8(byte);
            field->set(record, byte);
        }
    }
    return true;
}

// The && makes sure the kind is read before modifierBlockOf looks at it. A kind without a row has
// an empty block, so reading goes on right after its kind byte.
bool readModifier(ByteReader& in, MeshModifier& modifier) {
    return in.u8(modifier.kind) && readFields(in, modifier, modifierBlockOf(modifier.kind));
}

bool readEntry(ByteReader& in, MeshEntry& entry) {
    uint8_t kind = 0;
    uint8_t modifierCount = 0;
    if (!in.u8(kind) || !in.u8(modifierCount)) return false;
    // The byte is taken as signed, undoing the cast in putEntryHead: 0xFF becomes kind -1.
    entry.kind = static_cast<int8_t>(kind);
    // The count is one byte, so a damaged file can ask for at most 255 modifiers here. They are
    // filled in below, after the parameters.
    entry.modifiers.resize(modifierCount);
    if (!readFields(in, entry, parameterBlockOf(entry.kind))) return false;
    for (MeshModifier& modifier : entry.modifiers) {
        if (!readModifier(in, modifier)) return false;
    }
    return true;
}

// Order matters: the head has to be in the layer before layerTailOf picks the tail by its render
// mode.
bool readLayer(ByteReader& in, Layer& layer) {
    return readFields(in, layer, StoredFields<Layer>(kLayerHead)) &&
           readFields(in, layer, layerTailOf(layer.renderMode));
}

// The index counts from 0: a file ending in its fourth entry gives "truncated: ends inside entry
// 3".
ParseFailure truncated(const char* where, size_t index) {
    return {kQdoUnreadable, QdoError::Truncated,
            "truncated: ends inside " + std::string(where) + " " + std::to_string(index)};
}

// Checks the magic byte before asking for a second one, so a one-byte file of another type is
// reported as not an object file and not as truncated. The version is tested before the remaining
// three bytes are read, because their meaning depends on it.
bool parseHeader(ByteReader& in, ParsedObject& parsed, ParseFailure& failure) {
    uint8_t magic = 0;
    uint8_t version = 0;
    if (!in.u8(magic)) {
        failure = {kQdoUnreadable, QdoError::Truncated, "the file is empty"};
        return false;
    }
    if (magic != kQdoMagic) {
        failure = {kQdoNotObject, QdoError::NotObject,
                   "not an object file (first byte is not 'O')"};
        return false;
    }
    if (!in.u8(version)) {
        failure = {kQdoUnreadable, QdoError::Truncated, "truncated: ends inside the header"};
        return false;
    }
    if (version != kQdoVersion) {
        failure = {kQdoWrongVersion, QdoError::WrongVersion,
                   "unsupported object file version " + std::to_string(version) + " (expected " +
                       std::to_string(kQdoVersion) + ")"};
        return false;
    }
    if (!in.u8(parsed.textureFlag) || !in.u8(parsed.entryCount) || !in.u8(parsed.layerCount)) {
        failure = {kQdoUnreadable, QdoError::Truncated, "truncated: ends inside the header"};
        return false;
    }
    return true;
}

bool parseLibrary(ByteReader& in, ParsedObject& parsed, ParseFailure& failure) {
    // Without the flag the entries start directly after the header, and the library fields of
    // parsed keep their empty defaults.
    if (parsed.textureFlag == 0) return true;
    // A library stream never exceeds the QDL limit, whatever follows it.
    const size_t available = std::min(in.remaining(), kQdlMaxStreamLength);
    const LibraryReadResult read = scanLibraryMemory(parsed.libraryMemory, in.current(), available);
    if (read.code != kQdlRead) {
        failure = {kQdoUnreadable, QdoError::LibraryUnreadable,
                   std::string("embedded texture library: ") + describeQdlError(read.error)};
        return false;
    }
    parsed.libraryStream = in.current();
    // The scan may be offered far more bytes than the library has. What it consumed is the
    // library's real length, and the first entry starts right behind it.
    parsed.libraryLength = read.consumed;
    in.skip(read.consumed);
    return true;
}

bool parseEntries(ByteReader& in, ParsedObject& parsed, const TextureLibrary* library,
                  ParseFailure& failure) {
    for (size_t i = 0; i < parsed.entryCount; ++i) {
        // The entry is added before it is read; if reading fails, the half-filled entry goes away
        // with parsed and never reaches the object.
        MeshEntry& entry = parsed.entries.emplace_back(library);
        if (!readEntry(in, entry)) {
            failure = truncated("entry", i);
            return false;
        }
    }
    return true;
}

bool parseLayers(ByteReader& in, ParsedObject& parsed, const TextureLibrary* library,
                 ParseFailure& failure) {
    for (size_t i = 0; i < parsed.layerCount; ++i) {
        Layer& layer = parsed.layers.emplace_back(library);
        if (!readLayer(in, layer)) {
            failure = truncated("layer", i);
            return false;
        }
        // Stored fields are one- or two-byte numbers, so the file carries no name, and the label
        // of the render mode takes its place.
        layer.name = renderModeLabel(layer.renderMode);
    }
    return true;
}

// What the object read will hold at the most, from reading its library to
// evaluating its stack (when counted). A library the file does not carry is
// the object's own, kept as it is.
uint64_t neededBytes(const ParsedObject& parsed, const CModelObject& object, TexturePixels pixels,
                     bool stackCounted) {
    uint64_t libraryHeld = libraryHeldBytes(object.textures);
    uint64_t libraryPeak = libraryHeld;
    if (parsed.textureFlag != 0) {
        const LibraryMemory& library = parsed.libraryMemory;
        libraryHeld = library.held;
        // Generating pixels has its own peak, so the caller must pass the same pixels mode that
        // the load will use.
        libraryPeak = pixels == TexturePixels::Generate ? library.generatePeak : library.readPeak;
    }
    const uint64_t stack = stackCounted ? stackEvaluationBytes(parsed.entries) : 0;
    return objectPeakBytes(libraryPeak, libraryHeld, stack);
}

// Moves a fully read recipe into the object. The old geometry and library are
// freed before the new library is read, so that the two are never held
// together; the stream has already been read once, so this read succeeds
// unless memory runs out (std::bad_alloc).
void commit(CModelObject& object, ParsedObject& parsed) {
    object.clear();
    if (parsed.textureFlag != 0) {
        object.textures.clear();
        // Clearing a container may keep its storage; this asks for its release before the new
        // library needs memory.
        object.textures.textures.shrink_to_fit();
        ReadLibrary(object.textures, parsed.libraryStream, parsed.libraryLength);
    }
    object.meshStack = std::move(parsed.entries);
    object.layers = std::move(parsed.layers);
    // Entries and layers refer to the library by raw pointer, so after the move each one is tied
    // to the library of the object that now owns it.
    for (MeshEntry& entry : object.meshStack) entry.textures = &object.textures;
    for (Layer& layer : object.layers) layer.textures = &object.textures;
}

}  // namespace

// The sizes are measured on the writer itself, so they cannot drift from it.
size_t qdoEntryHeadSize(const MeshEntry& entry) {
    // Leaves out the modifiers: the full size of an entry is this plus qdoModifierSize of each of
    // its modifiers.
    std::vector<uint8_t> out;
    putEntryHead(out, entry);
    return out.size();
}

size_t qdoModifierSize(const MeshModifier& modifier) {
    std::vector<uint8_t> out;
    putModifier(out, modifier);
    return out.size();
}

size_t qdoLayerSize(const Layer& layer) {
    std::vector<uint8_t> out;
    putLayer(out, layer);
    return out.size();
}

// Tests all counts before writing anything, since each is stored in one byte and 256 would turn
// into 0. The bytes are gathered in a local vector, so a refusal leaves image as it was.
QdoEncodeResult encodeObjectImage(std::vector<uint8_t>& image, const CModelObject& object) {
    const std::string limit = "; at most " + std::to_string(kQdoMaxCount) + " can be saved";
    if (object.entryCount() > kQdoMaxCount) {
        return {QdoError::TooManyEntries,
                "the mesh stack has " + std::to_string(object.entryCount()) + " entries" + limit};
    }
    if (object.layerCount() > kQdoMaxCount) {
        return {QdoError::TooManyLayers,
                "the object has " + std::to_string(object.layerCount()) + " layers" + limit};
    }
    for (uint32_t i = 0; i < object.entryCount(); ++i) {
        const uint32_t count = object.meshStack[i].modifierCount();
        if (count > kQdoMaxCount) {
            return {QdoError::TooManyModifiers, "entry " + std::to_string(i) + " has " +
                                                    std::to_string(count) + " modifiers" + limit};
        }
    }

    std::vector<uint8_t> out;
    const uint8_t textureFlag = object.textures.count() > 0 ? 1 : 0;
    putU8(out, kQdoMagic);
    putU8(out, kQdoVersion);
    putU8(out, textureFlag);
    putU8(out, static_cast<uint8_t>(object.entryCount()));
    putU8(out, static_cast<uint8_t>(object.layerCount()));
    // The library is written ahead of the entries, where parseLibrary looks for it, and its
    // failure ends the encoding.
    if (textureFlag != 0 && !WriteLibrary(object.textures, out)) {
        return {QdoError::LibraryTooLarge,
                "the texture library cannot be stored (more than 255 textures or "
                "operations, or a stream above 65535 bytes)"};
    }
    for (const MeshEntry& entry : object.meshStack) putEntry(out, entry);
    for (const Layer& layer : object.layers) putLayer(out, layer);
    image = std::move(out);
    return {};
}

ObjectFile::ObjectFile(std::string fileName, CModelObject& object)
    : fileName_(std::move(fileName)), object_(object) {}

// For the saving side: drops the image as well, so that no older image remains after a failed
// build.
bool ObjectFile::refuse(QdoError error, std::string message) {
    image_.clear();
    length_ = 0;
    error_ = error;
    errorMessage_ = std::move(message);
    return false;
}

// For the loading side: records the error and hands the code back for the caller to return. Unlike
// refuse, it leaves image_ and length_ alone.
int ObjectFile::reject(int code, QdoError error, std::string message) {
    error_ = error;
    errorMessage_ = std::move(message);
    return code;
}

// An empty result means the load fits. A fixed budget takes precedence; otherwise the budget is
// read with the bytes the object already holds taken into account. Failing to read the budget
// counts as an error too, and so stops the load.
std::optional<BudgetError> ObjectFile::checkBudget(uint64_t needed) const {
    MemoryBudget budget;
    if (fixedBudget_) {
        budget = *fixedBudget_;
    } else if (std::optional<BudgetError> error =
                   readMemoryBudget(budget, objectHeldBytes(object_))) {
        return error;
    }
    return checkNeededBytes(needed, budget, "the object");
}

// Runs the normal load path with checkOnly_ set, so the answer comes from the same parsing and
// sums as a real load. The return code is dropped: bytes that do not parse also give an empty
// result, because the budget is never reached. The object stays untouched, but length_ and, on a
// failure, the error state change.
std::optional<BudgetError> ObjectFile::checkLoadBudget(const uint8_t* bytes, size_t length,
                                                       TexturePixels pixels) {
    checkOnly_ = true;
    budgetError_.reset();
    loadImage(bytes, length, pixels);
    checkOnly_ = false;
    return budgetError_;
}

bool ObjectFile::buildImage() {
    QdoEncodeResult encoded = encodeObjectImage(image_, object_);
    if (!encoded) return refuse(encoded.error, std::move(encoded.message));
    // Byte 2 is the texture flag, after magic and version. A successful encoding has at least the
    // five header bytes.
    textureFlag_ = image_[2];
    length_ = image_.size();
    error_ = QdoError::None;
    errorMessage_.clear();
    return true;
}

// If only the writing fails, the built image stays in image_ and just the error state changes.
bool ObjectFile::saveFile() {
    if (!buildImage()) return false;
    std::string reason;
    if (!writeFileAtomically(fileName_, image_, &reason)) {
        error_ = QdoError::CannotWrite;
        errorMessage_ = reason;
        return false;
    }
    return true;
}

int ObjectFile::loadFile(TexturePixels pixels) {
    std::vector<uint8_t> bytes;
    std::string reason;
    switch (readWholeFile(bytes, fileName_, kQdoMaxFileLength, &reason)) {
        case FileReadStatus::Read:
            break;
        case FileReadStatus::CannotOpen:
            return reject(kQdoUnreadable, QdoError::CannotOpen, reason);
        case FileReadStatus::TooLarge:
            return reject(kQdoUnreadable, QdoError::TooLarge, reason);
    }
    // Stored only after a successful read, so a failed one keeps the previous image. The bytes
    // must be in the member before parsing, because the parsed library points into them.
    image_ = std::move(bytes);
    return loadImage(image_.data(), image_.size(), pixels);
}

int ObjectFile::loadImage(const uint8_t* bytes, size_t length, TexturePixels pixels) {
    try {
        return parseAndCommit(bytes, length, pixels);
    } catch (const std::bad_alloc&) {
        // Before the commit the object is untouched; during it, what is left
        // is neither the old object nor the new one.
        const bool emptied = committing_;
        committing_ = false;
        if (emptied) {
            object_.clear();
            object_.textures.clear();
        }
        return reject(kQdoUnreadable, QdoError::OutOfMemory,
                      emptied ? "out of memory while replacing the object; it is now empty"
                              : "out of memory while reading it");
    }
}

// Nothing in the object changes until parsing and the budget check have both succeeded, so every
// rejection in here leaves it as it was. The length is tested here as well because loadImage can
// be called without loadFile.
int ObjectFile::parseAndCommit(const uint8_t* bytes, size_t length, TexturePixels pixels) {
    length_ = length;
    if (length > kQdoMaxFileLength) {
        return reject(kQdoUnreadable, QdoError::TooLarge,
                      "larger than " + std::to_string(kQdoMaxFileLength) + " bytes");
    }
    ByteReader in(bytes, length);
    ParsedObject parsed;
    ParseFailure failure;
    // Fresh entries point at the object's library from the start: it is the
    // library they will use once committed.
    const TextureLibrary* library = &object_.textures;
    // The calls follow the order of the file, each going on where the last one stopped. The ||
    // ends at the first failure, so failure describes that one.
    if (!parseHeader(in, parsed, failure) || !parseLibrary(in, parsed, failure) ||
        !parseEntries(in, parsed, library, failure) || !parseLayers(in, parsed, library, failure)) {
        return reject(failure.code, failure.error, std::move(failure.message));
    }
    budgetError_ = checkBudget(neededBytes(parsed, object_, pixels, stackCounted_));
    if (budgetError_) return reject(kQdoUnreadable, QdoError::OverBudget, budgetError_->message);
    // Check-only runs leave here, with the budget passed and before the first change to the
    // object.
    if (checkOnly_) return kQdoRead;
    // Must be set around the whole commit: loadImage relies on it to empty a half-replaced object
    // when memory runs out.
    committing_ = true;
    commit(object_, parsed);
    committing_ = false;
    textureFlag_ = parsed.textureFlag;
    if (parsed.textureFlag != 0 && pixels == TexturePixels::Generate) {
        // An allocation failure leaves those textures without pixels, which
        // displacement and drawing tolerate; the recipe itself has loaded.
        object_.textures.GenerateAll();
    }
    error_ = QdoError::None;
    errorMessage_.clear();
    return kQdoRead;
}

}  // namespace vorpel
