#include "session/object_session.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "model/labels.h"
#include "model/memory_budget.h"
#include "model/stack_evaluation.h"
#include "model/texture_remap.h"
#include "texture/qdl_codec.h"

namespace vorpel {
namespace {

SessionResult refused(SessionOperation operation, SessionRefusal refusal, std::string reason) {
    SessionResult result;
    result.refusal = refusal;
    result.reason = std::move(reason);
    result.changed.operation = operation;
    return result;
}

SessionResult loadRefusal(SessionOperation operation, const ObjectFile& file) {
    const SessionRefusal refusal = file.error() == QdoError::OverBudget
                                       ? SessionRefusal::OverBudget
                                       : SessionRefusal::ObjectUnreadable;
    return refused(operation, refusal, file.errorMessage());
}

SessionResult replacedWhole(SessionOperation operation, bool library) {
    SessionResult result;
    result.changed = {operation, true, true, library, false};
    return result;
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
            swapGeometry(meshes_.emplace_back(), entry.mesh);
        }
        swapGeometry(result_, object.result);
    }

    void handBack(CModelObject& object) {
        const size_t count = std::min(meshes_.size(), object.meshStack.size());
        for (size_t i = 0; i < count; ++i) {
            if (object.meshStack[i].kind == kinds_[i])
                swapGeometry(object.meshStack[i].mesh, meshes_[i]);
        }
        // An empty stack leaves result as the load left it: empty.
        if (!object.meshStack.empty()) swapGeometry(object.result, result_);
    }

    // Back into the object untouched, when the image did not load.
    void restore(CModelObject& object) {
        for (size_t i = 0; i < meshes_.size(); ++i)
            swapGeometry(object.meshStack[i].mesh, meshes_[i]);
        swapGeometry(object.result, result_);
    }

  private:
    std::vector<int8_t> kinds_;
    std::deque<Mesh> meshes_;
    Mesh result_;
};

}  // namespace

void LibraryGpu::generateLibrary(TextureLibrary& library) { library.GenerateAll(); }

ObjectSession::ObjectSession() { record(); }

void ObjectSession::releaseLibrary() {
    if (gpu_ != nullptr) gpu_->releaseLibrary(object_.textures);
}

void ObjectSession::generateLibrary(TexturePixels pixels) {
    if (pixels == TexturePixels::Skip) return;
    if (gpu_ != nullptr) {
        gpu_->generateLibrary(object_.textures);
    } else {
        object_.textures.GenerateAll();
    }
}

void ObjectSession::uploadLibrary() {
    if (gpu_ != nullptr) gpu_->uploadLibrary(object_.textures);
}

SessionResult ObjectSession::loadObject(std::span<const uint8_t> bytes,
                                        const LoadOptions& options) {
    constexpr SessionOperation kLoad = SessionOperation::Load;
    const bool stackCounted =
        options.stack != StackAfterLoad::Unused && options.pixels == TexturePixels::Generate;
    if (gpu_ == nullptr) {
        // Nothing to release first: the reader alone checks, then commits
        // and generates.
        ObjectFile file(std::string(), object_);
        file.countStackEvaluation(stackCounted);
        if (file.loadImage(bytes.data(), bytes.size(), options.pixels) != kQdoRead) {
            return loadRefusal(kLoad, file);
        }
        RefreshDescriptions(object_);
        if (options.stack == StackAfterLoad::Evaluated) regenerateAll(object_);
        return replacedWhole(kLoad, file.textureFlag() != 0);
    }
    // Parsed into a scratch object first, so that bytes that do not read are
    // refused before anything of the live object, its textures or their GPU
    // copies goes. The live load weighs the stack.
    CModelObject scratch;
    ObjectFile probe(std::string(), scratch);
    probe.countStackEvaluation(false);
    if (probe.loadImage(bytes.data(), bytes.size(), TexturePixels::Skip) != kQdoRead) {
        return loadRefusal(kLoad, probe);
    }

    ObjectFile file(std::string(), object_);
    file.countStackEvaluation(stackCounted);
    // Beyond the memory budget the object stays as it is, GPU copies included.
    if (const std::optional<BudgetError> over =
            file.checkLoadBudget(bytes.data(), bytes.size(), options.pixels)) {
        return refused(kLoad, SessionRefusal::OverBudget, over->message);
    }
    // An image without a library keeps the current one, pixels and GPU
    // copies included; only a library that is replaced is released first.
    const bool replacesLibrary = probe.textureFlag() != 0;
    if (replacesLibrary) releaseLibrary();
    if (file.loadImage(bytes.data(), bytes.size(), TexturePixels::Skip) != kQdoRead) {
        // Only memory running out mid-way gets here; the object is then empty.
        return loadRefusal(kLoad, file);
    }
    if (replacesLibrary) generateLibrary(options.pixels);
    // Uploaded even when kept, as the window always has: the same pixels.
    uploadLibrary();
    RefreshDescriptions(object_);
    if (options.stack == StackAfterLoad::Evaluated) regenerateAll(object_);
    return replacedWhole(kLoad, replacesLibrary);
}

SessionResult ObjectSession::importLibrary(std::span<const uint8_t> stream) {
    constexpr SessionOperation kImport = SessionOperation::Import;
    if (const std::optional<BudgetError> over =
            checkLibraryImportBudget(object_, stream.data(), stream.size())) {
        return refused(kImport, SessionRefusal::OverBudget, over->message);
    }
    // Read into a scratch library first: a stream that does not read leaves
    // the current textures, their sizes, pixels and GPU copies untouched.
    TextureLibrary incoming;
    const LibraryReadResult read = ReadLibrary(incoming, stream.data(), stream.size());
    if (read.code != kQdlRead) {
        return refused(kImport,
                       read.code == kQdlWrongVersion ? SessionRefusal::LibraryVersion
                                                     : SessionRefusal::NotLibrary,
                       describeQdlError(read.error));
    }

    releaseLibrary();
    object_.textures.textures = std::move(incoming.textures);
    generateLibrary(TexturePixels::Generate);
    SessionResult result;
    result.changed.operation = kImport;
    result.changed.library = true;
    result.changed.remapped = RemapMissingTextures(object_);
    uploadLibrary();
    regenerateAll(object_);
    RefreshDescriptions(object_);
    result.changed.stack = true;
    return result;
}

SessionResult ObjectSession::newObject() {
    object_.clear();
    releaseLibrary();
    object_.textures.clear();
    // As at start-up: one "Shaded VN" layer, so that a sphere generated next
    // can be seen.
    object_.addLayer(Layer());
    RefreshDescriptions(object_);
    return replacedWhole(SessionOperation::New, true);
}

SessionResult ObjectSession::snapshot(ObjectImage& image) const {
    QdoEncodeResult encoded = captureObjectImage(image, object_);
    if (encoded) return {};
    return refused(SessionOperation::Evaluate, SessionRefusal::CannotStore,
                   std::move(encoded.message));
}

SessionResult ObjectSession::restore(const ObjectImage& image) {
    constexpr SessionOperation kRestore = SessionOperation::Restore;
    const std::vector<uint8_t>& qdo = image.qdo();
    const bool sameLibrary = imageHoldsLibrary(image, object_.textures);
    // A restore that keeps the library reads the recipe only; one that
    // replaces it is checked on a scratch object first, so that the GPU
    // copies are released only for an image that really loads.
    CModelObject scratch;
    ObjectFile probe(std::string(), scratch);
    if (!sameLibrary && probe.loadImage(qdo.data(), qdo.size(), TexturePixels::Skip) != kQdoRead) {
        return loadRefusal(kRestore, probe);
    }

    KeptGeometry geometry(object_);
    ObjectFile file(std::string(), object_);
    if (sameLibrary) {
        // The library's textures, with their pixels and GPU names, stay
        // exactly as they are.
        std::vector<Texture> kept = std::move(object_.textures.textures);
        object_.textures.textures.clear();
        const int code = file.loadImage(qdo.data(), qdo.size(), TexturePixels::Skip);
        object_.textures.textures = std::move(kept);
        if (code != kQdoRead) {
            geometry.restore(object_);
            return loadRefusal(kRestore, file);
        }
    } else {
        releaseLibrary();
        file.loadImage(qdo.data(), qdo.size(), TexturePixels::Skip);
        // An image without a texture section stands for an empty library;
        // the loader itself would keep the current one.
        if (file.textureFlag() == 0) object_.textures.clear();
        generateLibrary(TexturePixels::Generate);
        uploadLibrary();
    }
    geometry.handBack(object_);
    applyLayerExtras(object_, image);
    RefreshDescriptions(object_);
    regenerateAll(object_);
    return replacedWhole(kRestore, !sameLibrary);
}

SessionResult ObjectSession::evaluate() {
    // An edit whose evaluation would exceed the memory budget is not applied:
    // the object goes back to its recorded state, which was evaluated.
    if (const std::optional<BudgetError> over = checkEvaluationBudget(object_)) {
        const ObjectImage last = recorded_;
        SessionResult result = restore(last);
        result.refusal = SessionRefusal::OverBudget;
        result.reason = over->message;
        return result;
    }
    regenerateAll(object_);
    SessionResult result;
    result.changed.operation = SessionOperation::Evaluate;
    result.changed.stack = true;
    return result;
}

bool ObjectSession::record() {
    ObjectImage now;
    if (!captureObjectImage(now, object_) || (!recorded_.empty() && now == recorded_)) return false;
    recorded_ = std::move(now);
    return true;
}

}  // namespace vorpel
