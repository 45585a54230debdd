// vorpel-cli mesh --format gltf|glb: every example and a table of generated
// objects pass the Khronos glTF validator with no error and no warning, the
// asset's vertices and triangles are those of --format vmesh, and its morph
// targets and animation replay the stage slider.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

#include "cli/vmesh_writer.h"
#include "cli_run_support.h"
#include "fileio/object_file.h"
#include "model/model_object.h"
#include "tests/support/object_recipes.h"

namespace vorpel {
namespace {

namespace fs = std::filesystem;
using test::CliFolderTest;
using test::CliRun;
using test::readFileBytes;
using test::readFileText;

// Runs the command line tool on example and generated objects, reads its glTF output back with
// tinygltf and compares it number by number with vmesh dumps of the same objects. A test first
// calls exportObject, which writes both containers and one dump a stage into the test folder;
// expectAssetOfStages then decodes those files and goes on to expectKeysReplayStages when there
// are morph targets. The last stage is the base mesh, and other stages are stored as differences
// from it. The fixture gathers exported paths and stderr texts on the way, so expectValidatorClean
// has to come last.
const std::string kExamples = VORPEL_EXAMPLES_DIR;
const char* const kExampleNames[] = {"rock",  "planet", "terrain",    "orb",
                                     "morph", "debug",  "bare-sphere"};

// ---- Reading what the tool wrote --------------------------------------------

struct VmeshVertex {
    float values[8];  // position, normal, u, v
};

struct Vmesh {
    std::vector<VmeshVertex> vertices;
    std::vector<uint32_t> corners;  // three a face
};

// Takes the two counts from bytes 8 and 12, then the vertices after the header and the faces after
// the vertices. A file shorter than its header, or than its counts promise, gives an empty mesh,
// which the size comparisons in expectAssetOfStages then report.
Vmesh decodeVmesh(const std::vector<uint8_t>& bytes) {
    Vmesh mesh;
    if (bytes.size() < cli::kVmeshHeaderSize) return mesh;
    uint32_t vertexCount = 0, faceCount = 0;
    std::memcpy(&vertexCount, bytes.data() + 8, 4);
    std::memcpy(&faceCount, bytes.data() + 12, 4);
    // The counts are widened before the multiplication, so a large 32-bit count is not multiplied
    // in 32 bits and wrapped before the length check.
    const size_t facesAt = cli::kVmeshHeaderSize + size_t{vertexCount} * cli::kVmeshVertexSize;
    if (bytes.size() < facesAt + size_t{faceCount} * cli::kVmeshFaceSize) return mesh;
    mesh.vertices.resize(vertexCount);
    // One block copy fills the vector, which works as long as a vertex record is exactly the eight
    // floats of VmeshVertex, 32 bytes. A change to the record must change both.
    std::memcpy(mesh.vertices.data(), bytes.data() + cli::kVmeshHeaderSize,
                size_t{vertexCount} * cli::kVmeshVertexSize);
    mesh.corners.resize(size_t{3} * faceCount);
    // Faces are copied one by one because the records lie kVmeshFaceSize apart, while the first 12
    // bytes of each, three 32-bit corners, are what is kept.
    for (uint32_t f = 0; f < faceCount; ++f)
        std::memcpy(&mesh.corners[size_t{3} * f], bytes.data() + facesAt + f * cli::kVmeshFaceSize,
                    12);
    return mesh;
}

// A failed load is recorded here as a test failure with the loader's message; the returned flag
// lets the caller stop before it touches an unfilled model.
bool loadAsset(tinygltf::Model& model, const std::string& path) {
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    const bool binary = path.ends_with(".glb");
    const bool ok = binary ? loader.LoadBinaryFromFile(&model, &error, &warning, path)
                           : loader.LoadASCIIFromFile(&model, &error, &warning, path);
    EXPECT_TRUE(ok) << path << ": " << error;
    return ok;
}

// The pointer leads into the model's own buffer, so it is good only while the model lives. An
// index that is out of range, -1 included, makes at() throw, which ends the test as a failure. The
// view's byteStride is not applied: callers read the values as tightly packed.
const unsigned char* accessorData(const tinygltf::Model& model, int index) {
    const tinygltf::Accessor& accessor = model.accessors.at(index);
    const tinygltf::BufferView& view = model.bufferViews.at(accessor.bufferView);
    return model.buffers.at(view.buffer).data.data() + view.byteOffset + accessor.byteOffset;
}

std::vector<float> floats(const tinygltf::Model& model, int index) {
    const tinygltf::Accessor& accessor = model.accessors.at(index);
    EXPECT_EQ(accessor.componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
    // The count is in floats, not elements: 63 vertices of three components give 189 values.
    const size_t count = accessor.count * tinygltf::GetNumComponentsInType(accessor.type);
    std::vector<float> values(count);
    std::memcpy(values.data(), accessorData(model, index), count * sizeof(float));
    return values;
}

// Widens both index sizes to 32 bits, so that triangles compare directly with the dump's corners.
// Anything but unsigned short is read as four bytes an index.
std::vector<uint32_t> indices(const tinygltf::Model& model, int index) {
    const tinygltf::Accessor& accessor = model.accessors.at(index);
    const unsigned char* data = accessorData(model, index);
    std::vector<uint32_t> values(accessor.count);
    for (size_t i = 0; i < accessor.count; ++i) {
        if (accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            uint16_t value;
            std::memcpy(&value, data + 2 * i, 2);
            values[i] = value;
        } else {
            std::memcpy(&values[i], data + 4 * i, 4);
        }
    }
    return values;
}

// The stage each morph target was made from, read from the target names.
std::vector<uint32_t> targetStages(const tinygltf::Mesh& mesh) {
    std::vector<uint32_t> stages;
    // Without names the list stays empty, and the caller's count comparison fails if targets were
    // expected.
    if (!mesh.extras.Has("targetNames")) return stages;
    const tinygltf::Value& names = mesh.extras.Get("targetNames");
    for (size_t i = 0; i < names.ArrayLen(); ++i) {
        unsigned stage = 0;
        // sscanf returns the number of fields it filled, so 1 means that a number followed the
        // word; text after the number is ignored. A name of another form fails the test and is
        // entered as stage 0.
        EXPECT_EQ(std::sscanf(names.Get(int(i)).Get<std::string>().c_str(), "stage %u", &stage), 1);
        stages.push_back(stage);
    }
    return stages;
}

// ---- Objects for the table ----------------------------------------------------

using recipes::cloneEntry;
using recipes::sphereEntry;

// Displaced by texture 0, with new normals.
MeshEntry displaceEntry(uint8_t amount) {
    return recipes::withModifiers(recipes::displaceEntry(0, amount),
                                  {recipes::normalRecalculation()});
}

// Nine by seven points make the 63 vertices that the stderr note of the last generated case
// mentions.
MeshEntry quadEntry() { return recipes::quadEntry(9, 7, 200, 200); }

// Fields other than the mode keep their defaults, and MaterialsFollowTheLayers relies on that for
// the colour byte of 200 and for texture 0.
Layer layerOf(uint8_t mode) {
    Layer layer;
    layer.renderMode = mode;
    return layer;
}

// The rock example's textures with a stack and layers of the case's own.
void withRockTextures(CModelObject& object) {
    ObjectFile file(kExamples + "/rock.qdo", object);
    ASSERT_EQ(file.loadFile(TexturePixels::Skip), kQdoRead);
    // Drops the rock's entries and layers while the textures have to stay, since the cases refer
    // to textures 0 and 1. Call this before a case's build, or it would clear what the build
    // added.
    object.clear();
}

// One row of the table. build appends entries and layers to the object it is given; the name
// becomes the stem of each file written for the case and must be unique. A null noteOnStderr means
// that stderr is not checked.
struct GeneratedCase {
    const char* name;
    bool withLibrary;  // the rock example's textures, for displacement and layers
    std::function<void(CModelObject&)> build;
    uint32_t morphTargets;  // distinct stages other than the last
    const char* noteOnStderr;
};

const GeneratedCase kGeneratedCases[] = {
    {"UntexturedSingleStage", false,
     [](CModelObject& object) {
         object.addEntry(sphereEntry(9, 7));
         object.addLayer(layerOf(ShadedFN));
     },
     0, nullptr},
    {"ShadedMorphingDisplacement", true,
     [](CModelObject& object) {
         object.addEntry(sphereEntry(16, 12));
         object.addEntry(displaceEntry(90));
         // The clone is the last stage and equals stage 1, so of the two earlier stages only the
         // sphere needs a target.
         object.addEntry(cloneEntry());
         object.addLayer(layerOf(ShadedVN));
     },
     1, nullptr},
    {"TexturedModulateAndEnvAfterLightsDisable", true,
     [](CModelObject& object) {
         object.addEntry(sphereEntry(20, 14));
         object.addEntry(displaceEntry(60));
         // The stages are the sphere, the sphere displaced once and the sphere displaced twice.
         // All three differ, which leaves two targets beside the last.
         object.addEntry(displaceEntry(30));
         Layer textured = layerOf(Textured);
         textured.textureId = 1;
         textured.textureMode = 0;
         object.addLayer(textured);
         // This layer switches lighting off for the ones after it and yields no material itself,
         // so three layers make two materials.
         object.addLayer(layerOf(LightsDisable));
         Layer env = layerOf(TexturedEnv);
         env.envTextureId = 1;
         // A destination factor of one adds the layer to what lies below. glTF knows opaque,
         // masked and blended surfaces but no additive one, hence the expected note.
         env.blendDst = gl::kOne;
         env.cullFace = gl::kFront;
         object.addLayer(env);
     },
     2, "has no glTF alpha mode"},
    {"TexturedStaticQuadWithLinearFilter", true,
     [](CModelObject& object) {
         object.addEntry(quadEntry());
         // The filter is a property of the texture, not of the layer, and reaches the tool through
         // the saved object. The layer below uses texture 0 by default.
         object.textures.texture(0).image.linearFilter = 1;
         Layer textured = layerOf(Textured);
         object.addLayer(textured);
     },
     0, nullptr},
    {"MoreVerticesThanSixteenBitIndices", false,
     [](CModelObject& object) {
         // 260 times 256 is 66,560, while 16 bits end at 65,535. An index cut to 16 bits would no
         // longer equal the dump's corner.
         object.addEntry(sphereEntry(260, 256));
         object.addLayer(layerOf(ShadedVN));
     },
     0, nullptr},
    {"StagesOfAnotherTopologyLeftOut", true,
     [](CModelObject& object) {
         object.addEntry(sphereEntry(10, 8));
         object.addEntry(displaceEntry(80));
         // The quad replaces the sphere as the shape, so stages 0 and 1 have 72 vertices and
         // stages 2 and 3 have 63. Morph targets need the base's vertex count, which leaves stage
         // 2 as the single target of stage 3.
         object.addEntry(quadEntry());
         object.addEntry(displaceEntry(80));
         object.addLayer(layerOf(ShadedVN));
     },
     1, "stage 0 (Base: Sphere) has 72 vertices and 140 faces where the last stage has 63"},
};

// ---- The tests ----------------------------------------------------------------

class GltfCommandTest : public CliFolderTest {
  protected:
    // Both containers and the vmesh dumps of every stage.
    void exportObject(const std::string& qdo, const std::string& stem, uint32_t stages) {
        // No --format is passed here, so the tool has to choose the container from the extension
        // of --out.
        for (const char* extension : {".gltf", ".glb"}) {
            const CliRun run = this->run({"mesh", qdo, "--out", path(stem + extension)});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            // The .glb run comes second and overwrites the text of the .gltf run, so a note is
            // looked for in what the .glb run printed.
            stderrOf[stem] = run.err;
            exported.push_back(path(stem + extension));
        }
        // Each dump is named by stem and stage, such as morph-2.vmesh, and stage() builds the same
        // name to read it back.
        for (uint32_t stage = 0; stage < stages; ++stage) {
            const CliRun run =
                this->run({"mesh", qdo, "--format", "vmesh", "--stage", std::to_string(stage),
                           "--out", path(stem + "-" + std::to_string(stage) + ".vmesh")});
            ASSERT_EQ(run.exitCode, 0) << run.err;
        }
    }

    Vmesh stage(const std::string& stem, uint32_t index) const {
        return decodeVmesh(readFileBytes(path(stem + "-" + std::to_string(index) + ".vmesh")));
    }

    // Vertices and triangles equal the last stage's dump; the morph targets
    // are the other stages' differences from it, and the animation's keys
    // give back each stage.
    void expectAssetOfStages(const std::string& file, const std::string& stem, uint32_t stages,
                             uint32_t expectedTargets) {
        SCOPED_TRACE(file);
        tinygltf::Model model;
        if (!loadAsset(model, file)) return;
        // There must be at least one stage, as stages - 1 would wrap at zero.
        const Vmesh last = stage(stem, stages - 1);
        ASSERT_EQ(model.meshes.size(), 1u);
        const tinygltf::Mesh& mesh = model.meshes[0];
        ASSERT_FALSE(mesh.primitives.empty());
        const tinygltf::Primitive& primitive = mesh.primitives[0];
        const std::vector<float> positions = floats(model, primitive.attributes.at("POSITION"));
        const std::vector<float> uvs = floats(model, primitive.attributes.at("TEXCOORD_0"));
        // The sizes are asserted before the loop because both arrays are indexed with the same v.
        ASSERT_EQ(positions.size(), 3 * last.vertices.size());
        for (size_t v = 0; v < last.vertices.size(); ++v) {
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(positions[3 * v + c], last.vertices[v].values[c]) << "vertex " << v;
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(uvs[2 * v + c], last.vertices[v].values[6 + c]) << "vertex " << v;
        }
        // Clockwise fronts written counter-clockwise: corners 0, 2, 1.
        const std::vector<uint32_t> triangles = indices(model, primitive.indices);
        ASSERT_EQ(triangles.size(), last.corners.size());
        for (size_t f = 0; f < triangles.size(); f += 3) {
            ASSERT_EQ(triangles[f], last.corners[f]) << "face " << f / 3;
            ASSERT_EQ(triangles[f + 1], last.corners[f + 2]) << "face " << f / 3;
            ASSERT_EQ(triangles[f + 2], last.corners[f + 1]) << "face " << f / 3;
        }
        // The maps hold accessor numbers, so equality means that the primitives share the same
        // vertex data and targets. What is checked on the first one thus holds for the rest.
        for (const tinygltf::Primitive& other : mesh.primitives) {
            EXPECT_EQ(other.attributes, primitive.attributes);
            EXPECT_EQ(other.targets, primitive.targets);
        }

        // Names and targets are matched by position: sources[t] is the stage behind targets[t].
        const std::vector<uint32_t> sources = targetStages(mesh);
        ASSERT_EQ(primitive.targets.size(), expectedTargets);
        ASSERT_EQ(sources.size(), expectedTargets);
        std::vector<std::vector<float>> positionDeltas;
        for (size_t t = 0; t < sources.size(); ++t) {
            const Vmesh source = stage(stem, sources[t]);
            const std::vector<float> delta = floats(model, primitive.targets[t].at("POSITION"));
            const std::vector<float> normalDelta = floats(model, primitive.targets[t].at("NORMAL"));
            for (size_t v = 0; v < last.vertices.size(); ++v) {
                for (int c = 0; c < 3; ++c) {
                    // Exact equality is fair here, since the expected value is the same float
                    // subtraction, source minus last. With the operands swapped the morph would
                    // move away from the source stage.
                    ASSERT_EQ(delta[3 * v + c],
                              source.vertices[v].values[c] - last.vertices[v].values[c])
                        << "target " << t << " vertex " << v;
                    ASSERT_EQ(normalDelta[3 * v + c],
                              source.vertices[v].values[3 + c] - last.vertices[v].values[3 + c])
                        << "target " << t << " vertex " << v;
                }
            }
            positionDeltas.push_back(delta);
        }
        // An object whose stages all equal the last, or that has just one, has nothing to animate
        // and must carry no animation.
        if (expectedTargets == 0) {
            EXPECT_TRUE(model.animations.empty());
            return;
        }
        expectKeysReplayStages(model, stem, stages, positions, positionDeltas);
    }

    // At stage k's slider position k / (n - 1) the animated weights turn the
    // base into stage k.
    void expectKeysReplayStages(const tinygltf::Model& model, const std::string& stem,
                                uint32_t stages, const std::vector<float>& base,
                                const std::vector<std::vector<float>>& deltas) {
        ASSERT_EQ(model.animations.size(), 1u);
        const tinygltf::Animation& animation = model.animations[0];
        EXPECT_EQ(animation.name, "Stage slider");
        ASSERT_EQ(animation.channels.size(), 1u);
        EXPECT_EQ(animation.channels[0].target_path, "weights");
        const tinygltf::AnimationSampler& sampler = animation.samplers.at(0);
        EXPECT_EQ(sampler.interpolation, "LINEAR");
        const std::vector<float> times = floats(model, sampler.input);
        const std::vector<float> weights = floats(model, sampler.output);
        // Weights are stored key by key, one for each target. With two targets and three keys
        // there are six, and key 1 owns numbers 2 and 3.
        ASSERT_EQ(weights.size(), times.size() * deltas.size());
        for (size_t key = 0; key < times.size(); ++key) {
            // Turns a key's time from 0 to 1 back into a stage number: with four stages a key at
            // 2/3 gives 2. Keys may skip stages, so the number comes from the time and not from
            // the key's place in the list.
            const float position = times[key] * float(stages - 1);
            const uint32_t index = static_cast<uint32_t>(std::lround(position));
            ASSERT_FLOAT_EQ(position, float(index)) << "key " << key;
            const Vmesh expected = stage(stem, index);
            for (size_t v = 0; v < expected.vertices.size(); ++v) {
                for (int c = 0; c < 3; ++c) {
                    float value = base[3 * v + c];
                    for (size_t t = 0; t < deltas.size(); ++t)
                        value += weights[key * deltas.size() + t] * deltas[t][3 * v + c];
                    // A tolerance is needed where the deltas above compared exactly, because
                    // adding a rounded difference back to the base need not give the original
                    // float.
                    ASSERT_NEAR(value, expected.vertices[v].values[c], 1e-5f)
                        << "stage " << index << " vertex " << v;
                }
            }
        }
    }

    // One validator run over every file exported (node starts once).
    void expectValidatorClean() {
        // The skip returns from this helper alone, and the comparisons made before it still count,
        // which is another reason to call it last.
        if (std::string(VORPEL_NODE_PATH).empty()) GTEST_SKIP() << "node is not installed";
        const std::string script = std::string(VORPEL_TEST_TOOLS_DIR) + "/validate_gltf.mjs";
        // With node present a missing validator package is a failure, not a skip, so the check
        // cannot drop out unnoticed.
        ASSERT_TRUE(fs::exists(std::string(VORPEL_TEST_TOOLS_DIR) + "/node_modules/gltf-validator"))
            << "the build installs gltf-validator into " << VORPEL_TEST_TOOLS_DIR
            << " with npm ci; build the target vorpel_test_tools";
        std::string command = std::string(VORPEL_NODE_PATH) + " '" + script + "'";
        for (const std::string& file : exported) command += " '" + file + "'";
        // std::system gives back a status but no text, so both output streams go to a file that is
        // read afterwards.
        command += " >'" + path("validator.out") + "' 2>&1";
        const int status = std::system(command.c_str());
        const std::string report = readFileText(path("validator.out"));
        EXPECT_EQ(status, 0) << report;
        std::istringstream lines(report);
        std::string line;
        size_t clean = 0;
        while (std::getline(lines, line)) {
            if (line.find("\"errors\":0,\"warnings\":0,") != std::string::npos) ++clean;
        }
        // The count has to match the files passed in, so a file that the report leaves out fails
        // the test just as one with an error or a warning does.
        EXPECT_EQ(clean, exported.size()) << report;
    }

    std::vector<std::string> exported;
    std::map<std::string, std::string> stderrOf;
};

TEST_F(GltfCommandTest, EveryExampleValidatesAndHoldsItsStages) {
    for (const char* name : kExampleNames) {
        CModelObject object;
        ObjectFile file(kExamples + "/" + name + ".qdo", object);
        ASSERT_EQ(file.loadFile(TexturePixels::Skip), kQdoRead) << name;
        // The object is loaded here just for its number of entries, which is the number of stages
        // to dump; the tool reads the shipped file itself.
        exportObject(kExamples + "/" + name + ".qdo", name, object.entryCount());
    }
    // The morph example: sphere, clone, displacement, clone. The last stage
    // is the crystal; the sphere and its clone share one target.
    expectAssetOfStages(path("morph.glb"), "morph", 4, 1);
    expectAssetOfStages(path("morph.gltf"), "morph", 4, 1);
    expectAssetOfStages(path("rock.glb"), "rock", 2, 1);
    expectValidatorClean();
}

TEST_F(GltfCommandTest, GeneratedObjectsValidateAndHoldTheirStages) {
    for (const GeneratedCase& entry : kGeneratedCases) {
        SCOPED_TRACE(entry.name);
        CModelObject object;
        if (entry.withLibrary) withRockTextures(object);
        entry.build(object);
        ObjectFile file(path(std::string(entry.name) + ".qdo"), object);
        // The tool reads objects from disk, so the built object has to be saved before
        // exportObject runs.
        ASSERT_TRUE(file.saveFile());
        exportObject(path(std::string(entry.name) + ".qdo"), entry.name, object.entryCount());
        for (const char* extension : {".gltf", ".glb"}) {
            expectAssetOfStages(path(entry.name + std::string(extension)), entry.name,
                                object.entryCount(), entry.morphTargets);
        }
        if (entry.noteOnStderr) {
            EXPECT_NE(stderrOf[entry.name].find(entry.noteOnStderr), std::string::npos)
                << stderrOf[entry.name];
        }
    }
    expectValidatorClean();
}

TEST_F(GltfCommandTest, MaterialsFollowTheLayers) {
    CModelObject object;
    withRockTextures(object);
    for (const GeneratedCase& entry : kGeneratedCases) {
        // The case is found by its name. After a renaming the object would keep an empty mesh
        // stack, and the tool would refuse it.
        if (std::string(entry.name) == "TexturedModulateAndEnvAfterLightsDisable")
            entry.build(object);
    }
    ObjectFile file(path("layers.qdo"), object);
    ASSERT_TRUE(file.saveFile());
    ASSERT_EQ(run({"mesh", path("layers.qdo"), "--out", path("layers.glb")}).exitCode, 0);
    tinygltf::Model model;
    ASSERT_TRUE(loadAsset(model, path("layers.glb")));
    ASSERT_EQ(model.materials.size(), 2u);
    // Lit and modulated: the layer's colour / 256 over its texture.
    const tinygltf::Material& lit = model.materials[0];
    EXPECT_EQ(lit.extensions.count("KHR_materials_unlit"), 0u);
    // 200 / 256 is 0.78125, which binary floating point holds exactly.
    EXPECT_DOUBLE_EQ(lit.pbrMetallicRoughness.baseColorFactor[0], 200 / 256.0);
    EXPECT_TRUE(lit.doubleSided);
    // After Lights Disable, additive and culled: unlit, opaque, single-sided.
    const tinygltf::Material& unlit = model.materials[1];
    EXPECT_EQ(unlit.extensions.count("KHR_materials_unlit"), 1u);
    EXPECT_EQ(unlit.alphaMode, "OPAQUE");
    EXPECT_FALSE(unlit.doubleSided);
    EXPECT_TRUE(unlit.extras.Has("environmentTexture"));
    // Texture 1 serves both layers; texture 0 (the env layer's own) too.
    EXPECT_EQ(model.images.size(), 2u);
    const int texture = lit.pbrMetallicRoughness.baseColorTexture.index;
    ASSERT_GE(texture, 0);
    EXPECT_EQ(model.samplers.at(model.textures[texture].sampler).magFilter, 9728);  // NEAREST
    EXPECT_EQ(model.images[model.textures[texture].source].width, 256);
}

TEST_F(GltfCommandTest, RefusesWhatItCannotWrite) {
    CModelObject object;
    // A layer without any entry makes a file that loads but has no mesh, which counts as bad
    // input, exit code 2. The refused option further down is a usage error, exit code 1.
    object.addLayer(Layer());
    ObjectFile file(path("empty.qdo"), object);
    ASSERT_TRUE(file.saveFile());
    const CliRun empty = run({"mesh", path("empty.qdo"), "--out", path("empty.glb")});
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_NE(empty.err.find("mesh stack is empty"), std::string::npos) << empty.err;
    EXPECT_FALSE(fs::exists(path("empty.glb")));

    const CliRun staged =
        run({"mesh", kExamples + "/morph.qdo", "--stage", "1", "--out", path("stage.gltf")});
    EXPECT_EQ(staged.exitCode, 1);
    EXPECT_NE(staged.err.find("--stage"), std::string::npos) << staged.err;
}

TEST_F(GltfCommandTest, VersionOfTheTool) {
    const CliRun version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("vorpel-cli ") + VORPEL_VERSION + "\n");
}

}  // namespace
}  // namespace vorpel
