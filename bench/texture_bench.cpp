// Texture engine: every generator through GenerateTexture, every filter on a
// clouds image, and the generation of a whole 32-texture library.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_names.h"
#include "bench/bench_registry.h"
#include "bench/bench_textures.h"
#include "texture/texture_filters.h"

namespace vorpel::bench {

namespace {

// Edge lengths in pixels of the square images. Both loops in registerTextureBenchmarks walk this
// array, so a new entry adds one case for each generator and each filter.
constexpr uint16_t kSizes[] = {256, 512};

// Call it after the timing loop, when the iteration count is final. bytes is the output of one
// iteration: 100 iterations of 1000 bytes report 100000 bytes processed, which the library turns
// into a rate.
void setPixelCounters(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["bytes_per_op"] = static_cast<double>(bytes);
}

// A one-op recipe: the engine's clearing, layer, opacity and blend included.
void generateOneOp(benchmark::State& state, TextureOp op, uint16_t size) {
    Texture texture;
    texture.SetSize(size, size);
    texture.recipe = {op};
    for (auto _ : state) {
        if (!texture.GenerateTexture()) {
            // SkipWithError does not leave the loop by itself, so the return has to follow; the
            // counters then stay unset for the failed case.
            state.SkipWithError("GenerateTexture could not allocate");
            return;
        }
        // Makes the compiler treat the pixels as read, so it cannot drop the writes being timed.
        benchmark::ClobberMemory();
    }
    setPixelCounters(state, texture.image.byteCount());
}

// Filters run in place again and again on their own output; their cost does
// not depend on the pixel values.
void runOneFilter(benchmark::State& state, TextureOp op, uint16_t size) {
    // Built before the loop, so the clouds generation stays out of the filter's time.
    Texture texture = makeCloudsTexture(size);
    for (auto _ : state) {
        if (!RunFilter(op, size, size, texture.image.pixels.data())) {
            state.SkipWithError("RunFilter could not allocate");
            return;
        }
        benchmark::ClobberMemory();
    }
    setPixelCounters(state, texture.image.byteCount());
}

void generateLibrary(benchmark::State& state) {
    TextureLibrary library;
    buildMixedLibrary(library);
    size_t bytes = 0;
    // Summed once, before any timed pass, so the images must already have their sizes when
    // buildMixedLibrary returns.
    for (const Texture& texture : library.textures) bytes += texture.image.byteCount();
    for (auto _ : state) {
        if (!library.GenerateAll()) {
            state.SkipWithError("GenerateAll could not allocate");
            return;
        }
        benchmark::ClobberMemory();
    }
    setPixelCounters(state, bytes);
}

}  // namespace

void registerTextureBenchmarks() {
    for (const TextureOp& op : generatorOps()) {
        for (uint16_t size : kSizes) {
            const std::string name = std::string("Texture/Generate/") + textureOpKindName(op.kind) +
                                     "/" + std::to_string(size);
            // The library keeps its own copies of the name, op and size, so these loop locals may
            // go out of scope before the case runs.
            benchmark::RegisterBenchmark(name.c_str(), generateOneOp, op, size)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    for (const TextureOp& op : filterOps()) {
        for (uint16_t size : kSizes) {
            const std::string name = filterBenchName(textureOpKindName(op.kind), size);
            benchmark::RegisterBenchmark(name.c_str(), runOneFilter, op, size)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RegisterBenchmark(kGenerateAllName, generateLibrary)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace vorpel::bench
