#pragma once
// Numeric conventions and shared operations of the texture engine. All
// arithmetic is double precision in the written order; single precision
// only where stated.

#include <cmath>
#include <cstdint>
#include <limits>

namespace vorpel {

// trunc: toward zero into 64 bits. NaN, infinities and values beyond the
// 64-bit range give the most negative 64-bit integer (low 8 bits 0), as the
// x86 conversion instruction does.
inline int64_t truncToInt64(double value) {
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (!(value > -kLimit && value < kLimit)) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// Storing into a byte keeps the low 8 bits, no clamping.
inline uint8_t lowByte(int64_t value) { return static_cast<uint8_t>(value & 0xFF); }

inline uint8_t clampToByte(int64_t value) {
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// Single-precision 1/255 (bits 0x3B808081) widened to double.
inline constexpr double kInv255f = 0.003921568859368563;
// 1/(255 * 255) as used by Multiply; not the nearest double to 1/65025.
inline constexpr double kMultiplyScale = 1.5378700499807765e-05;

// The blend table; a = the texture's byte so far, b = the generator layer's
// byte. Results are clamped to 0..255; modes above 9 give 0.
uint8_t BlendTexel(uint8_t mode, uint8_t a, uint8_t b);

// Every byte v of the layer becomes low8(trunc(opacity * v * kInv255f)).
void ScaleByOpacity(uint16_t width, uint16_t height, uint8_t opacity, uint8_t* layer);

// x = n ^ (n << 13); v = (x * x * 15731 - 770381838) & 0x7FFFFFFF, with
// 32-bit wrap-around; returns v * 2^-31, in [0, 1).
inline double LatticeHash(int32_t n) {
    const uint32_t un = static_cast<uint32_t>(n);
    const uint32_t x = un ^ (un << 13);
    const uint32_t v = (x * x * 15731u - 770381838u) & 0x7FFFFFFFu;
    return static_cast<double>(v) * (1.0 / 2147483648.0);
}

// a + (b - a) * (3 - 2t) * t * t, evaluated as (((3 - 2t) * (b - a)) * t) * t + a
// in double precision from single-precision inputs.
inline double SmoothBlend(float a, float b, float t) {
    const double da = a, db = b, dt = t;
    return (3.0 - 2.0 * dt) * (db - da) * dt * dt + da;
}

}  // namespace vorpel
