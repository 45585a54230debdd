/*
 * Pins down the bytes that ObjectFile writes and reads for a CModelObject, and what a failed load
 * or save must leave unchanged. The tests fill an object, turn it into an image with buildImageOf,
 * and either compare it with hand-written bytes or pass it to loadInto and compare the loaded
 * object. Fields the image leaves out are expected to come back as a new object's values, so many
 * expected values start from a fresh Layer or parameter struct. The rejection tests share a
 * fixture that fills and generates an object, takes a snapshot, and compares the object with it
 * after failed loads. Tests that touch the disk work in a folder of their own under the system's
 * temporary directory.
 */
#include "fileio/object_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "fileio/atomic_file.h"
#include "fileio/object_snapshot.h"
#include "model/stack_evaluation.h"
#include "tests/support/object_recipes.h"
#include "texture/qdl_codec.h"

namespace vorpel {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::expectSameObject;
using testing::snapshotObject;

// One default sphere entry, one new layer, no textures.
void fillGoldenObject(CModelObject& object) { recipes::addDefaultSphereObject(object); }

// 28 bytes: 5 of header, 12 of entry, 11 of layer. Multi-byte values are little-endian, so 0x10
// 0x27 is 0x2710 = 10000. The entry is kind 0, modifier count 0, then the sphere parameters 50, 50
// (two bytes each), 50, 50 (one byte each), 10000, 10000. Several tests slice or patch this image
// by offset, so a change in its layout reaches them too.
const Bytes kGoldenImage = {0x4F, 0x02, 0x00, 0x01, 0x01,                          // header
                            0x00, 0x00, 0x32, 0x00, 0x32, 0x00, 0x32, 0x32, 0x10,  // entry
                            0x27, 0x10, 0x27,                                      //
                            0x01, 0xC8, 0xC8, 0xC8, 0xFF, 0x01, 0x00, 0x00, 0x00,  // layer
                            0x00, 0x00};

Texture makeTexture(uint16_t size, std::vector<TextureOp> recipe) {
    return recipes::textureOf(size, size, std::move(recipe));
}

// Two textures, a four-stage stack with every kind of modifier record, and a
// layer of each mode that stores extra bytes, all with non-default values.
void fillRichObject(CModelObject& object) {
    // The ops and sizes differ between the two textures, so a library that came back reordered or
    // with one recipe repeated would fail the comparison of recipes and widths.
    TextureOp red(Solid);
    red.solid = {255, 0, 0};
    TextureOp clouds(Clouds);
    clouds.opacity = 200;
    clouds.blendMode = BlendMultiply;
    clouds.clouds = {3, 4, 5, 7, 8, 9};
    object.textures.textures.push_back(makeTexture(32, {red}));
    object.textures.textures.push_back(makeTexture(64, {clouds, TextureOp(Greyscale)}));

    MeshEntry sphere;
    sphere.kind = BaseSphere;
    // 12345 is 0x3039 and needs both of its bytes: if one were dropped, it would come back as 57
    // (0x39).
    sphere.sphere = {12, 9, 40, 60, 10000, 12345};
    sphere.addModifier({TextureMapping, LinearZ, 100, 150});
    MeshEntry displace;
    displace.kind = Displace;
    displace.displace = {1, 1, 77};
    displace.addModifier({NormalRecalculation, SphereMapping, kNoOffset, kNoOffset});
    MeshEntry clone;
    clone.kind = CloneMesh;
    // A mapping record takes four bytes and a normal record one, so the reader has to step by
    // modifier kind. Having the long one first and the short one second in the last entry also
    // checks that the layers after them start at the right byte.
    clone.addModifier({TextureMapping, LinearX, 0, 250});
    clone.addModifier({NormalRecalculation, SphereMapping, kNoOffset, kNoOffset});
    object.addEntry(sphere);
    object.addEntry(displace);
    object.addEntry(clone);

    Layer env;
    env.renderMode = TexturedEnv;
    env.color[0] = 1;
    env.color[3] = 128;
    env.blendSrc = gl::kSrcAlpha;
    env.blendDst = gl::kOneMinusSrcAlpha;
    env.cullFace = gl::kBack;
    // The two texture ids differ, so swapping the texture and environment fields would show. Both
    // stay within the two textures pushed above.
    env.textureId = 1;
    env.textureMode = 0;
    env.textureExtra[0] = 10;
    env.textureExtra[2] = 200;
    env.envTextureId = 0;
    env.envTextureMode = 2;
    Layer textured;
    textured.renderMode = Textured;
    textured.textureId = 1;
    textured.textureExtra[1] = 33;
    Layer points;
    points.renderMode = Points;
    points.pointSize = 7;
    Layer wire;
    wire.renderMode = Wireframe;
    wire.wireSize = 4;
    wire.cullFace = gl::kFront;
    Layer outline;
    outline.renderMode = Outline;
    outline.wireSize = 6;
    // The outline size is not stored, and 5 is what a loaded layer gets. Another value here would
    // break the whole-layer comparison in EveryStoredFieldComesBack.
    outline.outlineSize = 5;
    for (const Layer& layer : {env, textured, points, wire, outline}) object.addLayer(layer);
}

// The path is empty because the image is built in memory and no file is touched. A failed build is
// reported with its message but does not stop the caller, which then gets whatever image the
// failed build left. The result is a copy, since the ObjectFile ends with this function.
Bytes buildImageOf(CModelObject& object) {
    ObjectFile file("", object);
    EXPECT_TRUE(file.buildImage()) << file.errorMessage();
    EXPECT_EQ(file.length(), file.image().size());
    return file.image();
}

// Returns the result code and drops the ObjectFile, so tests that need error() or textureFlag()
// create their own instead.
int loadInto(CModelObject& object, const Bytes& bytes) {
    ObjectFile file("", object);
    return file.loadImage(bytes.data(), bytes.size());
}

// The process id keeps parallel runs apart, and the suite and test names keep tests of one run
// apart. Must be called while a test is running, since current_test_info() is null otherwise. A
// second call in the same test gives the same path and empties it again, so callers keep the first
// result.
std::string temporaryFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("vorpel-fileio-" + std::to_string(getpid()) + "-" +
                                    info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// result, which then fails the comparison in the caller.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ObjectFileWrite, DefaultSphereAndLayerGiveTheGoldenImage) {
    CModelObject object;
    fillGoldenObject(object);
    EXPECT_EQ(buildImageOf(object), kGoldenImage);
}

TEST(ObjectFileRead, GoldenImageGivesTheDefaultSphereAndLayer) {
    CModelObject object;
    ASSERT_EQ(loadInto(object, kGoldenImage), kQdoRead);
    // The counts are asserted before any indexing, so a short load ends the test here instead of
    // reading past the end of the stack.
    ASSERT_EQ(object.entryCount(), 1u);
    EXPECT_EQ(object.meshStack[0].kind, BaseSphere);
    EXPECT_EQ(object.meshStack[0].sphere, SphereParams());
    EXPECT_EQ(object.meshStack[0].modifierCount(), 0u);
    ASSERT_EQ(object.layerCount(), 1u);
    EXPECT_EQ(object.layers[0], Layer(&object.textures));
    EXPECT_EQ(object.textures.count(), 0u);
}

// The golden object with a TextureMapping modifier (type 13, no offsets) on
// its entry, and with a NormalRecalculation modifier instead.
const Bytes kGoldenWithMapping = {0x4F, 0x02, 0x00, 0x01, 0x01,                    // header
                                  0x00, 0x01, 0x32, 0x00, 0x32, 0x00, 0x32, 0x32,  // entry
                                  0x10, 0x27, 0x10, 0x27,                          //
                                  0x02, 0x0D, 0x7D, 0x7D,                          // modifier
                                  0x01, 0xC8, 0xC8, 0xC8, 0xFF, 0x01, 0x00, 0x00,  // layer
                                  0x00, 0x00, 0x00};
// One byte shorter per omitted parameter: the record after the sphere parameters is the kind byte
// 0x01 alone, where the mapping record above is 0x02 0x0D 0x7D 0x7D, that is kind, 13, 125, 125.
// The second entry byte is the modifier count and is 1 in both images.
const Bytes kGoldenWithNormals = {0x4F, 0x02, 0x00, 0x01, 0x01,                    // header
                                  0x00, 0x01, 0x32, 0x00, 0x32, 0x00, 0x32, 0x32,  // entry
                                  0x10, 0x27, 0x10, 0x27,                          //
                                  0x01,                                            // modifier
                                  0x01, 0xC8, 0xC8, 0xC8, 0xFF, 0x01, 0x00, 0x00,  // layer
                                  0x00, 0x00, 0x00};

TEST(ObjectFileWrite, ModifierRecords) {
    CModelObject object;
    fillGoldenObject(object);
    object.meshStack[0].addModifier({TextureMapping, 13, 125, 125});
    EXPECT_EQ(buildImageOf(object), kGoldenWithMapping);

    // The parameter bytes of a NormalRecalculation modifier are not stored.
    object.meshStack[0].modifiers[0] = {NormalRecalculation, 13, 7, 9};
    EXPECT_EQ(buildImageOf(object), kGoldenWithNormals);
}

TEST(ObjectFileRead, ModifierRecords) {
    CModelObject object;
    ASSERT_EQ(loadInto(object, kGoldenWithMapping), kQdoRead);
    ASSERT_EQ(object.entryCount(), 1u);
    EXPECT_EQ(object.meshStack[0].sphere, SphereParams());
    ASSERT_EQ(object.meshStack[0].modifierCount(), 1u);
    EXPECT_EQ(object.meshStack[0].modifiers[0], (MeshModifier{TextureMapping, 13, 125, 125}));
    ASSERT_EQ(object.layerCount(), 1u);
    EXPECT_EQ(object.layers[0], Layer(&object.textures));

    // The bytes a NormalRecalculation record does not carry read as a new modifier's.
    ASSERT_EQ(loadInto(object, kGoldenWithNormals), kQdoRead);
    ASSERT_EQ(object.meshStack[0].modifierCount(), 1u);
    MeshModifier expected;
    expected.kind = NormalRecalculation;
    EXPECT_EQ(object.meshStack[0].modifiers[0], expected);
    EXPECT_EQ(object.layers[0], Layer(&object.textures));
}

// Checks the order inside an entry: kind, modifier count, parameters of the kind, modifiers. The
// quad case gives 0x01, 0x00 and then its four bytes, while the clone case goes straight from its
// count to the two modifier records.
TEST(ObjectFileWrite, ParameterBlocksOfEveryEntryKind) {
    struct Case {
        const char* name;
        int8_t kind;
        Bytes record;
    };
    const Case cases[] = {
        {"Quad", BaseQuad, {0x01, 0x00, 0x10, 0x20, 0x30, 0x40}},
        {"Displace", Displace, {0x02, 0x00, 0x01, 0x05, 0x99}},
        {"CloneIsKindCountAndModifiersOnly", CloneMesh, {0x03, 0x02, 0x01, 0x02, 0x0B, 0x00, 0xFA}},
        {"UnknownKindHasNoParameters", static_cast<int8_t>(200), {0xC8, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CModelObject object;
        MeshEntry entry;
        entry.kind = c.kind;
        // Both blocks are filled whatever the kind is, so writing the wrong block, or an extra
        // one, would change the record.
        entry.quad = {0x10, 0x20, 0x30, 0x40};
        entry.displace = {0x01, 0x05, 0x99};
        if (c.kind == CloneMesh) {
            entry.addModifier({NormalRecalculation, 0, 0, 0});
            entry.addModifier({TextureMapping, LinearX, 0, 250});
        }
        object.addEntry(entry);
        const Bytes image = buildImageOf(object);
        // With no textures and no layers, everything after the five header bytes belongs to the
        // single entry.
        EXPECT_EQ(Bytes(image.begin() + 5, image.end()), c.record);

        // Only the block of the kind is read; the others keep a new entry's values.
        CModelObject loaded;
        ASSERT_EQ(loadInto(loaded, image), kQdoRead);
        ASSERT_EQ(loaded.entryCount(), 1u);
        const MeshEntry& back = loaded.meshStack[0];
        EXPECT_EQ(back.kind, c.kind);
        EXPECT_EQ(back.sphere, SphereParams());
        EXPECT_EQ(back.quad, c.kind == BaseQuad ? entry.quad : QuadParams());
        EXPECT_EQ(back.displace, c.kind == Displace ? entry.displace : DisplaceParams());
        ASSERT_EQ(back.modifierCount(), entry.modifierCount());
        for (uint32_t j = 0; j < back.modifierCount(); ++j) {
            // Only the kinds are compared, because the parameters of the normal modifier are not
            // stored and need not match. The mapping parameters are covered by the rebuilt image
            // below.
            EXPECT_EQ(back.modifiers[j].kind, entry.modifiers[j].kind);
        }
        EXPECT_EQ(buildImageOf(loaded), image);
    }
}

// A new layer switched to each mode, as stored: mode, grey 200 opaque, blend
// ONE ZERO, both sides; the wire or point size 2; texture 0 replacing with
// no extra bytes; environment texture 0 added. (Its name and outline size,
// which the file leaves out, are what the layer dialog shows it with.)
TEST(ObjectFileWrite, NewLayerOfEachModeGivesItsRecord) {
    struct Case {
        uint8_t mode;
        Bytes record;
    };
    // Ten bytes that follow the mode in every record here: four of colour, then source blend,
    // destination blend and cull face as 16-bit values. 0x01 0x00 is GL_ONE, and the zeros after
    // it are GL_ZERO and no culled face.
    const Bytes kCommon = {0xC8, 0xC8, 0xC8, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
    const auto record = [&](uint8_t mode, Bytes tail) {
        Bytes bytes = {mode};
        bytes.insert(bytes.end(), kCommon.begin(), kCommon.end());
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    const Case cases[] = {
        {ShadedVN, record(ShadedVN, {})},
        {Wireframe, record(Wireframe, {0x02})},
        {Points, record(Points, {0x02})},
        {Outline, record(Outline, {0x02})},
        {Textured, record(Textured, {0x00, 0x03, 0x00, 0x00, 0x00})},
        {TexturedEnv, record(TexturedEnv, {0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x04})},
    };
    for (const Case& c : cases) {
        CModelObject object;
        Layer layer;
        layer.renderMode = c.mode;
        object.addLayer(layer);
        const Bytes image = buildImageOf(object);
        // The object has no entries and no textures, so the layer record starts right after the
        // header.
        EXPECT_EQ(Bytes(image.begin() + kQdoHeaderSize, image.end()), c.record)
            << renderModeLabel(c.mode);
    }
}

// A base record is 1 mode byte, 4 colour bytes and three 16-bit values, 11 in all. A wire or point
// size adds 1 (12), a texture adds 5 (16), and an environment texture adds 2 more (18). Modes
// without a meaning of their own, such as 10 and 255, still write the base record, which keeps the
// layers behind them in step.
TEST(ObjectFileWrite, LayerSizeDependsOnRenderMode) {
    struct Case {
        uint8_t mode;
        size_t bytes;
    };
    const Case cases[] = {{0, 11}, {1, 11}, {2, 12}, {3, 12}, {4, 11},  {5, 16},
                          {6, 18}, {7, 12}, {8, 11}, {9, 11}, {10, 11}, {255, 11}};
    for (const Case& c : cases) {
        CModelObject object;
        Layer layer;
        layer.renderMode = c.mode;
        object.addLayer(layer);
        EXPECT_EQ(buildImageOf(object).size(), kQdoHeaderSize + c.bytes) << "mode " << int{c.mode};
    }
}

// Uses a different value for nearly every field, so a swapped pair of bytes is visible. Blend and
// cull values are the OpenGL constants in little-endian order: GL_SRC_ALPHA_SATURATE is 0x0308 and
// is stored as 0x08 0x03, GL_ONE_MINUS_SRC_COLOR 0x0301 as 0x01 0x03, and GL_BACK 0x0405 as 0x05
// 0x04. Then come the texture id 3, mode 1, the extras 10, 11, 12, and the environment id 4 and
// mode 2.
TEST(ObjectFileWrite, TexturedEnvLayerBytes) {
    CModelObject object;
    Layer layer;
    layer.renderMode = TexturedEnv;
    layer.color[0] = 0x81;
    layer.blendSrc = gl::kSrcAlphaSaturate;
    layer.blendDst = gl::kOneMinusSrcColor;
    layer.cullFace = gl::kBack;
    layer.textureId = 3;
    layer.textureMode = 1;
    layer.textureExtra[0] = 10;
    layer.textureExtra[1] = 11;
    layer.textureExtra[2] = 12;
    layer.envTextureId = 4;
    layer.envTextureMode = 2;
    object.addLayer(layer);
    const Bytes image = buildImageOf(object);
    EXPECT_EQ(Bytes(image.begin() + 5, image.end()),
              (Bytes{0x06, 0x81, 0xC8, 0xC8, 0xFF, 0x08, 0x03, 0x01, 0x03, 0x05, 0x04, 0x03, 0x01,
                     0x0A, 0x0B, 0x0C, 0x04, 0x02}));
}

TEST(ObjectFileWrite, LibraryStreamFollowsTheHeader) {
    CModelObject object;
    TextureOp red(Solid);
    red.solid = {255, 0, 0};
    object.textures.textures.push_back(makeTexture(256, {red}));
    fillGoldenObject(object);
    const Bytes image = buildImageOf(object);
    // Twelve bytes: 0x4C and 0x0F open the stream, and 0x01 is the number of textures. Width and
    // height are stored as powers of two, so 256 becomes 0x08. After the op count comes the one
    // op, whose last three bytes are the red colour.
    const Bytes library = {0x4C, 0x0F, 0x01, 0x08, 0x08, 0x01, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00};
    ASSERT_EQ(image.size(), kGoldenImage.size() + library.size());
    EXPECT_EQ(image[2], 1);
    // The library fills bytes 5 to 16, and the entry and layer follow from byte 17 exactly as they
    // do in the image without a library. Together that is 28 + 12 = 40 bytes.
    EXPECT_EQ(Bytes(image.begin() + 5, image.begin() + 17), library);
    EXPECT_EQ(Bytes(image.begin() + 17, image.end()),
              Bytes(kGoldenImage.begin() + 5, kGoldenImage.end()));
}

// Compares field by field instead of whole objects, because some fields are not stored and because
// names and library pointers belong to the loaded object.
TEST(ObjectFileRoundTrip, EveryStoredFieldComesBack) {
    CModelObject original;
    fillRichObject(original);
    const Bytes image = buildImageOf(original);

    CModelObject loaded;
    ASSERT_EQ(loadInto(loaded, image), kQdoRead);

    ASSERT_EQ(loaded.entryCount(), original.entryCount());
    for (uint32_t i = 0; i < original.entryCount(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const MeshEntry& a = original.meshStack[i];
        const MeshEntry& b = loaded.meshStack[i];
        EXPECT_EQ(a.kind, b.kind);
        // Only the block that goes with the kind is stored, so the other blocks of the original
        // are not expected back. A clone has none and falls to the default case.
        switch (a.kind) {
            case BaseSphere:
                EXPECT_EQ(a.sphere, b.sphere);
                break;
            case BaseQuad:
                EXPECT_EQ(a.quad, b.quad);
                break;
            case Displace:
                EXPECT_EQ(a.displace, b.displace);
                break;
            default:
                break;
        }
        ASSERT_EQ(a.modifierCount(), b.modifierCount());
        for (uint32_t j = 0; j < a.modifierCount(); ++j) {
            EXPECT_EQ(a.modifiers[j].kind, b.modifiers[j].kind);
            // A normal modifier's other bytes come back as a new modifier's, so the full
            // comparison is limited to mapping modifiers.
            if (a.modifiers[j].kind == TextureMapping) {
                EXPECT_EQ(a.modifiers[j], b.modifiers[j]);
            }
        }
        // Entries must point at the library of the object they now live in. A pointer to any
        // library used during loading would dangle once that library is gone.
        EXPECT_EQ(b.textures, &loaded.textures);
    }

    ASSERT_EQ(loaded.layerCount(), original.layerCount());
    for (uint32_t i = 0; i < original.layerCount(); ++i) {
        // Starts from the original layer and replaces what cannot survive the file: the library
        // pointer, and the name, which is rebuilt from the render mode.
        Layer expected = original.layers[i];
        expected.textures = &loaded.textures;
        expected.name = renderModeLabel(expected.renderMode);
        EXPECT_EQ(loaded.layers[i], expected) << "layer " << i;
    }

    ASSERT_EQ(loaded.textures.count(), original.textures.count());
    for (uint32_t i = 0; i < original.textures.count(); ++i) {
        EXPECT_EQ(loaded.textures.texture(i).recipe, original.textures.texture(i).recipe);
        // The original's textures were never generated, so recipes and widths are compared but not
        // pixels.
        EXPECT_EQ(loaded.textures.texture(i).image.width, original.textures.texture(i).image.width);
    }
    // Writing the loaded object again must give the same bytes, so repeated loading and saving
    // does not drift.
    EXPECT_EQ(buildImageOf(loaded), image);
}

// An outline layer stores one size byte, and it is the wire size. The outline size 40 is lost and
// comes back as a new layer's 5.
TEST(ObjectFileRoundTrip, OutlineKeepsItsWireSizeButNotItsOutlineSize) {
    CModelObject original;
    Layer outline;
    outline.renderMode = Outline;
    outline.wireSize = 9;
    outline.outlineSize = 40;
    original.addLayer(outline);
    CModelObject loaded;
    ASSERT_EQ(loadInto(loaded, buildImageOf(original)), kQdoRead);
    ASSERT_EQ(loaded.layerCount(), 1u);
    EXPECT_EQ(loaded.layers[0].renderMode, Outline);
    EXPECT_EQ(loaded.layers[0].wireSize, 9);
    EXPECT_EQ(loaded.layers[0].outlineSize, 5);
}

// A points layer stores its point size. The wire size, texture id and environment mode set here
// are dropped, so the expected layer is a new one with just the mode, name and point size changed.
TEST(ObjectFileRoundTrip, FieldsAModeDoesNotStoreComeBackAsNew) {
    CModelObject original;
    Layer points;
    points.renderMode = Points;
    points.pointSize = 9;
    points.wireSize = 9;
    points.textureId = 9;
    points.envTextureMode = 0;
    original.addLayer(points);
    CModelObject loaded;
    ASSERT_EQ(loadInto(loaded, buildImageOf(original)), kQdoRead);
    Layer expected(&loaded.textures);
    expected.renderMode = Points;
    expected.name = "Points";
    expected.pointSize = 9;
    EXPECT_EQ(loaded.layers[0], expected);
}

// Every layer field set away from its default: what comes back is exactly
// the fields the mode stores, and a new layer's values for all others.
TEST(ObjectFileRoundTrip, EachRenderModeStoresExactlyItsFields) {
    // Bit flags that can be combined, as TexturedEnv does with Tex | Env. The blend, cull and
    // colour fields have no flag because they are stored for every mode in the table.
    enum Field : unsigned { Wire = 1, Point = 2, Tex = 4, Env = 8 };
    struct Case {
        uint8_t mode;
        unsigned fields;
    };
    const Case cases[] = {{ShadedFN, 0},
                          {ShadedVN, 0},
                          {Wireframe, Wire},
                          {Points, Point},
                          {ShowNormals, 0},
                          {Textured, Tex},
                          {TexturedEnv, Tex | Env},
                          {Outline, Wire},
                          {LightsEnable, 0},
                          {LightsDisable, 0},
                          {10, 0},
                          {255, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Layer layer;
        layer.renderMode = c.mode;
        layer.color[0] = 1;
        layer.color[1] = 2;
        layer.color[2] = 3;
        layer.color[3] = 4;
        layer.blendSrc = gl::kDstColor;
        layer.blendDst = gl::kSrcColor;
        layer.cullFace = gl::kFront;
        layer.wireSize = 11;
        layer.pointSize = 12;
        layer.textureId = 13;
        layer.textureMode = 1;
        layer.textureExtra[0] = 14;
        layer.textureExtra[1] = 15;
        layer.textureExtra[2] = 16;
        layer.envTextureId = 17;
        layer.envTextureMode = 2;
        // Has no flag and is never copied into the expected layer, since no mode in the table
        // stores it, not even Outline.
        layer.outlineSize = 18;
        CModelObject original;
        original.addLayer(layer);
        CModelObject loaded;
        ASSERT_EQ(loadInto(loaded, buildImageOf(original)), kQdoRead);
        ASSERT_EQ(loaded.layerCount(), 1u);

        Layer expected(&loaded.textures);
        // The name is derived from the mode on loading, so the expected layer takes it from the
        // same label function, including for modes 10 and 255.
        expected.name = renderModeLabel(c.mode);
        expected.renderMode = c.mode;
        std::copy(std::begin(layer.color), std::end(layer.color), expected.color);
        expected.blendSrc = layer.blendSrc;
        expected.blendDst = layer.blendDst;
        expected.cullFace = layer.cullFace;
        if (c.fields & Wire) expected.wireSize = layer.wireSize;
        if (c.fields & Point) expected.pointSize = layer.pointSize;
        if (c.fields & Tex) {
            expected.textureId = layer.textureId;
            expected.textureMode = layer.textureMode;
            std::copy(std::begin(layer.textureExtra), std::end(layer.textureExtra),
                      expected.textureExtra);
        }
        if (c.fields & Env) {
            expected.envTextureId = layer.envTextureId;
            expected.envTextureMode = layer.envTextureMode;
        }
        EXPECT_EQ(loaded.layers[0], expected);
    }
}

// Fills both counts to their limit of 255. An entry is 2 bytes plus 255 records of 4, which is
// 1022, and 255 of them make 260610 bytes, so a 16-bit length or offset anywhere on the way would
// wrap.
TEST(ObjectFileRoundTrip, LargeObjectBeyondSixteenBitLengths) {
    CModelObject original;
    // A library in front: its reader must not be handed the whole image as
    // one over-long stream.
    original.textures.textures.push_back(makeTexture(32, {TextureOp(Noise)}));
    for (uint32_t i = 0; i < kQdoMaxCount; ++i) {
        MeshEntry clone = recipes::cloneEntry();
        for (uint32_t j = 0; j < kQdoMaxCount; ++j) {
            // The type holds the modifier index and the first offset the entry index, so a record
            // read from the wrong place shows in its values. The last one checked below is
            // therefore 254, 254, 7.
            clone.addModifier(
                {TextureMapping, static_cast<uint8_t>(j), static_cast<uint8_t>(i), 7});
        }
        original.addEntry(clone);
    }
    const Bytes image = buildImageOf(original);
    ASSERT_GT(image.size(), 65535u);
    CModelObject loaded;
    ASSERT_EQ(loadInto(loaded, image), kQdoRead);
    ASSERT_EQ(loaded.entryCount(), kQdoMaxCount);
    EXPECT_EQ(loaded.textures.count(), 1u);
    EXPECT_EQ(loaded.meshStack[254].modifiers[254], (MeshModifier{TextureMapping, 254, 254, 7}));
    EXPECT_EQ(buildImageOf(loaded), image);
}

TEST(ObjectFileRead, LoadedLibraryReplacesTheOldOneAndIsGenerated) {
    CModelObject source;
    TextureOp red(Solid);
    red.solid = {255, 0, 0};
    source.textures.textures.push_back(makeTexture(32, {red}));
    fillGoldenObject(source);
    const Bytes image = buildImageOf(source);

    CModelObject object;
    // Two textures of another size, so both the count and the width would give away a library that
    // was kept or merged.
    object.textures.textures.push_back(makeTexture(64, {}));
    object.textures.textures.push_back(makeTexture(64, {}));
    ASSERT_EQ(loadInto(object, image), kQdoRead);
    ASSERT_EQ(object.textures.count(), 1u);
    const TextureImage& pixels = object.textures.texture(0).image;
    ASSERT_TRUE(pixels.hasPixels());
    EXPECT_EQ(pixels.width, 32);
    // The first two pixel bytes are the red and green of the solid colour, which shows that
    // loading ran the recipe and did not just allocate the image.
    EXPECT_EQ(pixels.pixels[0], 255);
    EXPECT_EQ(pixels.pixels[1], 0);
    EXPECT_EQ(object.meshStack[0].textures, &object.textures);
    EXPECT_EQ(object.layers[0].textures, &object.textures);
}

// Pixel generation can be turned off for callers that need the recipes alone, and the recipe must
// still be read in full.
TEST(ObjectFileRead, SkippingPixelsKeepsTheRecipeOnly) {
    CModelObject source;
    TextureOp red(Solid);
    red.solid = {255, 0, 0};
    source.textures.textures.push_back(makeTexture(32, {red}));
    const Bytes image = buildImageOf(source);
    CModelObject object;
    ObjectFile file("", object);
    ASSERT_EQ(file.loadImage(image.data(), image.size(), TexturePixels::Skip), kQdoRead);
    ASSERT_EQ(object.textures.count(), 1u);
    EXPECT_EQ(object.textures.texture(0).recipe, std::vector<TextureOp>{red});
    const std::vector<uint8_t>& pixels = object.textures.texture(0).image.pixels;
    // all_of is true for an empty range, so both an unallocated and a zeroed image pass. The solid
    // red recipe would have put 255 into generated pixels.
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 0; }));
}

// A zero flag means that the file says nothing about textures, which is different from an empty
// library: the current textures stay, pixels included.
TEST(ObjectFileRead, TextureFlagZeroKeepsTheCurrentLibrary) {
    CModelObject object;
    object.textures.textures.push_back(makeTexture(64, {TextureOp(Noise)}));
    object.textures.GenerateAll();
    const std::vector<uint8_t> pixelsBefore = object.textures.texture(0).image.pixels;
    ASSERT_EQ(loadInto(object, kGoldenImage), kQdoRead);
    ASSERT_EQ(object.textures.count(), 1u);
    EXPECT_EQ(object.textures.texture(0).recipe, std::vector<TextureOp>{TextureOp(Noise)});
    EXPECT_EQ(object.textures.texture(0).image.pixels, pixelsBefore);
}

TEST(ObjectFileRead, ReplacesEntriesLayersAndClearsResult) {
    CModelObject object;
    fillRichObject(object);
    object.textures.GenerateAll();
    ASSERT_TRUE(regenerateAll(object));
    // Makes sure there is a generated result to clear. Without it the null checks after the load
    // could pass even if loading cleared nothing.
    ASSERT_NE(object.result.vertices, nullptr);
    ASSERT_EQ(loadInto(object, kGoldenImage), kQdoRead);
    EXPECT_EQ(object.entryCount(), 1u);
    EXPECT_EQ(object.layerCount(), 1u);
    EXPECT_EQ(object.result.vertices, nullptr);
    EXPECT_EQ(object.result.faces, nullptr);
    // Loading replaces the stack but builds no meshes, so geometry has to be regenerated
    // afterwards.
    EXPECT_EQ(object.meshStack[0].mesh.vertices, nullptr);
}

TEST(ObjectFileRead, BytesAfterTheLastLayerAreIgnored) {
    Bytes image = kGoldenImage;
    image.insert(image.end(), {0xDE, 0xAD, 0xBE, 0xEF});
    CModelObject object;
    ASSERT_EQ(loadInto(object, image), kQdoRead);
    EXPECT_EQ(object.layerCount(), 1u);
    // The extra bytes are not carried into the object either: the next image is the golden one
    // without them.
    EXPECT_EQ(buildImageOf(object), kGoldenImage);
}

// The flag is tested for non-zero and its value is kept for textureFlag(). The image has zero
// entries and layers, then a library with one texture of 2^5 = 32 pixels a side and no ops.
TEST(ObjectFileRead, AnyNonZeroTextureFlagReadsALibrary) {
    Bytes image = {0x4F, 0x02, 0x07, 0x00, 0x00, 0x4C, 0x0F, 0x01, 0x05, 0x05, 0x00};
    CModelObject object;
    ObjectFile file("", object);
    ASSERT_EQ(file.loadImage(image.data(), image.size()), kQdoRead);
    EXPECT_EQ(file.textureFlag(), 7);
    ASSERT_EQ(object.textures.count(), 1u);
    EXPECT_EQ(object.textures.texture(0).image.width, 32);
}

// ---- Rejections leave the object exactly as it was ----------------------------

class ObjectFileRejection : public ::testing::Test {
  protected:
    // Textures and meshes are generated before the snapshot is taken, so it describes an object in
    // full use and a rejected load that dropped any generated data it covers would be noticed.
    void SetUp() override {
        fillRichObject(object);
        object.textures.GenerateAll();
        ASSERT_TRUE(regenerateAll(object));
        before = snapshotObject(object);
    }

    // The code and the error are checked separately because several errors share one code:
    // kQdoUnreadable stands for truncated, oversized and unopenable input as well as a bad
    // library. A fresh ObjectFile per call means the error comes from this load.
    void expectRejected(const Bytes& bytes, int code, QdoError error) {
        // Its own exact-size allocation, so the sanitizer sees any overrun.
        std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), copy.get());
        ObjectFile file("", object);
        EXPECT_EQ(file.loadImage(copy.get(), bytes.size()), code);
        EXPECT_EQ(file.error(), error);
        EXPECT_FALSE(file.errorMessage().empty());
        expectSameObject(before, snapshotObject(object));
    }

    CModelObject object;
    testing::ObjectSnapshot before;
};

TEST_F(ObjectFileRejection, WrongKindByte) {
    Bytes image = kGoldenImage;
    // 0x4C is the byte that opens a texture library, so this is also what choosing the wrong kind
    // of file looks like.
    image[0] = 0x4C;
    expectRejected(image, kQdoNotObject, QdoError::NotObject);
}

TEST_F(ObjectFileRejection, WrongVersion) {
    Bytes image = kGoldenImage;
    image[1] = 3;
    expectRejected(image, kQdoWrongVersion, QdoError::WrongVersion);
}

TEST_F(ObjectFileRejection, EmbeddedLibraryThatDoesNotRead) {
    struct Case {
        const char* name;
        Bytes library;
    };
    const Case cases[] = {
        {"WrongMagic", {0x4D, 0x0F, 0x00}},
        {"WrongVersion", {0x4C, 0x0E, 0x00}},
        {"MissingEntirely", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A header with the texture flag set and no entries or layers, so the library is the one
        // thing that can fail. When it is missing entirely, the error is still LibraryUnreadable
        // and not Truncated.
        Bytes image = {0x4F, 0x02, 0x01, 0x00, 0x00};
        image.insert(image.end(), c.library.begin(), c.library.end());
        expectRejected(image, kQdoUnreadable, QdoError::LibraryUnreadable);
    }
}

// Cuts the image at every length from 0 up to one byte short, so each field gets a chance to be
// the one that ends too early. The cut can fall in the library or elsewhere, hence the two
// accepted errors.
TEST_F(ObjectFileRejection, EveryTruncatedPrefix) {
    CModelObject source;
    fillRichObject(source);
    const Bytes image = buildImageOf(source);
    ASSERT_GT(image.size(), 60u);
    for (size_t length = 0; length < image.size(); ++length) {
        SCOPED_TRACE("prefix of " + std::to_string(length) + " bytes");
        std::unique_ptr<uint8_t[]> prefix(new uint8_t[length]);
        std::copy(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length), prefix.get());
        ObjectFile file("", object);
        EXPECT_EQ(file.loadImage(prefix.get(), length), kQdoUnreadable);
        EXPECT_TRUE(file.error() == QdoError::Truncated ||
                    file.error() == QdoError::LibraryUnreadable);
        // Stops at the first failing length, since later prefixes would mostly repeat the same
        // report.
        if (::testing::Test::HasFailure()) break;
    }
    // One comparison after the loop is enough, as any change left by an earlier prefix would still
    // be in the object.
    expectSameObject(before, snapshotObject(object));
}

TEST_F(ObjectFileRejection, TooLarge) {
    Bytes image = kGoldenImage;
    // The added zeros follow a valid image, and bytes after the last layer are otherwise ignored,
    // so the length alone causes the rejection.
    image.resize(kQdoMaxFileLength + 1);
    ObjectFile file("", object);
    EXPECT_EQ(file.loadImage(image.data(), image.size()), kQdoUnreadable);
    EXPECT_EQ(file.error(), QdoError::TooLarge);
    expectSameObject(before, snapshotObject(object));
}

// The same rejections through loadFile, to show that the path by way of the disk keeps the codes
// and errors of loadImage. An empty file opens correctly and is reported as truncated, not as one
// that cannot be opened.
TEST_F(ObjectFileRejection, LoadFileResultCodes) {
    struct Case {
        const char* name;
        Bytes bytes;
        int code;
        QdoError error;
    };
    Bytes library = kGoldenImage;
    library[0] = 0x4C;
    Bytes version = kGoldenImage;
    version[1] = 3;
    const Case cases[] = {
        {"LibraryFile", library, kQdoNotObject, QdoError::NotObject},
        {"VersionThree", version, kQdoWrongVersion, QdoError::WrongVersion},
        {"EndsInsideTheLayer", Bytes(kGoldenImage.begin(), kGoldenImage.end() - 1), kQdoUnreadable,
         QdoError::Truncated},
        {"Empty", {}, kQdoUnreadable, QdoError::Truncated},
    };
    const std::string folder = temporaryFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name + ".qdo";
        ASSERT_TRUE(writeFileAtomically(path, c.bytes));
        ObjectFile file(path, object);
        EXPECT_EQ(file.loadFile(), c.code);
        EXPECT_EQ(file.error(), c.error);
        expectSameObject(before, snapshotObject(object));
    }
}

TEST_F(ObjectFileRejection, FileThatCannotBeOpened) {
    ObjectFile file(temporaryFolder() + "/missing.qdo", object);
    EXPECT_EQ(file.loadFile(), kQdoUnreadable);
    EXPECT_EQ(file.error(), QdoError::CannotOpen);
    expectSameObject(before, snapshotObject(object));
}

// On some systems a folder can be opened for reading and fails only at the first read, yet it must
// be reported like a file that cannot be opened.
TEST_F(ObjectFileRejection, FolderInsteadOfFile) {
    ObjectFile file(temporaryFolder(), object);
    EXPECT_EQ(file.loadFile(), kQdoUnreadable);
    EXPECT_EQ(file.error(), QdoError::CannotOpen);
    expectSameObject(before, snapshotObject(object));
}

// ---- Saving ------------------------------------------------------------------

TEST(ObjectFileSave, SaveThenLoadFile) {
    const std::string path = temporaryFolder() + "/object.qdo";
    CModelObject original;
    fillRichObject(original);
    ObjectFile saver(path, original);
    ASSERT_TRUE(saver.saveFile()) << saver.errorMessage();
    // The file on disk must hold exactly the bytes of image(), and loading it must restore the
    // same image and length in the second ObjectFile.
    EXPECT_EQ(readFile(path), saver.image());

    CModelObject loaded;
    ObjectFile loader(path, loaded);
    ASSERT_EQ(loader.loadFile(), kQdoRead) << loader.errorMessage();
    EXPECT_EQ(loader.image(), saver.image());
    EXPECT_EQ(loader.length(), saver.length());
    EXPECT_EQ(buildImageOf(loaded), saver.image());
    // Counts the entries of the folder by walking the iterator to its end. The saved object must
    // be the only one.
    EXPECT_EQ(std::distance(
                  std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()),
                  std::filesystem::directory_iterator()),
              1)
        << "no temporary file may be left behind";
}

// Counts are stored in one byte, so 257 layers would be written as 1 and the file would read back
// wrongly. The build must fail before that, and a save must leave the earlier file alone.
TEST(ObjectFileSave, CountsAboveOneByteAreRefused) {
    struct Case {
        const char* name;
        QdoError error;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*fill)(CModelObject&);
    };
    const Case cases[] = {
        {"Layers", QdoError::TooManyLayers,
         [](CModelObject& o) {
             for (int i = 0; i < 256; ++i) o.addLayer(Layer());
         }},
        {"Entries", QdoError::TooManyEntries,
         [](CModelObject& o) {
             for (int i = 0; i < 256; ++i) o.addEntry(MeshEntry());
         }},
        {"ModifiersOfOneEntry", QdoError::TooManyModifiers,
         [](CModelObject& o) {
             MeshEntry entry;
             for (int i = 0; i < 256; ++i) entry.addModifier(MeshModifier());
             o.addEntry(entry);
         }},
    };
    const std::string folder = temporaryFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name + ".qdo";
        CModelObject object;
        fillGoldenObject(object);
        ObjectFile first(path, object);
        // Puts a good file at the path first, so that there is something for the refused save to
        // damage.
        ASSERT_TRUE(first.saveFile());

        // Adds to the golden object, so the first two cases end with 257 layers or entries. The
        // third has just two entries, one of them with 256 modifiers.
        c.fill(object);
        ObjectFile file(path, object);
        EXPECT_FALSE(file.buildImage());
        EXPECT_EQ(file.error(), c.error);
        // A failed build leaves no partial image behind that a caller could write out by mistake.
        EXPECT_TRUE(file.image().empty());
        EXPECT_EQ(file.length(), 0u);
        EXPECT_FALSE(file.saveFile());
        EXPECT_FALSE(file.errorMessage().empty());
        EXPECT_EQ(readFile(path), kGoldenImage);
    }
}

TEST(ObjectFileSave, LibraryThatCannotBeWrittenIsRefused) {
    CModelObject object;
    fillGoldenObject(object);
    // The library stream has a one-byte texture count, which 256 exceeds by one. The entry and
    // layer are fine, so the error comes from the library alone.
    object.textures.textures.resize(256);
    ObjectFile file("", object);
    EXPECT_FALSE(file.buildImage());
    EXPECT_EQ(file.error(), QdoError::LibraryTooLarge);
    EXPECT_EQ(file.length(), 0u);
}

TEST(ObjectFileSave, FolderThatDoesNotExist) {
    const std::string folder = temporaryFolder();
    CModelObject object;
    fillGoldenObject(object);
    ObjectFile file(folder + "/no/such/folder/object.qdo", object);
    EXPECT_FALSE(file.saveFile());
    EXPECT_EQ(file.error(), QdoError::CannotWrite);
    EXPECT_NE(file.errorMessage().find("cannot create"), std::string::npos) << file.errorMessage();
    // The missing parent folders must not be created as a side effect of the failed save.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(ObjectFileSave, TargetThatCannotBeReplacedStaysAsItWas) {
    // A non-empty folder in the target's place: the rename fails even as root.
    const std::string folder = temporaryFolder();
    const std::string target = folder + "/object.qdo";
    std::filesystem::create_directories(target + "/inside");
    CModelObject object;
    fillGoldenObject(object);
    ObjectFile file(target, object);
    EXPECT_FALSE(file.saveFile());
    EXPECT_EQ(file.error(), QdoError::CannotWrite);
    EXPECT_TRUE(std::filesystem::is_directory(target + "/inside"));
    // The blocked target itself accounts for the one entry in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1)
        << "the temporary file must be removed";
}

}  // namespace
}  // namespace vorpel
