#pragma once
// What an object costs in bytes: its QDO image, the C array text a demo
// includes, an estimate of the image once compressed, and where each byte goes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/model_object.h"

namespace vorpel {

struct ByteBudget {
    // False when the object cannot be stored (more than 255 entries, layers or
    // modifiers, or a library that does not fit its stream); every size is 0.
    bool stored = false;
    size_t qdoBytes = 0;         // the QDO image, as Save QDO writes it
    size_t cArrayBytes = 0;      // characters of the C array text, as the export writes it
    size_t compressedBytes = 0;  // estimate: the image as a zlib stream at level 9
    std::string problem;         // why the object cannot be stored; empty when stored
};

// Measures the object's current recipe. The object is only read.
ByteBudget measureByteBudget(const CModelObject& object);

// Measures an image already built (the QDO bytes of an object).
ByteBudget measureImageBudget(const std::vector<uint8_t>& image);

// Bytes of bytes[0..length) compressed by zlib at its best level (a zlib
// stream: 2 header bytes, the deflate data, a 4-byte checksum). A demo's
// packer will do somewhat better or worse; this is a guide, not a promise.
size_t zlibBestLevelSize(const uint8_t* bytes, size_t length);

enum class BudgetPartKind {
    Header,         // the five header bytes
    Library,        // the embedded texture library stream, whole
    LibraryHeader,  // its kind, version and count bytes
    TextureRecipe,  // one texture's size codes and operations
    Entry,          // one mesh entry with its modifiers
    Modifier,       // one modifier of the entry before it
    Layer,          // one layer
};

// One line of the breakdown. Parts of depth 0 follow the image's order and
// add up to its length; a part of depth 1 belongs to the depth-0 part before
// it (a library's header and recipes, an entry's modifiers), and its bytes
// are included in that part's bytes.
struct BudgetPart {
    BudgetPartKind kind = BudgetPartKind::Header;
    int depth = 0;
    uint32_t index = 0;  // entry, layer, texture or modifier index; 0 otherwise
    size_t bytes = 0;
    std::string label;  // "Header", "Entry 0: Base: Sphere", "Texture 2 recipe (3 operations)"
};

// The breakdown of the object's QDO image, in image order. Empty when the
// object cannot be stored.
std::vector<BudgetPart> byteBreakdown(const CModelObject& object);

}  // namespace vorpel
