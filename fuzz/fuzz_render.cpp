// Draws every object that reads through the offscreen preview renderer, so
// that no valid file can crash the drawing: the layers' render modes, sizes,
// blend factors and texture ids come from the file (ids that name no texture
// included), and the last input byte sets the frame's size (1..32 on each
// side) and the bounds, turn and vertex program switches. One GL context of
// 32 x 32 serves the whole run; textures are uploaded and released per input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "fileio/object_file.h"
#include "fuzz/fuzz_budget.h"
#include "model/labels.h"
#include "model/stack_evaluation.h"
#include "render/offscreen/offscreen_context.h"
#include "render/preview_renderer.h"

namespace {

constexpr int kLargestSide = 32;

struct Preview {
    std::unique_ptr<vorpel::OffscreenContext> context;
    vorpel::PreviewRenderer renderer;
    bool ready = false;
};

Preview& preview() {
    static Preview* const shared = [] {
        auto* made = new Preview;
        std::string error;
        made->context = vorpel::OffscreenContext::create(kLargestSide, kLargestSide, error);
        if (!made->context) {
            std::fprintf(stderr, "fuzz_render: no offscreen GL (%s); nothing is drawn\n",
                         error.c_str());
            return made;
        }
        const vorpel::OffscreenContext& context = *made->context;
        made->ready =
            made->renderer.init([&context](const char* name) { return context.procAddress(name); })
                .ok;
        return made;
    }();
    return *shared;
}

// Bits 0..2: bounds, automatic turn, vertex program; bits 3..7 with the
// input's length: the frame's width and height.
void applyControls(vorpel::PreviewRenderer& renderer, uint8_t controls, size_t length) {
    renderer.settings.showBounds = (controls & 1) != 0;
    renderer.settings.autoRotate = (controls & 2) != 0;
    renderer.settings.vertexProgramOn = (controls & 4) != 0 && renderer.vertexProgramsAvailable();
    const int width = 1 + (controls >> 3) % kLargestSide;
    const int height = 1 + static_cast<int>((length + (controls >> 3)) % kLargestSide);
    renderer.resize(width, height, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorpel;
    if (size < 2) return 0;
    CModelObject object;
    ObjectFile reader("", object);
    reader.setMemoryBudget(MemoryBudget::fixed(fuzz::kLoadBudgetBytes));
    if (reader.loadImage(data, size - 1, TexturePixels::Skip) != kQdoRead) return 0;
    RefreshDescriptions(object);
    if (fuzz::libraryIsCheap(object.textures)) object.textures.GenerateAll();
    if (fuzz::stackIsCheap(object)) regenerateAll(object);

    Preview& shared = preview();
    if (!shared.ready || !shared.context->makeCurrent()) return 0;
    PreviewRenderer& renderer = shared.renderer;
    applyControls(renderer, data[size - 1], size);
    renderer.meshChanged();
    renderer.uploadLibrary(object.textures);
    renderer.drawFrame(object);
    renderer.releaseLibrary(object.textures);
    return 0;
}
