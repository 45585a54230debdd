// The glTF exporter on meshes no QDO file produces: values glTF forbids are
// replaced and reported, faces that name missing vertices are refused.
#include "fileio/gltf_export.h"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "model/model_object.h"
#include "model/stack_evaluation.h"
#include "tests/support/object_recipes.h"

namespace vorpel {
namespace {

// A 3 x 2 quad, evaluated.
void quadObject(CModelObject& object) {
    object.addEntry(recipes::quadEntry(3, 2, 100, 100));
    object.addLayer(Layer());
    // ASSERT_TRUE needs a function returning void, which is why the object is filled through a
    // reference. Evaluation builds the mesh stack that the tests then alter.
    ASSERT_TRUE(regenerateAll(object));
}

// Follows the accessor to its buffer view and copies the values out as one flat list. It assumes
// tightly packed float components and ignores any stride; a missing attribute makes at() throw.
std::vector<float> attribute(const tinygltf::Model& model, const char* name) {
    const tinygltf::Accessor& accessor =
        model.accessors.at(model.meshes.at(0).primitives.at(0).attributes.at(name));
    const tinygltf::BufferView& view = model.bufferViews.at(accessor.bufferView);
    std::vector<float> values(accessor.count * tinygltf::GetNumComponentsInType(accessor.type));
    std::memcpy(values.data(),
                model.buffers.at(0).data.data() + view.byteOffset + accessor.byteOffset,
                values.size() * sizeof(float));
    return values;
}

bool mentions(const GltfExportReport& report, const char* text) {
    for (const std::string& note : report.notes) {
        if (note.find(text) != std::string::npos) return true;
    }
    return false;
}

TEST(GltfExport, NonFiniteValuesAndMissingNormalsAreMadeValidAndReported) {
    CModelObject object;
    quadObject(object);
    // The damage is done after evaluation, because evaluating again would rebuild the mesh. The
    // exporter takes its geometry from this last mesh of the stack.
    Mesh& last = object.meshStack.back().mesh;
    last.writableVertices()[1].position.x = std::numeric_limits<float>::quiet_NaN();
    last.writableVertices()[2].u = std::numeric_limits<float>::infinity();
    last.writableVertices()[3].normal = {0.0f, 0.0f, 0.0f};
    // This normal has length 5, so it is scaled to (0, 0.6, 0.8). Together with the zero normal
    // above it makes the two reported normals.
    last.writableVertices()[4].normal = {0.0f, 3.0f, 4.0f};

    std::vector<uint8_t> bytes;
    GltfExportReport report;
    std::string error;
    ASSERT_TRUE(exportGltf(bytes, report, object, GltfContainer::Binary, error)) << error;
    EXPECT_TRUE(mentions(report, "2 non-finite values are written as 0")) << report.notes.size();
    EXPECT_TRUE(mentions(report, "2 vertex normals"));

    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string warning;
    ASSERT_TRUE(loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(),
                                            static_cast<unsigned>(bytes.size())))
        << error;
    const std::vector<float> positions = attribute(model, "POSITION");
    const std::vector<float> normals = attribute(model, "NORMAL");
    const std::vector<float> uvs = attribute(model, "TEXCOORD_0");
    // Positions and normals hold three floats per vertex and texture coordinates two. Index 3 is
    // therefore x of vertex 1, uvs[4] is u of vertex 2, and normals start at 9 for vertex 3 and 12
    // for vertex 4.
    EXPECT_EQ(positions[3], 0.0f);
    EXPECT_EQ(uvs[4], 0.0f);
    EXPECT_EQ(normals[9 + 2], 1.0f);  // none becomes +Z
    EXPECT_FLOAT_EQ(normals[12 + 1], 0.6f);
    EXPECT_FLOAT_EQ(normals[12 + 2], 0.8f);
    // An ordinary value must come through exactly, showing that the replacements touch only what
    // needs them.
    EXPECT_EQ(positions[0], last.vertices[0].position.x);
}

TEST(GltfExport, RefusesWhatNoValidFileCanHold) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(CModelObject&);
        const char* reason;
    };
    // The 3 x 2 quad has six vertices numbered 0 to 5, so corner value 6 is the first one out of
    // range.
    const Case cases[] = {
        {"EmptyStack", [](CModelObject& o) { o.meshStack.clear(); }, "mesh stack is empty"},
        {"NoVertices", [](CModelObject& o) { o.meshStack.back().mesh.release(); }, "no vertices"},
        {"MissingVertex",
         [](CModelObject& o) { o.meshStack.back().mesh.writableFaces()[1].corners[2] = 6; },
         "face 1 names vertex 6"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Built anew for each case, since spoiling an object cannot be undone.
        CModelObject object;
        quadObject(object);
        entry.spoil(object);
        // Old contents are put in first so that the final check proves a refused export empties
        // the output.
        std::vector<uint8_t> bytes = {1, 2, 3};
        GltfExportReport report;
        std::string error;
        EXPECT_FALSE(exportGltf(bytes, report, object, GltfContainer::Text, error));
        EXPECT_NE(error.find(entry.reason), std::string::npos) << error;
        EXPECT_TRUE(bytes.empty());
    }
}

}  // namespace
}  // namespace vorpel
