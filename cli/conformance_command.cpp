/*
 * Builds pairs of files, an object image and the digests of what the modeler makes of it, first
 * from the example objects and then from generated ones. Both sources take the same path: evaluate
 * loads an image and regenerates the object, vectorText hashes its textures, stack meshes and
 * morphed result, and writeVector stores the image beside that text. evaluate must succeed before
 * writeVector is called, because the digests are taken from the evaluated object. An example that
 * is refused ends the command, while a refused generated object is skipped.
 */
#include <nettle/sha2.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/generated_objects.h"
#include "fileio/atomic_file.h"
#include "fileio/object_file.h"
#include "fileio/whole_file_reader.h"
#include "model/stack_evaluation.h"
#include "model/stage_blend.h"

namespace vorpel::cli {
namespace {

constexpr const char* kName = "conformance";

constexpr const char* kHelp =
    "usage: vorpel-cli conformance DIR [--examples DIR] [--generated N]\n"
    "\n"
    "Writes conformance vectors for any build of the run-time player (another\n"
    "compiler, another machine, a browser): for every example object and for\n"
    "N generated objects (default 40; every entry kind, modifier, mapping\n"
    "type, generator, filter and blend mode), DIR/NAME.qdo and DIR/NAME.sha256,\n"
    "the SHA-256 digests of what the modeler builds from it, one line each:\n"
    "  texture ID WIDTH HEIGHT - HEX      the pixels, RGB, row 0 first\n"
    "  texture ID WIDTH HEIGHT text HEX   the same, drawn through the glyph\n"
    "                                     rasteriser (FreeType's pixels)\n"
    "  stage N VERTICES FACES VHEX FHEX   the vertex and face records of stack\n"
    "                                     entry N, as mesh --format vmesh has them\n"
    "  morph 0.5 VERTICES VHEX            the drawn mesh's vertices at --morph 0.5\n"
    "`vp-dump FILE.QDO --check FILE.sha256` checks a player against them.\n"
    "  --examples DIR   the examples' folder (default: the source tree's)\n"
    "\n"
    "Exit codes: 0 done, 1 wrong usage, 2 an example does not read,\n"
    "3 an output cannot be written.\n";

// The morph line and the help text spell this value out as "0.5", so all three must change
// together.
constexpr float kMorphChecked = 0.5f;

// Returns 64 lower-case hex digits, two for each of the 32 digest bytes, high half first: the byte
// 0xa7 becomes "a7".
std::string hexDigest(const void* bytes, size_t length) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, length, static_cast<const uint8_t*>(bytes));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
    std::string hex;
    for (uint8_t byte : digest) {
        static const char kHex[] = "0123456789abcdef";
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

// Whether the texture's pixels come from the glyph rasteriser: a Text op
// with characters and a cell height.
bool drawsText(const Texture& texture) {
    // One such op is enough to mark the texture, whatever other ops its recipe holds.
    for (const TextureOp& op : texture.recipe) {
        if (op.kind == Text && op.text.length > 1 && op.text.characters[0] != 0 &&
            op.text.cellHeight > 0) {
            return true;
        }
    }
    return false;
}

// The records are the vmesh ones: the arrays as they are in memory on a
// little-endian machine.
static_assert(sizeof(Vertex) == 32 && sizeof(Face) == 40);

// The order of the lines is fixed: textures by id, stack entries by index, then the morph. The
// object is not const because blendStackAt works on it. The longest line, a stage with three
// ten-digit numbers and two digests, takes 169 characters, so the 256-byte buffer does not cut one
// off.
std::string vectorText(const std::string& name, CModelObject& object) {
    std::string text = "# Vorpel conformance vector of " + name +
                       ".qdo: SHA-256 of what the modeler builds (vorpel-cli conformance --help)\n";
    char line[256];
    for (uint32_t id = 0; id < object.textures.count(); ++id) {
        const Texture& texture = object.textures.texture(id);
        std::snprintf(line, sizeof line, "texture %u %u %u %s %s\n", id, texture.image.width,
                      texture.image.height, drawsText(texture) ? "text" : "-",
                      hexDigest(texture.image.pixels.data(), texture.image.pixels.size()).c_str());
        text += line;
    }
    for (uint32_t i = 0; i < object.entryCount(); ++i) {
        const Mesh& mesh = object.meshStack[i].mesh;
        // The digests cover the raw records up to the live counts, so a change to the layout of
        // Vertex or Face changes them even when the shape is the same. The temporary strings
        // behind c_str() live until snprintf has returned.
        std::snprintf(
            line, sizeof line, "stage %u %u %u %s %s\n", i, mesh.liveVertexCount(),
            mesh.liveFaceCount(),
            hexDigest(mesh.vertices.get(), sizeof(Vertex) * mesh.liveVertexCount()).c_str(),
            hexDigest(mesh.faces.get(), sizeof(Face) * mesh.liveFaceCount()).c_str());
        text += line;
    }
    if (object.entryCount() > 0) {
        // object.result is read only after this call, which sets the blend position to half the
        // slider's range. An object with an empty stack gets no morph line.
        blendStackAt(object, static_cast<int>(kMorphChecked * kStageSliderMaximum));
        const Mesh& mesh = object.result;
        std::snprintf(
            line, sizeof line, "morph 0.5 %u %s\n", mesh.liveVertexCount(),
            hexDigest(mesh.vertices.get(), sizeof(Vertex) * mesh.liveVertexCount()).c_str());
        text += line;
    }
    return text;
}

// Loads and evaluates the image; false when the modeler refuses it.
bool evaluate(CModelObject& object, const std::vector<uint8_t>& image) {
    // The image is loaded from memory, and regenerateAll runs only if loading returned kQdoRead.
    ObjectFile file("", object);
    return file.loadImage(image.data(), image.size()) == kQdoRead && regenerateAll(object);
}

bool writeVector(const std::string& folder, const std::string& name,
                 const std::vector<uint8_t>& image, CModelObject& object) {
    // The text is complete before either file is written. The suffixes are appended to the name,
    // not put in with replace_extension, which would turn the name "a.b" into "a.qdo" instead of
    // "a.b.qdo".
    const std::string text = vectorText(name, object);
    std::string reason;
    const std::filesystem::path base = std::filesystem::path(folder) / name;
    if (!writeFileAtomically(base.string() + ".qdo", image, &reason) ||
        !writeFileAtomically(base.string() + ".sha256",
                             std::vector<uint8_t>(text.begin(), text.end()), &reason)) {
        reportError(kName, reason);
        return false;
    }
    return true;
}

int runConformance(const std::vector<std::string>& args) {
    Arguments parsed;
    if (!parseArguments(parsed, args, {"--examples", "--generated"}, kName)) return kExitUsage;
    if (parsed.help) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (parsed.positionals.size() != 1) return usageError(kName, "expects one DIR");
    const std::string folder = parsed.positionals[0];
    const std::string examples = parsed.value("--examples", VORPEL_EXAMPLES_DIR);
    int generated = 40;
    if (parsed.has("--generated")) {
        // stoi throws for text that is not a number and for one too large for an int; both become
        // -1 and so fail the range check below.
        try {
            generated = std::stoi(parsed.value("--generated"));
        } catch (...) {
            generated = -1;
        }
        if (generated < 0 || generated > 10000)
            return usageError(kName, "--generated needs a count from 0 to 10000");
    }
    std::error_code code;
    // The return value is no use as a test, since it is false for a folder that already exists.
    // The error code and is_directory decide instead.
    std::filesystem::create_directories(folder, code);
    if (code || !std::filesystem::is_directory(folder)) {
        reportError(kName, "cannot create folder " + folder);
        return kExitCannotWrite;
    }
    std::vector<std::filesystem::path> objects;
    // If the folder cannot be opened, the iterator equals the end iterator and the loop does not
    // run; code is checked afterwards. The extension is compared with case, so "A.QDO" is passed
    // over. The order of entries is unspecified, which does no harm as each object gets files
    // under its own name.
    for (const auto& entry : std::filesystem::directory_iterator(examples, code)) {
        if (entry.path().extension() == ".qdo") objects.push_back(entry.path());
    }
    if (code || objects.empty()) {
        reportError(kName, "no example objects (.qdo) in " + examples);
        return kExitUnreadable;
    }
    for (const std::filesystem::path& path : objects) {
        std::vector<uint8_t> image;
        CModelObject object;
        std::string reason;
        if (readWholeFile(image, path.string(), kQdoMaxFileLength, &reason) !=
            FileReadStatus::Read) {
            reportError(kName, reason);
            return kExitUnreadable;
        }
        if (!evaluate(object, image)) {
            reportError(kName, path.string() + " does not read");
            return kExitUnreadable;
        }
        if (!writeVector(folder, path.stem().string(), image, object)) return kExitCannotWrite;
    }
    // Generated objects the modeler refuses are left out; the next seed stands in.
    int written = 0;
    // Files are numbered by objects written, not by seed: if seed 1 is refused, seed 2 becomes
    // generated-001. The seed limit keeps the loop finite, and a count of 0 skips it. Each seed
    // gets a new object, so nothing carries over from a refused one.
    for (uint64_t seed = 0; written < generated && seed < 100000; ++seed) {
        const std::vector<uint8_t> image = generatedObject(seed);
        CModelObject object;
        if (!evaluate(object, image)) continue;
        char name[32];
        std::snprintf(name, sizeof name, "generated-%03d", written);
        if (!writeVector(folder, name, image, object)) return kExitCannotWrite;
        ++written;
    }
    return kExitOk;
}

}  // namespace

const Command kConformanceCommand = {
    kName, "write the player's conformance vectors: objects and digests of what they build", kHelp,
    runConformance};

}  // namespace vorpel::cli
