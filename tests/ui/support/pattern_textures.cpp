/*
 * Builds small textures with computed pixels and copies out the live vertex positions of a mesh.
 */
#include "ui/support/pattern_textures.h"

namespace vorpel::test {

void addPatternTextures(TextureLibrary& library, int count) {
    constexpr uint16_t kSide = 8;
    for (int t = 0; t < count; ++t) {
        Texture& texture = library.textures.emplace_back();
        texture.SetSize(kSide, kSide);
        TextureImage& image = texture.image;
        for (int row = 0; row < kSide; ++row) {
            for (int column = 0; column < kSide; ++column) {
                // Each texture spans 40 * (t + 1) to 42 more at its last texel; from t = 5 the
                // cast wraps, so 240 + 42 = 282 is stored as 26.
                const uint8_t value = static_cast<uint8_t>(40 * (t + 1) + 3 * (row + column));
                for (int c = 0; c < 3; ++c) image.pixels[3 * (row * kSide + column) + c] = value;
            }
        }
    }
}

std::vector<Vec3> positionsOf(const Mesh& mesh) {
    std::vector<Vec3> positions;
    for (uint32_t i = 0; i < mesh.liveVertexCount(); ++i)
        positions.push_back(mesh.vertices[i].position);
    return positions;
}

}  // namespace vorpel::test
