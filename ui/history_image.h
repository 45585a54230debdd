#pragma once
// The object as the edit history keeps it: its QDO image plus the few layer
// fields that the image leaves out, so that restoring gives back exactly the
// object that was there. A few hundred bytes, the texture library included.

#include <QByteArray>
#include <cstddef>

namespace vorpel {

class CModelObject;
class TextureLibrary;

struct HistoryImage {
    QByteArray qdo;          // the QDO image, byte for byte what Save QDO writes
    QByteArray layerExtras;  // per layer the fields the QDO image may leave out
    bool operator==(const HistoryImage&) const = default;
    // Bytes held; images share their buffers with equal copies (QByteArray).
    size_t byteCost() const { return size_t(qdo.size()) + size_t(layerExtras.size()); }
};

// Replaces image with the object's state. Returns false, leaving image as it
// was, when the object cannot be stored as a QDO image (more than 255
// entries, layers or modifiers, or a library too large for its stream).
bool captureHistoryImage(HistoryImage& image, const CModelObject& object);

// What a restore asks of its caller around the texture library, which lives
// partly on the GPU. Every hook may be left as it is.
class HistoryRestoreHooks {
  public:
    virtual ~HistoryRestoreHooks() = default;
    // The library's textures are about to be replaced: free their GPU copies.
    virtual void releaseLibrary(TextureLibrary& library);
    // Generates every texture's pixels (GenerateAll; a window shows progress).
    virtual void generateLibrary(TextureLibrary& library);
    // The library now holds its new, generated textures: upload them.
    virtual void libraryReplaced(TextureLibrary& library);
    // The object is restored and its stack evaluated: refresh views.
    virtual void objectRestored();
};

// Puts image into the object: entries, layers and their fields; the texture
// library only when its bytes differ from the object's current library (then
// releaseLibrary, generateLibrary and libraryReplaced run, in that order);
// then rebuilds the labels and evaluates the stack, and calls
// objectRestored. The image must come from captureHistoryImage; one that does
// not parse leaves the object as it was and returns false.
bool restoreHistoryImage(CModelObject& object, const HistoryImage& image,
                         HistoryRestoreHooks& hooks);

}  // namespace vorpel
