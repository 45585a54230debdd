// Baselines measured in the same run as the cases they put in proportion: a
// memcpy of exactly the bytes the largest stack writes, and OpenCV's filter2D
// with each convolution filter's kernel on the same image.

#include <benchmark/benchmark.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/bench_names.h"
#include "bench/bench_objects.h"
#include "bench/bench_registry.h"
#include "bench/bench_textures.h"
#include "texture/filter_operations.h"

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

// OpenCV takes the divisor and bias as a float kernel and a delta.
cv::Mat openCvKernel(const int8_t* weights, int size, uint8_t divisor) {
    cv::Mat kernel(size, size, CV_32F);
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            kernel.at<float>(r, c) = static_cast<float>(weights[r * size + c]) / divisor;
    return kernel;
}

struct KernelShape {
    const int8_t* weights;
    int size;
    uint8_t divisor;
    uint8_t bias;
};

KernelShape kernelOf(const TextureOp& op) {
    if (op.kind == CustomKernel)
        return {op.customKernel.kernel.data(), 3, op.customKernel.divisor, op.customKernel.bias};
    const FixedKernel* fixed = findFixedKernel(op.kind);
    return {fixed->weights, fixed->size, fixed->divisor, fixed->bias};
}

// filter2D has no wrap-around border; its default (reflect 101) costs the
// same per texel, which is what the comparison is about.
void filter2D(benchmark::State& state, TextureOp op) {
    const Texture clouds = makeCloudsTexture(kFilterBaselineSize);
    cv::Mat source(kFilterBaselineSize, kFilterBaselineSize, CV_8UC3);
    std::memcpy(source.data, clouds.image.pixels.data(), clouds.image.pixels.size());
    cv::Mat destination(source.size(), source.type());
    const KernelShape shape = kernelOf(op);
    const cv::Mat kernel = openCvKernel(shape.weights, shape.size, shape.divisor);
    for (auto _ : state) {
        cv::filter2D(source, destination, -1, kernel, cv::Point(-1, -1), shape.bias,
                     cv::BORDER_DEFAULT);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(clouds.image.pixels.size()));
    state.counters["bytes_per_op"] = static_cast<double>(clouds.image.pixels.size());
}

}  // namespace

void registerBaselineBenchmarks() {
    benchmark::RegisterBenchmark(kLargestSphereMemcpyName, copyStackBytes)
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
