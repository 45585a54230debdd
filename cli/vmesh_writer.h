#pragma once
// Meshes as a raw little-endian dump that keeps every value as it is (NaN
// payloads included), for comparing evaluations bit for bit.
//
//   0   "VMSH"
//   4   u32 format version (1)
//   8   u32 vertexCount
//   12  u32 faceCount
//   16  f32 boundsMax x, y, z
//   28  f32 boundsMin x, y, z
//   40  u8 mappingType, u8 uOffset, u8 vOffset, u8 0
//   44  vertexCount records of 32 bytes: f32 position x, y, z, normal x, y, z, u, v
//   then faceCount records of 40 bytes: u32 corners 0, 1, 2, f32 normal x, y, z,
//        f32 colour r, g, b, a

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/mesh.h"

namespace vorpel::cli {

inline constexpr uint32_t kVmeshVersion = 1;
inline constexpr size_t kVmeshHeaderSize = 44;
inline constexpr size_t kVmeshVertexSize = 32;
inline constexpr size_t kVmeshFaceSize = 40;

// The dump of the mesh; the counts written are those of the arrays that exist.
std::vector<uint8_t> meshVmeshBytes(const Mesh& mesh);

}  // namespace vorpel::cli
