#include "bench/comparisons.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/parallel_for.h"
#include "bench/bench_names.h"
#include "bench/bench_objects.h"
#include "bench/bench_textures.h"
#include "bench/filter2d_baseline.h"
#include "bench/interleaved_comparison.h"
#include "model/stack_evaluation.h"
#include "texture/texture_filters.h"

namespace vorpel::bench {

namespace {

// The targets the performance work is held to.
constexpr double kStackAllCoreCopyTarget = 1.5;
constexpr double kCpuOverWallThreadsTarget = 1.5;
constexpr double kFilter2DTarget = 1.0;
constexpr double kPreviewFrameTarget = 1.2;
constexpr uint16_t kFilterSizes[] = {256, 512};

// ---- Copies of the largest stack's bytes, from one warm buffer into another.

struct CopyBuffers {
    std::vector<uint8_t> source = std::vector<uint8_t>(kLargestStackBytes, 1);
    std::vector<uint8_t> destination = std::vector<uint8_t>(kLargestStackBytes, 0);
};

CopyBuffers& copyBuffers() {
    static CopyBuffers buffers;
    return buffers;
}

bool copyOnOneCore(int iterations) {
    CopyBuffers& buffers = copyBuffers();
    for (int i = 0; i < iterations; ++i) {
        std::memcpy(buffers.destination.data(), buffers.source.data(), kLargestStackBytes);
        benchmark::ClobberMemory();
    }
    return true;
}

// The same copy on every thread of the core's pool, in the 256 KiB pieces the
// stack's own copies use: what the machine can move with the cores the
// evaluation has.
bool copyOnAllCores(int iterations) {
    CopyBuffers& buffers = copyBuffers();
    constexpr size_t kGrainBytes = size_t{256} * 1024;
    for (int i = 0; i < iterations; ++i) {
        parallelFor(kLargestStackBytes, kGrainBytes, [&](size_t, size_t begin, size_t end) {
            std::memcpy(buffers.destination.data() + begin, buffers.source.data() + begin,
                        end - begin);
        });
        benchmark::ClobberMemory();
    }
    return true;
}

CModelObject& largestStack() {
    static const std::unique_ptr<CModelObject> object = [] {
        auto built = std::make_unique<CModelObject>();
        buildLargestSphereStack(*built);
        regenerateAll(*built);
        return built;
    }();
    return *object;
}

bool evaluateLargestStack(int iterations) {
    CModelObject& object = largestStack();
    for (int i = 0; i < iterations; ++i) {
        evaluateEveryEntryNextTime(object);  // the whole stack, the generator too
        if (!regenerateAll(object)) return false;
    }
    return true;
}

// What a step of the displacement slider evaluates: the entries after the
// generator, whose mesh is kept.
bool stepLargestStackDisplacement(int iterations) {
    CModelObject& object = largestStack();
    for (int i = 0; i < iterations; ++i) {
        object.meshStack[1].displace.amount ^= 1;
        if (!regenerateAll(object)) return false;
    }
    return true;
}

// ---- Filters against filter2D on the same clouds image.

InterleavedCase filterCase(const TextureOp& op, uint16_t size) {
    auto texture = std::make_shared<Texture>(makeCloudsTexture(size));
    return {filterBenchName(textureOpKindName(op.kind), size),
            [op, size, texture](int iterations) {
                for (int i = 0; i < iterations; ++i) {
                    if (!RunFilter(op, size, size, texture->image.pixels.data())) return false;
                    benchmark::ClobberMemory();
                }
                return true;
            },
            ""};
}

// The same filter on the calling thread alone: a parallel loop started from
// inside another one's body runs there, one chunk after the other. Shows the
// vector code against filter2D's without the threads.
InterleavedCase oneThreadFilterCase(const TextureOp& op, uint16_t size) {
    auto texture = std::make_shared<Texture>(makeCloudsTexture(size));
    return {filterBenchName(textureOpKindName(op.kind), size) + "/OneThread",
            [op, size, texture](int iterations) {
                bool ok = true;
                // Two chunks, so that the loop is handed to the pool; only
                // chunk 0 works, and its filter runs on its thread alone.
                parallelFor(2, 1, [&](size_t chunk, size_t, size_t) {
                    if (chunk != 0) return;
                    for (int i = 0; i < iterations && ok; ++i) {
                        ok = RunFilter(op, size, size, texture->image.pixels.data());
                        benchmark::ClobberMemory();
                    }
                });
                return ok;
            },
            ""};
}

InterleavedCase filter2DCase(const TextureOp& op, uint16_t size) {
    auto baseline = std::make_shared<Filter2DBaseline>(op, size);
    return {filter2DBenchName(textureOpKindName(op.kind), size),
            [baseline](int iterations) {
                for (int i = 0; i < iterations; ++i) baseline->run();
                return true;
            },
            ""};
}

// ---- The lines against the targets.

double medianOf(const InterleavedGroup& group, const std::string& name) {
    const CaseFigures* figures = group.find(name);
    return figures ? figures->median() : -1.0;
}

double ratio(double numerator, double denominator) {
    return numerator < 0.0 || denominator <= 0.0 ? -1.0 : numerator / denominator;
}

void printTarget(std::ostream& out, const std::string& label, double value, const char* unit,
                 double target) {
    char figure[64] = "(missing)";
    if (value >= 0.0) std::snprintf(figure, sizeof figure, "%.2f %s", value, unit);
    char goal[64] = "";
    if (target > 0.0) std::snprintf(goal, sizeof goal, "target <= %.2f", target);
    const char* verdict = target <= 0.0     ? ""
                          : value < 0.0     ? "not run"
                          : value <= target ? "met"
                                            : "NOT MET";
    char line[256];
    std::snprintf(line, sizeof line, "  %-34s = %-26s %-16s %s\n", label.c_str(), figure, goal,
                  verdict);
    out << line;
}

void printStackTargets(std::ostream& out, const InterleavedGroup& group) {
    const double stack = medianOf(group, kLargestSphereStackName);
    printTarget(out, "largest stack / one-core copy",
                ratio(stack, medianOf(group, kOneCoreCopyName)), "x one-core copy", 0.0);
    printTarget(out, "largest stack / all-core copy",
                ratio(stack, medianOf(group, kAllCoreCopyName)), "x all-core copy",
                kStackAllCoreCopyTarget);
    if (const CaseFigures* figures = group.find(kLargestSphereStackName)) {
        printTarget(out, "stack CPU / (wall x threads)",
                    ratio(figures->cpuOverWall, figures->workingThreads), "",
                    kCpuOverWallThreadsTarget);
    }
}

void printFilterTargets(std::ostream& out, const InterleavedGroup& group) {
    for (uint16_t size : kFilterSizes) {
        for (const TextureOp& op : filterOps()) {
            if (!isConvolutionFilter(op.kind)) continue;
            const char* name = textureOpKindName(op.kind);
            const double baseline = medianOf(group, filter2DBenchName(name, size));
            const std::string label = std::string(name) + " " + std::to_string(size);
            printTarget(out, label, ratio(medianOf(group, filterBenchName(name, size)), baseline),
                        "x filter2D", kFilter2DTarget);
            printTarget(
                out, label + " one thread",
                ratio(medianOf(group, filterBenchName(name, size) + "/OneThread"), baseline),
                "x filter2D", 0.0);
        }
    }
}

void printRenderTargets(std::ostream& out, const InterleavedGroup& group) {
    const double bufferFrame = medianOf(group, kLargestStackBufferFrameName);
    const double evaluation = medianOf(group, kLargestSphereStackName);
    printTarget(out, "preview frame / DrawElements",
                ratio(medianOf(group, kLargestStackFrameName), bufferFrame), "x DrawElements",
                kPreviewFrameTarget);
    printTarget(out, "parameter step / (eval + frame)",
                ratio(medianOf(group, kLargestStackParameterChangeName),
                      evaluation < 0.0 || bufferFrame < 0.0 ? -1.0 : evaluation + bufferFrame),
                "x (eval+DrawElements)", kPreviewFrameTarget);
}

}  // namespace

bool ComparisonOptions::runs(const char* group) const {
    if (groups.empty()) return true;
    const size_t length = std::strlen(group);
    for (size_t at = 0; at <= groups.size();) {
        const size_t end = std::min(groups.find(',', at), groups.size());
        if (end - at == length && groups.compare(at, length, group) == 0) return true;
        at = end + 1;
    }
    return false;
}

void runComparisons(std::ostream& out, const ComparisonOptions& options) {
    out << "\nInterleaved comparisons on " << parallelThreadCount() << " threads ("
        << usableCoreCount() << " usable cores)\n";

    InterleavedGroup stack("Largest stack against copies of its bytes");
    if (options.runs("stack")) {
        stack.add({kOneCoreCopyName, copyOnOneCore, ""});
        stack.add({kAllCoreCopyName, copyOnAllCores, ""});
        stack.add({kLargestSphereStackName, evaluateLargestStack, ""});
        stack.add({kLargestSphereDisplacementStepName, stepLargestStackDisplacement, ""});
        stack.run(options.rounds, options.sampleSeconds);
        stack.print(out);
    }

    InterleavedGroup filters("Convolution filters against filter2D");
    if (options.runs("filters")) {
        for (uint16_t size : kFilterSizes) {
            for (const TextureOp& op : filterOps()) {
                if (!isConvolutionFilter(op.kind)) continue;
                filters.add(filter2DCase(op, size));
                filters.add(filterCase(op, size));
                filters.add(oneThreadFilterCase(op, size));
            }
        }
        filters.run(options.rounds, options.sampleSeconds);
        filters.print(out);
    }

    InterleavedGroup render("Preview frames of the largest stack");
    if (options.runs("frames")) {
        addRenderBaselineCase(render);
        render.add({kLargestSphereStackName, evaluateLargestStack, ""});
        addRenderCases(render);
        // Frames take a sizeable part of a second in a software rasteriser:
        // one call a sample, and as many rounds as the other groups. With
        // half as many, a median rested on two calls, and the frame's ratio
        // to its baseline swung between 0.9 and 1.4 from one run to the next.
        render.run(options.rounds, 0.0);
        render.print(out);
    }

    out << "\nAgainst the targets (ratios of the interleaved medians above):\n";
    if (options.runs("stack")) printStackTargets(out, stack);
    if (options.runs("filters")) printFilterTargets(out, filters);
    if (options.runs("frames")) printRenderTargets(out, render);
}

}  // namespace vorpel::bench
