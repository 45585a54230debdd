/*
 * Draws one frame's content for an object: the light marker, the bounding box if wanted, then the
 * object's layers in order, each blended over what is already there. RenderLayers sets up the
 * light and the vertex program and passes each layer to drawLayer, which sets the common state
 * before it draws or switches lighting. GL state carries over from layer to layer, so each helper
 * undoes what would disturb the next. The camera must already be in the modelview matrix, and a
 * requested screenshot is taken last.
 */
#include "render/layer_pass.h"

#include <GL/glu.h>

#include "model/model_object.h"
#include "render/light_settings.h"
#include "render/mesh_drawer.h"
#include "render/preview_settings.h"
#include "render/screenshot.h"
#include "texture/gpu/texture_upload.h"

namespace vorpel {

namespace {

constexpr float kMarkerRadius = 0.01f;  // widened to double for GLU
constexpr int kMarkerSlices = 16;
constexpr int kMarkerStacks = 16;
// The byte-to-float divisor of the material colour is 256: 255 gives 0.99609375.
constexpr float kMaterialDivisor = 256.0f;

// The library texture a layer names, or null when the id names none or its
// texture has no GL object; such a unit draws untextured.
const TextureImage* layerTexture(const TextureLibrary& library, uint8_t id) {
    const Texture* texture = library.find(id);
    if (texture == nullptr || texture->image.uploaded == 0) {
        return nullptr;
    }
    return &texture->image;
}

// Texturing of the active unit: on with the texture bound in mode, or off.
void useTexture(const TextureImage* image, int mode) {
    if (image == nullptr) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    BindTexture(image->glName, mode);
}

void drawTextured(const CModelObject& object, const Layer& layer, const GlFunctions& gl,
                  MeshDrawer& drawer) {
    // GL keeps two separate unit selections: the first call directs texture state, the second
    // texture coordinate arrays.
    gl.activeTexture(GL_TEXTURE0_ARB);
    gl.clientActiveTexture(GL_TEXTURE0_ARB);
    useTexture(layerTexture(object.textures, layer.textureId), layer.textureMode);
    // White replaces the layer colour from setLayerState, so that with lighting off a modulating
    // texture mode shows the texels untinted.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawer.draw(object.result, MeshStream::Textured);
    glDisable(GL_TEXTURE_2D);
}

// Unit 1 keeps the layer's own envTextureMode: the mode the user picked and
// the file stores.
void drawTexturedEnv(const CModelObject& object, const Layer& layer, const GlFunctions& gl,
                     MeshDrawer& drawer) {
    gl.activeTexture(GL_TEXTURE0_ARB);
    gl.clientActiveTexture(GL_TEXTURE0_ARB);
    useTexture(layerTexture(object.textures, layer.textureId), layer.textureMode);
    gl.activeTexture(GL_TEXTURE1_ARB);
    gl.clientActiveTexture(GL_TEXTURE1_ARB);
    // Coordinate generation belongs to the active unit, so this must follow the switch to unit 1.
    // A sphere map derives S and T from the eye-space normal and view direction, which makes the
    // reflection shift as the object turns.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    useTexture(layerTexture(object.textures, layer.envTextureId), layer.envTextureMode);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawer.draw(object.result, MeshStream::Textured);
    // Unit 1 is cleared while it is still active, then unit 0 after the switch back. The shaded
    // modes disable texturing only on the active unit, so a unit 1 left on would still texture
    // them.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
    gl.activeTexture(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_2D);
}

void drawOutline(const CModelObject& object, const Layer& layer, MeshDrawer& drawer) {
    glPushMatrix();
    // Size 0 gives scale 1, the object's own size. The object grows about its origin, not along
    // its normals, and the surrounding push and pop keep the enlargement from later layers.
    const float scale = static_cast<float>(layer.outlineSize) * kLayerOutlineSize.factor + 1.0f;
    glScalef(scale, scale, scale);
    drawer.draw(object.result, MeshStream::ShadedFaceNormals);
    glPopMatrix();
}

// Blend, colour, material and culling: set for every layer, whatever its mode.
void setLayerState(const Layer& layer, float* materialDiffuse) {
    glBlendFunc(layer.blendSrc, layer.blendDst);
    glColor4ub(layer.color[0], layer.color[1], layer.color[2], layer.color[3]);
    // Only red, green and blue are written; 128 becomes 0.5. GL reads four floats from
    // materialDiffuse, so the fourth, alpha, stays whatever the context holds.
    for (int channel = 0; channel < 3; ++channel) {
        materialDiffuse[channel] = static_cast<float>(layer.color[channel]) / kMaterialDivisor;
    }
    glMaterialfv(GL_FRONT, GL_DIFFUSE, materialDiffuse);
    // 0 means both sides are drawn; any other value goes to GL as the face to cull.
    if (layer.cullFace == 0) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(layer.cullFace);
    }
}

void drawLayer(const CModelObject& object, const Layer& layer, LayerPassContext& context) {
    setLayerState(layer, context.materialDiffuse);
    MeshDrawer& drawer = context.drawer;
    switch (layer.renderMode) {
        case ShadedFN:
            glDisable(GL_TEXTURE_2D);
            drawer.draw(object.result, MeshStream::ShadedFaceNormals);
            break;
        case ShadedVN:
            glDisable(GL_TEXTURE_2D);
            drawer.draw(object.result, MeshStream::ShadedVertexNormals);
            break;
        case Wireframe:
            glLineWidth(layer.wireSize);
            drawer.draw(object.result, MeshStream::Wireframe);
            break;
        case Points:
            glPointSize(layer.pointSize);
            drawer.draw(object.result, MeshStream::Points);
            break;
        case ShowNormals:
            drawer.draw(object.result, MeshStream::Normals);
            break;
        case Textured:
            drawTextured(object, layer, context.gl, drawer);
            break;
        case TexturedEnv:
            drawTexturedEnv(object, layer, context.gl, drawer);
            break;
        case Outline:
            drawOutline(object, layer, drawer);
            break;
        // The two light modes draw nothing. Their switch holds for the layers after them until
        // another such layer, and RenderLayers turns lighting on again before the next pass's
        // first layer.
        case LightsEnable:
            glEnable(GL_LIGHTING);
            break;
        case LightsDisable:
            glDisable(GL_LIGHTING);
            break;
        default:
            break;
    }
}

}  // namespace

void DrawLightMarker(const LightSettings& light) {
    // Unlit, so that the marker shows the light's diffuse colour as it is. Lighting is on
    // afterwards, whatever it was before.
    glDisable(GL_LIGHTING);
    glPushMatrix();
    glColor4f(light.diffuse[0], light.diffuse[1], light.diffuse[2], light.diffuse[3]);
    glTranslatef(light.position[0], light.position[1], light.position[2]);
    if (light.markerQuadric != nullptr) {
        gluSphere(light.markerQuadric, static_cast<double>(kMarkerRadius), kMarkerSlices,
                  kMarkerStacks);
    }
    glPopMatrix();
    glEnable(GL_LIGHTING);
}

void DrawBoundingBox(const float minimum[3], const float maximum[3]) {
    // Corners by (x, y, z) bits, 0 for the minimum and 1 for the maximum.
    // Five open strips of four points and one closed strip of five cover the
    // twelve edges; y = 0 is the closed face.
    static constexpr uint8_t kStrips[6][5][3] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}},
        {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
        {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}},
    };
    // Set here because a wireframe layer of an earlier pass may have left another width.
    glLineWidth(1.0f);
    glDisable(GL_LIGHTING);
    glPushMatrix();
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    for (int strip = 0; strip < 6; ++strip) {
        // The open strips leave their fifth entry zero-filled; drawing it would add a stray line
        // to the minimum corner. Strip 0 thus lacks the edge from (0, 1, 0) to (0, 0, 0), which
        // strip 2 supplies.
        const int points = strip == 5 ? 5 : 4;
        glBegin(GL_LINE_STRIP);
        for (int p = 0; p < points; ++p) {
            const uint8_t* bits = kStrips[strip][p];
            glVertex3f(bits[0] ? maximum[0] : minimum[0], bits[1] ? maximum[1] : minimum[1],
                       bits[2] ? maximum[2] : minimum[2]);
        }
        glEnd();
    }
    glPopMatrix();
    glEnable(GL_LIGHTING);
}

void RenderLayers(const CModelObject& object, LayerPassContext& context) {
    const PreviewSettings& settings = context.settings;
    // Blending stays off for the marker and the box, so both are drawn opaque.
    glDisable(GL_BLEND);
    DrawLightMarker(context.light);
    if (settings.showBounds) {
        const Mesh& mesh = object.result;
        const float minimum[3] = {mesh.boundsMin.x, mesh.boundsMin.y, mesh.boundsMin.z};
        const float maximum[3] = {mesh.boundsMax.x, mesh.boundsMax.y, mesh.boundsMax.z};
        DrawBoundingBox(minimum, maximum);
    }
    if (context.light.enabled != 0) {
        // Given again under the camera, so the light stays fixed to the object.
        const float position[4] = {context.light.position[0], context.light.position[1],
                                   context.light.position[2], 0.0f};
        // With a fourth component of 0, GL takes the position as a direction, so the light comes
        // in parallel from that side. The current modelview matrix transforms it at this call.
        glLightfv(GL_LIGHT0, GL_POSITION, position);
    }
    // Both conditions matter: without support bindProgram may be null. Enabling comes after the
    // marker and the box, so the program affects the layers alone.
    const bool programBound = settings.vertexProgramOn && context.gl.vertexPrograms;
    if (programBound) {
        glEnable(GL_VERTEX_PROGRAM_ARB);
        context.gl.bindProgram(GL_VERTEX_PROGRAM_ARB, context.vertexProgramId);
    }
    // With an empty stack no layer runs, not even one that only switches lighting, but a
    // screenshot request is still served.
    if (!object.meshStack.empty()) {
        glEnable(GL_BLEND);
        glEnable(GL_LIGHTING);
        for (const Layer& layer : object.layers) {
            drawLayer(object, layer, context);
        }
    }
    if (programBound) {
        glDisable(GL_VERTEX_PROGRAM_ARB);
    }
    // The request is cleared whatever the result, so one request makes one attempt, and the
    // outcome stays in context.screenshot.
    if (context.settings.screenshotRequest) {
        context.screenshot = SaveScreenshot(context.settings);
        context.settings.screenshotRequest = false;
    }
}

}  // namespace vorpel
