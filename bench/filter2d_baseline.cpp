/*
 * Prepares the image, float kernel and delta for a filter2D call once, in the constructor, so that
 * run() times the call alone.
 */
#include "bench/filter2d_baseline.h"

#include <cstring>
#include <opencv2/imgproc.hpp>

#include "bench/bench_textures.h"
#include "texture/filter_operations.h"

namespace vorpel::bench {

namespace {

struct KernelShape {
    const int8_t* weights;
    int size;
    uint8_t divisor;
    uint8_t bias;
};

// weights points into op or the fixed kernel and is not copied, so op must outlive the shape.
KernelShape kernelOf(const TextureOp& op) {
    if (op.kind == CustomKernel)
        return {op.customKernel.kernel.data(), 3, op.customKernel.divisor, op.customKernel.bias};
    const FixedKernel* fixed = findFixedKernel(op.kind);
    return {fixed->weights, fixed->size, fixed->divisor, fixed->bias};
}

// OpenCV takes the divisor and bias as a float kernel and a delta.
cv::Mat openCvKernel(const KernelShape& shape) {
    // The cast comes before the division to keep fractions: weight 4 with divisor 8 gives 0.5.
    cv::Mat kernel(shape.size, shape.size, CV_32F);
    for (int r = 0; r < shape.size; ++r)
        for (int c = 0; c < shape.size; ++c)
            kernel.at<float>(r, c) =
                static_cast<float>(shape.weights[r * shape.size + c]) / shape.divisor;
    return kernel;
}

}  // namespace

Filter2DBaseline::Filter2DBaseline(const TextureOp& op, uint16_t size)
    : source_(size, size, CV_8UC3), destination_(size, size, CV_8UC3) {
    const Texture clouds = makeCloudsTexture(size);
    std::memcpy(source_.data, clouds.image.pixels.data(), clouds.image.pixels.size());
    const KernelShape shape = kernelOf(op);
    kernel_ = openCvKernel(shape);
    delta_ = shape.bias;
}

void Filter2DBaseline::run() {
    // Depth -1 keeps the source's 8 bits, and anchor (-1, -1) is the kernel's centre.
    cv::filter2D(source_, destination_, -1, kernel_, cv::Point(-1, -1), delta_, cv::BORDER_DEFAULT);
}

}  // namespace vorpel::bench
