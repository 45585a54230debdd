// vorpel-make-examples DIR: writes the example files into DIR, which must
// hold the texture recipes (showcase.qdl.txt, textures.qdl.txt):
//   showcase.qdl, textures.qdl   the shipped libraries, built from their recipes
//   rock.qdo, planet.qdo, terrain.qdo, orb.qdo, morph.qdo, debug.qdo
//                                the gallery, each object taking the few
//                                showcase textures it needs
//   bare-sphere.qdo              a displaced sphere without textures, for a
//                                library of one's own (vorpel-cli --library)
// They are built through the same records and writers as the editor's own
// files, so they change only when the recipes below or the file formats do.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "fileio/atomic_file.h"
#include "fileio/object_file.h"
#include "fileio/whole_file_reader.h"
#include "tests/support/object_recipes.h"
#include "texture/qdl_codec.h"
#include "texture/qdl_text.h"

namespace vorpel {
namespace {

using namespace recipes;

// Texture ids in the showcase library (see the comments of its recipe).
constexpr uint32_t kRockColour = 0;
constexpr uint32_t kRockHeight = 1;
constexpr uint32_t kGasGiant = 2;
constexpr uint32_t kSkyHighlight = 3;
constexpr uint32_t kTerrainHeight = 4;
constexpr uint32_t kTerrainColour = 5;
constexpr uint32_t kCityCells = 12;

// Appends copies of the showcase textures ids, in that order: the object's
// texture 0 is the first of them.
void takeTextures(CModelObject& object, const TextureLibrary& showcase,
                  std::initializer_list<uint32_t> ids) {
    for (uint32_t id : ids) {
        Texture& texture = object.textures.textures.emplace_back();
        texture.SetSize(showcase.texture(id).image.width, showcase.texture(id).image.height);
        texture.recipe = showcase.texture(id).recipe;
    }
}

// A displacement along the normals, followed by new normals (and mapping,
// when given) so that light and textures follow the new shape.
MeshEntry displace(uint8_t textureId, uint8_t amount, uint8_t mapping = 0) {
    MeshEntry entry = displaceEntry(textureId, amount);
    entry.addModifier(normalRecalculation());
    if (mapping != 0) entry.addModifier(textureMapping(mapping));
    return entry;
}

Layer layer(uint8_t renderMode, uint8_t red = 200, uint8_t green = 200, uint8_t blue = 200) {
    Layer result = layerOf(renderMode);
    result.color[0] = red;
    result.color[1] = green;
    result.color[2] = blue;
    if (renderMode < Outline) result.textureExtra[0] = 10;  // as the control panel adds layers
    return result;
}

Layer additive(Layer result) {
    result.blendSrc = gl::kOne;
    result.blendDst = gl::kOne;
    return result;
}

Layer textured(uint8_t textureId) {
    Layer result = layer(Textured);
    result.textureId = textureId;
    result.textureMode = 0;  // modulate: the light shades the texture
    return result;
}

// The enlarged copy's back faces only: culling the GL front faces (the
// meshes wind clockwise, GL's front is counter-clockwise) leaves the far
// side of the shell, which shows round the object as a rim and stays hidden
// behind it everywhere else.
Layer outline(uint8_t size, uint8_t red, uint8_t green, uint8_t blue) {
    Layer result = layer(Outline, red, green, blue);
    result.outlineSize = size;
    result.cullFace = gl::kBack;
    return result;
}

// A lumpy sandstone rock with a flat orange rim, bright against the
// preview's black background.
void buildRock(CModelObject& object, const TextureLibrary& showcase) {
    takeTextures(object, showcase, {kRockHeight, kRockColour});
    object.addEntry(sphereEntry(40, 30));
    object.addEntry(displace(0, 44, SphereMapping));
    Layer surface = textured(1);
    surface.color[0] = surface.color[1] = surface.color[2] = 255;  // the texture at full light
    object.addLayer(surface);
    object.addLayer(layer(LightsDisable));
    object.addLayer(outline(6, 255, 170, 70));
}

// A banded gas giant: its texture modulated by the light, a sphere-mapped
// highlight added on top, and a thin additive halo.
void buildPlanet(CModelObject& object, const TextureLibrary& showcase) {
    takeTextures(object, showcase, {kGasGiant, kSkyHighlight});
    object.addEntry(sphereEntry(48, 32));
    Layer surface = layer(TexturedEnv);
    surface.textureId = 0;
    surface.textureMode = 0;  // modulate
    surface.color[0] = surface.color[1] = surface.color[2] = 255;
    surface.envTextureId = 1;
    surface.envTextureMode = kTextureModeAdd;
    object.addLayer(surface);
    object.addLayer(layer(LightsDisable));
    object.addLayer(additive(outline(4, 40, 60, 110)));
}

// Hills from a height map over a flat grid, coloured by a linear mapping
// from above, with a faint additive contour wireframe.
void buildTerrain(CModelObject& object, const TextureLibrary& showcase) {
    takeTextures(object, showcase, {kTerrainHeight, kTerrainColour});
    object.addEntry(quadEntry(64, 64, 255, 255));
    object.addEntry(displace(0, 110));
    MeshEntry mapped = cloneEntry();
    mapped.addModifier(textureMapping(LinearZ));
    object.addEntry(mapped);
    Layer ground = textured(1);
    ground.color[0] = ground.color[1] = ground.color[2] = 255;
    object.addLayer(ground);
    object.addLayer(layer(LightsDisable));
    Layer wire = additive(layer(Wireframe, 10, 40, 10));
    wire.wireSize = 1;
    object.addLayer(wire);
}

// A wireframe globe that glows: light off, two additive wire passes (a wide
// dim one under a thin bright one) and the vertices as sparks.
void buildOrb(CModelObject& object, const TextureLibrary&) {
    object.addEntry(sphereEntry(24, 16));
    object.addLayer(layer(LightsDisable));
    Layer glow = additive(layer(Wireframe, 20, 50, 120));
    glow.wireSize = 5;
    object.addLayer(glow);
    Layer wire = additive(layer(Wireframe, 90, 160, 255));
    wire.wireSize = 1;
    object.addLayer(wire);
    Layer sparks = additive(layer(Points, 255, 230, 180));
    sparks.pointSize = 4;
    object.addLayer(sparks);
}

// Four stages for the slider: a sphere, held by a clone, swells into a
// crystal, held again by a clone. Each clone makes the slider rest on its
// shape for a stretch before the next change.
void buildMorph(CModelObject& object, const TextureLibrary& showcase) {
    takeTextures(object, showcase, {kCityCells});
    object.addEntry(sphereEntry(36, 28));
    object.addEntry(cloneEntry());
    object.addEntry(displace(0, 120));
    object.addEntry(cloneEntry());
    // Vertex normals: the slider blends them with the positions, while face
    // normals stay those of the last stage.
    object.addLayer(layer(ShadedVN, 120, 200, 255));
    Layer wire = additive(layer(Wireframe, 40, 40, 80));
    wire.wireSize = 1;
    object.addLayer(wire);
}

// What the mesh is made of: shaded faces, every vertex as a point and every
// vertex normal as a short line, over a coarse lumpy sphere.
void buildDebug(CModelObject& object, const TextureLibrary& showcase) {
    takeTextures(object, showcase, {kRockHeight});
    object.addEntry(sphereEntry(20, 14));
    object.addEntry(displace(0, 60));
    object.addLayer(layer(ShadedVN, 150, 150, 170));
    object.addLayer(layer(LightsDisable));
    Layer points = layer(Points, 255, 220, 60);
    points.pointSize = 5;
    object.addLayer(points);
    object.addLayer(layer(ShowNormals, 60, 220, 255));
}

// A sphere displaced and textured by texture 0 of whatever library is given
// to it; with none of its own it shows a plain sphere.
void buildBareSphere(CModelObject& object, const TextureLibrary&) {
    // Projected from the front (+z), so that the texture reads the right way
    // round on the lit side; displacing keeps the coordinates on the letters.
    MeshEntry base = sphereEntry(128, 96);
    base.addModifier(textureMapping(LinearX));
    object.addEntry(base);
    object.addEntry(displace(0, 16));
    object.addLayer(textured(0));
}

bool readRecipe(std::string& text, const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (readWholeFile(bytes, path, 1u << 24, &reason) != FileReadStatus::Read) {
        std::fprintf(stderr, "vorpel-make-examples: %s\n", reason.c_str());
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

bool buildLibrary(TextureLibrary& library, const std::string& recipePath) {
    std::string text;
    if (!readRecipe(text, recipePath)) return false;
    RecipeError error;
    if (BuildLibraryFromText(library, text, error)) return true;
    std::fprintf(stderr, "vorpel-make-examples: %s:%zu: %s\n", recipePath.c_str(), error.line,
                 error.message.c_str());
    return false;
}

bool saveLibrary(const std::string& path, const TextureLibrary& library) {
    std::vector<uint8_t> stream;
    std::string reason;
    if (!WriteLibrary(library, stream))
        reason = "the library cannot be stored";
    else if (writeFileAtomically(path, stream, &reason))
        return true;
    std::fprintf(stderr, "vorpel-make-examples: %s: %s\n", path.c_str(), reason.c_str());
    return false;
}

using Build = void (*)(CModelObject&, const TextureLibrary&);

bool saveObject(const std::string& path, Build build, const TextureLibrary& showcase) {
    CModelObject object;
    build(object, showcase);
    ObjectFile file(path, object);
    if (file.saveFile()) return true;
    std::fprintf(stderr, "vorpel-make-examples: %s: %s\n", path.c_str(),
                 file.errorMessage().c_str());
    return false;
}

struct Example {
    const char* file;
    Build build;
};

constexpr Example kExamples[] = {
    {"rock.qdo", buildRock},
    {"planet.qdo", buildPlanet},
    {"terrain.qdo", buildTerrain},
    {"orb.qdo", buildOrb},
    {"morph.qdo", buildMorph},
    {"debug.qdo", buildDebug},
    {"bare-sphere.qdo", buildBareSphere},
};

bool makeAll(const std::string& folder) {
    TextureLibrary showcase;
    TextureLibrary small;
    if (!buildLibrary(showcase, folder + "/showcase.qdl.txt") ||
        !buildLibrary(small, folder + "/textures.qdl.txt") ||
        !saveLibrary(folder + "/showcase.qdl", showcase) ||
        !saveLibrary(folder + "/textures.qdl", small)) {
        return false;
    }
    for (const Example& example : kExamples) {
        if (!saveObject(folder + "/" + example.file, example.build, showcase)) return false;
    }
    return true;
}

}  // namespace
}  // namespace vorpel

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorpel-make-examples DIR\n");
        return 1;
    }
    return vorpel::makeAll(argv[1]) ? 0 : 1;
}
