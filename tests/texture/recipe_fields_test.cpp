// The recipe fields that the recipe text and the texture editor share: their
// ranges are the ones the recipe checks, every field reads and writes its
// own bytes, labels read well; generating with the steps' callback gives
// each step the pixels of the recipe cut after it.
#include "texture/recipe_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "texture/qdl_text.h"
#include "texture/texture_library.h"

namespace vorpel {
namespace {

// The text is built from the fields' own names and limits, so a range that differs between the
// field table and the recipe reader fails here with the operation and field in the trace.
TEST(RecipeFields, RangesAreTheOnesTheRecipeChecks) {
    for (const uint8_t kind : knownOpKinds()) {
        for (const RecipeField* field : opRecipeFields(kind)) {
            SCOPED_TRACE(std::string(textureOpKindName(kind)) + " " + field->name);
            const std::string op = std::string(textureOpKindName(kind)) + " " + field->name + "=";
            // Repeats one number for each element of the field, separated by commas: a field with
            // count 3 and value 5 gives "5,5,5".
            const auto values = [&](int value) {
                std::string list;
                for (int i = 0; i < field->count; ++i)
                    list += (i ? "," : "") + std::to_string(value);
                return list;
            };
            // The library is shared by both accepted values, so the second build has to replace
            // the first one's texture. Otherwise texture(0) would still hold the minimum when the
            // maximum is compared.
            TextureLibrary library;
            RecipeError error;
            for (const int inside : {field->minimum, field->maximum}) {
                // ASSERT rather than EXPECT, because the next check indexes into a texture and a
                // recipe step that a failed build may not have made.
                ASSERT_TRUE(
                    BuildLibraryFromText(library, "texture 32x32\n" + op + values(inside), error))
                    << error.message;
                for (int i = 0; i < field->count; ++i)
                    EXPECT_EQ(field->get(library.texture(0).recipe[0], i), inside);
            }
            // The limits are stepped as int, so a minimum of 0 puts -1 in the text instead of
            // wrapping round to 255.
            for (const int outside : {field->minimum - 1, field->maximum + 1}) {
                EXPECT_FALSE(
                    BuildLibraryFromText(library, "texture 32x32\n" + op + values(outside), error));
            }
        }
    }
}

TEST(RecipeFields, EveryKindIsListedOnceWithItsParameters) {
    const std::span<const uint8_t> kinds = knownOpKinds();
    EXPECT_EQ(kinds.size(), 23u);  // nine generators, fourteen filters
    EXPECT_EQ(kinds.front(), Solid);
    EXPECT_EQ(kinds.back(), CustomKernel);
    const std::vector<const RecipeField*> clouds = opRecipeFields(Clouds);
    ASSERT_EQ(clouds.size(), 8u);
    EXPECT_STREQ(clouds[0]->name, "opacity");
    EXPECT_STREQ(clouds[1]->name, "blendMode");
    EXPECT_STREQ(clouds[2]->name, "redOctaves");
    EXPECT_TRUE(opRecipeFields(Emboss).empty());
    ASSERT_EQ(opRecipeFields(200).size(), 1u);  // an unknown filter: its kind alone
    EXPECT_STREQ(recipeValueName(*clouds[1], BlendMultiply), "Multiply");
    // Ten is one past the last named blend mode, and a value without a name gives a null pointer,
    // not an empty string.
    EXPECT_EQ(recipeValueName(*clouds[1], 10), nullptr);
}

TEST(RecipeFields, ReadableLabels) {
    struct Case {
        const char* name;
        const char* label;
    };
    // A new word starts at a capital or at a digit, and only the first word keeps its capital. The
    // lone letter in "colourA" is the exception and stays upper case.
    const Case kCases[] = {
        {"redOctaves", "Red octaves"},
        {"sineAmplitude1", "Sine amplitude 1"},
        {"colourA", "Colour A"},
        {"blendMode", "Blend mode"},
        {"x", "X"},
        {"redCellSize", "Red cell size"},
    };
    for (const Case& c : kCases) EXPECT_EQ(readableFieldLabel(c.name), c.label);
}

TEST(GenerateTextureSteps, EachStepHasThePixelsOfTheRecipeUpToIt) {
    Texture texture(64, 32);
    TextureLibrary parsed;
    RecipeError error;
    ASSERT_TRUE(BuildLibraryFromText(parsed,
                                     "texture 64x32\n"
                                     "Clouds redOctaves=4 greenOctaves=3 blueOctaves=2\n"
                                     "Emboss\n"
                                     "Solid blendMode=Multiply red=200 green=100 blue=50\n"
                                     "Polar\n",
                                     error));
    // Only the recipe is taken over; the size stays the 64 x 32 given to this texture's
    // constructor.
    texture.recipe = parsed.texture(0).recipe;
    std::vector<std::vector<uint8_t>> steps;
    ASSERT_TRUE(texture.GenerateTexture([&](size_t index, const std::vector<uint8_t>& pixels) {
        // Checked before the push, so the indices must run 0, 1, 2 without a gap or a repeat.
        EXPECT_EQ(index, steps.size());
        steps.push_back(pixels);
    }));
    ASSERT_EQ(steps.size(), texture.recipe.size());
    EXPECT_EQ(steps.back(), texture.image.pixels);
    // A cut of 2 runs Clouds and Emboss alone and must match steps[1], the pixels reported after
    // the second operation.
    for (size_t cut = 1; cut <= texture.recipe.size(); ++cut) {
        Texture prefix(64, 32);
        prefix.recipe.assign(texture.recipe.begin(), texture.recipe.begin() + cut);
        ASSERT_TRUE(prefix.GenerateTexture());
        EXPECT_EQ(prefix.image.pixels, steps[cut - 1]) << "after op " << cut - 1;
    }
}

}  // namespace
}  // namespace vorpel
