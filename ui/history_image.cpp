#include "ui/history_image.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "fileio/object_file.h"
#include "model/labels.h"
#include "model/stack_evaluation.h"
#include "texture/qdl_codec.h"

namespace vorpel {
namespace {

// The layer fields kept beside the QDO image, which stores some of them only
// for some render modes and outlineSize never.
constexpr int kLayerExtraSize = 10;

QByteArray layerExtrasOf(const CModelObject& object) {
    QByteArray extras;
    extras.reserve(int(object.layerCount()) * kLayerExtraSize);
    for (const Layer& layer : object.layers) {
        const uint8_t fields[kLayerExtraSize] = {
            layer.wireSize,        layer.pointSize,       layer.textureId,       layer.textureMode,
            layer.textureExtra[0], layer.textureExtra[1], layer.textureExtra[2], layer.envTextureId,
            layer.envTextureMode,  layer.outlineSize};
        extras.append(reinterpret_cast<const char*>(fields), kLayerExtraSize);
    }
    return extras;
}

void applyLayerExtras(CModelObject& object, const QByteArray& extras) {
    if (extras.size() != int(object.layerCount()) * kLayerExtraSize) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(extras.constData());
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

// The library stream an image holds: empty without a texture section.
std::vector<uint8_t> libraryStreamOf(const TextureLibrary& library) {
    std::vector<uint8_t> stream;
    if (library.count() > 0) WriteLibrary(library, stream);
    return stream;
}

bool imageLibraryEquals(const QByteArray& qdo, const std::vector<uint8_t>& stream) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(qdo.constData());
    const size_t length = size_t(qdo.size());
    if (length < kQdoHeaderSize) return false;
    const bool flagged = bytes[2] != 0;
    if (!flagged || stream.empty()) return flagged == !stream.empty();
    return length - kQdoHeaderSize >= stream.size() &&
           std::equal(stream.begin(), stream.end(), bytes + kQdoHeaderSize);
}

void swapMeshes(Mesh& a, Mesh& b) {
    std::swap(a.vertexCount, b.vertexCount);
    std::swap(a.faceCount, b.faceCount);
    std::swap(a.boundsMax, b.boundsMax);
    std::swap(a.boundsMin, b.boundsMin);
    std::swap(a.mappingType, b.mappingType);
    std::swap(a.uOffset, b.uOffset);
    std::swap(a.vOffset, b.vOffset);
    std::swap(a.vertices, b.vertices);
    std::swap(a.faces, b.faces);
}

// The geometry of the stack before a restore. Loading builds new entries
// without geometry; handing each one the arrays its predecessor of the same
// kind held lets the evaluation reuse them, exactly as it does after a
// parameter change, instead of freeing tens of megabytes and faulting in as
// many afresh. The evaluation overwrites all of it.
class KeptGeometry {
  public:
    explicit KeptGeometry(CModelObject& object) {
        for (MeshEntry& entry : object.meshStack) {
            kinds_.push_back(entry.kind);
            swapMeshes(meshes_.emplace_back(), entry.mesh);
        }
        swapMeshes(result_, object.result);
    }

    void handBack(CModelObject& object) {
        const size_t count = std::min(meshes_.size(), object.meshStack.size());
        for (size_t i = 0; i < count; ++i) {
            if (object.meshStack[i].kind == kinds_[i])
                swapMeshes(object.meshStack[i].mesh, meshes_[i]);
        }
        // An empty stack leaves result as the load left it: empty.
        if (!object.meshStack.empty()) swapMeshes(object.result, result_);
    }

    // Back into the object untouched, when the image did not load.
    void restore(CModelObject& object) {
        for (size_t i = 0; i < meshes_.size(); ++i)
            swapMeshes(object.meshStack[i].mesh, meshes_[i]);
        swapMeshes(object.result, result_);
    }

  private:
    std::vector<int8_t> kinds_;
    std::deque<Mesh> meshes_;
    Mesh result_;
};

// Loads the image's entries and layers while the library's textures, with
// their pixels and GPU names, stay exactly as they are.
bool loadKeepingLibrary(CModelObject& object, const QByteArray& qdo) {
    std::vector<Texture> kept = std::move(object.textures.textures);
    object.textures.textures.clear();
    ObjectFile file("", object);
    const int code = file.loadImage(reinterpret_cast<const uint8_t*>(qdo.constData()),
                                    size_t(qdo.size()), TexturePixels::Skip);
    object.textures.textures = std::move(kept);
    return code == kQdoRead;
}

bool loadReplacingLibrary(CModelObject& object, const QByteArray& qdo, HistoryRestoreHooks& hooks) {
    // Parse into a scratch object first: the GPU copies are released only for
    // an image that really loads.
    CModelObject check;
    ObjectFile probe("", check);
    const auto* bytes = reinterpret_cast<const uint8_t*>(qdo.constData());
    if (probe.loadImage(bytes, size_t(qdo.size()), TexturePixels::Skip) != kQdoRead) return false;

    hooks.releaseLibrary(object.textures);
    ObjectFile file("", object);
    file.loadImage(bytes, size_t(qdo.size()), TexturePixels::Skip);
    // An image without a texture section stands for an empty library; the
    // loader itself would keep the current one.
    if (file.textureFlag() == 0) object.textures.clear();
    hooks.generateLibrary(object.textures);
    hooks.libraryReplaced(object.textures);
    return true;
}

}  // namespace

void HistoryRestoreHooks::releaseLibrary(TextureLibrary&) {}
void HistoryRestoreHooks::generateLibrary(TextureLibrary& library) { library.GenerateAll(); }
void HistoryRestoreHooks::libraryReplaced(TextureLibrary&) {}
void HistoryRestoreHooks::objectRestored() {}

bool captureHistoryImage(HistoryImage& image, const CModelObject& object) {
    // buildImage only reads the object.
    ObjectFile file("", const_cast<CModelObject&>(object));
    if (!file.buildImage()) return false;
    image.qdo = QByteArray(reinterpret_cast<const char*>(file.image().data()),
                           qsizetype(file.image().size()));
    image.layerExtras = layerExtrasOf(object);
    return true;
}

bool restoreHistoryImage(CModelObject& object, const HistoryImage& image,
                         HistoryRestoreHooks& hooks) {
    const bool sameLibrary = imageLibraryEquals(image.qdo, libraryStreamOf(object.textures));
    KeptGeometry geometry(object);
    const bool loaded = sameLibrary ? loadKeepingLibrary(object, image.qdo)
                                    : loadReplacingLibrary(object, image.qdo, hooks);
    if (!loaded) {
        geometry.restore(object);
        return false;
    }
    geometry.handBack(object);
    applyLayerExtras(object, image.layerExtras);
    RefreshDescriptions(object);
    regenerateAll(object);
    hooks.objectRestored();
    return true;
}

}  // namespace vorpel
