// Reading and writing the object and library streams of an example object
// and of the 32-texture library, from and to memory.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_objects.h"
#include "bench/bench_registry.h"
#include "bench/bench_textures.h"
#include "fileio/object_file.h"
#include "texture/qdl_codec.h"

namespace vorpel::bench {

namespace {

// bytes is the size of the stream one iteration handles. The library wants the total over the run,
// so 1,000 iterations of a 2,000-byte stream report 2,000,000 bytes, while bytes_per_op stays
// 2,000. Call it after the timing loop, when the iteration count is final.
void setStreamCounters(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["bytes_per_op"] = static_cast<double>(bytes);
}

// The object is built once, outside the loop, and the same ObjectFile builds its image again in
// each iteration, so only buildImage() is timed.
void writeObject(benchmark::State& state) {
    CModelObject object;
    buildExampleObject(object);
    ObjectFile file("", object);
    for (auto _ : state) {
        if (!file.buildImage()) {
            state.SkipWithError(file.errorMessage().c_str());
            return;
        }
        benchmark::DoNotOptimize(file.image().data());
    }
    setStreamCounters(state, file.length());
}

// Pixels are skipped: generating them is the texture benchmarks' business.
void readObject(benchmark::State& state) {
    CModelObject source;
    buildExampleObject(source);
    ObjectFile writer("", source);
    if (!writer.buildImage()) {
        state.SkipWithError(writer.errorMessage().c_str());
        return;
    }
    // The stream is the first length() bytes of image(), so the copy stops there instead of taking
    // the whole container.
    const std::vector<uint8_t> image(
        writer.image().begin(), writer.image().begin() + static_cast<ptrdiff_t>(writer.length()));
    CModelObject target;
    ObjectFile reader("", target);
    for (auto _ : state) {
        // Each iteration loads into the same target, so from the second one on the object already
        // holds what the previous load left.
        if (reader.loadImage(image.data(), image.size(), TexturePixels::Skip) != kQdoRead) {
            state.SkipWithError(reader.errorMessage().c_str());
            return;
        }
        benchmark::ClobberMemory();
    }
    setStreamCounters(state, image.size());
}

using LibraryBuilder = void (*)(TextureLibrary&);

// The textures are copied out because the example object dies with this function.
void exampleLibrary(TextureLibrary& library) {
    CModelObject object;
    buildExampleObject(object);
    library.textures = object.textures.textures;
}

void writeLibrary(benchmark::State& state, LibraryBuilder build) {
    TextureLibrary library;
    build(library);
    std::vector<uint8_t> stream;
    for (auto _ : state) {
        // clear() keeps the vector's capacity, so later iterations start empty without giving back
        // the memory the earlier ones needed.
        stream.clear();
        if (!WriteLibrary(library, stream)) {
            state.SkipWithError("WriteLibrary refused the library");
            return;
        }
        benchmark::DoNotOptimize(stream.data());
    }
    setStreamCounters(state, stream.size());
}

// The stream is written once before the loop; a refusal there ends the benchmark with an error,
// since there would be nothing to read.
void readLibrary(benchmark::State& state, LibraryBuilder build) {
    TextureLibrary source;
    build(source);
    std::vector<uint8_t> stream;
    if (!WriteLibrary(source, stream)) {
        state.SkipWithError("WriteLibrary refused the library");
        return;
    }
    TextureLibrary target;
    for (auto _ : state) {
        if (ReadLibrary(target, stream.data(), stream.size()).code != kQdlRead) {
            state.SkipWithError("ReadLibrary failed");
            return;
        }
        benchmark::ClobberMemory();
    }
    setStreamCounters(state, stream.size());
}

}  // namespace

// The argument after the function is handed to it as build, which lets one write and one read
// function serve both libraries.
void registerFileBenchmarks() {
    benchmark::RegisterBenchmark("File/QdoWrite/Example", writeObject)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("File/QdoRead/Example", readObject)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("File/QdlWrite/Example", writeLibrary, exampleLibrary)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("File/QdlRead/Example", readLibrary, exampleLibrary)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("File/QdlWrite/Library32", writeLibrary, buildMixedLibrary)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("File/QdlRead/Library32", readLibrary, buildMixedLibrary)
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace vorpel::bench
