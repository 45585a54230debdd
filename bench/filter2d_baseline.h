#pragma once
// OpenCV's filter2D with a convolution filter's kernel (weights / divisor as
// a float kernel, delta = bias) on an 8-bit 3-channel clouds image.

#include <cstdint>
#include <opencv2/core.hpp>

#include "texture/texture_op.h"

namespace vorpel::bench {

class Filter2DBaseline {
  public:
    // op: a convolution filter; size: the square image's side.
    Filter2DBaseline(const TextureOp& op, uint16_t size);

    // One filter2D call; filter2D has no wrap-around border, and its default
    // (reflect 101) costs the same per texel, which is what is compared.
    void run();

    size_t bytes() const { return source_.total() * source_.elemSize(); }

  private:
    cv::Mat source_;
    cv::Mat destination_;
    cv::Mat kernel_;
    double delta_ = 0.0;
};

}  // namespace vorpel::bench
