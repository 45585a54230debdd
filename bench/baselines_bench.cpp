// Baselines measured in the same run as the cases they put in proportion: a
// memcpy of exactly the bytes the largest stack writes, and OpenCV's filter2D
// with each convolution filter's kernel on the same image.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/parallel_for.h"
#include "bench/bench_names.h"
#include "bench/bench_objects.h"
#include "bench/bench_registry.h"
#include "bench/bench_textures.h"
#include "bench/filter2d_baseline.h"

namespace vorpel::bench {

namespace {

// Copying the geometry from one warm buffer into another is the least any
// evaluation producing that geometry can cost on one core.
void copyStackBytes(benchmark::State& state) {
    std::vector<uint8_t> source(kLargestStackBytes, 1);
    std::vector<uint8_t> destination(kLargestStackBytes, 0);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), kLargestStackBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kLargestStackBytes));
    state.counters["bytes_per_op"] = static_cast<double>(kLargestStackBytes);
}

// The same copy on every thread of the core's pool, as the stack's own
// copies run: what the machine can move with the cores an evaluation has.
void copyStackBytesOnAllCores(benchmark::State& state) {
    std::vector<uint8_t> source(kLargestStackBytes, 1);
    std::vector<uint8_t> destination(kLargestStackBytes, 0);
    constexpr size_t kGrainBytes = size_t{256} * 1024;
    for (auto _ : state) {
        parallelFor(kLargestStackBytes, kGrainBytes, [&](size_t, size_t begin, size_t end) {
            std::memcpy(destination.data() + begin, source.data() + begin, end - begin);
        });
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kLargestStackBytes));
    state.counters["bytes_per_op"] = static_cast<double>(kLargestStackBytes);
}

void filter2D(benchmark::State& state, TextureOp op) {
    Filter2DBaseline baseline(op, kFilterBaselineSize);
    for (auto _ : state) {
        baseline.run();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(baseline.bytes()));
    state.counters["bytes_per_op"] = static_cast<double>(baseline.bytes());
}

}  // namespace

void registerBaselineBenchmarks() {
    benchmark::RegisterBenchmark(kLargestSphereMemcpyName, copyStackBytes)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(kAllCoreCopyName, copyStackBytesOnAllCores)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    for (const TextureOp& op : filterOps()) {
        if (!isConvolutionFilter(op.kind)) continue;
        const std::string name = filter2DBenchName(textureOpKindName(op.kind), kFilterBaselineSize);
        benchmark::RegisterBenchmark(name.c_str(), filter2D, op)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace vorpel::bench
