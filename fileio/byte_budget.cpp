/*
 * Sizes an object by encoding it and measuring what comes out. measureByteBudget builds the image
 * and hands it to measureImageBudget, which adds the C array text and a zlib run. byteBreakdown
 * encodes too, but only to learn whether the object can be stored; it then walks header, library,
 * entries and layers in that order. An object that fails to encode gives a problem text from the
 * first and an empty list from the second.
 */
#include "fileio/byte_budget.h"

#include <zlib.h>

#include "fileio/c_array_export.h"
#include "fileio/object_file.h"
#include "model/labels.h"
#include "texture/qdl_codec.h"

namespace vorpel {
namespace {

// The library's stream begins with its kind, version and texture count bytes.
constexpr size_t kLibraryHeaderSize = 3;

// Encodes the texture into a scratch buffer and takes its length, so the size follows whatever
// WriteTexture emits.
size_t textureRecordSize(const Texture& texture) {
    std::vector<uint8_t> record;
    WriteTexture(texture, record);
    return record.size();
}

void addLibraryParts(std::vector<BudgetPart>& parts, const TextureLibrary& library) {
    std::vector<uint8_t> stream;
    WriteLibrary(library, stream);
    parts.push_back({BudgetPartKind::Library, 0, 0, stream.size(),
                     "Texture library (" + std::to_string(library.count()) +
                         (library.count() == 1 ? " texture)" : " textures)")});
    // The depth-1 parts break down bytes already counted in the whole stream above, so a sum must
    // take depth 0 only.
    parts.push_back({BudgetPartKind::LibraryHeader, 1, 0, kLibraryHeaderSize, "Library header"});
    for (uint32_t id = 0; id < library.count(); ++id) {
        const Texture& texture = library.texture(id);
        const int32_t ops = texture.opCount();
        parts.push_back({BudgetPartKind::TextureRecipe, 1, id, textureRecordSize(texture),
                         "Texture " + std::to_string(id) + " recipe (" + std::to_string(ops) +
                             (ops == 1 ? " operation)" : " operations)")});
    }
}

void addEntryParts(std::vector<BudgetPart>& parts, const MeshEntry& entry, uint32_t index) {
    // An index, not a reference: the push_back calls below may reallocate parts. The entry starts
    // at its head size and grows in the loop, so a 4-byte head with modifiers of 3 and 2 bytes
    // ends at 9.
    const size_t entryPart = parts.size();
    parts.push_back({BudgetPartKind::Entry, 0, index, qdoEntryHeadSize(entry),
                     "Entry " + std::to_string(index) + ": " + entryKindLabel(entry.kind)});
    for (uint32_t m = 0; m < entry.modifierCount(); ++m) {
        const MeshModifier& modifier = entry.modifiers[m];
        const size_t bytes = qdoModifierSize(modifier);
        parts.push_back({BudgetPartKind::Modifier, 1, m, bytes, modifierLabel(modifier.kind)});
        parts[entryPart].bytes += bytes;
    }
}

}  // namespace

size_t zlibBestLevelSize(const uint8_t* bytes, size_t length) {
    // compressBound gives the worst-case size, so the buffer is large enough even for bytes that
    // do not compress. compress2 then overwrites packedLength with the length really used.
    uLongf packedLength = compressBound(static_cast<uLong>(length));
    std::vector<Bytef> packed(packedLength);
    if (compress2(packed.data(), &packedLength, bytes, static_cast<uLong>(length),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return 0;  // only when memory runs out; the estimate is then unknown
    }
    return packedLength;
}

ByteBudget measureImageBudget(const std::vector<uint8_t>& image) {
    ByteBudget budget;
    budget.stored = true;
    budget.qdoBytes = image.size();
    budget.cArrayBytes = objectCArrayText(image).size();
    budget.compressedBytes = zlibBestLevelSize(image.data(), image.size());
    return budget;
}

ByteBudget measureByteBudget(const CModelObject& object) {
    std::vector<uint8_t> image;
    QdoEncodeResult encoded = encodeObjectImage(image, object);
    if (!encoded) {
        ByteBudget budget;
        budget.problem = std::move(encoded.message);
        return budget;
    }
    return measureImageBudget(image);
}

std::vector<BudgetPart> byteBreakdown(const CModelObject& object) {
    std::vector<uint8_t> image;
    // The image itself is dropped; encoding first means the parts are measured only for an object
    // that can be stored.
    if (!encodeObjectImage(image, object)) return {};
    std::vector<BudgetPart> parts;
    parts.push_back({BudgetPartKind::Header, 0, 0, kQdoHeaderSize, "Header"});
    if (object.textures.count() > 0) addLibraryParts(parts, object.textures);
    for (uint32_t i = 0; i < object.entryCount(); ++i) addEntryParts(parts, object.meshStack[i], i);
    for (uint32_t i = 0; i < object.layerCount(); ++i) {
        const Layer& layer = object.layers[i];
        parts.push_back({BudgetPartKind::Layer, 0, i, qdoLayerSize(layer),
                         "Layer " + std::to_string(i) + ": " + renderModeLabel(layer.renderMode)});
    }
    return parts;
}

}  // namespace vorpel
