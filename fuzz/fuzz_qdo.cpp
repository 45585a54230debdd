// Feeds arbitrary bytes to the object file reader. Whatever reads must write
// back to an image that reads again to the same image, and must evaluate.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fileio/object_file.h"
#include "fuzz/fuzz_budget.h"
#include "model/labels.h"
#include "model/stack_evaluation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorpel;
    CModelObject object;
    ObjectFile reader("", object);
    if (reader.loadImage(data, size, TexturePixels::Skip) != kQdoRead) return 0;

    ObjectFile writer("", object);
    if (!writer.buildImage()) __builtin_trap();  // a read object must be storable
    const std::vector<uint8_t> image = writer.image();

    CModelObject again;
    ObjectFile rereader("", again);
    if (rereader.loadImage(image.data(), image.size(), TexturePixels::Skip) != kQdoRead)
        __builtin_trap();
    ObjectFile rewriter("", again);
    if (!rewriter.buildImage() || rewriter.image() != image) __builtin_trap();

    RefreshDescriptions(object);
    if (fuzz::libraryIsCheap(object.textures)) object.textures.GenerateAll();
    if (fuzz::stackIsCheap(object)) regenerateAll(object);
    return 0;
}
