#pragma once
// Names of the benchmarks that the ratio summary pairs with their baselines.

#include <cstdint>
#include <string>

namespace vorpel::bench {

inline constexpr const char* kLargestSphereStackName = "MeshStack/LargestSphere";
inline constexpr const char* kLargestSphereDisplacementStepName =
    "MeshStack/LargestSphereDisplacementStep";
inline constexpr const char* kLargestSphereMemcpyName = "Baseline/memcpy/LargestSphereBytes";
// The interleaved comparison's copies of the same bytes: one core, and every
// thread of the core's pool.
inline constexpr const char* kOneCoreCopyName = kLargestSphereMemcpyName;
inline constexpr const char* kAllCoreCopyName = "Baseline/memcpyAllCores/LargestSphereBytes";
inline constexpr const char* kGenerateAllName = "Texture/GenerateAll/Library32";

// Preview frames of the largest stack at 800 x 600, the same triangles and
// lines from static buffers and in immediate mode, a parameter step, and the
// objects `make run` opens (the start-up object and the rock example).
inline constexpr const char* kLargestStackFrameName = "Render/Frame/LargestSphere";
inline constexpr const char* kLargestStackBufferFrameName = "Baseline/DrawElements/LargestSphere";
inline constexpr const char* kLargestStackImmediateFrameName = "Render/Immediate/LargestSphere";
inline constexpr const char* kLargestStackParameterChangeName =
    "Render/ParameterChange/LargestSphere";
inline constexpr const char* kStartUpFrameName = "Render/Frame/StartUp";
inline constexpr const char* kRockExampleFrameName = "Render/Frame/RockExample";

// The counter that carries the peak heap of one evaluation over the geometry
// the stack must hold.
inline constexpr const char* kPeakRatioCounter = "peak_ratio";

// The texture size every filter is compared with filter2D at.
inline constexpr uint16_t kFilterBaselineSize = 512;

inline std::string filterBenchName(const char* filter, uint16_t size) {
    return std::string("Texture/Filter/") + filter + "/" + std::to_string(size);
}

inline std::string filter2DBenchName(const char* filter, uint16_t size) {
    return std::string("Baseline/filter2D/") + filter + "/" + std::to_string(size);
}

}  // namespace vorpel::bench
