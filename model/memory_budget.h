#pragma once
// The memory budget of an evaluation. Before a stack is evaluated or a
// library generated, what that will hold is computed from the parameters
// alone (every stage's mesh, result's copy, every texture's pixels and the
// working buffers) and compared with what the process may use: the memory
// available to it less a margin, and at most VORPEL_MEMORY_LIMIT when that is
// set. A refusal allocates and changes nothing, so that a few hundred bytes of
// a hostile file cannot take the machine's memory and the user's work with it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/parallel_for.h"
#include "model/mesh_entry.h"
#include "model/model_object.h"
#include "texture/texture_memory.h"

namespace vorpel {

// Bytes, or a number with a K, M or G suffix (binary multiples), e.g. 512M.
inline constexpr const char* kMemoryLimitVariable = "VORPEL_MEMORY_LIMIT";

// Where a budget's figure comes from; messages say which.
enum class BudgetSource {
    LimitVariable,    // VORPEL_MEMORY_LIMIT, smaller than the memory available
    AvailableMemory,  // the memory available to the process, less a margin
    Fixed,            // given by the caller (tests, fuzzing)
    Unbounded,        // nothing is known: nothing is refused
};

struct MemoryBudget {
    uint64_t bytes = UINT64_MAX;
    BudgetSource source = BudgetSource::Unbounded;

    static MemoryBudget fixed(uint64_t bytes) { return {bytes, BudgetSource::Fixed}; }
};

// Why an evaluation is refused.
struct BudgetError {
    uint64_t needed = 0;   // bytes the evaluation would hold; 0 for a bad limit variable
    uint64_t allowed = 0;  // bytes the budget allows
    std::string message;   // one line saying both, and what to do
};

// The budget now: the memory available to the process (memoryAvailableToProcess)
// plus reclaimable, and no more than VORPEL_MEMORY_LIMIT when it is set and not
// empty. reclaimable: bytes the caller frees or replaces before or while the
// evaluation allocates, which the system counts as used (the object's current
// geometry and pixels, objectHeldBytes). Returns an error, leaving budget as it
// was, when VORPEL_MEMORY_LIMIT is not a size.
std::optional<BudgetError> readMemoryBudget(MemoryBudget& budget, uint64_t reclaimable);

// The most regenerateAll holds evaluating stack from empty meshes: the mesh of
// every stage up to the first that cannot be generated, result's copy, and
// the generators' working buffers while they run, and the faces around each
// vertex that a large generated mesh keeps for its normals. Every stage's
// mesh and result count as full copies, although the evaluation shares the
// arrays a stage leaves unchanged: an upper bound.
// threads: as parallelThreadCount(); no figure depends on it.
uint64_t stackEvaluationBytes(const std::deque<MeshEntry>& stack,
                              size_t threads = parallelThreadCount());

// The most an object holds from reading its library to the end of evaluating
// its stack: the library's peak (reading, or generating when generated), then
// the stack's evaluation beside the library's pixels.
uint64_t objectPeakBytes(uint64_t libraryPeak, uint64_t libraryHeld, uint64_t stackBytes);

// Bytes the object's buffers hold now: every entry's mesh, result and the
// texture library (libraryHeldBytes).
uint64_t objectHeldBytes(const CModelObject& object);

// Refuses needed bytes beyond budget.bytes. The message starts with `what`
// ("the object", "the edited mesh stack") and gives both figures.
std::optional<BudgetError> checkNeededBytes(uint64_t needed, const MemoryBudget& budget,
                                            std::string_view what);

// The one call before regenerateAll on an edited object: refuses when
// evaluating its stack beside its library as it is (pixels generated) would
// exceed the process's budget, or the given one. The object is not touched.
std::optional<BudgetError> checkEvaluationBudget(const CModelObject& object);
std::optional<BudgetError> checkEvaluationBudget(const CModelObject& object,
                                                 const MemoryBudget& budget);

// Before a texture of width x height with this recipe is added to the
// object's library (or replaces one of the same size, addedBytes then 0) and
// generated, and the stack evaluated beside the library: refuses when that
// would exceed the process's budget, or the given one. Nothing is touched.
std::optional<BudgetError> checkTextureEditBudget(const CModelObject& object, uint16_t width,
                                                  uint16_t height,
                                                  const std::vector<TextureOp>& recipe, bool added);
std::optional<BudgetError> checkTextureEditBudget(const CModelObject& object, uint16_t width,
                                                  uint16_t height,
                                                  const std::vector<TextureOp>& recipe, bool added,
                                                  const MemoryBudget& budget);

// Before a texture library stream replaces a library and is generated (when
// `generate`): refuses when reading it, generating it and then the
// evaluation of stackBytes beside it (stackEvaluationBytes; 0 when none
// follows) would exceed the process's budget. reclaimable: as for
// readMemoryBudget. A stream that does not read gives no error here; its
// reader reports it.
std::optional<BudgetError> checkLibraryBudget(const uint8_t* bytes, size_t length, bool generate,
                                              uint64_t stackBytes, uint64_t reclaimable);

// checkLibraryBudget before a stream replaces the object's library, is
// generated and the object's stack is evaluated with it (Import QDL).
std::optional<BudgetError> checkLibraryImportBudget(const CModelObject& object,
                                                    const uint8_t* bytes, size_t length);

// "7.1 GiB", "512.0 MiB", "300 bytes": a size for people.
std::string describeByteCount(uint64_t bytes);

}  // namespace vorpel
