// Feeds arbitrary bytes to the object file reader and nothing else: whatever
// reads must write back to an image that reads again to the same image. No
// pixels are generated and no stack is evaluated, and recipes beyond a small
// memory budget are refused before their texture buffers exist, so that the
// reader sees thousands of inputs a second on each core.
#include <cstddef>
#include <cstdint>

#include "fileio/object_file.h"
#include "fuzz/fuzz_budget.h"
#include "fuzz/round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorpel;
    CModelObject object;
    ObjectFile reader("", object);
    reader.setMemoryBudget(MemoryBudget::fixed(fuzz::kReadBudgetBytes));
    reader.countStackEvaluation(false);
    if (reader.loadImage(data, size, TexturePixels::Skip) != kQdoRead) return 0;
    fuzz::checkObjectRoundTrip(object, fuzz::kReadBudgetBytes, false);
    return 0;
}
