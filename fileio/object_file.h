#pragma once
// The QDO object file: one object's recipe as a compact little-endian image.
// Header (kind 'O', version 2, texture flag, entry count, layer count), the
// texture library stream when the flag is set, then every mesh stack entry
// with its modifiers and every layer. No geometry and no texts are stored.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/memory_budget.h"
#include "model/model_object.h"

namespace vorpel {

inline constexpr uint8_t kQdoMagic = 0x4F;  // 'O'
inline constexpr uint8_t kQdoVersion = 2;
inline constexpr size_t kQdoHeaderSize = 5;
// Counts are stored in one byte each.
inline constexpr uint32_t kQdoMaxCount = 255;
// Far beyond anything the writer produces (255 entries of 255 modifiers take
// about 260 KiB); refuses absurd inputs before reading them.
inline constexpr size_t kQdoMaxFileLength = 16u * 1024u * 1024u;

// Result codes of loadFile and loadImage.
inline constexpr int kQdoRead = 0;
inline constexpr int kQdoWrongVersion = -1;
inline constexpr int kQdoNotObject = -2;
inline constexpr int kQdoUnreadable = -3;  // cannot open, too large, truncated, bad library

// Why the last operation of an ObjectFile failed.
enum class QdoError {
    None,
    NotObject,          // first byte is not 'O'
    WrongVersion,       // version byte is not 2
    CannotOpen,         // the file cannot be opened or read
    TooLarge,           // more than kQdoMaxFileLength bytes
    Truncated,          // ends before the records it announces
    LibraryUnreadable,  // the embedded texture library does not read
    TooManyEntries,     // more than 255 entries
    TooManyLayers,      // more than 255 layers
    TooManyModifiers,   // an entry with more than 255 modifiers
    LibraryTooLarge,    // the library stream cannot be written
    CannotWrite,        // the file cannot be written
    OverBudget,         // loading and evaluating it would exceed the memory budget,
                        // or VORPEL_MEMORY_LIMIT is not a size
    OutOfMemory,        // memory ran out: before the object was touched, or while it was
                        // replaced, which leaves it empty
};

// Whether a load runs GenerateAll on the library it read. Tools that only
// list or re-export a recipe skip the pixels.
enum class TexturePixels { Generate, Skip };

// Bytes that parts of an object take in its QDO image, exactly as buildImage
// writes them (counts above 255 are not checked here).
// An entry's own record: kind, modifier count and the parameter block of its
// kind (2 + 10, 4, 3 or 0 bytes), without its modifiers.
size_t qdoEntryHeadSize(const MeshEntry& entry);
// A modifier: 4 bytes for TextureMapping, 1 for any other kind.
size_t qdoModifierSize(const MeshModifier& modifier);
// A layer: 11 bytes and the bytes of its render mode (11 to 18).
size_t qdoLayerSize(const Layer& layer);

// Why an object cannot be encoded; error None and an empty message when it can.
struct QdoEncodeResult {
    QdoError error = QdoError::None;
    std::string message;  // e.g. "the object has 300 layers; at most 255 can be saved"
    explicit operator bool() const { return error == QdoError::None; }
};

// Replaces image with the object's QDO bytes, reading the object only.
// Refuses, leaving image as it was, an object with more than 255 entries,
// layers or modifiers of one entry, or a library that WriteLibrary refuses
// (TooManyEntries, TooManyLayers, TooManyModifiers, LibraryTooLarge).
QdoEncodeResult encodeObjectImage(std::vector<uint8_t>& image, const CModelObject& object);

class ObjectFile {
  public:
    // Binds a file name (may be empty when only an image is built) and the
    // object; the object must outlive this ObjectFile. The image is empty.
    ObjectFile(std::string fileName, CModelObject& object);
    virtual ~ObjectFile() = default;

    // Replaces the image with the object's QDO bytes; length() is their count.
    // Returns false, leaving the image empty (length 0), when the object cannot
    // be stored: more than 255 entries, layers or modifiers of one entry, or a
    // library that WriteLibrary refuses.
    bool buildImage();

    // Builds the image and writes it to the bound file through a temporary file
    // renamed over the target. Returns false when the image cannot be built or
    // the file cannot be written; a previous file is then left untouched.
    bool saveFile();

    // Reads the bound file (at most kQdoMaxFileLength bytes) into the image and
    // parses it with loadImage. A file that cannot be opened or is too large
    // gives kQdoUnreadable and leaves the object unchanged.
    int loadFile(TexturePixels pixels = TexturePixels::Generate);

    // Parses bytes[0..length) into a new recipe and, only when all of it reads,
    // replaces the object's entries and layers with it (clearing the result
    // geometry) and, when the texture flag is set, the library's textures; a
    // flag of 0 keeps the current library. Then GenerateAll runs on a newly
    // read library unless pixels is Skip. Bytes after the last layer are
    // ignored. Never reads past length; the image is not touched.
    // Returns kQdoRead; kQdoNotObject when byte 0 is not 'O'; kQdoWrongVersion
    // when byte 1 is not 2; kQdoUnreadable when the data ends before the
    // records it announces, the library does not read or length exceeds
    // kQdoMaxFileLength, or the load would exceed the memory budget (below).
    // On any failure the object is exactly as it was, but when memory runs
    // out while it is being replaced (QdoError::OutOfMemory): it is then empty.
    // The caller then rebuilds the labels (RefreshDescriptions) and runs
    // regenerateAll, and uploads the textures if they are drawn.
    int loadImage(const uint8_t* bytes, size_t length,
                  TexturePixels pixels = TexturePixels::Generate);

    // Loads keep to the memory budget: before anything is replaced, what the
    // object read will hold (the library read and, unless pixels is Skip,
    // generated; the stack evaluated, when counted) is compared with the
    // budget, and a load beyond it is refused with kQdoUnreadable and
    // QdoError::OverBudget, changing nothing. By default the budget is the
    // process's, read at each load (readMemoryBudget, with what the object
    // holds now as reclaimable); a fixed one serves tests and fuzzing.
    void setMemoryBudget(const MemoryBudget& budget) { fixedBudget_ = budget; }
    // The check of loadImage alone, for a caller that must know before it
    // lets go of anything (the window releases the GPU copies of a library
    // it replaces): the error when loading bytes into the bound object would
    // exceed the memory budget; empty when it fits or when the bytes do not
    // read (loadImage then says why). Nothing is allocated or changed.
    std::optional<BudgetError> checkLoadBudget(const uint8_t* bytes, size_t length,
                                               TexturePixels pixels = TexturePixels::Generate);
    // Whether the evaluation of the stack that follows a load counts (the
    // default: a load is followed by regenerateAll). Tools that only list or
    // export a recipe or generate its textures leave it out.
    void countStackEvaluation(bool counted) { stackCounted_ = counted; }

    const std::string& fileName() const { return fileName_; }
    const std::vector<uint8_t>& image() const { return image_; }
    // Bytes built by buildImage, or bytes given to the last load.
    size_t length() const { return length_; }
    // The flag of the last image built or parsed (its header byte 2).
    uint8_t textureFlag() const { return textureFlag_; }

    QdoError error() const { return error_; }
    // A one-line reason for the last failure, e.g. "truncated: ends inside
    // layer 2"; empty after a success.
    const std::string& errorMessage() const { return errorMessage_; }

  private:
    bool refuse(QdoError error, std::string message);
    int reject(int code, QdoError error, std::string message);
    int parseAndCommit(const uint8_t* bytes, size_t length, TexturePixels pixels);
    std::optional<BudgetError> checkBudget(uint64_t needed) const;

    std::string fileName_;
    CModelObject& object_;
    std::vector<uint8_t> image_;
    size_t length_ = 0;
    uint8_t textureFlag_ = 0;
    std::optional<MemoryBudget> fixedBudget_;
    bool stackCounted_ = true;
    bool committing_ = false;
    bool checkOnly_ = false;
    std::optional<BudgetError> budgetError_;
    QdoError error_ = QdoError::None;
    std::string errorMessage_;
};

}  // namespace vorpel
