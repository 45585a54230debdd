// The vertex arrays draw exactly what the immediate-mode definition of each
// stream draws: every render mode, state carried from layer to layer and from
// frame to frame, both ways in fresh contexts, compared pixel for pixel.

#include <GL/gl.h>
#include <GL/glext.h>

#include "mesh/sphere_generator.h"
#include "render/mesh_drawer.h"
#include "tests/render/gl_test_support.h"
#include "texture/gpu/texture_upload.h"

namespace vorpel::test {
namespace {

// The streams as one glBegin/glEnd block each, as the preview once drew them.
class ImmediateDrawer final : public MeshDrawer {
  public:
    // An extension function has to be looked up at run time, and its address belongs to the
    // context it came from, so each context needs its own drawer.
    explicit ImmediateDrawer(const OffscreenContext& context)
        : multiTexCoord2f_(reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(
              context.procAddress("glMultiTexCoord2fARB"))) {}

    void draw(const Mesh& mesh, MeshStream stream) override {
        const Vertex* v = mesh.vertices.get();
        switch (stream) {
            case MeshStream::ShadedFaceNormals:
            case MeshStream::Wireframe:
                glBegin(stream == MeshStream::Wireframe ? GL_LINES : GL_TRIANGLES);
                for (uint32_t f = 0; f < mesh.faceCount; ++f) {
                    const Face& face = mesh.faces[f];
                    // Passing the address of x hands GL three floats in a row, so x, y and z must
                    // stay adjacent in Vec3. The last face's normal remains current after glEnd,
                    // for the wireframe as well.
                    glNormal3fv(&face.normal.x);
                    for (uint32_t corner : face.corners) glVertex3fv(&v[corner].position.x);
                }
                glEnd();
                break;
            case MeshStream::ShadedVertexNormals:
                glBegin(GL_TRIANGLES);
                for (uint32_t f = 0; f < mesh.faceCount; ++f) {
                    for (uint32_t corner : mesh.faces[f].corners) {
                        // glVertex takes the normal current at that moment, so the normal has to
                        // come first.
                        glNormal3fv(&v[corner].normal.x);
                        glVertex3fv(&v[corner].position.x);
                    }
                }
                glEnd();
                break;
            case MeshStream::Points:
                glBegin(GL_POINTS);
                // No normal, colour or coordinates are sent here, so the points take whatever the
                // stream before them left current. The arrays must reproduce that inheritance too.
                for (uint32_t i = 0; i < mesh.vertexCount; ++i) glVertex3fv(&v[i].position.x);
                glEnd();
                break;
            case MeshStream::Normals:
                glBegin(GL_LINES);
                for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
                    const Vec3 p = v[i].position;
                    const Vec3 n = v[i].normal;
                    glVertex3f(p.x, p.y, p.z);
                    // Each line runs from the vertex to 0.2 of its normal: a vertex at the origin
                    // with normal (0, 0, 1) ends at z = 0.2. The normal only shapes the line and
                    // is not sent as GL state.
                    glVertex3f(p.x + 0.2f * n.x, p.y + 0.2f * n.y, p.z + 0.2f * n.z);
                }
                glEnd();
                break;
            case MeshStream::Textured:
                glBegin(GL_TRIANGLES);
                for (uint32_t f = 0; f < mesh.faceCount; ++f) {
                    const Face& face = mesh.faces[f];
                    // One colour serves all three corners, and the last face's colour stays
                    // current for later layers.
                    glColor4fv(face.colour);
                    for (uint32_t corner : face.corners) {
                        multiTexCoord2f_(GL_TEXTURE0_ARB, v[corner].u, v[corner].v);
                        glNormal3fv(&v[corner].normal.x);
                        glVertex3fv(&v[corner].position.x);
                    }
                }
                glEnd();
                break;
        }
    }

  private:
    PFNGLMULTITEXCOORD2FARBPROC multiTexCoord2f_;
};

// A 3 x 3 texture of distinct texels and a 2 x 2 environment texture.
void addTextures(TextureLibrary& library) {
    // The order fixes the ids: this texture becomes 0 and the environment texture 1, the numbers
    // layerOf gives its layers.
    Texture& base = library.textures.emplace_back();
    base.image.width = 3;
    base.image.height = 3;
    base.image.pixels.resize(27);
    // The cast wraps at 256, so i = 7 gives 270 - 256 = 14. As 37 is odd, all 27 bytes still
    // differ, and a swapped channel or shifted row changes the picture.
    for (size_t i = 0; i < 27; ++i) base.image.pixels[i] = static_cast<uint8_t>(37 * i + 11);
    Texture& env = library.textures.emplace_back();
    env.image.width = 2;
    env.image.height = 2;
    env.image.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 90, 90, 90};
    env.image.linearFilter = 1;
}

// The meshes drawn: a sphere with an odd face count, the same sphere pressed
// flat (its front and back faces in one plane), and the sphere beside a copy
// of itself with other texture coordinates (faces coinciding in pairs, as a
// clone re-mapped over its original).
enum class Shape { OddSphere, FlatSphere, RemappedClone };

// The table fills these fields by position, so a case that sets a later one must spell out those
// before it. A new field belongs at the end.
struct LayerSet {
    const char* name;
    std::vector<Layer> layers;
    bool vertexProgram = false;
    bool mixedFaceColours = false;
    bool clientArrays = false;  // a driver without buffer objects
    Shape shape = Shape::OddSphere;
};

// GoogleTest finds this overload through the type's namespace and prints the name in place of the
// raw bytes of the parameter.
void PrintTo(const LayerSet& set, std::ostream* out) { *out << set.name; }

// By default a layer overwrites what is there (ONE, ZERO) and culls nothing. The alpha of 200
// matters only to cases that pass a blend mode using it.
Layer layerOf(uint8_t mode, uint16_t src = gl::kOne, uint16_t dst = gl::kZero, uint16_t cull = 0) {
    Layer layer = opaqueLayer(mode, {180, 120, 60, 200});
    layer.blendSrc = src;
    layer.blendDst = dst;
    layer.cullFace = cull;
    layer.wireSize = 3;
    layer.pointSize = 4;
    layer.textureId = 0;
    layer.envTextureId = 1;
    layer.textureMode = 0;
    layer.envTextureMode = 4;
    return layer;
}

std::vector<LayerSet> layerSets() {
    Layer replaceTextured = layerOf(Textured);
    replaceTextured.textureMode = 3;
    Layer missingTexture = layerOf(TexturedEnv);
    // The library holds just ids 0 and 1, so 9 names no texture and covers a layer whose
    // environment texture is absent.
    missingTexture.envTextureId = 9;
    Layer outline = layerOf(Outline, gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kFront);
    outline.outlineSize = 20;
    return {
        {"ShadedFN", {layerOf(ShadedFN)}},
        {"ShadedVN", {layerOf(ShadedVN, gl::kOne, gl::kZero, gl::kBack)}},
        {"Wireframe", {layerOf(Wireframe)}},
        {"Points", {layerOf(Points)}},
        {"ShowNormals", {layerOf(ShowNormals)}},
        {"Textured", {replaceTextured}},
        {"TexturedEnv", {layerOf(TexturedEnv)}},
        {"Outline", {outline, layerOf(ShadedVN)}},
        // Current normal, colour and coordinates carried from one layer to the next.
        {"TexturedThenUnlitStreams",
         {layerOf(Textured), layerOf(LightsDisable), layerOf(Points), layerOf(Outline)}},
        {"EnvThenPointsAndNormals", {layerOf(TexturedEnv), layerOf(Points), layerOf(ShowNormals)}},
        {"UnlitTexturedMixedColours",
         {layerOf(LightsDisable), layerOf(Textured), layerOf(Wireframe)},
         false,
         true},
        {"AdditivePasses",
         {layerOf(ShadedVN), layerOf(Wireframe, gl::kOne, gl::kOne), missingTexture}},
        {"VertexProgram",
         {layerOf(Textured), layerOf(ShadedFN), layerOf(TexturedEnv), layerOf(Points)},
         true},
        {"ClientArrays",
         {layerOf(ShadedVN), layerOf(Wireframe, gl::kOne, gl::kOne), layerOf(TexturedEnv),
          layerOf(LightsDisable), layerOf(Textured), layerOf(Points), layerOf(ShowNormals),
          layerOf(Outline)},
         false,
         true,
         true},
        // Passes over coinciding surfaces agree on depth only when every pass
        // computes it the same way.
        {"FlatSphereShadedTexturedShaded",
         {layerOf(ShadedVN), layerOf(Textured, gl::kOne, gl::kOne),
          layerOf(ShadedVN, gl::kOne, gl::kOne)},
         false,
         false,
         false,
         Shape::FlatSphere},
        {"RemappedCloneShadedTexturedShaded",
         {layerOf(ShadedVN), layerOf(Textured, gl::kOne, gl::kOne),
          layerOf(ShadedFN, gl::kOne, gl::kOne), layerOf(ShadedVN, gl::kOne, gl::kOne)},
         false,
         false,
         false,
         Shape::RemappedClone},
    };
}

// Every vertex pressed onto z = 0: the two hemispheres' faces coincide.
void pressFlat(Mesh& mesh) {
    // Normals and texture coordinates keep their values from the sphere, so faces that now
    // coincide still differ in shade and texture. A pass that settles depth differently then shows
    // up in the pixels.
    for (uint32_t k = 0; k < mesh.vertexCount; ++k) mesh.writableVertices()[k].position.z = 0.0f;
}

// The mesh followed by a copy of its vertices with u, v moved and a copy of
// its faces naming them.
void addRemappedCopy(Mesh& mesh) {
    // The result is built in a separate mesh because the source is still read while the copy is
    // written.
    Mesh doubled;
    ASSERT_TRUE(doubled.allocate(2 * mesh.vertexCount, 2 * mesh.faceCount));
    for (uint32_t k = 0; k < mesh.vertexCount; ++k) {
        doubled.writableVertices()[k] = mesh.vertices[k];
        Vertex moved = mesh.vertices[k];
        // Coordinates from 0 to 1 are squeezed into 0.25 to 0.75 for u and mirrored for v: (0.2,
        // 0.2) becomes (0.35, 0.8).
        moved.u = moved.u * 0.5f + 0.25f;
        moved.v = 1.0f - moved.v;
        doubled.writableVertices()[mesh.vertexCount + k] = moved;
    }
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        doubled.writableFaces()[f] = mesh.faces[f];
        Face copy = mesh.faces[f];
        // The copy's vertices follow the originals, so with 100 vertices corner 7 becomes 107.
        // Only the local face changes; the source mesh keeps its corners.
        for (uint32_t& corner : copy.corners) corner += mesh.vertexCount;
        doubled.writableFaces()[mesh.faceCount + f] = copy;
    }
    // The copy has the same positions, so the old bounds still fit. They have to be right because
    // the frames are drawn with showBounds on.
    doubled.boundsMax = mesh.boundsMax;
    doubled.boundsMin = mesh.boundsMin;
    ASSERT_TRUE(copyGeometry(mesh, doubled));
}

// A sphere with an odd face count (the wireframe's last vertex unpaired) and
// the camera turned so that every side is seen.
void buildObject(CModelObject& object, bool mixedFaceColours, Shape shape) {
    SphereParams sphere;
    sphere.segments = 9;
    sphere.rings = 7;
    ASSERT_TRUE(generateSphere(object.result, sphere));
    // Only the count drops, and the last face simply stays unused. This must come before the clone
    // is added: doubling makes the count even again, so the unpaired wireframe vertex is tested
    // with the undoubled shapes.
    object.result.faceCount -= 1;
    ASSERT_EQ(object.result.faceCount % 2, 1u);
    if (shape == Shape::FlatSphere) pressFlat(object.result);
    if (shape == Shape::RemappedClone) addRemappedCopy(object.result);
    // Colours are set after the clone exists, so its faces get their own. Red steps through 0,
    // 0.5, 1 and green through quarters: face 7 gets 0.5 and 0.5. Neighbouring faces therefore
    // differ, which shows a colour taken from the wrong face.
    if (mixedFaceColours) {
        for (uint32_t f = 0; f < object.result.faceCount; ++f) {
            float* colour = object.result.writableFaces()[f].colour;
            colour[0] = static_cast<float>(f % 3) / 2.0f;
            colour[1] = static_cast<float>(f % 5) / 4.0f;
        }
    }
    object.meshStack.emplace_back();
    addTextures(object.textures);
}

// Returns both frames one after the other, 2 * 3 * 256 * 256 = 393216 bytes. Each call has its own
// context, object and renderer, so nothing passes between the two ways of drawing. The second
// frame starts from the state the first one left, which tests the carry-over between frames.
std::vector<uint8_t> renderTwoFrames(const LayerSet& set, bool immediate) {
    std::string error;
    auto context = OffscreenContext::create(kViewSize, kViewSize, error);
    EXPECT_NE(context, nullptr) << error;
    // ASSERT cannot be used in a function that returns a value. The empty result fails later in
    // the caller, by its size or by the count of drawn bytes.
    if (!context) return {};
    CModelObject object;
    buildObject(object, set.mixedFaceColours, set.shape);
    object.layers.assign(set.layers.begin(), set.layers.end());
    std::vector<uint8_t> frames;
    {
        PreviewRenderer renderer;
        EXPECT_TRUE(renderer
                        .init([&](const char* name) -> void* {
                            // Hiding this one function is enough to stand for such a driver, and
                            // init must still report ok.
                            if (set.clientArrays && std::string_view(name) == "glGenBuffersARB")
                                return nullptr;
                            return context->procAddress(name);
                        })
                        .ok);
        renderer.resize(kViewSize, kViewSize, false);
        renderer.uploadLibrary(object.textures);
        renderer.settings.vertexProgramOn = set.vertexProgram;
        renderer.settings.showBounds = true;
        // The second frame is seen from a slightly different angle. Both ways start at the same
        // angles and take the same steps, so their frames still correspond.
        renderer.settings.autoRotate = true;
        renderer.camera.angleX = 30.0f;
        renderer.camera.angleY = 40.0f;
        ImmediateDrawer immediateDrawer(*context);
        for (int frame = 0; frame < 2; ++frame) {
            if (immediate) {
                // Only the source of the vertices changes; the renderer, settings and camera are
                // set up the same for both ways.
                renderer.drawFrameWith(object, immediateDrawer);
            } else {
                renderer.drawFrame(object);
            }
            const std::vector<uint8_t> pixels =
                context->readPixels(OffscreenContext::RowOrder::BottomFirst);
            frames.insert(frames.end(), pixels.begin(), pixels.end());
        }
    }
    return frames;
}

class ImmediateEquivalenceTest : public ::testing::TestWithParam<LayerSet> {};

TEST_P(ImmediateEquivalenceTest, ArraysDrawTheImmediateModePixels) {
    const std::vector<uint8_t> arrays = renderTwoFrames(GetParam(), false);
    const std::vector<uint8_t> immediate = renderTwoFrames(GetParam(), true);
    ASSERT_EQ(arrays.size(), immediate.size());
    size_t drawn = 0;
    for (size_t i = 0; i < arrays.size(); ++i) {
        // Counts the channel bytes that are not zero, because two black pictures would also be
        // equal.
        drawn += arrays[i] != 0;
        // Stops at the first difference and splits the index for the message: i = 200000 is frame
        // 1, pixel 1130, channel 2. Rows are read bottom first, so that pixel lies in row 4 from
        // the bottom, column 106.
        ASSERT_EQ(arrays[i], immediate[i])
            << "frame " << i / (3 * kViewSize * kViewSize) << ", pixel "
            << (i / 3) % (kViewSize * kViewSize) << ", channel " << i % 3;
    }
    EXPECT_GT(drawn, size_t{1000}) << "the layers must draw something to compare";
}

// The set's name becomes the last part of the test's name, so names in layerSets() must be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(EveryRenderMode, ImmediateEquivalenceTest,
                         ::testing::ValuesIn(layerSets()),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace vorpel::test
