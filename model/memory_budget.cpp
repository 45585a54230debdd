#include "model/memory_budget.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "base/memory_available.h"
#include "mesh/normal_recalculation.h"
#include "mesh/quad_generator.h"
#include "mesh/sphere_generator.h"

namespace vorpel {

namespace {

struct StageCounts {
    uint32_t vertices = 0;
    uint32_t faces = 0;
};

uint64_t meshBytes(const StageCounts& counts) {
    return sizeof(Vertex) * uint64_t{counts.vertices} + sizeof(Face) * uint64_t{counts.faces};
}

// The evaluation replayed allocation by allocation, in regenerateAll's order,
// keeping the largest total it reaches.
class EvaluationReplay {
  public:
    // A buffer that lives only while a step runs.
    void passing(uint64_t bytes) { peak_ = std::max(peak_, held_ + bytes); }
    void allocate(uint64_t bytes) {
        passing(bytes);
        held_ += bytes;
    }
    // The faces around each vertex, built for the generator's normals, then
    // kept and shared by every later stage of the same topology.
    void buildNormalsIndex(const StageCounts& counts) {
        const NormalIndexBytes index = normalRecalculationBytes(counts.vertices, counts.faces);
        passing(index.held + index.passing);
        allocate(index.held);
    }
    uint64_t peak() const { return peak_; }

  private:
    uint64_t held_ = 0;
    uint64_t peak_ = 0;
};

bool isBaseKind(int8_t kind) { return kind == BaseSphere || kind == BaseQuad; }

// A base generator allocates its arrays (its input is shared, not copied,
// since it discards it) and finishes with a normal recalculation beside its
// own tables. False when the generator fails without allocating (counts
// beyond 32 bits).
bool replayGenerator(EvaluationReplay& replay, const MeshEntry& entry, StageCounts& counts) {
    StageCounts generated;
    uint64_t tables = 0;
    if (entry.kind == BaseSphere) {
        if (!sphereMeshCounts(entry.sphere, generated.vertices, generated.faces)) return false;
        tables = sphereGeneratorScratchBytes(entry.sphere);
    } else {
        quadMeshCounts(entry.quad, generated.vertices, generated.faces);
    }
    replay.allocate(meshBytes(generated));
    replay.passing(tables);
    replay.buildNormalsIndex(generated);
    counts = generated;
    return true;
}

}  // namespace

// No allocation of the evaluation depends on the thread count any more; the
// parameter stays for the callers that pass it.
uint64_t stackEvaluationBytes(const std::deque<MeshEntry>& stack, [[maybe_unused]] size_t threads) {
    EvaluationReplay replay;
    StageCounts counts;  // of the mesh the current entry holds
    // Every copy counted in full, although stages and result share the arrays
    // they leave unchanged: a figure that does not depend on which do.
    for (size_t i = 0; i < stack.size(); ++i) {
        const MeshEntry& entry = stack[i];
        if (isBaseKind(entry.kind) && !replayGenerator(replay, entry, counts)) break;
        const bool nextGenerates = i + 1 < stack.size() && isBaseKind(stack[i + 1].kind);
        if (!nextGenerates) replay.allocate(meshBytes(counts));  // into the next entry, or result
    }
    return replay.peak();
}

uint64_t objectPeakBytes(uint64_t libraryPeak, uint64_t libraryHeld, uint64_t stackBytes) {
    return std::max(libraryPeak, libraryHeld + stackBytes);
}

// An array several meshes share is held, and freed, once: counted for each
// it would promise the budget memory that replacing the object never frees.
uint64_t objectHeldBytes(const CModelObject& object) {
    std::unordered_set<const void*> counted;
    const auto held = [&counted](const Mesh& mesh) {
        uint64_t bytes = 0;
        if (mesh.vertices && counted.insert(mesh.vertices.get()).second) {
            bytes += sizeof(Vertex) * uint64_t{mesh.vertices.size()};
        }
        if (mesh.faces && counted.insert(mesh.faces.get()).second) {
            bytes += sizeof(Face) * uint64_t{mesh.faces.size()};
        }
        return bytes;
    };
    uint64_t bytes = held(object.result) + libraryHeldBytes(object.textures);
    for (const MeshEntry& entry : object.meshStack) bytes += held(entry.mesh);
    return bytes;
}

// Tenths by integer arithmetic, rounded to nearest: the same text whatever
// the process's locale makes of a decimal point.
std::string describeByteCount(uint64_t bytes) {
    struct Unit {
        unsigned shift;
        const char* name;
    };
    constexpr Unit kUnits[] = {{30, "GiB"}, {20, "MiB"}, {10, "KiB"}};
    for (const Unit& unit : kUnits) {
        const uint64_t size = uint64_t{1} << unit.shift;
        if (bytes < size) continue;
        uint64_t whole = bytes / size;
        uint64_t tenths = ((bytes % size) * 10 + size / 2) / size;
        if (tenths == 10) {
            ++whole;
            tenths = 0;
        }
        return std::to_string(whole) + "." + std::to_string(tenths) + " " + unit.name;
    }
    return std::to_string(bytes) + " bytes";
}

std::optional<BudgetError> readMemoryBudget(MemoryBudget& budget, uint64_t reclaimable) {
    MemoryBudget now;
    if (const std::optional<uint64_t> available = memoryAvailableToProcess(readMemoryLimits())) {
        now = {*available + std::min(reclaimable, UINT64_MAX - *available),
               BudgetSource::AvailableMemory};
    }
    const char* limitText = std::getenv(kMemoryLimitVariable);
    if (limitText && *limitText) {
        const std::optional<uint64_t> limit = parseMemorySize(limitText);
        if (!limit) {
            return BudgetError{0, 0,
                               std::string(kMemoryLimitVariable) + "=\"" + limitText +
                                   "\" is not a memory size: give bytes, or a number with K, M "
                                   "or G (as 512M)"};
        }
        if (*limit <= now.bytes) now = {*limit, BudgetSource::LimitVariable};
    }
    budget = now;
    return std::nullopt;
}

std::optional<BudgetError> checkNeededBytes(uint64_t needed, const MemoryBudget& budget,
                                            std::string_view what) {
    if (needed <= budget.bytes) return std::nullopt;
    const auto figure = [](uint64_t bytes) {
        return std::to_string(bytes) + " bytes (" + describeByteCount(bytes) + ")";
    };
    std::string message = std::string(what) + " needs " + figure(needed) +
                          " of memory, more than the " + figure(budget.bytes);
    switch (budget.source) {
        case BudgetSource::LimitVariable:
            message += std::string(" allowed by ") + kMemoryLimitVariable +
                       "; raise the limit or make the object smaller";
            break;
        case BudgetSource::AvailableMemory:
            message +=
                " this process can take now (the memory available, less a margin); "
                "close other programs or make the object smaller";
            break;
        case BudgetSource::Fixed:
        case BudgetSource::Unbounded:
            message += " allowed";
            break;
    }
    return BudgetError{needed, budget.bytes, std::move(message)};
}

std::optional<BudgetError> checkEvaluationBudget(const CModelObject& object,
                                                 const MemoryBudget& budget) {
    const uint64_t library = libraryHeldBytes(object.textures);
    const uint64_t needed =
        objectPeakBytes(library, library, stackEvaluationBytes(object.meshStack));
    return checkNeededBytes(needed, budget, "evaluating the mesh stack");
}

std::optional<BudgetError> checkTextureEditBudget(const CModelObject& object, uint16_t width,
                                                  uint16_t height,
                                                  const std::vector<TextureOp>& recipe, bool added,
                                                  const MemoryBudget& budget) {
    uint64_t held = libraryHeldBytes(object.textures);
    if (added) {
        LibraryMemoryTally tally;
        tally.add(width, height, recipe);
        held += tally.total(1).held;
    }
    const uint64_t generating = held + textureGenerationBytes(width, height, recipe);
    const uint64_t needed =
        objectPeakBytes(generating, held, stackEvaluationBytes(object.meshStack));
    return checkNeededBytes(needed, budget, added ? "the new texture" : "the edited texture");
}

std::optional<BudgetError> checkTextureEditBudget(const CModelObject& object, uint16_t width,
                                                  uint16_t height,
                                                  const std::vector<TextureOp>& recipe,
                                                  bool added) {
    MemoryBudget budget;
    if (std::optional<BudgetError> error = readMemoryBudget(budget, objectHeldBytes(object))) {
        return error;
    }
    return checkTextureEditBudget(object, width, height, recipe, added, budget);
}

std::optional<BudgetError> checkEvaluationBudget(const CModelObject& object) {
    MemoryBudget budget;
    if (std::optional<BudgetError> error = readMemoryBudget(budget, objectHeldBytes(object))) {
        return error;
    }
    return checkEvaluationBudget(object, budget);
}

std::optional<BudgetError> checkLibraryBudget(const uint8_t* bytes, size_t length, bool generate,
                                              uint64_t stackBytes, uint64_t reclaimable) {
    LibraryMemory library;
    if (scanLibraryMemory(library, bytes, length).code != kQdlRead) return std::nullopt;
    MemoryBudget budget;
    if (std::optional<BudgetError> error = readMemoryBudget(budget, reclaimable)) return error;
    const uint64_t libraryPeak = generate ? library.generatePeak : library.readPeak;
    const uint64_t needed = objectPeakBytes(libraryPeak, library.held, stackBytes);
    return checkNeededBytes(needed, budget, "the texture library");
}

std::optional<BudgetError> checkLibraryImportBudget(const CModelObject& object,
                                                    const uint8_t* bytes, size_t length) {
    return checkLibraryBudget(bytes, length, true, stackEvaluationBytes(object.meshStack),
                              objectHeldBytes(object));
}

}  // namespace vorpel
