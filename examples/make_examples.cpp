// vorpel-make-examples DIR: writes the example files rock.qdo, terrain.qdo and
// textures.qdl into DIR. They are built through the same records and writers
// as the editor's own files, so they change only when the recipes below or
// the file formats do.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/atomic_file.h"
#include "fileio/object_file.h"
#include "texture/qdl_codec.h"

namespace vorpel {
namespace {

TextureOp generator(uint8_t kind, uint8_t opacity = 255, uint8_t blendMode = BlendAdd) {
    TextureOp op(kind);
    op.opacity = opacity;
    op.blendMode = blendMode;
    return op;
}

TextureOp solid(uint8_t red, uint8_t green, uint8_t blue, uint8_t opacity = 255,
                uint8_t blendMode = BlendAdd) {
    TextureOp op = generator(Solid, opacity, blendMode);
    op.solid = {red, green, blue};
    return op;
}

TextureOp clouds(uint8_t octaves, uint8_t seed, uint8_t opacity = 255,
                 uint8_t blendMode = BlendAdd) {
    TextureOp op = generator(Clouds, opacity, blendMode);
    op.clouds = {octaves, octaves, octaves, seed, seed, seed};
    return op;
}

TextureOp text(const char* characters, uint8_t x, uint8_t y, uint8_t font, uint8_t cellHeight) {
    TextureOp op = generator(Text);
    op.text.red = 255;
    op.text.green = 230;
    op.text.blue = 120;
    op.text.x = x;
    op.text.y = y;
    op.text.font = font;
    op.text.cellHeight = cellHeight;
    const size_t length = std::strlen(characters);
    std::memcpy(op.text.characters.data(), characters, length);
    op.text.length = static_cast<uint8_t>(length + 1);  // characters plus the terminator
    return op;
}

void addTexture(TextureLibrary& library, uint16_t size, std::vector<TextureOp> recipe) {
    Texture& texture = library.textures.emplace_back();
    texture.SetSize(size, size);
    texture.recipe = std::move(recipe);
}

MeshModifier normalRecalculation() {
    return {NormalRecalculation, SphereMapping, kNoOffset, kNoOffset};
}

MeshModifier textureMapping(uint8_t type) { return {TextureMapping, type, kNoOffset, kNoOffset}; }

Layer layer(uint8_t renderMode) {
    Layer result;
    result.renderMode = renderMode;
    result.name = renderModeLabel(renderMode);
    if (renderMode < Outline) result.textureExtra[0] = 10;  // as the control panel adds layers
    return result;
}

// A displaced sphere: a cloud height map pushes it out, a second texture
// colours it, and a dark outline pass frames it.
void buildRock(CModelObject& object) {
    addTexture(object.textures, 128, {clouds(5, 3), TextureOp(BoxBlur)});
    addTexture(object.textures, 256,
               {clouds(5, 11), solid(190, 160, 120, 255, BlendMultiply), TextureOp(Sharpen),
                clouds(3, 20, 90, BlendAverage)});

    MeshEntry sphere;
    sphere.kind = BaseSphere;
    sphere.sphere.segments = 40;
    sphere.sphere.rings = 30;
    MeshEntry displace;
    displace.kind = Displace;
    displace.displace = {0, 0, 90};
    displace.addModifier(normalRecalculation());
    displace.addModifier(textureMapping(SphereMapping));
    object.addEntry(sphere);
    object.addEntry(displace);

    object.addLayer(layer(LightsEnable));
    Layer textured = layer(Textured);
    textured.textureId = 1;
    textured.textureMode = 0;  // modulate: the light shades the texture
    object.addLayer(textured);
    Layer outline = layer(Outline);
    outline.color[0] = outline.color[1] = outline.color[2] = 20;
    outline.wireSize = 3;
    outline.cullFace = gl::kFront;
    object.addLayer(outline);
}

// A height field: a subdivided quad displaced by cells and clouds, with a
// shaded pass and an additive wireframe on top.
void buildTerrain(CModelObject& object) {
    TextureOp cells = generator(Cells);
    cells.cells = {0, 32, 32, 32, 5, 5, 5};
    addTexture(object.textures, 256,
               {cells, clouds(4, 9, 128, BlendAverage), TextureOp(BoxBlurWide)});

    MeshEntry quad;
    quad.kind = BaseQuad;
    quad.quad = {255, 255, 64, 64};
    MeshEntry displace;
    displace.kind = Displace;
    displace.displace = {0, 0, 120};
    displace.addModifier(normalRecalculation());
    MeshEntry clone;
    clone.kind = CloneMesh;
    clone.addModifier(textureMapping(LinearZ));
    object.addEntry(quad);
    object.addEntry(displace);
    object.addEntry(clone);

    Layer shaded = layer(ShadedVN);
    shaded.color[0] = 90;
    shaded.color[1] = 160;
    shaded.color[2] = 70;
    object.addLayer(shaded);
    Layer wire = layer(Wireframe);
    wire.color[0] = wire.color[2] = 20;
    wire.color[1] = 90;
    wire.blendSrc = gl::kOne;
    wire.blendDst = gl::kOne;
    wire.wireSize = 1;
    object.addLayer(wire);
}

// One texture per generator family, each followed by a filter.
void buildTextureLibrary(TextureLibrary& library) {
    TextureOp plasma = generator(Plasma);
    plasma.plasma.periods = 2;
    plasma.plasma.colourA[0] = 20;
    plasma.plasma.colourA[2] = 60;
    plasma.plasma.colourB[0] = 255;
    plasma.plasma.colourB[1] = 160;
    plasma.plasma.colourB[2] = 40;
    addTexture(library, 256, {plasma, TextureOp(Sharpen)});

    TextureOp cells = generator(Cells);
    cells.cells = {1, 16, 24, 32, 1, 2, 3};
    addTexture(library, 128, {cells, TextureOp(Emboss)});

    addTexture(library, 256,
               {solid(10, 20, 70), text("Vorpel", 20, 90, FontVerdana, 56), TextureOp(BoxBlur)});

    TextureOp waves = generator(Waves);
    waves.waves = {{200, 40, 0}, {0, 60, 200}, 1, 0, 3, 5};
    addTexture(library, 256, {waves, TextureOp(Polar)});

    TextureOp glow = generator(RadialGlow);
    glow.radialGlow = {255, 220, 160, 1, 0, 200, 1};
    TextureOp noise = generator(Noise, 48);
    noise.noise = {7, 11, 13};
    addTexture(library, 64, {glow, noise, TextureOp(Greyscale)});

    TextureOp pattern = generator(XorPattern);
    pattern.xorPattern = {0, 64, 128};
    TextureOp kernel(CustomKernel);
    kernel.customKernel.kernel = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    kernel.customKernel.divisor = 1;
    addTexture(library, 128, {pattern, kernel});
}

bool saveObject(const std::string& path, void (*build)(CModelObject&)) {
    CModelObject object;
    build(object);
    ObjectFile file(path, object);
    if (file.saveFile()) return true;
    std::fprintf(stderr, "vorpel-make-examples: %s: %s\n", path.c_str(),
                 file.errorMessage().c_str());
    return false;
}

bool saveLibrary(const std::string& path) {
    TextureLibrary library;
    buildTextureLibrary(library);
    std::vector<uint8_t> stream;
    std::string reason;
    if (!WriteLibrary(library, stream))
        reason = "the library cannot be stored";
    else if (writeFileAtomically(path, stream, &reason))
        return true;
    std::fprintf(stderr, "vorpel-make-examples: %s: %s\n", path.c_str(), reason.c_str());
    return false;
}

}  // namespace
}  // namespace vorpel

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorpel-make-examples DIR\n");
        return 1;
    }
    const std::string folder = argv[1];
    const bool ok = vorpel::saveObject(folder + "/rock.qdo", vorpel::buildRock) &&
                    vorpel::saveObject(folder + "/terrain.qdo", vorpel::buildTerrain) &&
                    vorpel::saveLibrary(folder + "/textures.qdl");
    return ok ? 0 : 1;
}
