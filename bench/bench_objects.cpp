/*
 * Builds in code the objects that the benchmarks evaluate, and adds up the geometry they hold.
 * Where a stack is displaced, its texture is added first, because the Displace entry refers to it
 * by id; the entries then follow in stack order. The builders do not evaluate the stack, so a
 * caller must do that before stackGeometryBytes can count the finished meshes.
 */
#include "bench/bench_objects.h"

#include <utility>

#include "bench/bench_textures.h"
#include "tests/support/object_recipes.h"

namespace vorpel::bench {

namespace {

using namespace recipes;

uint8_t addCloudsTexture(CModelObject& object, uint16_t size) {
    return addTexture(object, makeCloudsTexture(size));
}

Layer layer(uint8_t renderMode, uint8_t textureId) {
    Layer result = layerOf(renderMode);
    result.textureId = textureId;
    return result;
}

}  // namespace

size_t stackGeometryBytes(const CModelObject& object) {
    size_t bytes = geometryBytes(object.result.liveVertexCount(), object.result.liveFaceCount());
    for (const MeshEntry& entry : object.meshStack)
        bytes += geometryBytes(entry.mesh.liveVertexCount(), entry.mesh.liveFaceCount());
    return bytes;
}

void buildDefaultSphereStack(CModelObject& object) { object.addEntry(sphereEntry(50, 50)); }

void buildLargestSphereStack(CModelObject& object) {
    const uint8_t clouds = addCloudsTexture(object, 512);
    object.addEntry(sphereEntry(499, 499));
    // Must stay the second entry: the displacement-step comparison changes
    // meshStack[1].displace.amount, flipping it between 64 and 65.
    object.addEntry(displaceEntry(clouds, 64));
    object.addEntry(
        withModifiers(cloneEntry(), {normalRecalculation(), textureMapping(SphereMapping)}));
}

void addLargestStackLayers(CModelObject& object) {
    for (uint8_t mode : {ShadedVN, Textured, Wireframe}) object.addLayer(layerOf(mode));
}

void buildDisplacedQuadStack(CModelObject& object) {
    const uint8_t clouds = addCloudsTexture(object, 256);
    object.addEntry(quadEntry(200, 200));
    object.addEntry(withModifiers(displaceEntry(clouds, 128), {normalRecalculation()}));
}

void buildExampleObject(CModelObject& object) {
    TextureLibrary library;
    buildMixedLibrary(library);
    // A rock's textures: clouds, cracked stone, a glow and a logo.
    for (uint32_t id : {0u, 1u, 3u, 5u}) object.textures.textures.push_back(library.textures[id]);
    // buildMixedLibrary leaves pixels ungenerated, so they are made here, for the four copied
    // textures alone. Their positions in this object are 0 to 3, whatever their ids were in the
    // mixed library.
    object.textures.GenerateAll();

    object.addEntry(sphereEntry(60, 40));
    object.addEntry(displaceEntry(0, 96));
    object.addEntry(
        withModifiers(cloneEntry(), {normalRecalculation(), textureMapping(SphereMapping)}));

    object.addLayer(layer(ShadedVN, 0));
    object.addLayer(layer(Textured, 1));
    object.addLayer(layer(Outline, 0));
}

}  // namespace vorpel::bench
