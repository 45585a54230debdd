/*
 * Serialises a mesh into one byte vector: header, vertices, then faces. Every number passes
 * through putU32, which alone fixes the byte order, and floats reach it as raw bits. The live
 * counts are read once and drive the header, the reservation and both loops, so they cannot
 * disagree.
 */
#include "cli/vmesh_writer.h"

#include <cstring>

namespace vorpel::cli {
namespace {

// Shifting puts the low byte first on any host: 0x01020304 is stored as 04 03 02 01.
void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The bits as they are: no conversion, so NaN payloads and -0 survive.
void putF32(std::vector<uint8_t>& out, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putU32(out, bits);
}

void putVec3(std::vector<uint8_t>& out, const Vec3& v) {
    putF32(out, v.x);
    putF32(out, v.y);
    putF32(out, v.z);
}

}  // namespace

std::vector<uint8_t> meshVmeshBytes(const Mesh& mesh) {
    const uint32_t vertexCount = mesh.liveVertexCount();
    const uint32_t faceCount = mesh.liveFaceCount();
    std::vector<uint8_t> out;
    // Only spares reallocations. For 8 vertices and 12 faces it is 44 + 256 + 480 = 780 bytes.
    out.reserve(kVmeshHeaderSize + kVmeshVertexSize * vertexCount + kVmeshFaceSize * faceCount);
    out.insert(out.end(), {'V', 'M', 'S', 'H'});
    putU32(out, kVmeshVersion);
    putU32(out, vertexCount);
    putU32(out, faceCount);
    putVec3(out, mesh.boundsMax);
    putVec3(out, mesh.boundsMin);
    // The closing 0 fills the header up to 44 bytes: 4 + 12 + 24 + 4.
    out.insert(out.end(), {mesh.mappingType, mesh.uOffset, mesh.vOffset, 0});
    for (uint32_t k = 0; k < vertexCount; ++k) {
        const Vertex& v = mesh.vertices[k];
        putVec3(out, v.position);
        putVec3(out, v.normal);
        putF32(out, v.u);
        putF32(out, v.v);
    }
    for (uint32_t f = 0; f < faceCount; ++f) {
        const Face& face = mesh.faces[f];
        // Three corners, three normal values and four channels make 40 bytes. A change here must
        // be matched in kVmeshFaceSize and the layout notes of the header.
        for (uint32_t corner : face.corners) putU32(out, corner);
        putVec3(out, face.normal);
        for (float channel : face.colour) putF32(out, channel);
    }
    return out;
}

}  // namespace vorpel::cli
