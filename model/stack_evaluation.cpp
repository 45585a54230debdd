#include "model/stack_evaluation.h"

#include <array>
#include <deque>
#include <optional>
#include <unordered_set>

#include "base/parallel_for.h"
#include "mesh/displacement.h"
#include "mesh/normal_recalculation.h"
#include "mesh/quad_generator.h"
#include "mesh/sphere_generator.h"
#include "mesh/texture_mapping.h"

namespace vorpel {

namespace {

// An id that names no texture, or a texture not generated, gives no image:
// displacement then leaves the positions where they are.
const TextureImage* displacementImage(const MeshEntry& entry) {
    if (!entry.textures) return nullptr;
    const Texture* texture = entry.textures->find(entry.displace.textureId);
    return texture ? &texture->image : nullptr;
}

// Kinds read from foreign files that are not known leave the mesh as it is.
// A generator hands its mesh on to `follower` as it writes it, if it can.
bool runOperation(MeshEntry& entry, ChunkFollower* follower = nullptr) {
    switch (entry.kind) {
        case BaseSphere:
            return generateSphere(entry.mesh, entry.sphere, follower);
        case BaseQuad:
            return generateQuad(entry.mesh, entry.quad, follower);
        case Displace:
            displaceMesh(entry.mesh, displacementImage(entry), entry.displace);
            return true;
        default:
            return true;
    }
}

void setMappingState(Mesh& mesh, const MeshModifier& modifier) {
    // The mapping state stays in the mesh and travels on with it.
    mesh.mappingType = modifier.mappingType;
    mesh.uOffset = modifier.uOffset;
    mesh.vOffset = modifier.vOffset;
}

// A normal recalculation followed by a mapping runs as one pass over the
// vertices (each vertex mapped as its normal is finished): the same values
// as the two one after the other. Returns the modifiers it ran.
size_t runModifier(Mesh& mesh, const std::deque<MeshModifier>& modifiers, size_t m) {
    const MeshModifier& modifier = modifiers[m];
    switch (modifier.kind) {
        case NormalRecalculation:
            if (m + 1 < modifiers.size() && modifiers[m + 1].kind == TextureMapping) {
                setMappingState(mesh, modifiers[m + 1]);
                recalculateNormalsAndMap(mesh);
                return 2;
            }
            recalculateNormals(mesh);
            return 1;
        case TextureMapping:
            setMappingState(mesh, modifier);
            applyMapping(mesh);
            return 1;
        default:
            return 1;
    }
}

// Modifiers from `first` on.
void runModifiers(MeshEntry& entry, size_t first) {
    for (size_t m = first; m < entry.modifiers.size();) {
        m += runModifier(entry.mesh, entry.modifiers, m);
    }
}

// What the copy into an entry did of that entry's own work.
struct CopiedInto {
    bool ok = true;
    bool operationDone = false;
    size_t modifiersDone = 0;
};

bool isBaseKind(int8_t kind) { return kind == BaseSphere || kind == BaseQuad; }

// How an entry takes each array of the previous stage's output: the arrays
// its operation and modifiers leave unchanged are shared, the ones they write
// copied into the entry's own (a write to a shared array would first
// allocate it afresh). A generator discards its input, so it shares it. A
// normal recalculation writes the face normals and the vertex normals, a
// mapping the vertices' u, v, a displacement the positions.
struct StageArrays {
    ArrayTake vertices = ArrayTake::Share;
    ArrayTake faces = ArrayTake::Share;
};

StageArrays stageArrays(const MeshEntry& entry) {
    StageArrays takes;
    if (isBaseKind(entry.kind)) return takes;
    if (entry.kind == Displace) takes.vertices = ArrayTake::Overwrite;
    for (const MeshModifier& modifier : entry.modifiers) {
        if (modifier.kind == NormalRecalculation) takes.faces = ArrayTake::Copy;
        if (modifier.kind != NormalRecalculation && modifier.kind != TextureMapping) continue;
        if (takes.vertices == ArrayTake::Share) takes.vertices = ArrayTake::Copy;
    }
    return takes;
}

// The previous stage's output into entry's mesh. A displacement moves the
// vertices on the way; a clone whose first modifier recalculates the normals
// (and maps, if a mapping follows) gets them in the copy's own passes.
CopiedInto copyInto(MeshEntry& entry, const Mesh& previous) {
    CopiedInto done;
    const std::deque<MeshModifier>& modifiers = entry.modifiers;
    const StageArrays takes = stageArrays(entry);
    if (entry.kind == Displace) {
        done.operationDone = true;
        done.ok = copyDisplaced(entry.mesh, previous, displacementImage(entry), entry.displace,
                                takes.faces);
    } else if (entry.kind == CloneMesh && !modifiers.empty() &&
               modifiers[0].kind == NormalRecalculation) {
        const bool maps = modifiers.size() > 1 && modifiers[1].kind == TextureMapping;
        done.operationDone = true;
        done.modifiersDone = maps ? 2 : 1;
        done.ok = copyWithRecalculatedNormals(entry.mesh, previous, maps ? &modifiers[1] : nullptr);
    } else {
        done.ok = takeGeometry(entry.mesh, previous, takes.vertices, takes.faces);
    }
    return done;
}

// The modifiers an entry that can follow the mesh before it while that is
// being written does in the following (ChunkFollower), or nothing for an
// entry that cannot: a displacement whose faces stay shared, and a clone
// whose first modifier recalculates the normals (with the mapping after it).
std::optional<size_t> modifiersFollowing(const MeshEntry& entry) {
    const std::deque<MeshModifier>& modifiers = entry.modifiers;
    if (entry.kind == Displace) {
        if (stageArrays(entry).faces != ArrayTake::Share) return std::nullopt;
        return 0;
    }
    if (entry.kind != CloneMesh || modifiers.empty() || modifiers[0].kind != NormalRecalculation) {
        return std::nullopt;
    }
    return modifiers.size() > 1 && modifiers[1].kind == TextureMapping ? 2 : 1;
}

// The entries right after a generator that follow it while it writes its
// mesh, each following the one before, up to the first that has modifiers of
// its own left to run (those must see its whole mesh first), four at most
// (each holds a few kilobytes, on the stack). Each is done by the time the
// generator returns, if it could follow; the others are evaluated as usual.
class FollowingEntries {
  public:
    FollowingEntries(CModelObject& object, uint32_t generator) : generator_(generator) {
        while (count_ < kMostFollowing && generator + 1 + count_ < object.entryCount()) {
            const MeshEntry& entry = object.meshStack[generator + 1 + count_];
            const std::optional<size_t> modifiers = modifiersFollowing(entry);
            if (!modifiers) break;
            modifiers_[count_++] = *modifiers;
            if (*modifiers < entry.modifiers.size()) break;
        }
        ChunkFollower* next = nullptr;
        for (uint32_t n = count_; n-- > 0;) {
            MeshEntry& entry = object.meshStack[generator + 1 + n];
            if (entry.kind == Displace) {
                next = &displaced_[n].emplace(entry.mesh, displacementImage(entry), entry.displace,
                                              next);
            } else {
                next = &recalculated_[n].emplace(
                    entry.mesh, modifiers_[n] > 1 ? &entry.modifiers[1] : nullptr, next);
            }
            followers_[n] = next;
        }
    }

    ChunkFollower* first() const { return count_ == 0 ? nullptr : followers_[0]; }

    // What following did of entry i's work, if it followed.
    std::optional<CopiedInto> copiedInto(uint32_t i) const {
        if (i <= generator_ || i - generator_ > count_) return std::nullopt;
        const size_t n = i - generator_ - 1;
        if (!followers_[n]->followed()) return std::nullopt;
        return CopiedInto{true, true, modifiers_[n]};
    }

  private:
    static constexpr uint32_t kMostFollowing = 4;
    uint32_t generator_;
    uint32_t count_ = 0;
    std::array<ChunkFollower*, kMostFollowing> followers_{};
    std::array<size_t, kMostFollowing> modifiers_{};
    std::array<std::optional<DisplacedCopyFollower>, kMostFollowing> displaced_;
    std::array<std::optional<RecalculatedCopyFollower>, kMostFollowing> recalculated_;
};

// Meshes share arrays forward: a later entry, or result, holds an array of an
// earlier entry that its stage leaves unchanged. Before the stages write
// their arrays, each later mesh lets go of the arrays an earlier one holds
// too (the evaluation gives it this evaluation's), so that every writer
// holds its own arrays alone and writes them where they are: a write to a
// shared array would allocate it afresh and fault its pages in on every
// evaluation. Entry 0 keeps everything.
void letGoOfEarlierArrays(CModelObject& object) {
    std::unordered_set<const void*> earlier;
    const auto letGo = [&earlier](Mesh& mesh) {
        if (earlier.count(mesh.vertices.get()) != 0) mesh.vertices.reset();
        if (earlier.count(mesh.faces.get()) != 0) mesh.faces.reset();
        if (mesh.vertices) earlier.insert(mesh.vertices.get());
        if (mesh.faces) earlier.insert(mesh.faces.get());
    };
    for (MeshEntry& entry : object.meshStack) letGo(entry.mesh);
    letGo(object.result);
}

// A base generator reads nothing but its own recipe: while its mesh holds
// what the last evaluation wrote for the same recipe, evaluating it again
// would write the same bits.
bool holdsItsRecipe(const MeshEntry& entry) {
    const MeshEntry::GeneratedRecord& record = entry.generated;
    if (record.contentSerial == 0 || record.contentSerial != entry.mesh.contentSerial) return false;
    if (record.kind != entry.kind || record.modifiers != entry.modifiers) return false;
    return entry.kind == BaseSphere ? record.sphere == entry.sphere : record.quad == entry.quad;
}

void recordGenerated(MeshEntry& entry) {
    MeshEntry::GeneratedRecord& record = entry.generated;
    record.kind = entry.kind;
    record.sphere = entry.sphere;
    record.quad = entry.quad;
    record.modifiers = entry.modifiers;
    record.contentSerial = entry.mesh.contentSerial;
}

// Entry `from` onwards and result: no half-built or previous geometry is left
// beside this evaluation's, and every count matches its (missing) array.
void emptyFrom(CModelObject& object, uint32_t from) {
    for (uint32_t i = from; i < object.entryCount(); ++i) object.meshStack[i].mesh.reset();
    object.result.reset();
}

}  // namespace

bool evaluateEntry(MeshEntry& entry) {
    entry.generated.contentSerial = 0;
    if (!runOperation(entry)) return false;
    runModifiers(entry, 0);
    return true;
}

bool regenerateAll(CModelObject& object) {
    // A dozen parallel loops with serial steps between them: workers that
    // slept through a step would join the next loop late.
    const KeepWorkersAwake awake;
    const uint32_t count = object.entryCount();
    // A foreign file may start the stack with an effect. Its input is nothing:
    // left in place, its own previous output would be displaced once more on
    // every evaluation. A base entry keeps its arrays for the generator.
    if (count > 0 && !isBaseKind(object.meshStack[0].kind)) object.meshStack[0].mesh.reset();
    if (count > 0) letGoOfEarlierArrays(object);
    CopiedInto copied;                          // what the copy into entry i did of its work
    std::optional<FollowingEntries> following;  // the entries after the last generator
    for (uint32_t i = 0; i < count; ++i) {
        MeshEntry& entry = object.meshStack[i];
        const bool generatesAlone = i == 0 && isBaseKind(entry.kind);
        if (!generatesAlone || !holdsItsRecipe(entry)) {
            if (!copied.operationDone) {
                // The entries an earlier generator's run held are done. A
                // generator's modifiers of its own would have to see its whole
                // mesh before any entry after it.
                following.reset();
                if (isBaseKind(entry.kind) && entry.modifiers.empty()) following.emplace(object, i);
                if (!runOperation(entry, following ? following->first() : nullptr)) {
                    emptyFrom(object, i);
                    return false;
                }
            }
            runModifiers(entry, copied.modifiersDone);
            if (generatesAlone) recordGenerated(entry);
        }
        if (i + 1 < count) {
            const std::optional<CopiedInto> followed =
                following ? following->copiedInto(i + 1) : std::nullopt;
            copied = followed ? *followed : copyInto(object.meshStack[i + 1], entry.mesh);
        } else {
            shareGeometry(object.result, entry.mesh);
        }
        if (!copied.ok) {
            emptyFrom(object, i + 1);
            return false;
        }
    }
    return true;
}

void evaluateEveryEntryNextTime(CModelObject& object) {
    for (MeshEntry& entry : object.meshStack) entry.generated.contentSerial = 0;
}

}  // namespace vorpel
