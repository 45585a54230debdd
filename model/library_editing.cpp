/*
 * Keeps the ids stored in layers and displace entries in step with the texture list as it changes.
 * Insertion, removal and exchange first check their ids, then rewrite the references through one
 * shared visitor, and only then change the list itself. The visitor hands out each id by
 * reference, so the edit's callback changes it in place. Removal can also record which references
 * it reset, and those records are later turned into message lines.
 */
#include "model/library_editing.h"

#include <functional>
#include <utility>

namespace vorpel {
namespace {

// Visits every texture reference of the object with its kind and owner.
void forEachReference(
    CModelObject& object,
    const std::function<void(uint8_t& id, TextureReferenceKind, uint32_t index)>& visit) {
    for (uint32_t i = 0; i < object.layerCount(); ++i) {
        Layer& layer = object.layers[i];
        visit(layer.textureId, TextureReferenceKind::LayerTexture, i);
        visit(layer.envTextureId, TextureReferenceKind::LayerEnvTexture, i);
    }
    for (uint32_t i = 0; i < object.entryCount(); ++i) {
        MeshEntry& entry = object.meshStack[i];
        if (entry.kind == Displace)
            visit(entry.displace.textureId, TextureReferenceKind::DisplaceTexture, i);
    }
}

// index counts layers for the two layer kinds and mesh entries for a displacement, so it must come
// with the kind it was visited under.
bool referenceDrawn(const CModelObject& object, TextureReferenceKind kind, uint32_t index) {
    switch (kind) {
        case TextureReferenceKind::LayerTexture:
            return layerDrawsTexture(object.layers[index]);
        case TextureReferenceKind::LayerEnvTexture:
            return layerDrawsEnvTexture(object.layers[index]);
        case TextureReferenceKind::DisplaceTexture:
            return true;
    }
    return false;
}

}  // namespace

int insertTexture(CModelObject& object, uint32_t id, Texture texture) {
    TextureLibrary& library = object.textures;
    const uint32_t count = library.count();
    // Refusing at 255 textures also keeps the increment below from wrapping: a reference under
    // count is at most 253 here, so it becomes at most 254.
    if (id > count || count >= kMaxLibraryTextures) return -1;
    forEachReference(object, [&](uint8_t& ref, TextureReferenceKind, uint32_t) {
        // With 3 textures and id 1, references 1 and 2 become 2 and 3, while 0 stays.
        if (ref >= id && ref < count) ++ref;
    });
    // The GPU copy, if any, belongs to the texture copied from.
    texture.image.glName = 0;
    texture.image.uploaded = 0;
    library.textures.insert(library.textures.begin() + id, std::move(texture));
    return static_cast<int>(library.count());
}

int removeTexture(CModelObject& object, uint32_t id, std::vector<ClearedReference>* cleared) {
    TextureLibrary& library = object.textures;
    const uint32_t count = library.count();
    if (id >= count) return -1;
    // Removing id 1 of 4 turns references 0, 1, 2, 3 into 0, 0, 1, 2.
    forEachReference(object, [&](uint8_t& ref, TextureReferenceKind kind, uint32_t index) {
        if (ref == id) {
            // Recorded before the reset, while ref still holds the removed id.
            if (cleared)
                cleared->push_back({kind, index, ref, referenceDrawn(object, kind, index)});
            ref = 0;
        } else if (ref > id && ref < count) {
            --ref;
        }
    });
    library.textures.erase(library.textures.begin() + id);
    return static_cast<int>(library.count());
}

int swapTextures(CModelObject& object, uint32_t a, uint32_t b) {
    TextureLibrary& library = object.textures;
    if (a >= library.count() || b >= library.count()) return -1;
    forEachReference(object, [&](uint8_t& ref, TextureReferenceKind, uint32_t) {
        // One else-if chain, so a reference just changed from a to b is not changed back. Equal
        // ids leave everything as it was.
        if (ref == a) {
            ref = static_cast<uint8_t>(b);
        } else if (ref == b) {
            ref = static_cast<uint8_t>(a);
        }
    });
    std::swap(library.textures[a], library.textures[b]);
    return 0;
}

bool layerDrawsTexture(const Layer& layer) {
    return layer.renderMode == Textured || layer.renderMode == TexturedEnv;
}

bool layerDrawsEnvTexture(const Layer& layer) { return layer.renderMode == TexturedEnv; }

std::string describeClearedReferences(const std::vector<ClearedReference>& cleared) {
    std::string text;
    for (const ClearedReference& ref : cleared) {
        if (!ref.drawn) continue;
        // to_string widens the 8-bit id to a number; appended directly it would become a single
        // character.
        const std::string removed = std::to_string(ref.removedId);
        switch (ref.kind) {
            case TextureReferenceKind::LayerTexture:
                text += "Layer " + std::to_string(ref.index) + " used texture " + removed +
                        ": it now uses texture 0.\n";
                break;
            case TextureReferenceKind::LayerEnvTexture:
                text += "Layer " + std::to_string(ref.index) + " used texture " + removed +
                        " as its environment: it now uses texture 0.\n";
                break;
            case TextureReferenceKind::DisplaceTexture:
                text += "Mesh entry " + std::to_string(ref.index) + " displaced by texture " +
                        removed + ": it now uses texture 0.\n";
                break;
        }
    }
    // Drops the last line's newline; pop_back on an empty string is undefined.
    if (!text.empty()) text.pop_back();
    return text;
}

}  // namespace vorpel
