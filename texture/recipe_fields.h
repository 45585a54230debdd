#pragma once
// The parameters of texture operations as the recipe text and the texture
// editor name them: one description a parameter, made from the field of the
// op's parameter record itself. Defaults come from the record's initialisers
// and ranges from the field's type, so no reader of this table holds a
// number of its own: `qdl build` checks these ranges, the editor's controls
// take them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "texture/texture_op.h"

namespace vorpel {

// A word that stands for a value of a parameter ("Multiply" for blendMode 3).
struct ValueName {
    int value;
    const char* name;
};

struct RecipeField {
    const char* name;  // the recipe's parameter name, as the record's field ("redOctaves")
    int count;         // values the parameter takes: 1, or the length of a colour or kernel
    int minimum;
    int maximum;
    std::span<const ValueName> valueNames;  // words that stand for values; may be empty
    // index: 0 .. count - 1. set takes a value within minimum .. maximum.
    int (*get)(const TextureOp& op, int index);
    void (*set)(TextureOp& op, int index, int value);
};

// The parameters every generator takes besides its block: opacity, blendMode.
std::span<const RecipeField> generatorRecipeFields();

// The parameters of the block of an op kind, in block order; empty for a
// filter without parameters and for a kind this program does not know. Text's
// characters are not among them (kCharactersParameter).
std::span<const RecipeField> blockRecipeFields(uint8_t kind);

// Every parameter an op of that kind takes, generator fields first (for an
// unknown kind: its kind field, then the generator fields below 100).
std::vector<const RecipeField*> opRecipeFields(uint8_t kind);

// The kind of an op this program does not know ("Unknown kind=CODE").
const RecipeField& unknownKindRecipeField();

// Text's characters, written as a quoted string.
inline constexpr const char* kCharactersParameter = "characters";
inline constexpr const char* kUnknownOpName = "Unknown";

// Whether the kind is one of the table of operations (textureOpKindName
// knows it).
bool isKnownOpKind(uint8_t kind);

// Every kind of the table of operations, in code order (generators first).
std::span<const uint8_t> knownOpKinds();

// The name of a value when the field has one for it, else null.
const char* recipeValueName(const RecipeField& field, int value);

// A label for people from a field name: "redOctaves" gives "Red octaves",
// "sineAmplitude1" "Sine amplitude 1", "colourA" "Colour A".
std::string readableFieldLabel(const char* name);

}  // namespace vorpel
