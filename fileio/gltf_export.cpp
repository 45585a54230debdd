/*
 * Writes an object as a glTF 2.0 asset, as JSON text or binary. The last stage of the mesh stack
 * becomes the base mesh, earlier stages that can blend with it become morph targets driven by one
 * animation, and the chosen layers become primitives that share the geometry and differ in
 * material. exportGltf resets the outputs, buildModel fills a tinygltf model through BufferWriter
 * and MaterialWriter, and the library serialises it. What glTF cannot express is recorded as a
 * note in the report, while an unusable mesh or a failed encoding stops the export with an error.
 */
#include "fileio/gltf_export.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <sstream>

#include "base/version.h"
#include "fileio/png_writer.h"
#include "fileio/stage_morph_plan.h"
#include "model/labels.h"
#include "model/model_object.h"

namespace vorpel {
namespace {

constexpr const char* kUnlitExtension = "KHR_materials_unlit";
constexpr int kLinearFilter = 9729;   // GL_LINEAR
constexpr int kNearestFilter = 9728;  // GL_NEAREST
constexpr int kRepeat = 10497;        // GL_REPEAT

// ---- Buffer and accessors ---------------------------------------------------

// One buffer for everything, each view starting on a 4-byte boundary as
// float and index accessors need.
class BufferWriter {
  public:
    // Creates the buffer that addView fills as buffers[0], so a model takes one writer, made
    // before any other buffer is added.
    explicit BufferWriter(tinygltf::Model& model) : model_(model) { model_.buffers.emplace_back(); }

    int addView(const void* data, size_t length, int target) {
        std::vector<unsigned char>& bytes = model_.buffers[0].data;
        // Rounds the end of the buffer up to a multiple of 4 before the view starts: 10 bytes
        // become (10 + 3) & ~3 = 12, while 12 stay 12. The padding belongs to no view, since
        // byteOffset is read after it and byteLength counts the data alone.
        bytes.resize((bytes.size() + 3) & ~size_t{3}, 0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = bytes.size();
        view.byteLength = length;
        view.target = target;
        const auto* first = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), first, first + length);
        model_.bufferViews.push_back(view);
        return static_cast<int>(model_.bufferViews.size() - 1);
    }

    // components: 1 (SCALAR), 2 (VEC2) or 3 (VEC3). bounds: min and max per
    // component, which glTF requires of positions and animation times.
    int addFloats(const std::vector<float>& values, int components, int target, bool bounds) {
        tinygltf::Accessor accessor;
        accessor.bufferView = addView(values.data(), values.size() * sizeof(float), target);
        accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        // The count is in elements, not floats: 12 floats with 3 components make 4 vertices.
        accessor.count = values.size() / components;
        accessor.type = components == 1   ? TINYGLTF_TYPE_SCALAR
                        : components == 2 ? TINYGLTF_TYPE_VEC2
                                          : TINYGLTF_TYPE_VEC3;
        if (bounds) setBounds(accessor, values, components);
        return addAccessor(accessor);
    }

    // Index and componentType must describe the same integer width; nothing here checks it, and a
    // mismatch would make readers step through the data wrongly.
    template <typename Index>
    int addIndices(const std::vector<Index>& indices, int componentType) {
        tinygltf::Accessor accessor;
        accessor.bufferView = addView(indices.data(), indices.size() * sizeof(Index),
                                      TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        accessor.componentType = componentType;
        accessor.count = indices.size();
        accessor.type = TINYGLTF_TYPE_SCALAR;
        return addAccessor(accessor);
    }

  private:
    static void setBounds(tinygltf::Accessor& accessor, const std::vector<float>& values,
                          int components) {
        // Needs at least one whole element, because values[c] seeds both bounds. checkMesh ensures
        // this for positions and the two-key minimum in addSliderAnimation for times. The inner
        // loop steps over one component: (1, 5, 0) and (-2, 3, 4) give min (-2, 3, 0) and max (1,
        // 5, 4).
        accessor.minValues.assign(components, 0.0);
        accessor.maxValues.assign(components, 0.0);
        for (int c = 0; c < components; ++c) {
            float low = values[c], high = values[c];
            for (size_t i = c; i < values.size(); i += components) {
                low = std::fmin(low, values[i]);
                high = std::fmax(high, values[i]);
            }
            accessor.minValues[c] = low;
            accessor.maxValues[c] = high;
        }
    }

    int addAccessor(const tinygltf::Accessor& accessor) {
        model_.accessors.push_back(accessor);
        return static_cast<int>(model_.accessors.size() - 1);
    }

    tinygltf::Model& model_;
};

// ---- Vertex data ------------------------------------------------------------

// glTF forbids NaN and infinity in accessors; they are written as 0 and counted.
float finiteOrZero(float value, size_t& replaced) {
    if (std::isfinite(value)) return value;
    ++replaced;
    return 0.0f;
}

// Holds either the values of a stage or, in addMorphTargets, its differences from the base.
struct VertexStreams {
    std::vector<float> positions, normals, uvs;  // 3, 3 and 2 floats a vertex
};

VertexStreams finiteStreams(const Mesh& mesh, size_t& replaced) {
    VertexStreams streams;
    // Only the live vertices go out, in mesh order, so vertex i of the mesh is element i of each
    // stream. The face indices and the morph differences both rely on that.
    const uint32_t count = mesh.liveVertexCount();
    streams.positions.reserve(size_t{3} * count);
    streams.normals.reserve(size_t{3} * count);
    streams.uvs.reserve(size_t{2} * count);
    for (uint32_t i = 0; i < count; ++i) {
        const Vertex& v = mesh.vertices[i];
        for (float value : {v.position.x, v.position.y, v.position.z})
            streams.positions.push_back(finiteOrZero(value, replaced));
        for (float value : {v.normal.x, v.normal.y, v.normal.z})
            streams.normals.push_back(finiteOrZero(value, replaced));
        for (float value : {v.u, v.v}) streams.uvs.push_back(finiteOrZero(value, replaced));
    }
    return streams;
}

// glTF normals must be unit length. Normalisation in single precision stays
// well inside the validator's tolerance; what is not near unit length (the
// zero normal of a vertex no face gave a direction) is made unit: scaled
// when it has a length, else +Z. Returns how many were changed.
size_t makeNormalsUnit(std::vector<float>& normals) {
    constexpr double kTolerance = 1e-4;
    size_t changed = 0;
    for (size_t i = 0; i < normals.size(); i += 3) {
        // Worked in double so that squaring cannot overflow: a component of 1e30 squares to 1e60,
        // far beyond a float. The input has already been through finiteStreams, so no NaN reaches
        // the comparison. A normal (0, 0, 0.5) has length 0.5 and becomes (0, 0, 1).
        const double x = normals[i], y = normals[i + 1], z = normals[i + 2];
        const double length = std::sqrt(x * x + y * y + z * z);
        if (std::fabs(length - 1.0) <= kTolerance) continue;
        ++changed;
        if (length > 1e-20) {
            normals[i] = static_cast<float>(x / length);
            normals[i + 1] = static_cast<float>(y / length);
            normals[i + 2] = static_cast<float>(z / length);
        } else {
            normals[i] = 0.0f;
            normals[i + 1] = 0.0f;
            normals[i + 2] = 1.0f;
        }
    }
    return changed;
}

// Both streams must have the same length, as the loop runs over stage and indexes base with it. A
// morph target stores offsets: base 2 and stage 5 give 3, and a weight of 0.5 then shows 2 + 0.5 *
// 3 = 3.5.
std::vector<float> differences(const std::vector<float>& stage, const std::vector<float>& base) {
    std::vector<float> delta(stage.size());
    for (size_t i = 0; i < stage.size(); ++i) delta[i] = stage[i] - base[i];
    return delta;
}

// An exact comparison is enough here, because a finite coordinate that did not move subtracts to
// exactly 0.
bool anyNonZero(const std::vector<float>& values) {
    for (float value : values) {
        if (value != 0.0f) return true;
    }
    return false;
}

// Vorpel's clockwise fronts become glTF's counter-clockwise ones.
template <typename Index>
std::vector<Index> frontFacingIndices(const Mesh& mesh) {
    // Swapping the last two corners turns the winding round and keeps the first corner in place:
    // (0, 1, 2) is written as (0, 2, 1).
    std::vector<Index> indices;
    indices.reserve(size_t{3} * mesh.liveFaceCount());
    for (uint32_t f = 0; f < mesh.liveFaceCount(); ++f) {
        const uint32_t* corners = mesh.faces[f].corners;
        indices.push_back(static_cast<Index>(corners[0]));
        indices.push_back(static_cast<Index>(corners[2]));
        indices.push_back(static_cast<Index>(corners[1]));
    }
    return indices;
}

// Runs before anything is written, because later steps depend on it: setBounds needs a vertex, and
// a corner at or past the live count would point outside the accessors.
bool checkMesh(const Mesh& mesh, std::string& error) {
    if (mesh.liveVertexCount() == 0 || mesh.liveFaceCount() == 0) {
        error = "the last stage of the mesh stack has no vertices or no faces";
        return false;
    }
    for (uint32_t f = 0; f < mesh.liveFaceCount(); ++f) {
        for (uint32_t corner : mesh.faces[f].corners) {
            if (corner >= mesh.liveVertexCount()) {
                error = "face " + std::to_string(f) + " names vertex " + std::to_string(corner) +
                        ", which does not exist";
                return false;
            }
        }
    }
    return true;
}

std::string stageName(const CModelObject& object, uint32_t stage) {
    return "stage " + std::to_string(stage) + " (" + entryKindLabel(object.meshStack[stage].kind) +
           ")";
}

// ---- Layers as materials ----------------------------------------------------

struct BlendRow {
    uint16_t source, destination;
};

// The factor pairs under which a pass of alpha 1 simply covers what is behind it.
constexpr BlendRow kCoveringBlends[] = {
    {gl::kOne, gl::kZero},
    {gl::kSrcAlpha, gl::kOneMinusSrcAlpha},
    {gl::kSrcAlpha, gl::kZero},
};

// Compares exact factor pairs. Additive blending (kOne, kOne) is not in the table, so setBlending
// writes such a layer opaque and adds a note.
bool coversBelow(const Layer& layer) {
    for (const BlendRow& row : kCoveringBlends) {
        if (layer.blendSrc == row.source && layer.blendDst == row.destination) return true;
    }
    return false;
}

bool isAlphaBlend(const Layer& layer) {
    return layer.blendSrc == gl::kSrcAlpha && layer.blendDst == gl::kOneMinusSrcAlpha;
}

// Texture environment modes by index (GL_MODULATE, GL_DECAL, GL_BLEND,
// GL_REPLACE, GL_ADD): whether the texture's colour replaces the lit colour.
// For RGB textures GL_DECAL is GL_REPLACE. Other indices keep GL's default,
// GL_MODULATE.
constexpr bool kModeReplacesColour[] = {false, true, false, true, false};
// Runs in step with kModeReplacesColour: the same index must mean the same mode in both tables.
constexpr const char* kModeNames[] = {"GL_MODULATE", "GL_DECAL", "GL_BLEND", "GL_REPLACE",
                                      "GL_ADD"};

bool replacesColour(uint8_t textureMode) {
    return textureMode < std::size(kModeReplacesColour) && kModeReplacesColour[textureMode];
}

bool isTexturedMode(uint8_t mode) { return mode == Textured || mode == TexturedEnv; }
bool isShadedMode(uint8_t mode) { return mode == ShadedFN || mode == ShadedVN; }

// Light is a running state of the layer list, not a property of a layer, so it is captured here
// while the list is walked.
struct LayerAt {
    uint32_t index = 0;
    bool lit = true;  // lighting as the layers before it left it
};

// The layers that become primitives: every textured one, or else the first
// shaded one. Every frame starts lit; Lights Enable and Disable switch it for
// the layers after them.
std::vector<LayerAt> layersAsPrimitives(const CModelObject& object) {
    // Both lists are filled in one pass because a textured layer may still follow a shaded one.
    // The layers Textured, LightsDisable, Textured give {0, lit} and {2, unlit}.
    std::vector<LayerAt> textured, shaded;
    bool lit = true;
    for (uint32_t i = 0; i < object.layerCount(); ++i) {
        const uint8_t mode = object.layers[i].renderMode;
        if (mode == LightsEnable) lit = true;
        if (mode == LightsDisable) lit = false;
        if (isTexturedMode(mode)) textured.push_back({i, lit});
        if (isShadedMode(mode) && shaded.empty()) shaded.push_back({i, lit});
    }
    // With neither kind present the result is empty, and buildModel then writes one primitive
    // without a material.
    return textured.empty() ? shaded : textured;
}

// Turns layers into materials appended to the model, one for each successful add. Images, textures
// and samplers are made on demand and remembered, so layers that use the same texture id share one
// embedded PNG. The class keeps references only: the model, buffer, object and report must outlive
// it. A feature glTF lacks leads to a note and an approximation; a PNG that cannot be encoded
// makes add fail.
class MaterialWriter {
  public:
    MaterialWriter(tinygltf::Model& model, BufferWriter& buffer, const CModelObject& object,
                   GltfExportReport& report)
        : model_(model), buffer_(buffer), object_(object), report_(report) {}

    // The material of one layer; false when a texture cannot be encoded.
    bool add(const LayerAt& at, std::string& error) {
        const Layer& layer = object_.layers[at.index];
        const std::string name =
            "Layer " + std::to_string(at.index) + ": " + renderModeLabel(layer.renderMode);
        tinygltf::Material material;
        material.name = name;
        // glTF's default metallic factor is 1, which would render the layer as metal; 0 with full
        // roughness gives a matt surface.
        material.pbrMetallicRoughness.metallicFactor = 0.0;
        material.pbrMetallicRoughness.roughnessFactor = 1.0;

        const bool textured = isTexturedMode(layer.renderMode);
        // Two ways to be unlit: the lights were off when the layer was reached, or the texture
        // replaces the lit colour, so that light would have no visible effect on it.
        const bool unlit = !at.lit || (textured && replacesColour(layer.textureMode));
        material.pbrMetallicRoughness.baseColorFactor = baseColour(layer, textured, at.lit, unlit);
        if (unlit) {
            // The extension has no properties, so an empty object switches it on. glTF also wants
            // its name in extensionsUsed, which useExtension takes care of.
            material.extensions[kUnlitExtension] = tinygltf::Value(tinygltf::Value::Object());
            useExtension(kUnlitExtension);
        }
        if (textured) {
            int texture = -1;
            if (!textureOf(texture, layer.textureId, name, error)) return false;
            material.pbrMetallicRoughness.baseColorTexture.index = texture;
            // Modes 1 and 3 were already expressed as unlit, and mode 0 is how glTF itself
            // combines texture and colour. What remains for the note is modes 2 and 4 and indices
            // from 5 up.
            if (layer.textureMode >= std::size(kModeReplacesColour) ||
                (!replacesColour(layer.textureMode) && layer.textureMode != 0)) {
                note(name + ": texture mode " + modeName(layer.textureMode) +
                     " is written as a base colour texture modulated by the lit colour");
            }
        }
        if (layer.renderMode == TexturedEnv && !addEnvironment(material, layer, name, error))
            return false;
        // Must follow the base colour, since setBlending reads the alpha from baseColorFactor.
        setBlending(material, layer, name);
        setCulling(material, layer, name);
        // Pushed only once everything has succeeded: buildModel takes the last material in the
        // model as the one for this layer.
        model_.materials.push_back(material);
        ++report_.materials;
        return true;
    }

  private:
    // Lit, the preview's material diffuse is the colour bytes / 256; unlit,
    // a shaded pass shows the colour bytes / 255 (alpha included) and a
    // textured pass its face colour, opaque white.
    static std::vector<double> baseColour(const Layer& layer, bool textured, bool lit, bool unlit) {
        // This test comes first because a replacing texture is unlit even while the lights are on.
        // After it, lit means a pass that light really shades, and the last return is left to
        // shaded layers with the lights off. A colour byte of 200 becomes 200 / 256 = 0.78125 when
        // lit and 200 / 255, about 0.784, when unlit.
        if (unlit && textured) return {1.0, 1.0, 1.0, 1.0};
        if (lit)
            return {layer.color[0] / 256.0, layer.color[1] / 256.0, layer.color[2] / 256.0, 1.0};
        return {layer.color[0] / 255.0, layer.color[1] / 255.0, layer.color[2] / 255.0,
                layer.color[3] / 255.0};
    }

    static std::string modeName(uint8_t mode) {
        return mode < std::size(kModeNames) ? kModeNames[mode] : "index " + std::to_string(mode);
    }

    void setBlending(tinygltf::Material& material, const Layer& layer, const std::string& name) {
        // Only an unlit shaded layer can have an alpha below 1 here, because baseColour gives the
        // other cases 1. With colour byte 3 at 128 the alpha is about 0.5, and the alpha-blend
        // pair yields BLEND; at 255 the same pair falls to the next branch and is written opaque
        // without a note.
        const double alpha = material.pbrMetallicRoughness.baseColorFactor[3];
        if (isAlphaBlend(layer) && alpha < 1.0) {
            material.alphaMode = "BLEND";
        } else if (coversBelow(layer)) {
            material.alphaMode = "OPAQUE";
        } else {
            material.alphaMode = "OPAQUE";
            note(name + ": blending " + std::to_string(layer.blendSrc) + ", " +
                 std::to_string(layer.blendDst) +
                 " has no glTF alpha mode; the layer is written opaque");
        }
    }

    // The preview culls GL's faces, whose fronts are Vorpel's backs: culling
    // GL_FRONT leaves Vorpel's fronts, glTF's single-sided triangles.
    void setCulling(tinygltf::Material& material, const Layer& layer, const std::string& name) {
        // Single-sided only for GL_FRONT. Layers without culling are double-sided by nature, so
        // the note below is kept for GL_BACK, where the look changes.
        material.doubleSided = layer.cullFace != gl::kFront;
        if (layer.cullFace == gl::kBack) {
            note(name +
                 ": culling of the near side (GL_BACK) has no glTF equivalent; the layer "
                 "is written double-sided");
        }
    }

    bool addEnvironment(tinygltf::Material& material, const Layer& layer, const std::string& name,
                        std::string& error) {
        int texture = -1;
        if (!textureOf(texture, layer.envTextureId, name, error)) return false;
        // The library has no pixels for this id. textureOf has already added the note, so the
        // material simply goes out without extras.
        if (texture < 0) return true;
        // Core glTF has no sphere mapping, so the texture index, mapping and mode travel as
        // application data in extras, where a reader that knows these keys can pick them up.
        tinygltf::Value::Object environment;
        environment["texture"] = tinygltf::Value(texture);
        environment["mapping"] = tinygltf::Value(std::string("sphere"));
        environment["mode"] = tinygltf::Value(modeName(layer.envTextureMode));
        tinygltf::Value::Object extras;
        extras["environmentTexture"] = tinygltf::Value(environment);
        material.extras = tinygltf::Value(extras);
        note(name + ": the sphere-mapped texture " + std::to_string(layer.envTextureId) +
             " is embedded and named in the material's extras; glTF viewers do not draw it");
        return true;
    }

    // The glTF texture of a library texture, made on first use; -1 (and a
    // note) when the library has no pixels for that id.
    bool textureOf(int& texture, uint8_t id, const std::string& name, std::string& error) {
        // Only textures that were really made enter the map. A missing id is looked up again for
        // each layer that names it, so each of those layers gets a note under its own name.
        const auto known = textures_.find(id);
        if (known != textures_.end()) {
            texture = known->second;
            return true;
        }
        const Texture* source = object_.textures.find(id);
        if (!source || !source->image.hasPixels()) {
            note(name + ": texture " + std::to_string(id) +
                 " is not in the library; the layer is written without it");
            texture = -1;
            return true;
        }
        std::vector<uint8_t> png;
        // glTF puts v = 0 at the top row of an image, while GL puts it at the first row of the
        // data. With the first row on top the mesh's texture coordinates can be written unchanged.
        if (!encodePng(png, source->image, error, PngRowOrder::FirstRowOnTop)) return false;
        tinygltf::Image image;
        image.name = textureExportFileName(id, "png");
        image.mimeType = "image/png";
        // Target 0 because image bytes are neither vertex nor index data.
        image.bufferView = buffer_.addView(png.data(), png.size(), 0);
        model_.images.push_back(image);
        ++report_.images;

        tinygltf::Texture gltfTexture;
        gltfTexture.source = static_cast<int>(model_.images.size() - 1);
        gltfTexture.sampler = samplerOf(source->image.linearFilter != 0);
        model_.textures.push_back(gltfTexture);
        texture = static_cast<int>(model_.textures.size() - 1);
        textures_[id] = texture;
        return true;
    }

    int samplerOf(bool linear) {
        // A reference to the member, so the assignment below remembers the sampler. At most two
        // are made, one for each filter, however many textures use them.
        int& index = linear ? linearSampler_ : nearestSampler_;
        if (index < 0) {
            tinygltf::Sampler sampler;
            sampler.magFilter = linear ? kLinearFilter : kNearestFilter;
            sampler.minFilter = sampler.magFilter;  // level 0 only, as the preview samples
            sampler.wrapS = kRepeat;
            sampler.wrapT = kRepeat;
            model_.samplers.push_back(sampler);
            index = static_cast<int>(model_.samplers.size() - 1);
        }
        return index;
    }

    // Lists the name once even when several materials are unlit, as glTF requires the entries of
    // extensionsUsed to be unique.
    void useExtension(const char* extension) {
        for (const std::string& used : model_.extensionsUsed) {
            if (used == extension) return;
        }
        model_.extensionsUsed.push_back(extension);
    }

    void note(const std::string& text) { report_.notes.push_back(text); }

    tinygltf::Model& model_;
    BufferWriter& buffer_;
    const CModelObject& object_;
    GltfExportReport& report_;
    // Library texture id to index in model_.textures, which is not the same number: ids are
    // entered in the order the layers first use them.
    std::map<uint8_t, int> textures_;
    // Index in model_.samplers, or -1 until a texture first needs this filter.
    int linearSampler_ = -1;
    int nearestSampler_ = -1;
};

// ---- Stages as morph targets ------------------------------------------------

struct VertexAttributes {
    // Accessor indices of the base mesh, shared by all its primitives; -1 means not written yet.
    int position = -1, normal = -1, uv = -1;
};

std::vector<std::map<std::string, int>> addMorphTargets(BufferWriter& buffer,
                                                        const CModelObject& object,
                                                        const StageMorphPlan& plan,
                                                        const VertexStreams& base,
                                                        size_t& replaced) {
    // Two passes on purpose. The first collects the differences and finds out whether texture
    // coordinates move in any stage; only then can the second write the targets, so that either
    // all of them carry TEXCOORD_0 or none does. The base must already have its unit normals,
    // because the offsets are added to the normals as written.
    std::vector<VertexStreams> deltas;
    bool uvsMove = false;
    for (uint32_t stage : plan.targetStages) {
        const VertexStreams values = finiteStreams(object.meshStack[stage].mesh, replaced);
        deltas.push_back({differences(values.positions, base.positions),
                          differences(values.normals, base.normals),
                          differences(values.uvs, base.uvs)});
        uvsMove = uvsMove || anyNonZero(deltas.back().uvs);
    }
    std::vector<std::map<std::string, int>> targets;
    for (const VertexStreams& delta : deltas) {
        std::map<std::string, int> target;
        target["POSITION"] =
            buffer.addFloats(delta.positions, 3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
        target["NORMAL"] = buffer.addFloats(delta.normals, 3, TINYGLTF_TARGET_ARRAY_BUFFER, false);
        if (uvsMove)
            target["TEXCOORD_0"] =
                buffer.addFloats(delta.uvs, 2, TINYGLTF_TARGET_ARRAY_BUFFER, false);
        targets.push_back(target);
    }
    return targets;
}

// Key k sets its stage's target to 1 and the others to 0; linear
// interpolation between keys is the slider's blend of neighbouring stages.
void addSliderAnimation(tinygltf::Model& model, BufferWriter& buffer, const StageMorphPlan& plan) {
    const size_t targetCount = plan.targetStages.size();
    // Without a target there is nothing to weight, and a single key leaves nothing to interpolate
    // between.
    if (targetCount == 0 || plan.keys.size() < 2) return;
    std::vector<float> times, weights;
    for (const StageKey& key : plan.keys) {
        times.push_back(key.time);
        // Writes targetCount weights for each key, key after key, as glTF lays out a weights
        // channel. With two targets, keys aimed at 0, at 1 and at neither give 1,0, 0,1 and 0,0. A
        // row of zeros shows the base mesh, which is the last stage.
        for (size_t target = 0; target < targetCount; ++target)
            weights.push_back(static_cast<int>(target) == key.target ? 1.0f : 0.0f);
    }
    tinygltf::AnimationSampler sampler;
    sampler.input = buffer.addFloats(times, 1, 0, true);
    sampler.output = buffer.addFloats(weights, 1, 0, false);
    sampler.interpolation = "LINEAR";
    tinygltf::AnimationChannel channel;
    // Index 0 is the only sampler of this animation. Node 0 is the node buildModel adds for the
    // morphing mesh; a node placed before it would take the weights instead.
    channel.sampler = 0;
    channel.target_node = 0;
    channel.target_path = "weights";
    tinygltf::Animation animation;
    animation.name = "Stage slider";
    animation.samplers.push_back(sampler);
    animation.channels.push_back(channel);
    model.animations.push_back(animation);
}

void noteLeftOutStages(GltfExportReport& report, const CModelObject& object,
                       const StageMorphPlan& plan) {
    const Mesh& base = object.meshStack[plan.baseStage].mesh;
    for (uint32_t stage : plan.differentTopology) {
        const Mesh& mesh = object.meshStack[stage].mesh;
        // Equal counts are not enough to morph: the faces may still connect the vertices
        // differently. The two cases get different wording, as quoting equal counts would explain
        // nothing.
        const bool sameCounts = mesh.liveVertexCount() == base.liveVertexCount() &&
                                mesh.liveFaceCount() == base.liveFaceCount();
        const std::string how = sameCounts
                                    ? " joins its vertices into other faces than the last stage"
                                    : " has " + std::to_string(mesh.liveVertexCount()) +
                                          " vertices and " + std::to_string(mesh.liveFaceCount()) +
                                          " faces where the last stage has " +
                                          std::to_string(base.liveVertexCount()) + " and " +
                                          std::to_string(base.liveFaceCount());
        report.notes.push_back(stageName(object, stage) + how +
                               ": it cannot morph into it and is left out");
    }
}

// glTF has no field for morph target names; targetNames in the mesh's extras is the common
// convention. The order must be that of targetStages, because names are matched to targets by
// position.
tinygltf::Value targetNames(const CModelObject& object, const StageMorphPlan& plan) {
    tinygltf::Value::Array names;
    for (uint32_t stage : plan.targetStages) names.emplace_back(stageName(object, stage));
    tinygltf::Value::Object extras;
    extras["targetNames"] = tinygltf::Value(names);
    return tinygltf::Value(extras);
}

// ---- The asset --------------------------------------------------------------

bool buildModel(tinygltf::Model& model, GltfExportReport& report, const CModelObject& object,
                std::string& error) {
    // Needs a non-empty stack, which exportGltf checks before the call. The last stage is the
    // finished shape, so it serves as the base that the other stages are offsets from.
    const Mesh& mesh = object.meshStack.back().mesh;
    if (!checkMesh(mesh, error)) return false;
    model.asset.version = "2.0";
    model.asset.generator = std::string("Vorpel ") + kVorpelVersion;
    BufferWriter buffer(model);

    size_t replaced = 0;
    VertexStreams base = finiteStreams(mesh, replaced);
    // Must come before the normals are written and before addMorphTargets subtracts them;
    // otherwise the offsets would start from normals that are not in the file.
    const size_t madeUnit = makeNormalsUnit(base.normals);
    VertexAttributes attributes;
    attributes.position = buffer.addFloats(base.positions, 3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
    attributes.normal = buffer.addFloats(base.normals, 3, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    attributes.uv = buffer.addFloats(base.uvs, 2, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    // With 65535 vertices the highest index is 65534. One more vertex would need index 65535,
    // which glTF reserves as the primitive restart value for 16-bit indices, so from there on
    // 32-bit indices are used.
    const int indices = mesh.liveVertexCount() <= 0xFFFF
                            ? buffer.addIndices(frontFacingIndices<uint16_t>(mesh),
                                                TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)
                            : buffer.addIndices(frontFacingIndices<uint32_t>(mesh),
                                                TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);

    const StageMorphPlan plan = planStageMorph(object);
    noteLeftOutStages(report, object, plan);
    // Adds to the same replaced count as the base mesh, which is why the note about non-finite
    // values is written only near the end.
    const auto targets = addMorphTargets(buffer, object, plan, base, replaced);

    MaterialWriter materials(model, buffer, object, report);
    const std::vector<LayerAt> layers = layersAsPrimitives(object);
    tinygltf::Mesh gltfMesh;
    gltfMesh.name = "Vorpel mesh";
    // At least one round, so an object without textured or shaded layers still exports its mesh,
    // with glTF's default material. Three textured layers give three primitives over the same
    // accessors. They all get the same targets, since glTF requires equal target counts across the
    // primitives of a mesh.
    for (size_t i = 0; i < std::max<size_t>(layers.size(), 1); ++i) {
        tinygltf::Primitive primitive;
        primitive.attributes = {{"POSITION", attributes.position},
                                {"NORMAL", attributes.normal},
                                {"TEXCOORD_0", attributes.uv}};
        primitive.indices = indices;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.targets = targets;
        if (i < layers.size()) {
            if (!materials.add(layers[i], error)) return false;
            primitive.material = static_cast<int>(model.materials.size() - 1);
        }
        gltfMesh.primitives.push_back(primitive);
    }
    if (!targets.empty()) {
        // All weights 0 means a viewer that plays no animation shows the last stage.
        gltfMesh.weights.assign(targets.size(), 0.0);
        gltfMesh.extras = targetNames(object, plan);
    }
    model.meshes.push_back(gltfMesh);

    tinygltf::Node node;
    node.name = "Vorpel object";
    node.mesh = 0;
    model.nodes.push_back(node);
    tinygltf::Scene scene;
    scene.nodes.push_back(0);
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    // After the node has been added, because the animation addresses it by index.
    addSliderAnimation(model, buffer, plan);

    if (replaced > 0) {
        report.notes.push_back(std::to_string(replaced) +
                               " non-finite values are written as 0 (glTF allows none)");
    }
    if (madeUnit > 0) {
        report.notes.push_back(std::to_string(madeUnit) +
                               " vertex normals that were not unit length are written as unit "
                               "vectors (+Z where there was none)");
    }
    report.vertexCount = mesh.liveVertexCount();
    report.faceCount = mesh.liveFaceCount();
    report.morphTargets = static_cast<uint32_t>(targets.size());
    return true;
}

}  // namespace

bool exportGltf(std::vector<uint8_t>& bytes, GltfExportReport& report, const CModelObject& object,
                GltfContainer container, std::string& error) {
    bytes.clear();
    // Cleared before the first check, so a failed export leaves no bytes from an earlier one. On
    // failure the report may already hold notes gathered up to that point.
    report = GltfExportReport();
    if (object.meshStack.empty()) {
        error = "the mesh stack is empty: there is no mesh to export";
        return false;
    }
    tinygltf::Model model;
    if (!buildModel(model, report, object, error)) return false;

    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    const bool binary = container == GltfContainer::Binary;
    // The last two arguments are pretty printing and binary output: text is indented, binary is
    // packed as GLB. Writing to a stream embeds the buffer in the text form as well, so the result
    // is a single self-contained file.
    if (!writer.WriteGltfSceneToStream(&model, stream, !binary, binary)) {
        error = "the glTF writer failed";
        return false;
    }
    // Copied by the string's length, since binary output contains zero bytes.
    const std::string encoded = stream.str();
    bytes.assign(encoded.begin(), encoded.end());
    return true;
}

}  // namespace vorpel
