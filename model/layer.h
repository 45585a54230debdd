#pragma once
// One render pass over the result mesh.

#include <cstdint>
#include <string>

namespace vorpel {

class TextureLibrary;

enum RenderMode : uint8_t {
    ShadedFN = 0,
    ShadedVN = 1,
    Wireframe = 2,
    Points = 3,
    ShowNormals = 4,
    Textured = 5,
    TexturedEnv = 6,
    Outline = 7,
    LightsEnable = 8,
    LightsDisable = 9,
};
// Render modes 0 .. kRenderModeCount - 1 have a label and a render pass.
inline constexpr int kRenderModeCount = 10;

// OpenGL blend factors and cull faces as stored in layers and files.
namespace gl {
inline constexpr uint16_t kZero = 0;
inline constexpr uint16_t kOne = 1;
inline constexpr uint16_t kSrcColor = 0x0300;
inline constexpr uint16_t kOneMinusSrcColor = 0x0301;
inline constexpr uint16_t kSrcAlpha = 0x0302;
inline constexpr uint16_t kOneMinusSrcAlpha = 0x0303;
inline constexpr uint16_t kDstAlpha = 0x0304;
inline constexpr uint16_t kOneMinusDstAlpha = 0x0305;
inline constexpr uint16_t kDstColor = 0x0306;
inline constexpr uint16_t kOneMinusDstColor = 0x0307;
inline constexpr uint16_t kSrcAlphaSaturate = 0x0308;
inline constexpr uint16_t kFront = 0x0404;
inline constexpr uint16_t kBack = 0x0405;
}  // namespace gl

// Texture environment modes by index: GL_MODULATE, GL_DECAL, GL_BLEND,
// GL_REPLACE, GL_ADD.
inline constexpr uint8_t kTextureModeReplace = 3;
inline constexpr uint8_t kTextureModeAdd = 4;

inline constexpr size_t kLayerNameCapacity = 31;

// The label of a render mode, also a layer's name; "ERROR: UNKNOWN" outside 0..9.
const char* renderModeLabel(uint8_t renderMode);

class Layer {
  public:
    explicit Layer(const TextureLibrary* library = nullptr) : textures(library) {}
    Layer(const Layer&) = default;
    Layer& operator=(const Layer&) = default;
    virtual ~Layer() = default;
    bool operator==(const Layer&) const = default;

    std::string name = renderModeLabel(ShadedVN);
    uint8_t renderMode = ShadedVN;
    uint8_t color[4] = {200, 200, 200, 255};  // the user edits R, G, B only
    uint16_t blendSrc = gl::kOne;
    uint16_t blendDst = gl::kZero;
    uint16_t cullFace = 0;  // 0 (both sides), gl::kFront or gl::kBack
    uint8_t wireSize = 2;
    uint8_t pointSize = 2;
    uint8_t textureId = 0;
    uint8_t textureMode = kTextureModeReplace;
    uint8_t textureExtra[3] = {0, 0, 0};  // carried into files, never interpreted
    uint8_t envTextureId = 0;
    uint8_t envTextureMode = kTextureModeAdd;
    uint8_t outlineSize = 5;  // Outline scales the mesh by 1 + outlineSize * 0.007874016
    const TextureLibrary* textures = nullptr;
};

}  // namespace vorpel
