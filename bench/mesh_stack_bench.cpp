// Full re-evaluations of mesh stacks, as every slider movement of a parameter
// dialog runs them, with the heap they need.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/allocation_counter.h"
#include "bench/bench_names.h"
#include "bench/bench_objects.h"
#include "bench/bench_registry.h"
#include "model/stack_evaluation.h"

namespace vorpel::bench {

namespace {

using StackBuilder = void (*)(CModelObject&);

// Peak ratios compare the heap above what the object held before its first
// evaluation (recipes, textures) with the geometry the stack must hold.
double peakRatio(size_t peak, size_t before, size_t geometry) {
    return geometry == 0 ? 0.0 : static_cast<double>(peak - before) / static_cast<double>(geometry);
}

// Times steady-state re-evaluations; the first, from empty meshes, is timed
// apart as the cold evaluation a file load runs.
void regenerateStack(benchmark::State& state, StackBuilder build) {
    CModelObject object;
    build(object);
    const size_t before = liveHeapBytes();
    resetPeakHeapBytes();
    if (!regenerateAll(object)) {
        state.SkipWithError("regenerateAll could not allocate the geometry");
        return;
    }
    const size_t coldPeak = peakHeapBytes();

    size_t steadyPeak = 0;
    const uint64_t allocationsBefore = allocationCount();
    for (auto _ : state) {
        resetPeakHeapBytes();
        evaluateEveryEntryNextTime(object);  // the whole stack, the generator too
        regenerateAll(object);
        steadyPeak = std::max(steadyPeak, peakHeapBytes());
        benchmark::ClobberMemory();
    }
    const double iterations = static_cast<double>(state.iterations());
    const size_t geometry = stackGeometryBytes(object);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(geometry));
    state.counters["bytes_per_op"] = static_cast<double>(geometry);
    state.counters["allocs_per_op"] =
        static_cast<double>(allocationCount() - allocationsBefore) / iterations;
    state.counters[kPeakRatioCounter] = peakRatio(steadyPeak, before, geometry);
    state.counters["cold_peak_ratio"] = peakRatio(coldPeak, before, geometry);
}

// A slider that changes the segments or rings changes every count, so each
// evaluation starts from empty meshes: the arrays are allocated and their
// pages faulted in afresh. Timed apart from the steady state for that reason.
void regenerateStackFromEmpty(benchmark::State& state, StackBuilder build) {
    CModelObject object;
    build(object);
    for (auto _ : state) {
        state.PauseTiming();
        for (MeshEntry& entry : object.meshStack) entry.mesh.release();
        object.result.release();
        state.ResumeTiming();
        regenerateAll(object);
        benchmark::ClobberMemory();
    }
    const size_t geometry = stackGeometryBytes(object);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(geometry));
    state.counters["bytes_per_op"] = static_cast<double>(geometry);
}

// A step of the displacement amount's slider: the generator's mesh is kept,
// the entries after it are evaluated.
void displacementStep(benchmark::State& state) {
    CModelObject object;
    buildLargestSphereStack(object);
    if (!regenerateAll(object)) {
        state.SkipWithError("regenerateAll could not allocate the geometry");
        return;
    }
    for (auto _ : state) {
        object.meshStack[1].displace.amount ^= 1;
        regenerateAll(object);
        benchmark::ClobberMemory();
    }
}

}  // namespace

void registerMeshStackBenchmarks() {
    benchmark::RegisterBenchmark("MeshStack/DefaultSphere", regenerateStack,
                                 buildDefaultSphereStack)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kLargestSphereStackName, regenerateStack, buildLargestSphereStack)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(kLargestSphereDisplacementStepName, displacementStep)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MeshStack/LargestSphereFromEmpty", regenerateStackFromEmpty,
                                 buildLargestSphereStack)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MeshStack/DisplacedQuad200", regenerateStack,
                                 buildDisplacedQuadStack)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace vorpel::bench
