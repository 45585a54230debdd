#pragma once
// The stored fields of a layer, one row a field, with the words the Layer
// Properties dialog shows for them, and the order the QDO file keeps them
// in: 11 bytes every layer stores, then the bytes of its render mode. The
// QDO reader and writer, the edit history's image, the labels and the
// dialog read these tables; the values each field takes stand beside the
// record (model/layer.h).

#include <cstdint>
#include <iterator>

#include "model/layer.h"
#include "model/stored_field.h"

namespace vorpel {

using LayerField = StoredField<Layer>;

// ---- Words for values ---------------------------------------------------------

// Position = value: the list of the dialog and the layer's name.
inline constexpr FieldValueName kRenderModeNames[] = {
    {ShadedFN, "Shaded FN"},         {ShadedVN, "Shaded VN"},
    {Wireframe, "Wireframe"},        {Points, "Points"},
    {ShowNormals, "Show Normals"},   {Textured, "Textured"},
    {TexturedEnv, "Textured+Env"},   {Outline, "Outline"},
    {LightsEnable, "Lights Enable"}, {LightsDisable, "Lights Disable"},
};
static_assert(std::size(kRenderModeNames) == kRenderModeCount);

inline constexpr FieldValueName kBlendSourceNames[] = {
    {gl::kZero, "ZERO"},
    {gl::kOne, "ONE"},
    {gl::kDstColor, "DST_COLOR"},
    {gl::kOneMinusDstColor, "ONE_MINUS_DST_COLOR"},
    {gl::kSrcAlpha, "SRC_ALPHA"},
    {gl::kOneMinusSrcAlpha, "ONE_MINUS_SRC_ALPHA"},
    {gl::kDstAlpha, "DST_ALPHA"},
    {gl::kOneMinusDstAlpha, "ONE_MINUS_DST_ALPHA"},
    {gl::kSrcAlphaSaturate, "SRC_ALPHA_SATURATE"},
};
inline constexpr FieldValueName kBlendDestinationNames[] = {
    {gl::kZero, "ZERO"},          {gl::kOne, "ONE"},
    {gl::kSrcColor, "SRC_COLOR"}, {gl::kOneMinusSrcColor, "ONE_MINUS_SRC_COLOR"},
    {gl::kSrcAlpha, "SRC_ALPHA"}, {gl::kOneMinusSrcAlpha, "ONE_MINUS_SRC_ALPHA"},
    {gl::kDstAlpha, "DST_ALPHA"}, {gl::kOneMinusDstAlpha, "ONE_MINUS_DST_ALPHA"},
};
inline constexpr FieldValueName kCullFaceNames[] = {
    {0, "BOTH"},
    {gl::kFront, "FRONT"},
    {gl::kBack, "BACK"},
};
// Texture environment modes by index.
inline constexpr FieldValueName kTextureModeNames[] = {
    {0, "GL_MODULATE"}, {1, "GL_DECAL"}, {2, "GL_BLEND"}, {3, "GL_REPLACE"}, {4, "GL_ADD"},
};

// ---- Fields -------------------------------------------------------------------

inline constexpr LayerField kRenderModeField =
    storedField<Layer, &Layer::renderMode>("renderMode", &kLayerRenderMode, kRenderModeNames);
inline constexpr LayerField kColourFields[] = {
    storedField<Layer, &Layer::color, 0>("color[0]", &kLayerColour),
    storedField<Layer, &Layer::color, 1>("color[1]", &kLayerColour),
    storedField<Layer, &Layer::color, 2>("color[2]", &kLayerColour),
    storedField<Layer, &Layer::color, 3>("color[3]", &kLayerAlpha),
};
inline constexpr LayerField kBlendSrcField =
    storedField<Layer, &Layer::blendSrc>("blendSrc", &kLayerBlendSrc, kBlendSourceNames);
inline constexpr LayerField kBlendDstField =
    storedField<Layer, &Layer::blendDst>("blendDst", &kLayerBlendDst, kBlendDestinationNames);
inline constexpr LayerField kCullFaceField =
    storedField<Layer, &Layer::cullFace>("cullFace", &kLayerCullFace, kCullFaceNames);
inline constexpr LayerField kWireSizeField =
    storedField<Layer, &Layer::wireSize>("wireSize", &kLayerWireSize);
inline constexpr LayerField kPointSizeField =
    storedField<Layer, &Layer::pointSize>("pointSize", &kLayerPointSize);
inline constexpr LayerField kTextureIdField =
    storedField<Layer, &Layer::textureId>("textureId", &kLayerTextureId);
inline constexpr LayerField kTextureModeField =
    storedField<Layer, &Layer::textureMode>("textureMode", &kLayerTextureMode, kTextureModeNames);
inline constexpr LayerField kTextureExtraFields[] = {
    storedField<Layer, &Layer::textureExtra, 0>("textureExtra[0]", &kLayerTextureExtra),
    storedField<Layer, &Layer::textureExtra, 1>("textureExtra[1]", &kLayerTextureExtra),
    storedField<Layer, &Layer::textureExtra, 2>("textureExtra[2]", &kLayerTextureExtra),
};
inline constexpr LayerField kEnvTextureIdField =
    storedField<Layer, &Layer::envTextureId>("envTextureId", &kLayerTextureId);
inline constexpr LayerField kEnvTextureModeField = storedField<Layer, &Layer::envTextureMode>(
    "envTextureMode", &kLayerEnvTextureMode, kTextureModeNames);
inline constexpr LayerField kOutlineSizeField =
    storedField<Layer, &Layer::outlineSize>("outlineSize", &kLayerOutlineSize);

// ---- Byte order of the file ---------------------------------------------------

inline constexpr const LayerField* kLayerHead[] = {
    &kRenderModeField, &kColourFields[0], &kColourFields[1], &kColourFields[2],
    &kColourFields[3], &kBlendSrcField,   &kBlendDstField,   &kCullFaceField,
};
static_assert(storedSize<Layer>(kLayerHead) == 11);

inline constexpr const LayerField* kWireTail[] = {&kWireSizeField};
inline constexpr const LayerField* kPointTail[] = {&kPointSizeField};
inline constexpr const LayerField* kTextureTail[] = {
    &kTextureIdField,        &kTextureModeField,      &kTextureExtraFields[0],
    &kTextureExtraFields[1], &kTextureExtraFields[2],
};
inline constexpr const LayerField* kTextureEnvTail[] = {
    &kTextureIdField,        &kTextureModeField,  &kTextureExtraFields[0], &kTextureExtraFields[1],
    &kTextureExtraFields[2], &kEnvTextureIdField, &kEnvTextureModeField,
};

// By render mode: Outline stores the wire size, its own size is not stored.
inline constexpr StoredFields<Layer> kLayerTails[] = {
    {},               // 0 ShadedFN
    {},               // 1 ShadedVN
    kWireTail,        // 2 Wireframe
    kPointTail,       // 3 Points
    {},               // 4 ShowNormals
    kTextureTail,     // 5 Textured
    kTextureEnvTail,  // 6 TexturedEnv
    kWireTail,        // 7 Outline
    {},               // 8 LightsEnable
    {},               // 9 LightsDisable
};
static_assert(std::size(kLayerTails) == kRenderModeCount);

// The bytes a layer stores after its head: none for a mode this program
// does not know.
constexpr StoredFields<Layer> layerTailOf(uint8_t renderMode) {
    return renderMode < std::size(kLayerTails) ? kLayerTails[renderMode] : StoredFields<Layer>{};
}

// The fields a file keeps only for some render modes, or (outlineSize) for
// none; the edit history keeps them beside the file's bytes.
inline constexpr const LayerField* kLayerModeFields[] = {
    &kWireSizeField,         &kPointSizeField,        &kTextureIdField,        &kTextureModeField,
    &kTextureExtraFields[0], &kTextureExtraFields[1], &kTextureExtraFields[2], &kEnvTextureIdField,
    &kEnvTextureModeField,   &kOutlineSizeField,
};

}  // namespace vorpel
