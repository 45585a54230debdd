/*
 * Checks the size figures reported for a model object: its QDO image, its C array text, its
 * compressed form and a part-by-part breakdown. Expected values come from independent routes where
 * possible, such as zlib called directly, the texture writer and the encoded image itself. A
 * change to the record layout therefore has to be matched by the literal sizes here.
 */
#include "fileio/byte_budget.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <iterator>

#include "fileio/object_file.h"
#include "tests/support/encoded_bytes.h"
#include "tests/support/object_recipes.h"
#include "texture/qdl_codec.h"

namespace vorpel {
namespace {

using Bytes = std::vector<uint8_t>;
using test::qdoOf;

TEST(ByteBudget, DefaultSphereObjectCostsItsImageAndItsCArrayText) {
    CModelObject object;
    recipes::addDefaultSphereObject(object);
    const ByteBudget budget = measureByteBudget(object);
    ASSERT_TRUE(budget.stored);
    // The array declares 26 elements for 28 image bytes because the text leaves out the first two
    // bytes of the image.
    EXPECT_EQ(budget.qdoBytes, 28u);
    const std::string text =
        "unsigned char OBJ[26]={0,1,1,0,0,50,0,50,0,50,50,16,39,16,39,1,200,200,200,255,1,0,0,"
        "0,0,0};";
    EXPECT_EQ(budget.cArrayBytes, text.size());
    EXPECT_TRUE(budget.problem.empty());
}

TEST(ByteBudget, CompressedEstimateIsAZlibStreamOfTheImage) {
    // Repetitive layers compress well; the estimate must still decode to the image.
    CModelObject object;
    // Each default layer takes 11 bytes, as the breakdown test shows, so the image is mostly one
    // short record repeated forty times.
    for (int i = 0; i < 40; ++i) object.addLayer(Layer());
    const Bytes image = qdoOf(object);
    const ByteBudget budget = measureByteBudget(object);
    ASSERT_GT(budget.compressedBytes, 0u);
    EXPECT_LT(budget.compressedBytes, budget.qdoBytes);

    Bytes packed(compressBound(image.size()));
    // zlib uses this variable both ways: it holds the buffer's capacity on entry and the number of
    // bytes produced on return. The unpacking below works alike.
    uLongf packedLength = packed.size();
    // Level 9 has to match the level behind the estimate, because the two sizes are compared for
    // equality and another level may give a different length.
    ASSERT_EQ(compress2(packed.data(), &packedLength, image.data(), image.size(), 9), Z_OK);
    EXPECT_EQ(budget.compressedBytes, packedLength);
    Bytes unpacked(image.size());
    uLongf unpackedLength = unpacked.size();
    ASSERT_EQ(uncompress(unpacked.data(), &unpackedLength, packed.data(), packedLength), Z_OK);
    EXPECT_EQ(unpacked, image);
}

TEST(ByteBudget, ObjectThatCannotBeStoredHasNoSizesAndNoBreakdown) {
    CModelObject object;
    // 256 is one more than a single byte can count, and the refusal must name that number.
    for (int i = 0; i < 256; ++i) object.addLayer(Layer());
    const ByteBudget budget = measureByteBudget(object);
    EXPECT_FALSE(budget.stored);
    EXPECT_EQ(budget.qdoBytes, 0u);
    EXPECT_EQ(budget.cArrayBytes, 0u);
    EXPECT_NE(budget.problem.find("256 layers"), std::string::npos) << budget.problem;
    // A refused object gives an empty list, not the parts that would have fitted.
    EXPECT_TRUE(byteBreakdown(object).empty());
}

// Every kind of record, with the sizes the file layout gives them.
struct PartCase {
    BudgetPartKind kind;
    // Depth 0 parts add up to the whole image; depth 1 parts detail the depth 0 part before them,
    // and their bytes are already in its size.
    int depth;
    size_t bytes;
    const char* label;
};

TEST(ByteBreakdown, NamesEveryRecordWithItsSizeInImageOrder) {
    CModelObject object;
    Texture solid;
    solid.SetSize(32, 32);
    solid.recipe = {TextureOp(Solid)};
    Texture clouds;
    clouds.recipe = {TextureOp(Clouds), TextureOp(Greyscale)};
    object.textures.textures = {solid, clouds};

    // Two modifiers on one entry show that a parent's size includes its children: 12 + 4 + 1 = 17
    // bytes, followed by separate rows of 4 and 1.
    object.addEntry(recipes::withModifiers(
        recipes::sphereEntry(),
        {recipes::textureMapping(LinearZ, 100, 150), {NormalRecalculation, 0, 0, 0}}));
    object.addEntry(recipes::displaceEntry(0, 0));
    object.addEntry(recipes::cloneEntry());
    Layer points;
    points.renderMode = Points;
    Layer env;
    env.renderMode = TexturedEnv;
    for (const Layer& layer : {Layer(), points, env}) object.addLayer(layer);

    // The texture records are encoded separately so the expected rows use their real lengths. The
    // library row adds its 3-byte header to both.
    std::vector<uint8_t> solidRecord, cloudsRecord;
    ASSERT_TRUE(WriteTexture(solid, solidRecord));
    ASSERT_TRUE(WriteTexture(clouds, cloudsRecord));
    const PartCase expected[] = {
        {BudgetPartKind::Header, 0, 5, "Header"},
        {BudgetPartKind::Library, 0, 3 + solidRecord.size() + cloudsRecord.size(),
         "Texture library (2 textures)"},
        {BudgetPartKind::LibraryHeader, 1, 3, "Library header"},
        {BudgetPartKind::TextureRecipe, 1, solidRecord.size(), "Texture 0 recipe (1 operation)"},
        {BudgetPartKind::TextureRecipe, 1, cloudsRecord.size(), "Texture 1 recipe (2 operations)"},
        {BudgetPartKind::Entry, 0, 12 + 4 + 1, "Entry 0: Base: Sphere"},
        {BudgetPartKind::Modifier, 1, 4, "Text. Mapping"},
        {BudgetPartKind::Modifier, 1, 1, "Norm. Rec"},
        {BudgetPartKind::Entry, 0, 5, "Entry 1: Displace"},
        {BudgetPartKind::Entry, 0, 2, "Entry 2: Clone Mesh"},
        {BudgetPartKind::Layer, 0, 11, "Layer 0: Shaded VN"},
        {BudgetPartKind::Layer, 0, 12, "Layer 1: Points"},
        {BudgetPartKind::Layer, 0, 18, "Layer 2: Textured+Env"},
    };

    const std::vector<BudgetPart> parts = byteBreakdown(object);
    // Has to stop the test on a mismatch, since the loop uses the same position in both lists.
    ASSERT_EQ(parts.size(), std::size(expected));
    size_t topLevel = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(expected[i].label);
        EXPECT_EQ(parts[i].kind, expected[i].kind);
        EXPECT_EQ(parts[i].depth, expected[i].depth);
        EXPECT_EQ(parts[i].bytes, expected[i].bytes);
        EXPECT_EQ(parts[i].label, expected[i].label);
        // Adding depth 1 rows as well would count bytes twice, such as the 4 and 1 already inside
        // entry 0.
        if (parts[i].depth == 0) topLevel += parts[i].bytes;
    }
    EXPECT_EQ(topLevel, qdoOf(object).size());
    // The index numbers parts within their own kind, not by list position: row 3 is texture 0, row
    // 4 is texture 1 and row 12 is layer 2.
    EXPECT_EQ(parts[3].index, 0u);
    EXPECT_EQ(parts[4].index, 1u);
    EXPECT_EQ(parts[12].index, 2u);
}

}  // namespace
}  // namespace vorpel
