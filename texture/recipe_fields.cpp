/*
 * Builds constant tables that tie a recipe parameter name to a getter, a setter and a numeric
 * range derived from a TextureOp field, and looks them up by op kind. Shape makes scalars and
 * arrays look alike, member follows a chain of member pointers, and field joins the two into one
 * RecipeField. The block tables hold these entries and kBlockFields maps a kind to its table. The
 * spans and pointers handed out refer to static storage, so callers may keep them.
 */
#include "texture/recipe_fields.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace vorpel {

namespace {

constexpr ValueName kBlendNames[] = {
    {BlendAdd, "Add"},
    {BlendSubtract, "Subtract"},
    {BlendAverage, "Average"},
    {BlendMultiply, "Multiply"},
    {BlendDarken, "Darken"},
    {BlendLighten, "Lighten"},
    {BlendMagnitude, "Magnitude"},
    {BlendAnd, "And"},
    {BlendOr, "Or"},
    {BlendXor, "Xor"},
};

constexpr ValueName kFontNames[] = {
    {FontArial, "Arial"}, {FontVerdana, "Verdana"}, {FontCourier, "Courier"}};

// A field is a scalar, a C array (colours) or a std::array (kernels).
template <class T>
struct Shape {
    using Element = T;
    static constexpr int kCount = 1;
    // The index is ignored, so a caller can loop from 0 to kCount - 1 without treating a scalar as
    // a special case.
    static T& at(T& value, int) { return value; }
    static const T& at(const T& value, int) { return value; }
};
template <class T, size_t N>
struct Shape<T[N]> {
    using Element = T;
    static constexpr int kCount = static_cast<int>(N);
    static T& at(T (&values)[N], int index) { return values[index]; }
    static const T& at(const T (&values)[N], int index) { return values[index]; }
};
// Without this case a std::array would match the scalar form, with the whole array as its Element,
// and the conversion to int in field would not compile.
template <class T, size_t N>
struct Shape<std::array<T, N>> {
    using Element = T;
    static constexpr int kCount = static_cast<int>(N);
    static T& at(std::array<T, N>& values, int index) { return values[index]; }
    static const T& at(const std::array<T, N>& values, int index) { return values[index]; }
};

// op.*First.*Rest...: a field of the op, or of one of its parameter blocks.
template <auto First, auto... Rest, class Object>
constexpr decltype(auto) member(Object& object) {
    // Returns a reference to the field itself, not a copy, so a setter writes into the op it was
    // given; a const op yields a const reference.
    if constexpr (sizeof...(Rest) == 0) {
        return (object.*First);
    } else {
        return member<Rest...>(object.*First);
    }
}

// Path is a template argument, so the lambdas below need no captures and convert to the plain
// function pointers get and set. Stored drops the reference and const that member adds, otherwise
// the array forms of Shape would not match.
template <auto... Path>
constexpr RecipeField field(const char* name, std::span<const ValueName> valueNames = {}) {
    using Stored = std::remove_cvref_t<decltype(member<Path...>(std::declval<TextureOp&>()))>;
    using FieldShape = Shape<Stored>;
    using Element = typename FieldShape::Element;
    // The limits follow the element type: uint8_t gives 0 to 255. Brace initialisation refuses a
    // limit that does not fit in int, so a uint32_t or floating-point field fails to compile here.
    return {name,
            FieldShape::kCount,
            std::numeric_limits<Element>::min(),
            std::numeric_limits<Element>::max(),
            valueNames,
            [](const TextureOp& op, int index) -> int {
                return FieldShape::at(member<Path...>(op), index);
            },
            [](TextureOp& op, int index, int value) {
                // Neither index nor value is checked. The cast drops high bits silently, so 300
                // put in a uint8_t becomes 44; callers must test count, minimum and maximum first.
                FieldShape::at(member<Path...>(op), index) = static_cast<Element>(value);
            }};
}

// The parameter is named after the field.
#define VORPEL_BLOCK_FIELD(block, Params, name, ...) \
    field<&TextureOp::block, &Params::name>(#name __VA_OPT__(, ) __VA_ARGS__)

constexpr RecipeField kGeneratorFields[] = {
    field<&TextureOp::opacity>("opacity"),
    field<&TextureOp::blendMode>("blendMode", kBlendNames),
};

// Callers receive the parameters in table order. The macro takes the recipe name from the C++
// field, so renaming a record field also renames the parameter, and recipes that use the old name
// no longer match.
constexpr RecipeField kSolidFields[] = {
    VORPEL_BLOCK_FIELD(solid, SolidParams, red),
    VORPEL_BLOCK_FIELD(solid, SolidParams, green),
    VORPEL_BLOCK_FIELD(solid, SolidParams, blue),
};
constexpr RecipeField kNoiseFields[] = {
    VORPEL_BLOCK_FIELD(noise, NoiseParams, redStep),
    VORPEL_BLOCK_FIELD(noise, NoiseParams, greenStep),
    VORPEL_BLOCK_FIELD(noise, NoiseParams, blueStep),
};
constexpr RecipeField kCloudsFields[] = {
    VORPEL_BLOCK_FIELD(clouds, CloudsParams, redOctaves),
    VORPEL_BLOCK_FIELD(clouds, CloudsParams, greenOctaves),
    VORPEL_BLOCK_FIELD(clouds, CloudsParams, blueOctaves),
    VORPEL_BLOCK_FIELD(clouds, CloudsParams, redSeed),
    VORPEL_BLOCK_FIELD(clouds, CloudsParams, greenSeed),
    VORPEL_BLOCK_FIELD(clouds, CloudsParams, blueSeed),
};
constexpr RecipeField kCellsFields[] = {
    VORPEL_BLOCK_FIELD(cells, CellsParams, metric),
    VORPEL_BLOCK_FIELD(cells, CellsParams, redCellSize),
    VORPEL_BLOCK_FIELD(cells, CellsParams, greenCellSize),
    VORPEL_BLOCK_FIELD(cells, CellsParams, blueCellSize),
    VORPEL_BLOCK_FIELD(cells, CellsParams, redSeed),
    VORPEL_BLOCK_FIELD(cells, CellsParams, greenSeed),
    VORPEL_BLOCK_FIELD(cells, CellsParams, blueSeed),
};
constexpr RecipeField kPlasmaFields[] = {
    VORPEL_BLOCK_FIELD(plasma, PlasmaParams, phaseA),
    VORPEL_BLOCK_FIELD(plasma, PlasmaParams, phaseB),
    VORPEL_BLOCK_FIELD(plasma, PlasmaParams, sineAmplitude1),
    VORPEL_BLOCK_FIELD(plasma, PlasmaParams, sineAmplitude2),
    VORPEL_BLOCK_FIELD(plasma, PlasmaParams, cosineAmplitude1),
    VORPEL_BLOCK_FIELD(plasma, PlasmaParams, cosineAmplitude2),
    VORPEL_BLOCK_FIELD(plasma, PlasmaParams, offset),
    VORPEL_BLOCK_FIELD(plasma, PlasmaParams, periods),
    VORPEL_BLOCK_FIELD(plasma, PlasmaParams, colourA),
    VORPEL_BLOCK_FIELD(plasma, PlasmaParams, colourB),
};
constexpr RecipeField kRadialGlowFields[] = {
    VORPEL_BLOCK_FIELD(radialGlow, RadialGlowParams, red),
    VORPEL_BLOCK_FIELD(radialGlow, RadialGlowParams, green),
    VORPEL_BLOCK_FIELD(radialGlow, RadialGlowParams, blue),
    VORPEL_BLOCK_FIELD(radialGlow, RadialGlowParams, invert),
    VORPEL_BLOCK_FIELD(radialGlow, RadialGlowParams, reciprocal),
    VORPEL_BLOCK_FIELD(radialGlow, RadialGlowParams, scale),
    VORPEL_BLOCK_FIELD(radialGlow, RadialGlowParams, numerator),
};
constexpr RecipeField kWavesFields[] = {
    VORPEL_BLOCK_FIELD(waves, WavesParams, colourA),
    VORPEL_BLOCK_FIELD(waves, WavesParams, colourB),
    VORPEL_BLOCK_FIELD(waves, WavesParams, axisB),
    VORPEL_BLOCK_FIELD(waves, WavesParams, axisA),
    VORPEL_BLOCK_FIELD(waves, WavesParams, frequencyA),
    VORPEL_BLOCK_FIELD(waves, WavesParams, frequencyB),
};
// The characters and their length are the quoted "characters" parameter.
constexpr RecipeField kTextFields[] = {
    VORPEL_BLOCK_FIELD(text, TextParams, red),
    VORPEL_BLOCK_FIELD(text, TextParams, green),
    VORPEL_BLOCK_FIELD(text, TextParams, blue),
    VORPEL_BLOCK_FIELD(text, TextParams, x),
    VORPEL_BLOCK_FIELD(text, TextParams, y),
    VORPEL_BLOCK_FIELD(text, TextParams, font, kFontNames),
    VORPEL_BLOCK_FIELD(text, TextParams, cellHeight),
};
constexpr RecipeField kXorPatternFields[] = {
    VORPEL_BLOCK_FIELD(xorPattern, XorPatternParams, red),
    VORPEL_BLOCK_FIELD(xorPattern, XorPatternParams, green),
    VORPEL_BLOCK_FIELD(xorPattern, XorPatternParams, blue),
};
// An array field stays one parameter: its count is the array length and its values are read and
// set one index at a time.
constexpr RecipeField kCustomKernelFields[] = {
    VORPEL_BLOCK_FIELD(customKernel, CustomKernelParams, kernel),
    VORPEL_BLOCK_FIELD(customKernel, CustomKernelParams, divisor),
    VORPEL_BLOCK_FIELD(customKernel, CustomKernelParams, bias),
};

#undef VORPEL_BLOCK_FIELD

// Only for an op this program does not know.
constexpr RecipeField kKindField = field<&TextureOp::kind>("kind");

struct BlockFields {
    uint8_t kind;
    std::span<const RecipeField> fields;
};

// A kind with parameters needs a row here as well as its table; without the row, blockRecipeFields
// reports it as having none.
constexpr BlockFields kBlockFields[] = {
    {Solid, kSolidFields},           {Noise, kNoiseFields},
    {Clouds, kCloudsFields},         {Cells, kCellsFields},
    {Plasma, kPlasmaFields},         {RadialGlow, kRadialGlowFields},
    {Waves, kWavesFields},           {Text, kTextFields},
    {XorPattern, kXorPatternFields}, {CustomKernel, kCustomKernelFields},
};

}  // namespace

std::span<const RecipeField> generatorRecipeFields() { return kGeneratorFields; }

std::span<const RecipeField> blockRecipeFields(uint8_t kind) {
    for (const BlockFields& entry : kBlockFields) {
        if (entry.kind == kind) return entry.fields;
    }
    // Empty means either no parameters or an unknown kind; isKnownOpKind tells the two apart.
    return {};
}

// Solid, for example, gives opacity, blendMode, red, green, blue. The vector is new on each call,
// but its pointers lead to the static tables and outlive it.
std::vector<const RecipeField*> opRecipeFields(uint8_t kind) {
    std::vector<const RecipeField*> fields;
    if (!isKnownOpKind(kind)) fields.push_back(&kKindField);
    // Unknown kinds take this test too, so one that is not a filter lists kind, opacity and
    // blendMode.
    if (!isFilterKind(kind)) {
        for (const RecipeField& field : kGeneratorFields) fields.push_back(&field);
    }
    for (const RecipeField& field : blockRecipeFields(kind)) fields.push_back(&field);
    return fields;
}

const RecipeField& unknownKindRecipeField() { return kKindField; }

bool isKnownOpKind(uint8_t kind) {
    // Relies on textureOpKindName answering with exactly the text of kUnknownOpName for a code it
    // does not know; if the two spellings drift apart, all codes count as known.
    return std::strcmp(textureOpKindName(kind), kUnknownOpName) != 0;
}

std::span<const uint8_t> knownOpKinds() {
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race, and the returned span views this vector.
    static const std::vector<uint8_t> kinds = [] {
        std::vector<uint8_t> known;
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        for (int kind = 0; kind <= std::numeric_limits<uint8_t>::max(); ++kind) {
            if (isKnownOpKind(static_cast<uint8_t>(kind)))
                known.push_back(static_cast<uint8_t>(kind));
        }
        return known;
    }();
    return kinds;
}

// The first matching entry wins. Null is an ordinary result, for a field without names as well as
// for a value without a word, so callers must test for it.
const char* recipeValueName(const RecipeField& field, int value) {
    for (const ValueName& entry : field.valueNames) {
        if (entry.value == value) return entry.name;
    }
    return nullptr;
}

std::string readableFieldLabel(const char* name) {
    // Words start at a capital or at the first digit of a number; the first
    // word is capitalised, the others lowered, but a word of one letter (the
    // A of colourA) names something and keeps its capital.
    std::vector<std::string> words;
    // "sineAmplitude1" splits into "sine", "Amplitude" and "1". Each capital opens a word of its
    // own, so "sineRGB" would become "Sine R G B".
    for (const char* at = name; *at != '\0'; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        // A digit after another digit continues the number, so "step12" has two words; testing at
        // == name first avoids reading before the string.
        const bool digitStart =
            std::isdigit(c) && (at == name || !std::isdigit(static_cast<unsigned char>(at[-1])));
        // The empty test gives a name that starts in lower case its first word, which back() below
        // needs.
        if (words.empty() || std::isupper(c) || digitStart) words.emplace_back();
        words.back() += static_cast<char>(c);
    }
    std::string label;
    for (size_t w = 0; w < words.size(); ++w) {
        std::string word = words[w];
        // Words are created just before a character is appended, so none is empty and word[0]
        // exists.
        if (w == 0) {
            word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        } else if (word.size() > 1) {
            word[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
        }
        if (w > 0) label += ' ';
        label += word;
    }
    return label;
}

}  // namespace vorpel
