#pragma once
// One render pass over the result mesh.

#include <cstdint>
#include <string>

#include "model/parameter_field.h"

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

// The values of a layer's fields: what the Layer Properties dialog offers and
// what a new layer holds. The blend factors and the cull face are kept as
// any 16-bit value a file gives; the dialog names the ones it offers
// (model/layer_fields.h). Sizes are offered 0..249.
inline constexpr ParameterField kLayerRenderMode = {0, kRenderModeCount - 1, ShadedVN, 0.0f};
inline constexpr ParameterField kLayerColour = {0, 255, 200, 0.0f};  // R, G, B
inline constexpr ParameterField kLayerAlpha = {0, 255, 255, 0.0f};
inline constexpr ParameterField kLayerBlendSrc = {0, 0xFFFF, gl::kOne, 0.0f};
inline constexpr ParameterField kLayerBlendDst = {0, 0xFFFF, gl::kZero, 0.0f};
inline constexpr ParameterField kLayerCullFace = {0, 0xFFFF, 0, 0.0f};
inline constexpr ParameterField kLayerWireSize = {0, 249, 2, 0.0f};
inline constexpr ParameterField kLayerPointSize = {0, 249, 2, 0.0f};
// Outline scales the mesh by 1 + outlineSize * 1/127 (single precision, bits
// 0x3C010204): 127 doubles it.
inline constexpr ParameterField kLayerOutlineSize = {0, 249, 5, 1.0f / 127.0f};
inline constexpr ParameterField kLayerTextureId = {0, 255, 0, 0.0f};
inline constexpr ParameterField kLayerTextureMode = {0, 4, kTextureModeReplace, 0.0f};
inline constexpr ParameterField kLayerEnvTextureMode = {0, 4, kTextureModeAdd, 0.0f};
inline constexpr ParameterField kLayerTextureExtra = {0, 255, 0, 0.0f};

// The label of a render mode, also a layer's name; "ERROR: UNKNOWN" outside 0..9.
const char* renderModeLabel(uint8_t renderMode);

class Layer {
  public:
    explicit Layer(const TextureLibrary* library = nullptr) : textures(library) {}
    Layer(const Layer&) = default;
    Layer& operator=(const Layer&) = default;
    virtual ~Layer() = default;
    bool operator==(const Layer&) const = default;

    std::string name = renderModeLabel(kLayerRenderMode.defaultValue);
    uint8_t renderMode = kLayerRenderMode.defaultValue;
    uint8_t color[4] = {kLayerColour.defaultValue, kLayerColour.defaultValue,
                        kLayerColour.defaultValue,
                        kLayerAlpha.defaultValue};  // the user edits R, G, B only
    uint16_t blendSrc = kLayerBlendSrc.defaultValue;
    uint16_t blendDst = kLayerBlendDst.defaultValue;
    uint16_t cullFace = kLayerCullFace.defaultValue;  // 0 (both sides), gl::kFront or gl::kBack
    uint8_t wireSize = kLayerWireSize.defaultValue;
    uint8_t pointSize = kLayerPointSize.defaultValue;
    uint8_t textureId = kLayerTextureId.defaultValue;
    uint8_t textureMode = kLayerTextureMode.defaultValue;
    uint8_t textureExtra[3] = {
        kLayerTextureExtra.defaultValue, kLayerTextureExtra.defaultValue,
        kLayerTextureExtra.defaultValue};  // carried into files, never interpreted
    uint8_t envTextureId = kLayerTextureId.defaultValue;
    uint8_t envTextureMode = kLayerEnvTextureMode.defaultValue;
    uint8_t outlineSize = kLayerOutlineSize.defaultValue;
    const TextureLibrary* textures = nullptr;
};

}  // namespace vorpel
