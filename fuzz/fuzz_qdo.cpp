// Feeds arbitrary bytes to the object file reader. Whatever reads must write
// back to an image that reads again to the same image, and must evaluate.
#include <cstddef>
#include <cstdint>

#include "fileio/object_file.h"
#include "fuzz/fuzz_budget.h"
#include "fuzz/round_trip.h"
#include "model/labels.h"
#include "model/stack_evaluation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorpel;
    CModelObject object;
    ObjectFile reader("", object);
    reader.setMemoryBudget(MemoryBudget::fixed(fuzz::kLoadBudgetBytes));
    if (reader.loadImage(data, size, TexturePixels::Skip) != kQdoRead) return 0;
    fuzz::checkObjectRoundTrip(object, fuzz::kLoadBudgetBytes, true);

    RefreshDescriptions(object);
    if (fuzz::libraryIsCheap(object.textures)) object.textures.GenerateAll();
    if (fuzz::stackIsCheap(object)) regenerateAll(object);
    return 0;
}
