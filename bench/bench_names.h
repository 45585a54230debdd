#pragma once
// Names of the benchmarks that the ratio summary pairs with their baselines.

#include <cstdint>
#include <string>

namespace vorpel::bench {

inline constexpr const char* kLargestSphereStackName = "MeshStack/LargestSphere";
inline constexpr const char* kLargestSphereMemcpyName = "Baseline/memcpy/LargestSphereBytes";
inline constexpr const char* kGenerateAllName = "Texture/GenerateAll/Library32";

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
