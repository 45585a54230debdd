/*
 * Turns a texture library into an editable text recipe and turns such a text back into a library
 * or a stream. Both directions take their parameter names, ranges and accessors from the same
 * field tables, which keeps what is dumped readable by the parser. Dumping walks textures and ops
 * and appends to one string. Building cuts the text into lines, words and parameters, collects the
 * parsed textures, and hands them over once the whole text is accepted. Parsing helpers return
 * false with a problem text, to which the parser adds the line number. The caller's library, text
 * or stream is replaced on success and left alone on failure.
 */
#include "texture/qdl_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "texture/recipe_fields.h"

namespace vorpel {

namespace {

// ---------------------------------------------------------------------------
// What the recipe can say about an operation: the parameters of
// recipe_fields, so the text form holds no number of its own.

using Field = RecipeField;

std::span<const Field> blockFields(uint8_t kind) { return blockRecipeFields(kind); }
bool isKnownKind(uint8_t kind) { return isKnownOpKind(kind); }
// The parameter by which an operation without a known name states its code. Dumping, parsing and
// the error texts share it, so they agree on its name and range.
const Field& kKindField = unknownKindRecipeField();

// The text's stored characters: length counts the terminator, so 0 and 1
// both store none, and the stream keeps exactly length - 1 bytes.
size_t storedCharacterCount(const TextParams& text) {
    // A length of 7 gives 6 characters. Without the test, a length of 0 would wrap to the largest
    // size_t.
    return text.length > 1 ? size_t{text.length} - 1 : 0;
}
// One less than the largest length, because the length counts the terminator: an 8-bit length
// leaves 254 characters. The characters array must hold at least this many, since applyCharacters
// copies up to this number without another check.
constexpr size_t kMaxCharacters = std::numeric_limits<decltype(TextParams::length)>::max() - 1;
constexpr size_t kMaxCount = std::numeric_limits<uint8_t>::max();  // counts are one byte

// Compares without regard to ASCII case and independently of the locale; other bytes must match
// exactly. The sizes are compared first, so the walk over a cannot run past the end of b.
bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// ---------------------------------------------------------------------------
// Dump

void appendValue(std::string& out, const Field& field, int value) {
    // A value with a name is written by that name, any other as a decimal number. parseValue
    // accepts both forms.
    if (const char* name = recipeValueName(field, value)) {
        out += name;
    } else {
        out += std::to_string(value);
    }
}

// Writes " name=v0,v1,..." with its own leading space, so callers need no separator. The values
// follow index order, the order in which applyField sets them again.
void appendField(std::string& out, const Field& field, const TextureOp& op) {
    out += ' ';
    out += field.name;
    out += '=';
    for (int index = 0; index < field.count; ++index) {
        if (index > 0) out += ',';
        appendValue(out, field, field.get(op, index));
    }
}

// Printable ASCII stays as it is; every other byte, a zero included, as \xHH.
void appendQuoted(std::string& out, std::span<const uint8_t> bytes) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out += '"';
    for (const uint8_t byte : bytes) {
        // These two would otherwise end the string or start an escape when splitWords and
        // parseQuoted read it back.
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else {
            out += "\\x";
            // The high four bits come first: byte 0xE9 becomes \xE9, from 14 and 9.
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    out += '"';
}

void appendOp(std::string& out, const TextureOp& op) {
    out += "  ";
    if (isKnownKind(op.kind)) {
        out += textureOpKindName(op.kind);
    } else {
        // The code follows the placeholder name, as resolveUnknownKind requires it when the line
        // is read back.
        out += kUnknownOpName;
        appendField(out, kKindField, op);
    }
    // Filter kinds have no generator parameters. parseOp applies the same test, so a change here
    // must be made there and in fieldNames too.
    if (!isFilterKind(op.kind)) {
        for (const Field& field : generatorRecipeFields()) appendField(out, field, op);
    }
    for (const Field& field : blockFields(op.kind)) appendField(out, field, op);
    // A length of 1 still writes an empty quoted string, which applyCharacters turns back into
    // length 1. A length of 0 writes no parameter, so the two stay distinct in the text.
    if (op.kind == Text && op.text.length > 0) {
        out += ' ';
        out += kCharactersParameter;
        out += '=';
        appendQuoted(out, std::span(op.text.characters).first(storedCharacterCount(op.text)));
    }
    out += '\n';
}

// The size the stream stores, so that the recipe builds the same bytes.
uint16_t storedSize(uint16_t size) {
    // A width of 100 is dumped as 256, which is what WriteTexture stores for it; written as 100,
    // the text would be refused by parseSizeValue.
    return isStoredTextureSize(size) ? size : kDefaultTextureSize;
}

// ---------------------------------------------------------------------------
// Parsing

struct ParsedTexture {
    // Holds what a texture line and its operation lines say, without pixels. SetSize is called on
    // the real textures only after the whole recipe has parsed.
    uint16_t width = kDefaultTextureSize;
    uint16_t height = kDefaultTextureSize;
    std::vector<TextureOp> recipe;
};

// Both views point into the recipe text, so they are valid only as long as that text is.
struct Parameter {
    std::string_view name;
    std::string_view value;
};

// A line cut into words at white space; '#' outside quotes ends it, and a
// quoted stretch (with \" and \\ inside) belongs to its word.
bool splitWords(std::vector<std::string_view>& words, std::string_view line, std::string& problem) {
    words.clear();
    size_t at = 0;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (at < line.size()) {
        if (isSpace(line[at])) {
            ++at;
            continue;
        }
        // The word loop also stops at '#', so "a=3#note" yields the word "a=3" and then ends here.
        if (line[at] == '#') break;
        const size_t start = at;
        // A word may mix plain and quoted stretches: in name="a b" the space inside the quotes
        // does not split it. The quotes and escapes stay in the word for parseQuoted to decode.
        while (at < line.size() && !isSpace(line[at]) && line[at] != '#') {
            if (line[at] == '"') {
                ++at;
                while (at < line.size() && line[at] != '"') at += line[at] == '\\' ? 2 : 1;
                // Skipping two characters after a backslash can step beyond the end when the line
                // ends in one, so the test is >= rather than ==.
                if (at >= line.size()) {
                    problem = "a string is not closed: add the closing '\"'";
                    return false;
                }
            }
            // Steps over an ordinary character or, after a quoted stretch, over its closing quote.
            ++at;
        }
        words.push_back(line.substr(start, at - start));
    }
    return true;
}

// Appended rather than "'" + word: GCC 12 warns, wrongly, that the copy
// of a literal before a string overlaps (-Wrestrict).
std::string quote(std::string_view word) {
    std::string quoted = "'";
    quoted.append(word).append("'");
    return quoted;
}

// Lists for an error message the parameters parseOp would accept. op.kind must be settled first,
// because it decides which groups apply.
std::string fieldNames(const TextureOp& op) {
    std::string names;
    const auto add = [&](const char* name) {
        names += names.empty() ? "" : ", ";
        names += name;
    };
    if (!isKnownKind(op.kind)) add(kKindField.name);
    if (!isFilterKind(op.kind)) {
        for (const Field& field : generatorRecipeFields()) add(field.name);
    }
    for (const Field& field : blockFields(op.kind)) add(field.name);
    if (op.kind == Text) add(kCharactersParameter);
    return names.empty() ? "none" : names;
}

std::string valueNamesText(const Field& field) {
    std::string names;
    for (const ValueName& entry : field.valueNames) {
        names += names.empty() ? "" : ", ";
        names += entry.name;
    }
    return names;
}

// Tries the field's value names first, then a decimal number within its range. value is written
// only on success.
bool parseValue(int& value, const Field& field, std::string_view text, std::string& problem) {
    for (const ValueName& entry : field.valueNames) {
        if (sameWord(entry.name, text)) {
            value = entry.value;
            return true;
        }
    }
    long long number = 0;
    const char* end = text.data() + text.size();
    // from_chars takes a minus sign but no plus sign or leading space. "12px" stops at 'p', so
    // stop differs from end and the text is refused as not a number.
    const auto [stop, code] = std::from_chars(text.data(), end, number);
    if (text.empty() || code == std::errc::invalid_argument || stop != end) {
        problem = std::string(field.name) + ": " + quote(text) + " is not a number";
        if (!field.valueNames.empty()) problem += " or one of " + valueNamesText(field);
        return false;
    }
    // A number too large for long long still consumes its digits, so it passes the test above and
    // gets the range message here. number is not set in that case, which is why the error code is
    // tested too.
    if (code == std::errc::result_out_of_range || number < field.minimum ||
        number > field.maximum) {
        problem = std::string(field.name) + "=" + std::string(text) + " is out of range (" +
                  std::to_string(field.minimum) + ".." + std::to_string(field.maximum) + ")";
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

// Expects exactly field.count values separated by commas. Values are set as they are read, so a
// failure can leave op partly changed; the caller must then discard it.
bool applyField(TextureOp& op, const Field& field, std::string_view text, std::string& problem) {
    const auto wrongCount = [&] {
        problem = std::string(field.name) + " takes " + std::to_string(field.count) +
                  (field.count == 1 ? " value" : " values, separated by commas");
        return false;
    };
    int index = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // Tested before the value is parsed or set, so no index reaches field.count. With a count
        // of 3, "1,2,3,4" fails here on its fourth piece, while "1,2" leaves the loop with index 2
        // and fails at the end.
        if (index == field.count) return wrongCount();
        int value = 0;
        // For the last piece comma is npos, and substr cuts the huge length down to the rest of
        // the text. An empty piece, as in "1,,2", is refused by parseValue.
        if (!parseValue(value, field, text.substr(start, comma - start), problem)) return false;
        field.set(op, index++, value);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return index == field.count || wrongCount();
}

// Gives 0 to 15, or -1 for a character that is not a hex digit; parseQuoted tests for that before
// it combines two digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseQuoted(std::vector<uint8_t>& bytes, std::string_view text, std::string& problem) {
    // The length is tested first because front and back need a non-empty view, and because a lone
    // quote would match as both ends.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
        problem = std::string(kCharactersParameter) + " takes a quoted string, e.g. \"Vorpel\"";
        return false;
    }
    const std::string_view inner = text.substr(1, text.size() - 2);
    bytes.clear();
    for (size_t at = 0; at < inner.size(); ++at) {
        const auto byte = static_cast<uint8_t>(inner[at]);
        // Raw bytes of this kind must be written as escapes, the form appendQuoted produces. The
        // message shows the first one found, so a two-byte UTF-8 letter is reported by its first
        // byte.
        if (byte < 0x20 || byte >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            problem =
                "the string holds a byte beyond printable ASCII: write it as " + std::string(hex);
            return false;
        }
        if (byte != '\\') {
            bytes.push_back(byte);
            continue;
        }
        // A backslash at the very end has no next character; the zero used instead matches no
        // escape and leads to the error below.
        const char next = at + 1 < inner.size() ? inner[at + 1] : '\0';
        if (next == '"' || next == '\\') {
            bytes.push_back(static_cast<uint8_t>(next));
            // Skips the escaped character; the loop's own increment accounts for the other one.
            ++at;
        } else if (next == 'x' && at + 3 < inner.size() && hexDigit(inner[at + 2]) >= 0 &&
                   hexDigit(inner[at + 3]) >= 0) {
            // "\x41" gives 4 * 16 + 1 = 65, the letter A. The escape has four characters: three
            // are skipped below and one by the loop.
            bytes.push_back(
                static_cast<uint8_t>(hexDigit(inner[at + 2]) * 16 + hexDigit(inner[at + 3])));
            at += 3;
        } else {
            problem = "unknown escape in the string: use \\\", \\\\ or \\xHH (two hex digits)";
            return false;
        }
    }
    // Checked after decoding, since an escape of up to four characters stores a single byte.
    if (bytes.size() > kMaxCharacters) {
        problem = "the text has " + std::to_string(bytes.size()) + " characters; at most " +
                  std::to_string(kMaxCharacters) + " are stored";
        return false;
    }
    return true;
}

bool applyCharacters(TextureOp& op, std::string_view text, std::string& problem) {
    std::vector<uint8_t> bytes;
    if (!parseQuoted(bytes, text, problem)) return false;
    // Clears the whole array first, so the bytes after the new text are zero, the terminator's
    // place included when it lies within the array.
    op.text.characters.fill(0);
    std::copy(bytes.begin(), bytes.end(), op.text.characters.begin());
    // Six characters give length 7 and an empty string gives 1. The limit in parseQuoted keeps the
    // sum from wrapping in one byte.
    op.text.length = static_cast<uint8_t>(bytes.size() + 1);  // the terminator counts
    return true;
}

std::optional<uint8_t> kindByName(std::string_view name) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int kind = 0; kind <= std::numeric_limits<uint8_t>::max(); ++kind) {
        const auto code = static_cast<uint8_t>(kind);
        if (isKnownKind(code) && sameWord(textureOpKindName(code), name)) return code;
    }
    return std::nullopt;
}

// Returns a pointer into the given table, or null when no name matches, so the table must outlive
// its use.
const Field* findField(std::span<const Field> fields, std::string_view name) {
    for (const Field& field : fields) {
        if (sameWord(field.name, name)) return &field;
    }
    return nullptr;
}

bool splitParameters(std::vector<Parameter>& parameters, std::span<const std::string_view> words,
                     std::string& problem) {
    for (const std::string_view word : words) {
        // Splits at the first '=', so a quoted value may contain more of them. An empty value
        // passes here and is left to the value parsers to refuse.
        const size_t equals = word.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            problem = "expected name=value, found " + quote(word);
            return false;
        }
        const Parameter parameter{word.substr(0, equals), word.substr(equals + 1)};
        for (const Parameter& earlier : parameters) {
            // Names are compared without case, so "Size=1 size=2" counts as a duplicate instead of
            // letting the later value win silently.
            if (sameWord(earlier.name, parameter.name)) {
                problem = quote(parameter.name) + " is given twice";
                return false;
            }
        }
        parameters.push_back(parameter);
    }
    return true;
}

// The kind of an "Unknown kind=CODE" line, which must name no operation this
// program knows (that one is written by its name).
bool resolveUnknownKind(TextureOp& op, std::vector<Parameter>& parameters, std::string& problem) {
    const auto found = std::find_if(parameters.begin(), parameters.end(), [](const Parameter& p) {
        return sameWord(p.name, kKindField.name);
    });
    if (found == parameters.end()) {
        problem = std::string(kUnknownOpName) + " needs kind=CODE, the operation's code";
        return false;
    }
    if (!applyField(op, kKindField, found->value, problem)) return false;
    if (isKnownKind(op.kind)) {
        problem = "kind " + std::to_string(op.kind) + " is " + textureOpKindName(op.kind) +
                  ": write " + textureOpKindName(op.kind) + " instead";
        return false;
    }
    // The kind is now used up. Left in the list, it would be looked up by parseOp among the
    // ordinary parameters. The erase also invalidates found, so it comes last.
    parameters.erase(found);
    return true;
}

// Needs at least one word, which parseLine ensures by skipping empty lines. Parameters not given
// keep what the caller's fresh op holds.
bool parseOp(TextureOp& op, std::span<const std::string_view> words, std::string& problem) {
    const std::string_view name = words[0];
    std::vector<Parameter> parameters;
    if (!splitParameters(parameters, words.subspan(1), problem)) return false;
    // The kind is settled before any other parameter is applied, because it decides which
    // parameters exist.
    if (sameWord(name, kUnknownOpName)) {
        if (!resolveUnknownKind(op, parameters, problem)) return false;
    } else if (const std::optional<uint8_t> kind = kindByName(name)) {
        op.kind = *kind;
    } else {
        problem = "unknown operation " + quote(name);
        return false;
    }
    // For a filter the empty span makes the generator lookup find nothing, so a generator
    // parameter falls through to the error unless the kind's own fields have that name.
    const std::span<const Field> generator =
        isFilterKind(op.kind) ? std::span<const Field>() : generatorRecipeFields();
    for (const Parameter& parameter : parameters) {
        // The characters are no table field, as they take a quoted string instead of numbers, so
        // they are handled before the lookups.
        if (op.kind == Text && sameWord(parameter.name, kCharactersParameter)) {
            if (!applyCharacters(op, parameter.value, problem)) return false;
            continue;
        }
        const Field* field = findField(generator, parameter.name);
        // The generator fields are searched first; if a name stood in both tables, the generator's
        // would be used.
        if (!field) field = findField(blockFields(op.kind), parameter.name);
        if (!field) {
            problem =
                std::string(isKnownKind(op.kind) ? textureOpKindName(op.kind) : kUnknownOpName) +
                " has no parameter " + quote(parameter.name) +
                " (its parameters: " + fieldNames(op) + ")";
            return false;
        }
        if (!applyField(op, *field, parameter.value, problem)) return false;
    }
    return true;
}

bool parseSizeValue(uint16_t& size, std::string_view text) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, code] = std::from_chars(text.data(), end, value);
    // The limit is tested before narrowing: 65568 would wrap to 32 and pass as a stored size.
    if (text.empty() || code != std::errc() || stop != end || value > 0xFFFF) return false;
    size = static_cast<uint16_t>(value);
    // size is already written at this point, so a false result can leave a refused value such as
    // 100 in it.
    return isStoredTextureSize(size);
}

bool parseTextureLine(ParsedTexture& texture, std::span<const std::string_view> words,
                      std::string& problem) {
    if (words.size() < 2) {
        problem = "missing size: write texture WIDTHxHEIGHT, e.g. texture 256x256";
        return false;
    }
    if (words.size() > 2) {
        problem = "a texture line holds only its size; found " + quote(words[2]);
        return false;
    }
    const std::string_view size = words[1];
    // "256x128" splits at index 3 into 256 and 128. In "256x256x1" the second part keeps an x, and
    // parseSizeValue refuses it.
    const size_t cross = size.find_first_of("xX");
    if (cross == std::string_view::npos || !parseSizeValue(texture.width, size.substr(0, cross)) ||
        !parseSizeValue(texture.height, size.substr(cross + 1))) {
        problem = "size " + quote(size) +
                  ": write WIDTHxHEIGHT, each 32, 64, 128, 256 or 512 (e.g. 256x256)";
        return false;
    }
    return true;
}

// Stream bytes of one op, measured with the codec itself.
size_t storedOpBytes(Texture& scratch, const TextureOp& op) {
    // Replaces the previous op, so the record holds just this one. With a single op the limit of
    // 255 cannot be hit, which is why the result of WriteTexture is not tested.
    scratch.recipe.assign(1, op);
    std::vector<uint8_t> bytes;
    WriteTexture(scratch, bytes);
    constexpr size_t kTextureHeader = 3;  // two size codes and the op count
    return bytes.size() - kTextureHeader;
}

// Parses one recipe per object: textures and the byte total keep growing, so a second parse would
// add to the first.
class RecipeParser {
  public:
    bool parse(std::string_view recipe, RecipeError& error) {
        size_t lineNumber = 0;
        size_t start = 0;
        // The <= lets an empty recipe, or the empty rest after a final newline, count as one last
        // blank line. An empty recipe therefore succeeds with no textures.
        while (start <= recipe.size()) {
            size_t end = recipe.find('\n', start);
            if (end == std::string_view::npos) end = recipe.size();
            std::string_view line = recipe.substr(start, end - start);
            // Accepts lines that end in a carriage return and newline.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNumber;
            std::string problem;
            if (!parseLine(line, lineNumber, problem)) {
                error = {lineNumber, problem};
                return false;
            }
            if (end == recipe.size()) break;
            start = end + 1;
        }
        return true;
    }

    // In line order, which becomes the texture ids. After a failed parse it may hold a half-read
    // texture, so use it only when parse returned true.
    std::vector<ParsedTexture> textures;

  private:
    bool parseLine(std::string_view line, size_t lineNumber, std::string& problem) {
        if (!splitWords(words_, line, problem)) return false;
        if (words_.empty()) return true;
        if (sameWord(words_[0], "texture")) {
            // Textures are added one at a time, so testing for equality is enough: the 255th is
            // accepted and the 256th refused.
            if (textures.size() == kMaxCount) {
                problem = "more than " + std::to_string(kMaxCount) + " textures in one library";
                return false;
            }
            // The entry is added before its size is checked; a bad size makes the whole parse
            // fail, so the entry is never used.
            ParsedTexture& texture = textures.emplace_back();
            // Kept so that a later message about too many operations can name the line where their
            // texture began.
            textureLine_ = lineNumber;
            return parseTextureLine(texture, words_, problem) && addStreamBytes(3, problem);
        }
        if (textures.empty()) {
            problem = "operation " + quote(words_[0]) +
                      " before the first texture: start with a line texture WIDTHxHEIGHT";
            return false;
        }
        std::vector<TextureOp>& recipe = textures.back().recipe;
        if (recipe.size() == kMaxCount) {
            problem = "more than " + std::to_string(kMaxCount) +
                      " operations in the texture of line " + std::to_string(textureLine_);
            return false;
        }
        TextureOp op;
        if (!parseOp(op, words_, problem)) return false;
        recipe.push_back(op);
        return addStreamBytes(storedOpBytes(scratch_, op), problem);
    }

    // Keeps a running total, so an oversized library is reported at the line that crosses the
    // limit. Exactly 65535 bytes still fit.
    bool addStreamBytes(size_t bytes, std::string& problem) {
        streamBytes_ += bytes;
        if (streamBytes_ <= kQdlMaxStreamLength) return true;
        problem = "the library grows past " + std::to_string(kQdlMaxStreamLength) +
                  " bytes here, the most one library stream holds";
        return false;
    }

    std::vector<std::string_view> words_;
    size_t textureLine_ = 0;
    // A library of two textures without operations comes to 3 + 3 + 3 = 9 bytes.
    size_t streamBytes_ = 3;  // magic, version and the texture count
    // Kept for the whole parse, so measuring an op does not construct a new Texture.
    Texture scratch_;
};

}  // namespace

// The heading and the ids are written after '#', so the parser skips them: ids come from the order
// of the texture lines, and editing an id comment changes nothing.
std::string DumpLibraryText(const TextureLibrary& library) {
    std::string out = "# Vorpel texture library, " + std::to_string(library.count()) +
                      (library.count() == 1 ? " texture" : " textures") +
                      ". Build it with: vorpel-cli qdl build RECIPE --out LIB.QDL\n";
    for (uint32_t id = 0; id < library.count(); ++id) {
        const Texture& texture = library.texture(id);
        out += "\ntexture " + std::to_string(storedSize(texture.image.width)) + "x" +
               std::to_string(storedSize(texture.image.height)) + "  # id " + std::to_string(id) +
               "\n";
        for (const TextureOp& op : texture.recipe) appendOp(out, op);
    }
    return out;
}

LibraryReadResult DumpQdlText(std::string& text, const uint8_t* bytes, size_t length) {
    // Reads into a library of its own, so text is assigned only after a complete read. Bytes after
    // the stream are ignored, as the returned consumed length shows.
    TextureLibrary library;
    const LibraryReadResult read = ReadLibrary(library, bytes, length);
    if (read.code == kQdlRead) text = DumpLibraryText(library);
    return read;
}

bool BuildLibraryFromText(TextureLibrary& library, std::string_view recipe, RecipeError& error) {
    RecipeParser parser;
    if (!parser.parse(recipe, error)) return false;
    // The textures are built aside and moved in at the end, so a failed parse leaves library as it
    // was. No pixels are generated here; that is left to the caller.
    std::vector<Texture> textures(parser.textures.size());
    for (size_t id = 0; id < textures.size(); ++id) {
        ParsedTexture& parsed = parser.textures[id];
        textures[id].SetSize(parsed.width, parsed.height);
        textures[id].recipe = std::move(parsed.recipe);
    }
    library.textures = std::move(textures);
    return true;
}

bool BuildQdlFromText(std::vector<uint8_t>& stream, std::string_view recipe, RecipeError& error) {
    TextureLibrary library;
    if (!BuildLibraryFromText(library, recipe, error)) return false;
    std::vector<uint8_t> bytes;
    if (!WriteLibrary(library, bytes)) {
        // The parser keeps every count and the length within the stream's limits.
        error = {0, "the library cannot be stored as a stream"};
        return false;
    }
    stream = std::move(bytes);
    return true;
}

}  // namespace vorpel
