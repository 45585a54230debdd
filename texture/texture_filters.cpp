/*
 * Sends one filter op to the code that reworks the pixel buffer in place: greyscale, polar, or a
 * wrapped convolution whose weights come from the op itself or a table of fixed kernels.
 */
#include "texture/texture_filters.h"

#include <new>

#include "texture/filter_operations.h"

namespace vorpel {

bool RunFilter(const TextureOp& op, uint16_t rows, uint16_t columns, uint8_t* pixels) {
    try {
        if (op.kind == Greyscale) {
            ApplyGreyscale(rows, columns, pixels);
        } else if (op.kind == Polar) {
            ApplyPolar(rows, columns, pixels);
        } else if (op.kind == CustomKernel) {
            const CustomKernelParams& custom = op.customKernel;
            ConvolveWrapped(custom.kernel.data(), 3, custom.divisor, custom.bias, rows, columns,
                            pixels);
        } else if (const FixedKernel* fixed = findFixedKernel(op.kind)) {
            ConvolveWrapped(fixed->weights, fixed->size, fixed->divisor, fixed->bias, rows, columns,
                            pixels);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Also reached when no branch matched, so true does not prove that a filter ran.
    return true;
}

}  // namespace vorpel
