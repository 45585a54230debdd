/*
 * Captures an object by value before an operation and checks a second capture against it
 * afterwards, through gtest expectations. snapshotObject walks the layers, the mesh stack, the
 * texture list and the result, passing meshes to snapshotMesh; expectSameObject walks two captures
 * in that same order. Both captures should come from the same live object, since array addresses
 * and library pointers are compared too, and an equal copy with its own arrays would differ.
 */
#pragma once
// A field-by-field copy of an object, to show that a failed load or save
// changed nothing at all (geometry arrays are compared by address and content).

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "model/model_object.h"

namespace vorpel::testing {

// The two addresses own nothing and are only compared, never dereferenced, so a snapshot may
// outlive the mesh it describes. The byte vectors are copies of their own.
struct MeshSnapshot {
    uint32_t vertexCount = 0, faceCount = 0;
    Vec3 boundsMax{}, boundsMin{};
    uint8_t mappingType = 0, uOffset = 0, vOffset = 0;
    const Vertex* verticesAddress = nullptr;
    const Face* facesAddress = nullptr;
    std::vector<uint8_t> vertexBytes, faceBytes;
};

inline MeshSnapshot snapshotMesh(const Mesh& mesh) {
    MeshSnapshot s;
    s.vertexCount = mesh.vertexCount;
    s.faceCount = mesh.faceCount;
    s.boundsMax = mesh.boundsMax;
    s.boundsMin = mesh.boundsMin;
    s.mappingType = mesh.mappingType;
    s.uOffset = mesh.uOffset;
    s.vOffset = mesh.vOffset;
    s.verticesAddress = mesh.vertices.get();
    s.facesAddress = mesh.faces.get();
    // A null array leaves the byte vector empty while the count is still recorded. Otherwise the
    // array must hold at least vertexCount elements, as that many are read.
    if (mesh.vertices) {
        const auto* p = reinterpret_cast<const uint8_t*>(mesh.vertices.get());
        s.vertexBytes.assign(p, p + sizeof(Vertex) * mesh.vertexCount);
    }
    if (mesh.faces) {
        const auto* p = reinterpret_cast<const uint8_t*>(mesh.faces.get());
        s.faceBytes.assign(p, p + sizeof(Face) * mesh.faceCount);
    }
    return s;
}

inline void expectSameMesh(const MeshSnapshot& a, const MeshSnapshot& b, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(a.vertexCount, b.vertexCount);
    EXPECT_EQ(a.faceCount, b.faceCount);
    // Compares bytes rather than values, so a floating-point NaN would match itself and 0.0 would
    // differ from -0.0.
    EXPECT_EQ(0, std::memcmp(&a.boundsMax, &b.boundsMax, sizeof(Vec3)));
    EXPECT_EQ(0, std::memcmp(&a.boundsMin, &b.boundsMin, sizeof(Vec3)));
    EXPECT_EQ(a.mappingType, b.mappingType);
    EXPECT_EQ(a.uOffset, b.uOffset);
    EXPECT_EQ(a.vOffset, b.vOffset);
    // The address shows an array replaced by an equal one, the bytes show one overwritten in
    // place; either check alone would miss the other case.
    EXPECT_EQ(a.verticesAddress, b.verticesAddress);
    EXPECT_EQ(a.facesAddress, b.facesAddress);
    EXPECT_EQ(a.vertexBytes, b.vertexBytes);
    EXPECT_EQ(a.faceBytes, b.faceBytes);
}

struct EntrySnapshot {
    int8_t kind = 0;
    std::string name, description;
    SphereParams sphere;
    QuadParams quad;
    DisplaceParams displace;
    std::deque<MeshModifier> modifiers;
    const TextureLibrary* textures = nullptr;
    MeshSnapshot mesh;
};

struct TextureSnapshot {
    std::vector<TextureOp> recipe;
    uint16_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint32_t glName = 0;
};

struct ObjectSnapshot {
    std::deque<Layer> layers;
    std::vector<EntrySnapshot> entries;
    std::vector<TextureSnapshot> textures;
    MeshSnapshot result;
};

inline ObjectSnapshot snapshotObject(const CModelObject& object) {
    ObjectSnapshot s;
    s.layers = object.layers;
    for (const MeshEntry& e : object.meshStack) {
        // The braces fill EntrySnapshot in declaration order, so a field added or moved there must
        // be added or moved here.
        s.entries.push_back({e.kind, e.name, e.description, e.sphere, e.quad, e.displace,
                             e.modifiers, e.textures, snapshotMesh(e.mesh)});
    }
    for (const Texture& t : object.textures.textures) {
        s.textures.push_back(
            {t.recipe, t.image.width, t.image.height, t.image.pixels, t.image.glName});
    }
    s.result = snapshotMesh(object.result);
    return s;
}

inline void expectSameObject(const ObjectSnapshot& a, const ObjectSnapshot& b) {
    // ASSERT leaves this function on a size mismatch, which keeps the loop below from indexing
    // past the shorter list; the calling test carries on.
    ASSERT_EQ(a.layers.size(), b.layers.size());
    for (size_t i = 0; i < a.layers.size(); ++i)
        EXPECT_EQ(a.layers[i], b.layers[i]) << "layer " << i;
    ASSERT_EQ(a.entries.size(), b.entries.size());
    for (size_t i = 0; i < a.entries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const EntrySnapshot& x = a.entries[i];
        const EntrySnapshot& y = b.entries[i];
        EXPECT_EQ(x.kind, y.kind);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.description, y.description);
        EXPECT_EQ(x.sphere, y.sphere);
        EXPECT_EQ(x.quad, y.quad);
        EXPECT_EQ(x.displace, y.displace);
        EXPECT_EQ(x.modifiers, y.modifiers);
        EXPECT_EQ(x.textures, y.textures);
        expectSameMesh(x.mesh, y.mesh, "entry mesh");
    }
    ASSERT_EQ(a.textures.size(), b.textures.size());
    for (size_t i = 0; i < a.textures.size(); ++i) {
        SCOPED_TRACE("texture " + std::to_string(i));
        EXPECT_EQ(a.textures[i].recipe, b.textures[i].recipe);
        EXPECT_EQ(a.textures[i].width, b.textures[i].width);
        EXPECT_EQ(a.textures[i].height, b.textures[i].height);
        EXPECT_EQ(a.textures[i].pixels, b.textures[i].pixels);
        EXPECT_EQ(a.textures[i].glName, b.textures[i].glName);
    }
    expectSameMesh(a.result, b.result, "result");
}

}  // namespace vorpel::testing
