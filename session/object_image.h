#pragma once
// The object as a snapshot keeps it: its QDO image plus the few layer fields
// that the image leaves out, so that restoring gives back exactly the object
// that was there. A few hundred bytes, the texture library included. Copies
// share their bytes, which never change once captured: the edit history keeps
// every state twice (after one step, before the next) at the cost of one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fileio/object_file.h"
#include "model/model_object.h"

namespace vorpel {

class ObjectImage {
  public:
    // An empty image: no QDO bytes, no layer fields.
    ObjectImage() = default;
    // qdo: a QDO image; layerExtras: what captureObjectImage adds, or empty
    // (a file's image: the layers keep what the QDO bytes give them).
    ObjectImage(std::vector<uint8_t> qdo, std::vector<uint8_t> layerExtras);

    const std::vector<uint8_t>& qdo() const { return qdo_ ? *qdo_ : noBytes(); }
    const std::vector<uint8_t>& layerExtras() const {
        return layerExtras_ ? *layerExtras_ : noBytes();
    }
    bool empty() const { return qdo().empty(); }
    // Bytes held (shared with equal copies).
    size_t byteCost() const { return qdo().size() + layerExtras().size(); }

    // Equal bytes, whether shared or not.
    bool operator==(const ObjectImage& other) const;

  private:
    static const std::vector<uint8_t>& noBytes();

    std::shared_ptr<const std::vector<uint8_t>> qdo_;
    std::shared_ptr<const std::vector<uint8_t>> layerExtras_;
};

// Replaces image with the object's state, reading the object only. Refuses,
// leaving image as it was, an object that cannot be stored as a QDO image
// (encodeObjectImage says why).
QdoEncodeResult captureObjectImage(ObjectImage& image, const CModelObject& object);

// Sets the layer fields that image keeps beside its QDO bytes. An image whose
// fields do not match the object's layer count (a file's image, which has
// none) leaves the layers as they are.
void applyLayerExtras(CModelObject& object, const ObjectImage& image);

// Whether the image's texture section holds exactly the library's stream (an
// image without one stands for an empty library). An image too short for its
// header matches nothing.
bool imageHoldsLibrary(const ObjectImage& image, const TextureLibrary& library);

}  // namespace vorpel
