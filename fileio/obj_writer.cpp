/*
 * Builds the OBJ text in one string, running over the live vertices three times, for positions,
 * texture coordinates and normals, and then over the live faces. Each float passes through
 * appendFloat, which shares one running count of replaced values with the caller.
 */
#include "fileio/obj_writer.h"

#include <cmath>
#include <cstdio>

namespace vorpel {
namespace {

// OBJ readers do not agree on spellings of NaN and infinity.
void appendFloat(std::string& text, float value, size_t& nonFinite) {
    if (!std::isfinite(value)) {
        ++nonFinite;
        value = 0.0f;
    }
    // The longest finite value, such as " -1.17549435e-38", takes 16 characters and the
    // terminator, so 32 bytes are enough.
    char number[32];
    std::snprintf(number, sizeof number, " %.9g", static_cast<double>(value));
    text += number;
}

void appendLine(std::string& text, const char* tag, const float* values, int count,
                size_t& nonFinite) {
    text += tag;
    for (int i = 0; i < count; ++i) appendFloat(text, values[i], nonFinite);
    text += '\n';
}

}  // namespace

std::string meshObjText(const Mesh& mesh, size_t& nonFinite) {
    nonFinite = 0;
    const uint32_t vertexCount = mesh.liveVertexCount();
    const uint32_t faceCount = mesh.liveFaceCount();
    std::string text = "# vorpel-cli mesh: " + std::to_string(vertexCount) + " vertices, " +
                       std::to_string(faceCount) + " faces\n";
    // The factors are estimates; a longer text makes the string grow. Widening to size_t comes
    // before the multiplication.
    text.reserve(text.size() + size_t{vertexCount} * 120 + size_t{faceCount} * 40);
    for (uint32_t k = 0; k < vertexCount; ++k) {
        const Vec3& p = mesh.vertices[k].position;
        const float values[] = {p.x, p.y, p.z};
        appendLine(text, "v", values, 3, nonFinite);
    }
    for (uint32_t k = 0; k < vertexCount; ++k) {
        const float values[] = {mesh.vertices[k].u, mesh.vertices[k].v};
        appendLine(text, "vt", values, 2, nonFinite);
    }
    for (uint32_t k = 0; k < vertexCount; ++k) {
        const Vec3& n = mesh.vertices[k].normal;
        const float values[] = {n.x, n.y, n.z};
        appendLine(text, "vn", values, 3, nonFinite);
    }
    for (uint32_t f = 0; f < faceCount; ++f) {
        text += 'f';
        for (uint32_t corner : mesh.faces[f].corners) {
            // Widened before adding 1, so that corner 4294967295 gives 4294967296 and does not
            // wrap to 0.
            const std::string index = std::to_string(uint64_t{corner} + 1);
            text += ' ' + index + '/' + index + '/' + index;
        }
        text += '\n';
    }
    return text;
}

}  // namespace vorpel
