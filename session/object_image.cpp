/*
 * Turns an object into snapshot bytes, puts the extra layer fields back and compares a snapshot
 * with a texture library. Capture writes the extras layer by layer, in kLayerModeFields order, and
 * applyLayerExtras reads them in the same order without any tags, so the two loops must change
 * together.
 */
#include "session/object_image.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "model/layer_fields.h"
#include "texture/qdl_codec.h"

namespace vorpel {
namespace {

// The layer fields kept beside the QDO image, which stores some of them only
// for some render modes and outlineSize never: one byte each.
constexpr size_t kLayerExtraSize = std::size(kLayerModeFields);
// Capture narrows field values to one byte, so the build stops if the listed fields need more room
// than that.
static_assert(storedSize<Layer>(kLayerModeFields) == kLayerExtraSize);

std::vector<uint8_t> layerExtrasOf(const CModelObject& object) {
    std::vector<uint8_t> extras;
    extras.reserve(object.layerCount() * kLayerExtraSize);
    for (const Layer& layer : object.layers) {
        for (const LayerField* field : kLayerModeFields) {
            extras.push_back(static_cast<uint8_t>(field->get(layer)));
        }
    }
    return extras;
}

// The library stream an image holds: empty without a texture section.
std::vector<uint8_t> libraryStreamOf(const TextureLibrary& library) {
    std::vector<uint8_t> stream;
    if (library.count() > 0) WriteLibrary(library, stream);
    return stream;
}

}  // namespace

ObjectImage::ObjectImage(std::vector<uint8_t> qdo, std::vector<uint8_t> layerExtras)
    : qdo_(std::make_shared<const std::vector<uint8_t>>(std::move(qdo))),
      layerExtras_(std::make_shared<const std::vector<uint8_t>>(std::move(layerExtras))) {}

// Gives the accessors something to refer to when a default-made image has null pointers.
const std::vector<uint8_t>& ObjectImage::noBytes() {
    static const std::vector<uint8_t> none;
    return none;
}

bool ObjectImage::operator==(const ObjectImage& other) const {
    return qdo() == other.qdo() && layerExtras() == other.layerExtras();
}

QdoEncodeResult captureObjectImage(ObjectImage& image, const CModelObject& object) {
    std::vector<uint8_t> qdo;
    QdoEncodeResult encoded = encodeObjectImage(qdo, object);
    // The image is assigned only after a successful encode, so a refusal leaves the old one whole.
    if (encoded) image = ObjectImage(std::move(qdo), layerExtrasOf(object));
    return encoded;
}

void applyLayerExtras(CModelObject& object, const ObjectImage& image) {
    const std::vector<uint8_t>& extras = image.layerExtras();
    if (extras.size() != object.layerCount() * kLayerExtraSize) return;
    const uint8_t* bytes = extras.data();
    for (Layer& layer : object.layers) {
        for (const LayerField* field : kLayerModeFields) field->set(layer, *bytes++);
    }
}

bool imageHoldsLibrary(const ObjectImage& image, const TextureLibrary& library) {
    const std::vector<uint8_t>& qdo = image.qdo();
    if (qdo.size() < kQdoHeaderSize) return false;
    const std::vector<uint8_t> stream = libraryStreamOf(library);
    const bool flagged = qdo[2] != 0;
    // With one side lacking a texture section there are no bytes to compare: both lacking it is a
    // match, one alone is not.
    if (!flagged || stream.empty()) return flagged == !stream.empty();
    // The size test must come first, as std::equal reads stream.size() bytes past the header.
    return qdo.size() - kQdoHeaderSize >= stream.size() &&
           std::equal(stream.begin(), stream.end(), qdo.begin() + kQdoHeaderSize);
}

}  // namespace vorpel
