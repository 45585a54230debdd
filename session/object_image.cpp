#include "session/object_image.h"

#include <algorithm>
#include <utility>

#include "texture/qdl_codec.h"

namespace vorpel {
namespace {

// The layer fields kept beside the QDO image, which stores some of them only
// for some render modes and outlineSize never.
constexpr size_t kLayerExtraSize = 10;

std::vector<uint8_t> layerExtrasOf(const CModelObject& object) {
    std::vector<uint8_t> extras;
    extras.reserve(object.layerCount() * kLayerExtraSize);
    for (const Layer& layer : object.layers) {
        const uint8_t fields[kLayerExtraSize] = {
            layer.wireSize,        layer.pointSize,       layer.textureId,       layer.textureMode,
            layer.textureExtra[0], layer.textureExtra[1], layer.textureExtra[2], layer.envTextureId,
            layer.envTextureMode,  layer.outlineSize};
        extras.insert(extras.end(), fields, fields + kLayerExtraSize);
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
    if (encoded) image = ObjectImage(std::move(qdo), layerExtrasOf(object));
    return encoded;
}

void applyLayerExtras(CModelObject& object, const ObjectImage& image) {
    const std::vector<uint8_t>& extras = image.layerExtras();
    if (extras.size() != object.layerCount() * kLayerExtraSize) return;
    const uint8_t* bytes = extras.data();
    for (Layer& layer : object.layers) {
        layer.wireSize = bytes[0];
        layer.pointSize = bytes[1];
        layer.textureId = bytes[2];
        layer.textureMode = bytes[3];
        layer.textureExtra[0] = bytes[4];
        layer.textureExtra[1] = bytes[5];
        layer.textureExtra[2] = bytes[6];
        layer.envTextureId = bytes[7];
        layer.envTextureMode = bytes[8];
        layer.outlineSize = bytes[9];
        bytes += kLayerExtraSize;
    }
}

bool imageHoldsLibrary(const ObjectImage& image, const TextureLibrary& library) {
    const std::vector<uint8_t>& qdo = image.qdo();
    if (qdo.size() < kQdoHeaderSize) return false;
    const std::vector<uint8_t> stream = libraryStreamOf(library);
    const bool flagged = qdo[2] != 0;
    if (!flagged || stream.empty()) return flagged == !stream.empty();
    return qdo.size() - kQdoHeaderSize >= stream.size() &&
           std::equal(stream.begin(), stream.end(), qdo.begin() + kQdoHeaderSize);
}

}  // namespace vorpel
