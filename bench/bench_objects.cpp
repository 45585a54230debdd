#include "bench/bench_objects.h"

#include <utility>

#include "bench/bench_textures.h"

namespace vorpel::bench {

namespace {

MeshEntry sphereEntry(uint16_t segments, uint16_t rings) {
    MeshEntry entry;
    entry.kind = BaseSphere;
    entry.sphere.segments = segments;
    entry.sphere.rings = rings;
    return entry;
}

MeshEntry quadEntry(uint8_t columns, uint8_t rows) {
    MeshEntry entry;
    entry.kind = BaseQuad;
    entry.quad.columns = columns;
    entry.quad.rows = rows;
    return entry;
}

MeshEntry displaceEntry(uint8_t textureId, uint8_t amount) {
    MeshEntry entry;
    entry.kind = Displace;
    entry.displace = {0, textureId, amount};
    return entry;
}

MeshEntry cloneEntry() {
    MeshEntry entry;
    entry.kind = CloneMesh;
    return entry;
}

MeshModifier normalRecalculation() { return MeshModifier{}; }

MeshModifier sphereMapping() {
    MeshModifier modifier;
    modifier.kind = TextureMapping;
    modifier.mappingType = SphereMapping;
    return modifier;
}

uint8_t addCloudsTexture(CModelObject& object, uint16_t size) {
    object.textures.textures.push_back(makeCloudsTexture(size));
    return static_cast<uint8_t>(object.textures.count() - 1);
}

Layer layer(uint8_t renderMode, uint8_t textureId) {
    Layer result;
    result.renderMode = renderMode;
    result.name = renderModeLabel(renderMode);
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
    object.addEntry(displaceEntry(clouds, 64));
    MeshEntry clone = cloneEntry();
    clone.addModifier(normalRecalculation());
    clone.addModifier(sphereMapping());
    object.addEntry(clone);
}

void buildDisplacedQuadStack(CModelObject& object) {
    const uint8_t clouds = addCloudsTexture(object, 256);
    object.addEntry(quadEntry(200, 200));
    MeshEntry displace = displaceEntry(clouds, 128);
    displace.addModifier(normalRecalculation());
    object.addEntry(displace);
}

void buildExampleObject(CModelObject& object) {
    TextureLibrary library;
    buildMixedLibrary(library);
    // A rock's textures: clouds, cracked stone, a glow and a logo.
    for (uint32_t id : {0u, 1u, 3u, 5u}) object.textures.textures.push_back(library.textures[id]);
    object.textures.GenerateAll();

    object.addEntry(sphereEntry(60, 40));
    object.addEntry(displaceEntry(0, 96));
    MeshEntry clone = cloneEntry();
    clone.addModifier(normalRecalculation());
    clone.addModifier(sphereMapping());
    object.addEntry(clone);

    object.addLayer(layer(ShadedVN, 0));
    object.addLayer(layer(Textured, 1));
    object.addLayer(layer(Outline, 0));
}

}  // namespace vorpel::bench
