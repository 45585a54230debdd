/* vp_features.h: which features this build of the player contains, decided
 * here and nowhere else.
 *
 * By default everything is in. A demo that defines VP_ONLY_FEATURES (the
 * header `vorpel-cli features FILE.QDO` prints does) gets only the VP_USE_*
 * it defines; an object that uses anything else is refused with
 * VP_ERR_FEATURE. Kinds the modeler itself does not know (an op code 20, a
 * render mode 12) are no feature: they do nothing, in every build, as in the
 * modeler. VP_NO_TEXT leaves the Text generator out of any build.
 */
#ifndef VP_FEATURES_H
#define VP_FEATURES_H

/* The header `vorpel-cli features` printed: -DVP_FEATURES_HEADER='"rock.h"'. */
#ifdef VP_FEATURES_HEADER
#include VP_FEATURES_HEADER
#endif

#ifndef VP_ONLY_FEATURES
#define VP_USE_GENERATOR_SOLID 1
#define VP_USE_GENERATOR_NOISE 1
#define VP_USE_GENERATOR_CLOUDS 1
#define VP_USE_GENERATOR_CELLS 1
#define VP_USE_GENERATOR_PLASMA 1
#define VP_USE_GENERATOR_RADIAL_GLOW 1
#define VP_USE_GENERATOR_WAVES 1
#define VP_USE_GENERATOR_TEXT 1
#define VP_USE_GENERATOR_XOR_PATTERN 1
#define VP_USE_FILTER_GREYSCALE 1
#define VP_USE_FILTER_POLAR 1
#define VP_USE_FILTER_BLUR_DIAMOND 1
#define VP_USE_FILTER_MOTION_BLUR 1
#define VP_USE_FILTER_EDGE_DIAGONAL 1
#define VP_USE_FILTER_EDGE_DETECT 1
#define VP_USE_FILTER_SHARPEN 1
#define VP_USE_FILTER_SHARPEN_WIDE 1
#define VP_USE_FILTER_EDGE_INVERT 1
#define VP_USE_FILTER_EMBOSS 1
#define VP_USE_FILTER_EMBOSS_WIDE 1
#define VP_USE_FILTER_BOX_BLUR 1
#define VP_USE_FILTER_BOX_BLUR_WIDE 1
#define VP_USE_FILTER_CUSTOM_KERNEL 1
#define VP_USE_BLEND_ADD 1
#define VP_USE_BLEND_SUBTRACT 1
#define VP_USE_BLEND_AVERAGE 1
#define VP_USE_BLEND_MULTIPLY 1
#define VP_USE_BLEND_DARKEN 1
#define VP_USE_BLEND_LIGHTEN 1
#define VP_USE_BLEND_MAGNITUDE 1
#define VP_USE_BLEND_AND 1
#define VP_USE_BLEND_OR 1
#define VP_USE_BLEND_XOR 1
#define VP_USE_ENTRY_SPHERE 1
#define VP_USE_ENTRY_QUAD 1
#define VP_USE_ENTRY_DISPLACE 1
#define VP_USE_ENTRY_CLONE 1
#define VP_USE_MODIFIER_NORMALS 1
#define VP_USE_MODIFIER_MAPPING 1
#define VP_USE_MAPPING_SPHERE 1
#define VP_USE_MAPPING_LINEAR_X 1
#define VP_USE_MAPPING_LINEAR_Y 1
#define VP_USE_MAPPING_LINEAR_Z 1
#define VP_USE_RENDER_SHADED_FN 1
#define VP_USE_RENDER_SHADED_VN 1
#define VP_USE_RENDER_WIREFRAME 1
#define VP_USE_RENDER_POINTS 1
#define VP_USE_RENDER_SHOW_NORMALS 1
#define VP_USE_RENDER_TEXTURED 1
#define VP_USE_RENDER_TEXTURED_ENV 1
#define VP_USE_RENDER_OUTLINE 1
#define VP_USE_RENDER_LIGHTS_ENABLE 1
#define VP_USE_RENDER_LIGHTS_DISABLE 1
#endif

#ifdef VP_NO_TEXT
#undef VP_USE_GENERATOR_TEXT
#endif

/* What the generators themselves use: their own mapping, and the normals. */
#if defined(VP_USE_ENTRY_SPHERE) && !defined(VP_USE_MAPPING_SPHERE)
#define VP_USE_MAPPING_SPHERE 1
#endif
#if defined(VP_USE_ENTRY_QUAD) && !defined(VP_USE_MAPPING_LINEAR_X)
#define VP_USE_MAPPING_LINEAR_X 1
#endif
#if defined(VP_USE_ENTRY_SPHERE) || defined(VP_USE_ENTRY_QUAD) || defined(VP_USE_MODIFIER_NORMALS)
#define VP_USE_NORMALS 1
#endif
#if defined(VP_USE_MAPPING_LINEAR_X) || defined(VP_USE_MAPPING_LINEAR_Y) || \
    defined(VP_USE_MAPPING_LINEAR_Z)
#define VP_USE_MAPPING_LINEAR 1
#endif
#if defined(VP_USE_FILTER_BLUR_DIAMOND) || defined(VP_USE_FILTER_MOTION_BLUR) ||  \
    defined(VP_USE_FILTER_EDGE_DIAGONAL) || defined(VP_USE_FILTER_EDGE_DETECT) || \
    defined(VP_USE_FILTER_SHARPEN) || defined(VP_USE_FILTER_SHARPEN_WIDE) ||      \
    defined(VP_USE_FILTER_EDGE_INVERT) || defined(VP_USE_FILTER_EMBOSS) ||        \
    defined(VP_USE_FILTER_EMBOSS_WIDE) || defined(VP_USE_FILTER_BOX_BLUR) ||      \
    defined(VP_USE_FILTER_BOX_BLUR_WIDE) || defined(VP_USE_FILTER_CUSTOM_KERNEL)
#define VP_USE_CONVOLUTION 1
#endif

#endif /* VP_FEATURES_H */
