#include "model/stack_evaluation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/parallel_for.h"
#include "mesh/displacement.h"
#include "mesh/normal_recalculation.h"
#include "mesh/quad_generator.h"
#include "mesh/sphere_generator.h"
#include "mesh/texture_mapping.h"
#include "mesh/vertex_faces.h"
#include "model/stack_editing.h"
#include "tests/support/object_recipes.h"

namespace vorpel {
namespace {

uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

bool sameBits(const Vec3& a, const Vec3& b) {
    return bitsOf(a.x) == bitsOf(b.x) && bitsOf(a.y) == bitsOf(b.y) && bitsOf(a.z) == bitsOf(b.z);
}

void expectSameNormals(const Mesh& actual, const Mesh& expected) {
    ASSERT_EQ(actual.vertexCount, expected.vertexCount);
    for (uint32_t k = 0; k < actual.vertexCount; ++k) {
        ASSERT_TRUE(sameBits(actual.vertices[k].normal, expected.vertices[k].normal)) << k;
    }
    ASSERT_EQ(actual.faceCount, expected.faceCount);
    for (uint32_t f = 0; f < actual.faceCount; ++f) {
        ASSERT_TRUE(sameBits(actual.faces[f].normal, expected.faces[f].normal)) << f;
    }
}

void expectSameMesh(const Mesh& actual, const Mesh& expected) {
    ASSERT_EQ(actual.vertexCount, expected.vertexCount);
    ASSERT_EQ(actual.faceCount, expected.faceCount);
    for (uint32_t k = 0; k < actual.vertexCount; ++k) {
        const Vertex& a = actual.vertices[k];
        const Vertex& b = expected.vertices[k];
        ASSERT_TRUE(sameBits(a.position, b.position) && sameBits(a.normal, b.normal) &&
                    bitsOf(a.u) == bitsOf(b.u) && bitsOf(a.v) == bitsOf(b.v))
            << "vertex " << k;
    }
    for (uint32_t f = 0; f < actual.faceCount; ++f) {
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(actual.faces[f].corners[c], expected.faces[f].corners[c]) << "face " << f;
        }
        ASSERT_TRUE(sameBits(actual.faces[f].normal, expected.faces[f].normal)) << "face " << f;
        for (int c = 0; c < 4; ++c) {
            ASSERT_EQ(bitsOf(actual.faces[f].colour[c]), bitsOf(expected.faces[f].colour[c]))
                << "face " << f;
        }
    }
    EXPECT_TRUE(sameBits(actual.boundsMax, expected.boundsMax));
    EXPECT_TRUE(sameBits(actual.boundsMin, expected.boundsMin));
    EXPECT_EQ(actual.mappingType, expected.mappingType);
    EXPECT_EQ(actual.uOffset, expected.uOffset);
    EXPECT_EQ(actual.vOffset, expected.vOffset);
}

using recipes::cloneEntry;
using recipes::displaceEntry;
using recipes::sphereEntry;

// A 5 x 4 quad of the default extent.
MeshEntry quadEntry() { return recipes::quadEntry(5, 4); }

constexpr MeshModifier kNormRec = {NormalRecalculation, 0, 0, 0};

// A 16 x 16 texture whose brightness changes from texel to texel, so
// displacement bends the surface and its normals must change.
void addRampTexture(CModelObject& object) {
    Texture& texture = object.textures.textures.emplace_back();
    texture.SetSize(16, 16);
    for (size_t k = 0; k < texture.image.pixels.size(); ++k) {
        texture.image.pixels[k] = static_cast<uint8_t>(k * 37);
    }
}

// The sphere of the object's first entry, its second entry's displaced copy
// and that copy with recalculated normals and sphere mapping at the given
// offsets, then, for a stack of five, the fourth entry's displaced copy of
// that and its copy with recalculated normals: each made step by step on
// fresh meshes.
struct SteppedStages {
    Mesh sphere;
    Mesh displaced;
    Mesh recalculated;
    Mesh displacedAgain;
    Mesh recalculatedAgain;
};

void stepByStep(const CModelObject& object, uint8_t uOffset, uint8_t vOffset,
                SteppedStages& steps) {
    ASSERT_TRUE(generateSphere(steps.sphere, object.meshStack[0].sphere));
    ASSERT_TRUE(copyGeometry(steps.displaced, steps.sphere));
    displaceMesh(steps.displaced, &object.textures.textures[0].image, object.meshStack[1].displace);
    ASSERT_TRUE(copyGeometry(steps.recalculated, steps.displaced));
    recalculateNormals(steps.recalculated);
    steps.recalculated.mappingType = SphereMapping;
    steps.recalculated.uOffset = uOffset;
    steps.recalculated.vOffset = vOffset;
    applyMapping(steps.recalculated);
    if (object.entryCount() < 5) return;
    ASSERT_TRUE(copyGeometry(steps.displacedAgain, steps.recalculated));
    displaceMesh(steps.displacedAgain, &object.textures.textures[0].image,
                 object.meshStack[3].displace);
    ASSERT_TRUE(copyGeometry(steps.recalculatedAgain, steps.displacedAgain));
    recalculateNormals(steps.recalculatedAgain);
}

// Every stage of the object against its steps (see stepByStep).
void expectStagesAsTheirSteps(const CModelObject& object, const SteppedStages& steps) {
    expectSameMesh(object.meshStack[0].mesh, steps.sphere);
    expectSameMesh(object.meshStack[1].mesh, steps.displaced);
    expectSameMesh(object.meshStack[2].mesh, steps.recalculated);
    if (object.entryCount() < 5) return;
    expectSameMesh(object.meshStack[3].mesh, steps.displacedAgain);
    expectSameMesh(object.meshStack[4].mesh, steps.recalculatedAgain);
}

// Sphere, displaced, a clone with recalculated normals and sphere mapping,
// displaced again and a clone recalculating them again: each stage follows
// the one before it while that is written.
void buildFollowingStack(CModelObject& object, uint16_t side, uint8_t uOffset, uint8_t vOffset) {
    addRampTexture(object);
    object.addEntry(sphereEntry(side, side));
    object.addEntry(displaceEntry(0, 255));
    MeshEntry clone = cloneEntry();
    clone.addModifier(kNormRec);
    clone.addModifier({TextureMapping, SphereMapping, uOffset, vOffset});
    object.addEntry(clone);
    object.addEntry(displaceEntry(0, 90));
    MeshEntry cloneRecalculating = cloneEntry();
    cloneRecalculating.addModifier(kNormRec);
    object.addEntry(cloneRecalculating);
}

TEST(RegenerateAll, SphereDisplaceCloneWithNormalRecalculation) {
    CModelObject object;
    addRampTexture(object);
    object.addEntry(sphereEntry(12, 9));
    object.addEntry(displaceEntry(0, 255));
    MeshEntry clone = cloneEntry();
    clone.addModifier(kNormRec);
    object.addEntry(clone);

    ASSERT_TRUE(regenerateAll(object));

    const Mesh& sphere = object.meshStack[0].mesh;
    const Mesh& displaced = object.meshStack[1].mesh;
    const Mesh& recalculated = object.meshStack[2].mesh;
    Mesh fresh;
    ASSERT_TRUE(generateSphere(fresh, object.meshStack[0].sphere));
    expectSameMesh(sphere, fresh);
    // Displacement moves positions and keeps the sphere's normals.
    expectSameNormals(displaced, sphere);
    EXPECT_FALSE(sameBits(displaced.vertices[20].position, sphere.vertices[20].position));
    // The clone's modifier makes the normals match the moved surface.
    Mesh expected;
    ASSERT_TRUE(copyGeometry(expected, displaced));
    recalculateNormals(expected);
    expectSameMesh(recalculated, expected);
    EXPECT_FALSE(sameBits(recalculated.vertices[20].normal, displaced.vertices[20].normal));
    expectSameMesh(object.result, recalculated);
}

// The stack's fused passes (displacement during the copy, a clone's normals
// and mapping in the copy's own passes, mapping as each normal is finished) and the faces around
// each vertex that a large mesh keeps while its segments and rings stay: every stage equals the
// separate steps on fresh meshes, after a change of topology and back again too.
TEST(RegenerateAll, FusedPassesAndKeptTopologyGiveTheStepByStepValues) {
    CModelObject object;
    buildFollowingStack(object, 200, 140, 110);  // 79 600 faces: summed by gathering
    for (uint16_t segments : {200, 199, 200}) {
        SCOPED_TRACE("segments " + std::to_string(segments));
        object.meshStack[0].sphere.segments = segments;
        ASSERT_TRUE(regenerateAll(object));

        SteppedStages steps;
        stepByStep(object, 140, 110, steps);
        expectStagesAsTheirSteps(object, steps);
        expectSameMesh(object.result, steps.recalculatedAgain);
    }
}

// A sphere of more chunks than three rounds of the threads (at most the
// largest sphere): a thread's own run holds several chunks, and a chunk's
// waiting vertices are finished from the next chunk's faces once those are
// written, the run's last chunk's from a copy of them; so do the copies that
// follow it, one of them following another.
TEST(RegenerateAll, ChunksOfAThreadsOwnRunGiveTheStepByStepValues) {
    const double vertices = 3.0 * static_cast<double>(parallelThreadCount()) *
                            static_cast<double>(VertexFaces::kChunkVertices);
    const auto side = static_cast<uint16_t>(std::min(499.0, std::ceil(std::sqrt(vertices)) + 1));
    CModelObject object;
    buildFollowingStack(object, side, 30, 70);
    ASSERT_TRUE(regenerateAll(object));  // keeps the sphere's topology
    evaluateEveryEntryNextTime(object);
    ASSERT_TRUE(regenerateAll(object));

    SteppedStages steps;
    stepByStep(object, 30, 70, steps);
    expectStagesAsTheirSteps(object, steps);
}

TEST(RegenerateAll, EmptyStackLeavesResult) {
    CModelObject object;
    ASSERT_TRUE(generateQuad(object.result, QuadParams{}));
    ASSERT_TRUE(regenerateAll(object));
    EXPECT_EQ(object.result.vertexCount, 100u);
    EXPECT_NE(object.result.vertices, nullptr);
}

TEST(RegenerateAll, UnknownKindsAreSkipped) {
    CModelObject object;
    MeshEntry quad = quadEntry();
    quad.addModifier({9, 0, 0, 0});
    object.addEntry(quad);
    MeshEntry unknown;
    unknown.kind = 7;
    unknown.addModifier({0, LinearZ, 0, 0});
    object.addEntry(unknown);

    ASSERT_TRUE(regenerateAll(object));

    Mesh expected;
    ASSERT_TRUE(generateQuad(expected, object.meshStack[0].quad));
    expectSameMesh(object.meshStack[1].mesh, expected);
    expectSameMesh(object.result, expected);
}

TEST(RegenerateAll, DisplaceWithoutItsTextureMovesNothing) {
    CModelObject object;  // empty library: id 0 names nothing
    object.addEntry(quadEntry());
    object.addEntry(displaceEntry(0, 255));
    ASSERT_TRUE(regenerateAll(object));
    expectSameMesh(object.result, object.meshStack[0].mesh);

    addRampTexture(object);  // id 3 is still missing, id 0 now exists
    object.meshStack[1].displace.textureId = 3;
    ASSERT_TRUE(regenerateAll(object));
    expectSameMesh(object.result, object.meshStack[0].mesh);
    object.meshStack[1].displace.textureId = 0;
    ASSERT_TRUE(regenerateAll(object));
    EXPECT_GT(object.result.boundsMax.z, 0.0f);
}

TEST(RegenerateAll, DisplaceFirstOnEmptyGeometry) {
    CModelObject object;
    addRampTexture(object);
    object.addEntry(displaceEntry(0, 255));
    object.meshStack[0].addModifier(kNormRec);
    ASSERT_TRUE(regenerateAll(object));
    EXPECT_EQ(object.result.vertexCount, 0u);
}

TEST(RegenerateAll, MappingStateTravelsWithTheGeometry) {
    CModelObject object;
    MeshEntry quad = quadEntry();
    quad.addModifier({TextureMapping, SphereMapping, 200, 50});
    object.addEntry(quad);
    object.addEntry(cloneEntry());

    ASSERT_TRUE(regenerateAll(object));

    const Mesh& clone = object.meshStack[1].mesh;
    EXPECT_EQ(clone.mappingType, SphereMapping);
    EXPECT_EQ(clone.uOffset, 200);
    EXPECT_EQ(clone.vOffset, 50);
    // Normal (0, 0, 1): u = 0.5 + f32(200 * 0.008f) - 1, v = asin(1) / pi + 0.5 + (0.4 - 1).
    const float uOffset = static_cast<float>(200.0f * 0.008f - 1.0);
    EXPECT_EQ(clone.vertices[7].u, static_cast<float>(0.5 + uOffset));
    EXPECT_EQ(object.result.uOffset, 200);
}

// Sphere mapping reads the normals current at its place in the modifier list:
// before a recalculation it still sees the sphere's, after it the bumps'.
TEST(RegenerateAll, ModifiersRunInTheirOrder) {
    CModelObject reference;
    addRampTexture(reference);
    reference.addEntry(sphereEntry(12, 9));
    reference.addEntry(displaceEntry(0, 255));
    ASSERT_TRUE(regenerateAll(reference));
    const Mesh& displaced = reference.result;  // the sphere's normals, moved positions
    Mesh recalculated;
    ASSERT_TRUE(copyGeometry(recalculated, displaced));
    recalculateNormals(recalculated);
    Mesh mappedFromOldNormals;
    ASSERT_TRUE(copyGeometry(mappedFromOldNormals, displaced));
    applyMapping(mappedFromOldNormals);
    Mesh mappedFromNewNormals;
    ASSERT_TRUE(copyGeometry(mappedFromNewNormals, recalculated));
    applyMapping(mappedFromNewNormals);
    ASSERT_NE(bitsOf(mappedFromOldNormals.vertices[20].u),
              bitsOf(mappedFromNewNormals.vertices[20].u));

    const MeshModifier kSphereMapping = {TextureMapping, SphereMapping, 125, 125};
    struct OrderCase {
        const char* name;
        MeshModifier first, second;
        const Mesh* coordinatesFrom;
    };
    const OrderCase kOrders[] = {
        {"MappingThenNormals", kSphereMapping, kNormRec, &mappedFromOldNormals},
        {"NormalsThenMapping", kNormRec, kSphereMapping, &mappedFromNewNormals},
    };
    for (const OrderCase& c : kOrders) {
        SCOPED_TRACE(c.name);
        CModelObject object;
        addRampTexture(object);
        object.addEntry(sphereEntry(12, 9));
        MeshEntry displace = displaceEntry(0, 255);
        displace.addModifier(c.first);
        displace.addModifier(c.second);
        object.addEntry(displace);
        ASSERT_TRUE(regenerateAll(object));

        Mesh expected;
        ASSERT_TRUE(copyGeometry(expected, recalculated));
        for (uint32_t k = 0; k < expected.vertexCount; ++k) {
            expected.writableVertices()[k].u = c.coordinatesFrom->vertices[k].u;
            expected.writableVertices()[k].v = c.coordinatesFrom->vertices[k].v;
        }
        expectSameMesh(object.result, expected);
    }
}

TEST(RegenerateAll, AfterSwapRebuildsEveryStage) {
    CModelObject object;
    addRampTexture(object);
    object.addEntry(sphereEntry(10, 6));
    object.addEntry(cloneEntry());
    object.addEntry(displaceEntry(0, 128));
    ASSERT_TRUE(regenerateAll(object));
    Mesh before;
    ASSERT_TRUE(copyGeometry(before, object.result));

    swapEntries(object, 1, 2);
    EXPECT_EQ(object.meshStack[1].mesh.vertices, nullptr);
    ASSERT_TRUE(regenerateAll(object));
    // [sphere, displace, clone] ends where [sphere, clone, displace] did.
    expectSameMesh(object.result, before);
    EXPECT_NE(object.meshStack[1].mesh.vertices, nullptr);
}

void expectEmpty(const Mesh& mesh) {
    EXPECT_EQ(mesh.vertexCount, 0u);
    EXPECT_EQ(mesh.faceCount, 0u);
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.faces, nullptr);
}

// A swap leaves entries 1 and 2 with counts but no arrays; the failed
// evaluation must not leave them, or the previous result, like that.
TEST(RegenerateAll, AllocationFailureStopsAndLeavesLaterStagesEmpty) {
    CModelObject object;
    addRampTexture(object);
    object.addEntry(sphereEntry(6, 4));
    object.addEntry(cloneEntry());
    object.addEntry(displaceEntry(0, 100));
    ASSERT_TRUE(regenerateAll(object));
    swapEntries(object, 1, 2);
    ASSERT_EQ(object.meshStack[1].mesh.vertices, nullptr);
    ASSERT_NE(object.meshStack[1].mesh.vertexCount, 0u);

    // Counts that do not fit the 32-bit fields: the generator refuses them.
    object.meshStack[0].sphere.segments = 65535;
    object.meshStack[0].sphere.rings = 65535;
    EXPECT_FALSE(regenerateAll(object));

    for (uint32_t i = 0; i < object.entryCount(); ++i) {
        SCOPED_TRACE(i);
        expectEmpty(object.meshStack[i].mesh);
    }
    expectEmpty(object.result);

    // Parameters that fit again evaluate as if nothing had happened.
    object.meshStack[0].sphere.segments = 6;
    object.meshStack[0].sphere.rings = 4;
    ASSERT_TRUE(regenerateAll(object));
    EXPECT_EQ(object.result.vertexCount, 20u);
}

// A stack that a foreign file starts with an effect: the entry's input is an
// empty mesh on every evaluation, never its own output of the last one.
TEST(RegenerateAll, EffectAtIndexZeroStartsFromNothing) {
    CModelObject object;
    addRampTexture(object);
    object.addEntry(quadEntry());
    object.addEntry(displaceEntry(0, 255));
    ASSERT_TRUE(regenerateAll(object));
    // Removing the base entry directly, past the editing rules, leaves the
    // displaced quad in the entry that is now first.
    ASSERT_EQ(object.removeEntry(0), 1);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(regenerateAll(object));
        expectEmpty(object.meshStack[0].mesh);
        EXPECT_EQ(object.result.vertexCount, 0u);
        EXPECT_EQ(object.result.faceCount, 0u);
        EXPECT_EQ(object.result.boundsMax.z, -9999999.0f);
    }
}

// Re-evaluating after parameter changes that keep the counts: no value of the
// previous evaluation may survive into the new one.
TEST(RegenerateAll, ReevaluationEqualsAFreshObject) {
    auto build = [](CModelObject& object, uint8_t n1, uint8_t amount, uint8_t mappingType) {
        addRampTexture(object);
        MeshEntry sphere = sphereEntry(16, 11);
        sphere.sphere.N1 = n1;
        object.addEntry(sphere);
        object.addEntry(displaceEntry(0, amount));
        MeshEntry clone = cloneEntry();
        clone.addModifier(kNormRec);
        clone.addModifier({TextureMapping, mappingType, 100, 150});
        object.addEntry(clone);
    };
    CModelObject reused;
    build(reused, 10, 255, LinearZ);
    ASSERT_TRUE(regenerateAll(reused));
    reused.meshStack[0].sphere.N1 = 120;
    reused.meshStack[1].displace.amount = 40;
    reused.meshStack[2].modifiers[1].mappingType = SphereMapping;
    ASSERT_TRUE(regenerateAll(reused));

    CModelObject fresh;
    build(fresh, 120, 40, SphereMapping);
    ASSERT_TRUE(regenerateAll(fresh));
    for (uint32_t i = 0; i < fresh.entryCount(); ++i) {
        SCOPED_TRACE(i);
        expectSameMesh(reused.meshStack[i].mesh, fresh.meshStack[i].mesh);
    }
    expectSameMesh(reused.result, fresh.result);
}

MeshEntry withModifiers(MeshEntry entry, std::initializer_list<MeshModifier> modifiers) {
    for (const MeshModifier& modifier : modifiers) entry.addModifier(modifier);
    return entry;
}

// Entries after a generator that keeps its chunks from the last evaluation
// follow it chunk by chunk while it writes (a displacement, then a clone that
// recalculates the normals, and so on); the ones that cannot (a mapping from
// the bounds, modifiers of their own, more than a run holds) are evaluated
// after it. Every stage equals its entry evaluated on its own.
TEST(RegenerateAll, EntriesFollowingAGeneratorGiveTheirOwnValues) {
    const MeshModifier sphereMapping = {TextureMapping, SphereMapping, 140, 110};
    struct Case {
        const char* name;
        std::vector<MeshEntry> entries;
    };
    const Case cases[] = {
        {"DisplacedClonedTwice",
         {sphereEntry(200, 200), displaceEntry(0, 255),
          withModifiers(cloneEntry(), {kNormRec, sphereMapping}), displaceEntry(0, 90),
          withModifiers(cloneEntry(), {kNormRec})}},
        {"Quad",
         {recipes::quadEntry(250, 250), displaceEntry(0, 200),
          withModifiers(cloneEntry(), {kNormRec})}},
        {"CloneMappedFromTheBounds",
         {sphereEntry(200, 200), displaceEntry(0, 255),
          withModifiers(cloneEntry(), {kNormRec, {TextureMapping, LinearY, 90, 40}})}},
        {"DisplacementRecalculating",
         {sphereEntry(200, 200), withModifiers(displaceEntry(0, 255), {kNormRec}),
          withModifiers(cloneEntry(), {kNormRec})}},
        {"CloneWithMoreModifiers",
         {sphereEntry(200, 200), withModifiers(cloneEntry(), {kNormRec, sphereMapping, kNormRec}),
          displaceEntry(0, 255)}},
        {"GeneratorWithAModifierAfterAFollowedOne",
         {sphereEntry(200, 200), displaceEntry(0, 255),
          withModifiers(sphereEntry(200, 200), {kNormRec}), displaceEntry(0, 200),
          withModifiers(cloneEntry(), {kNormRec})}},
        {"MoreThanARun",
         {sphereEntry(200, 200), displaceEntry(0, 255), withModifiers(cloneEntry(), {kNormRec}),
          displaceEntry(0, 30), withModifiers(cloneEntry(), {kNormRec}), displaceEntry(0, 60)}},
    };
    // Different values on each evaluation, the same corners.
    const auto change = [](CModelObject& object, uint8_t step) {
        object.meshStack[0].sphere.N1 = static_cast<uint8_t>(60 + step);
        for (MeshEntry& entry : object.meshStack) {
            if (entry.kind == Displace)
                entry.displace.amount = static_cast<uint8_t>(entry.displace.amount + step);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CModelObject reused;
        addRampTexture(reused);
        for (const MeshEntry& entry : c.entries) reused.addEntry(entry);
        for (uint8_t step = 0; step < 3; ++step) {
            change(reused, step);
            ASSERT_TRUE(regenerateAll(reused));
        }
        // Each entry on its own, on a copy of the mesh before it.
        CModelObject steps;
        addRampTexture(steps);
        for (const MeshEntry& entry : c.entries) steps.addEntry(entry);
        for (uint8_t step = 0; step < 3; ++step) change(steps, step);
        for (uint32_t i = 0; i < steps.entryCount(); ++i) {
            SCOPED_TRACE(i);
            MeshEntry& entry = steps.meshStack[i];
            if (i > 0) {
                ASSERT_TRUE(copyGeometry(entry.mesh, steps.meshStack[i - 1].mesh));
            }
            ASSERT_TRUE(evaluateEntry(entry));
            expectSameMesh(reused.meshStack[i].mesh, entry.mesh);
        }
        expectSameMesh(reused.result, steps.meshStack.back().mesh);
    }
}

// A generator in entry 0 whose recipe and mesh are as the last evaluation
// left them keeps its mesh; any change to its recipe, or any write to or
// release of its mesh from outside, evaluates it again, to the values a fresh
// object gets.
TEST(RegenerateAll, AnUnchangedGeneratorKeepsItsMeshAndAnyChangeEvaluatesIt) {
    using Change = void (*)(CModelObject&);
    struct Case {
        const char* name;
        Change recipe;  // applied to both objects
        Change tamper;  // applied to the evaluated object's meshes only
        bool kept;
    };
    const Change none = [](CModelObject&) {};
    const Case cases[] = {
        {"Nothing", none, none, true},
        {"Segments", [](CModelObject& o) { o.meshStack[0].sphere.segments = 13; }, none, false},
        {"Exponent", [](CModelObject& o) { o.meshStack[0].sphere.N2 = 77; }, none, false},
        {"ModifierAdded",
         [](CModelObject& o) {
             o.meshStack[0].addModifier({TextureMapping, LinearX, 90, 40});
         },
         none, false},
        {"ModifierChanged", [](CModelObject& o) { o.meshStack[0].modifiers[1].uOffset = 7; }, none,
         false},
        {"KindChanged", [](CModelObject& o) { o.meshStack[0].kind = BaseQuad; }, none, false},
        {"LaterEntryChanged", [](CModelObject& o) { o.meshStack[1].displace.amount = 9; }, none,
         true},
        {"MeshReleased", none, [](CModelObject& o) { o.meshStack[0].mesh.release(); }, false},
        {"MeshOverwritten", none,
         [](CModelObject& o) {
             Mesh other;
             ASSERT_TRUE(generateQuad(other, QuadParams{}));
             ASSERT_TRUE(copyGeometry(o.meshStack[0].mesh, other));
         },
         false},
        {"EntryReassigned", none,
         [](CModelObject& o) { o.meshStack[0] = MeshEntry(o.meshStack[0]); }, false},
        {"EveryEntryAsked", none, [](CModelObject& o) { evaluateEveryEntryNextTime(o); }, false},
    };
    auto build = [](CModelObject& object) {
        addRampTexture(object);
        MeshEntry sphere = sphereEntry(16, 11);
        sphere.addModifier(kNormRec);
        sphere.addModifier({TextureMapping, SphereMapping, 100, 150});
        object.addEntry(sphere);
        object.addEntry(displaceEntry(0, 200));
        MeshEntry clone = cloneEntry();
        clone.addModifier(kNormRec);
        object.addEntry(clone);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CModelObject reused;
        build(reused);
        ASSERT_TRUE(regenerateAll(reused));
        ASSERT_TRUE(regenerateAll(reused));
        const uint64_t serial = reused.meshStack[0].mesh.contentSerial;
        c.recipe(reused);
        c.tamper(reused);
        ASSERT_TRUE(regenerateAll(reused));
        EXPECT_EQ(reused.meshStack[0].mesh.contentSerial == serial, c.kept);

        CModelObject fresh;
        build(fresh);
        c.recipe(fresh);
        ASSERT_TRUE(regenerateAll(fresh));
        for (uint32_t i = 0; i < fresh.entryCount(); ++i) {
            SCOPED_TRACE(i);
            expectSameMesh(reused.meshStack[i].mesh, fresh.meshStack[i].mesh);
        }
        expectSameMesh(reused.result, fresh.result);
    }
}

}  // namespace
}  // namespace vorpel
