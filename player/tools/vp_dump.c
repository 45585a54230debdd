/* vp-dump: builds an object with the run-time player and writes what it
 * built in the modeler's own dump formats, so that any two builds can be
 * compared with cmp:
 *   --mesh OUT.VMESH   the mesh as `vorpel-cli mesh --format vmesh` writes it
 *   --textures DIR     DIR/texture-NNN.rgb as `vorpel-cli textures --format raw`
 *   --check FILE.sha256  the digests of `vorpel-cli conformance`
 * Host code: it reads files, allocates the player's block and draws text
 * with FreeType. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <nettle/sha2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "vorpel_player.h"
#include "vp_glyphs_freetype.h"

/* Turns an object file into a built player and then writes its mesh, writes its textures or
   compares both with stored digests. main settles the command line before it opens anything, reads
   the inputs whole, asks the player for the size it needs, allocates one block and builds into it.
   The writers and the digest check then only take the player and report success or failure, which
   main turns into the exit code. The outputs come in a fixed order, mesh, textures, check, because
   a morph changes the result mesh in place. */
static const char kUsage[] =
    "usage: vp-dump FILE.QDO [--library LIB.QDL] [--stage N | --morph T]\n"
    "               [--mesh OUT.VMESH] [--textures DIR] [--check FILE.sha256]\n"
    "\n"
    "Builds the object with the run-time player and writes the result mesh\n"
    "(or stack entry N's, or the stage slider's blend at T) in the format of\n"
    "`vorpel-cli mesh --format vmesh`, and every texture as `vorpel-cli\n"
    "textures --format raw` names and writes it (DIR/texture-NNN.rgb); or\n"
    "checks the build against the digests `vorpel-cli conformance` wrote.\n"
    "FILE may be a whole QDO image or the bytes of its C array.\n"
    "\n"
    "Exit codes: 0 done (every check passed), 1 wrong usage, 2 the input does\n"
    "not read or the player refuses it, 3 an output cannot be written,\n"
    "4 a check failed.\n";

/* These numbers are also spelled out in kUsage for scripts to rely on, so a change here needs the
   same change in that text. */
enum { kExitOk = 0, kExitUsage = 1, kExitUnreadable = 2, kExitCannotWrite = 3, kExitMismatch = 4 };

/* Hands back the exit code so that main can report and leave in one return statement. */
static int usage(const char* message) {
    fprintf(stderr, "vp-dump: %s\n%s", message, kUsage);
    return kExitUsage;
}

/* The whole file in a fresh allocation; NULL when it does not read. */
static uint8_t* read_file(const char* path, size_t* length) {
    FILE* file = fopen(path, "rb");
    uint8_t* bytes = NULL;
    size_t capacity = 0;
    *length = 0;
    if (!file) return NULL;
    for (;;) {
        size_t got;
        if (*length == capacity) {
            uint8_t* grown;
            /* Doubling keeps the number of reallocations small: a file of 10000 bytes passes
               through capacities of 4096, 8192 and 16384. */
            capacity = capacity ? 2 * capacity : 4096;
            grown = (uint8_t*)realloc(bytes, capacity);
            if (!grown) break;
            bytes = grown;
        }
        /* There is always room left at this point, since a full buffer has just been grown. A
           count of 0 therefore means end of file or a read error, not a request for no bytes. */
        got = fread(bytes + *length, 1, capacity - *length, file);
        *length += got;
        if (got == 0) break;
    }
    /* fread gives 0 both at the end and on an error, and ferror tells the two apart. An empty file
       is not a failure: the first round has already allocated its buffer, so the caller gets a
       pointer that is not null and length 0. */
    if (ferror(file) || !bytes) {
        free(bytes);
        bytes = NULL;
    }
    fclose(file);
    return bytes;
}

/* Shifts give the low byte first on a host of any byte order: 0x01020304 is written as 04 03 02
   01. */
static void put_u32(uint8_t* out, uint32_t value) {
    out[0] = (uint8_t)value;
    out[1] = (uint8_t)(value >> 8);
    out[2] = (uint8_t)(value >> 16);
    out[3] = (uint8_t)(value >> 24);
}

static void put_f32(uint8_t* out, float value) {
    uint32_t bits;
    /* Copying the bytes takes the float's exact bit pattern without a conversion, so that equal
       files mean bit-equal values. 1.0f has the bits 0x3F800000 and is stored as 00 00 80 3F. */
    memcpy(&bits, &value, sizeof bits);
    put_u32(out, bits);
}

/* "VMSH", version 1, counts, bounds, mapping bytes, then the records. */
static int write_vmesh(const char* path, const vp_mesh* mesh) {
    /* 16 bytes of magic, version and counts, 24 of bounds (the maximum before the minimum) and 4
       for the mapping add up to 44. The last byte is set to 0 explicitly, as the array is not
       initialised and stray stack bytes would make two equal meshes compare as different. */
    uint8_t header[44];
    uint32_t k;
    int c, ok;
    FILE* file = fopen(path, "wb");
    if (!file) return 0;
    memcpy(header, "VMSH", 4);
    put_u32(header + 4, 1);
    put_u32(header + 8, mesh->vertexCount);
    put_u32(header + 12, mesh->faceCount);
    put_f32(header + 16, mesh->boundsMax.x);
    put_f32(header + 20, mesh->boundsMax.y);
    put_f32(header + 24, mesh->boundsMax.z);
    put_f32(header + 28, mesh->boundsMin.x);
    put_f32(header + 32, mesh->boundsMin.y);
    put_f32(header + 36, mesh->boundsMin.z);
    header[40] = mesh->mappingType;
    header[41] = mesh->uOffset;
    header[42] = mesh->vOffset;
    header[43] = 0;
    ok = fwrite(header, 1, sizeof header, file) == sizeof header;
    for (k = 0; ok && k < mesh->vertexCount; ++k) {
        uint8_t record[32];
        /* Reads the vertex as eight floats in a row from position.x on, 32 bytes in all. The order
           of the fields in vp_vertex is thus the order in the file, and a field added or moved
           there changes the format. */
        const float* values = &mesh->vertices[k].position.x;
        for (c = 0; c < 8; ++c) put_f32(record + 4 * c, values[c]);
        ok = fwrite(record, 1, sizeof record, file) == sizeof record;
    }
    for (k = 0; ok && k < mesh->faceCount; ++k) {
        /* Three corner indices, three floats of the normal and four of the colour: 12 + 12 + 16 =
           40 bytes, at offsets 0, 12 and 24. */
        uint8_t record[40];
        const vp_face* face = mesh->faces + k;
        for (c = 0; c < 3; ++c) put_u32(record + 4 * c, face->corners[c]);
        for (c = 0; c < 3; ++c) put_f32(record + 12 + 4 * c, (&face->normal.x)[c]);
        for (c = 0; c < 4; ++c) put_f32(record + 24 + 4 * c, face->colour[c]);
        ok = fwrite(record, 1, sizeof record, file) == sizeof record;
    }
    /* fclose stands first so that the file is closed even after a failed write. Its own result
       counts too, because buffered bytes may reach the disk only here. */
    return fclose(file) == 0 && ok;
}

static int write_textures(const char* folder, const vp_player* player) {
    uint32_t id;
    /* A folder that is already there is fine, and files of the same names in it are overwritten.
       Only the last folder of the path is created, not its parents. */
    if (mkdir(folder, 0777) != 0 && errno != EEXIST) return 0;
    for (id = 0; id < vp_texture_count(player); ++id) {
        const vp_texture* texture = vp_texture_at(player, id);
        /* Three bytes for each pixel and no header, so the file does not tell its width and
           height: 256 by 256 gives 196608 bytes. */
        const size_t bytes = 3u * texture->width * texture->height;
        char path[4096];
        FILE* file;
        int ok;
        /* The id is padded to three digits, so texture 7 becomes texture-007.rgb. */
        snprintf(path, sizeof path, "%s/texture-%03u.rgb", folder, (unsigned)id);
        file = fopen(path, "wb");
        if (!file) return 0;
        ok = fwrite(texture->pixels, 1, bytes, file) == bytes;
        if (fclose(file) != 0 || !ok) return 0;
    }
    return 1;
}

/* SHA-256 in lower-case hex; the arrays are hashed as they are in memory,
 * which on a little-endian machine are the vmesh records. */
static void hex_digest(char* hex, const void* bytes, size_t length) {
    static const char kHex[] = "0123456789abcdef";
    struct sha256_ctx context;
    uint8_t digest[SHA256_DIGEST_SIZE];
    int k;
    sha256_init(&context);
    sha256_update(&context, length, (const uint8_t*)bytes);
    sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
    /* Each byte gives two characters, the high four bits first: 0xAF becomes "af". With the
       closing zero, hex must have room for 65 characters; the callers pass 80. */
    for (k = 0; k < SHA256_DIGEST_SIZE; ++k) {
        hex[2 * k] = kHex[digest[k] >> 4];
        hex[2 * k + 1] = kHex[digest[k] & 15];
    }
    hex[2 * SHA256_DIGEST_SIZE] = 0;
}

/* Returns 1 when the line's check passes, 0 when it fails (after saying so on stderr) and -1 when
   the line holds no check known here. The widths in the formats, 15 and 79, are one less than the
   arrays they fill, which leaves room for the closing zero. */
static int check_line(vp_player* player, const char* line, const char* where) {
    char kind[16], a[80], b[80], hex[80];
    unsigned id, first, second;
    if (sscanf(line, "texture %u %u %u %15s %79s", &id, &first, &second, kind, a) == 5) {
        const vp_texture* texture = vp_texture_at(player, id);
        /* The size is compared as well as the digest, since the digest covers the pixels alone:
           textures of 2 by 8 and 4 by 4 both hash 48 bytes. An id for which the player returns no
           texture counts as a difference. */
        if (texture && texture->width == first && texture->height == second) {
            hex_digest(hex, texture->pixels, 3u * texture->width * texture->height);
            if (strcmp(hex, a) == 0) return 1;
        }
        fprintf(stderr, "vp-dump: %s: texture %u differs%s\n", where, id,
                strcmp(kind, "text") == 0 ? " (drawn through the glyph rasteriser)" : "");
        return 0;
    }
    /* The line gives the entry, its vertex and face counts, then one digest for the vertices and
       one for the faces. Both must match. */
    if (sscanf(line, "stage %u %u %u %79s %79s", &id, &first, &second, a, b) == 5) {
        const vp_mesh* mesh = vp_stage(player, id);
        char faces[80];
        if (mesh && mesh->vertexCount == first && mesh->faceCount == second) {
            hex_digest(hex, mesh->vertices, sizeof(vp_vertex) * mesh->vertexCount);
            hex_digest(faces, mesh->faces, sizeof(vp_face) * mesh->faceCount);
            if (strcmp(hex, a) == 0 && strcmp(faces, b) == 0) return 1;
        }
        fprintf(stderr, "vp-dump: %s: stage %u differs\n", where, id);
        return 0;
    }
    if (sscanf(line, "morph 0.5 %u %79s", &first, a) == 2) {
        const vp_mesh* mesh = vp_result(player);
        /* The order matters: mesh points at the result that vp_morph rewrites, so its vertex count
           and contents are read only after the morph has succeeded. Only the vertices are compared
           here. */
        if (vp_morph(player, 0.5f) == VP_OK && mesh->vertexCount == first) {
            hex_digest(hex, mesh->vertices, sizeof(vp_vertex) * mesh->vertexCount);
            if (strcmp(hex, a) == 0) return 1;
        }
        fprintf(stderr, "vp-dump: %s: the morph at 0.5 differs\n", where);
        return 0;
    }
    return -1; /* a comment or a line of a later format */
}

/* Checks every line; prints the count of checks; returns the exit code. */
static int check_digests(vp_player* player, const char* path) {
    FILE* file = fopen(path, "r");
    char line[512];
    int checked = 0, failed = 0;
    if (!file) {
        fprintf(stderr, "vp-dump: cannot read %s\n", path);
        return kExitUnreadable;
    }
    while (fgets(line, sizeof line, file)) {
        const int result = check_line(player, line, path);
        /* Lines without a check count neither as passed nor as failed. */
        if (result < 0) continue;
        ++checked;
        failed += result == 0;
    }
    fclose(file);
    printf("%s: %d of %d checks passed\n", path, checked - failed, checked);
    /* A file in which no check was recognised fails too; otherwise an empty or wrong file would
       look like a full pass. */
    return failed || checked == 0 ? kExitMismatch : kExitOk;
}

int main(int argc, char** argv) {
    const char *object = NULL, *library = NULL, *meshPath = NULL, *texturesPath = NULL,
               *checkPath = NULL, *stageText = NULL, *morphText = NULL;
    vp_input input;
    vp_glyphs_freetype fonts;
    vp_player* player = NULL;
    uint64_t size = 0;
    void* block;
    int i, code, exitCode = kExitOk;
    for (i = 1; i < argc; ++i) {
        /* Points at the variable the option fills, or is null when the argument is no option with
           a value. The argument after such an option is taken as it stands, even if it begins with
           a dash, and an option given twice keeps its last value. */
        const char** value = strcmp(argv[i], "--library") == 0    ? &library
                             : strcmp(argv[i], "--mesh") == 0     ? &meshPath
                             : strcmp(argv[i], "--textures") == 0 ? &texturesPath
                             : strcmp(argv[i], "--check") == 0    ? &checkPath
                             : strcmp(argv[i], "--stage") == 0    ? &stageText
                             : strcmp(argv[i], "--morph") == 0    ? &morphText
                                                                  : NULL;
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(kUsage, stdout);
            return kExitOk;
        }
        if (value) {
            if (++i == argc) return usage("an option lacks its value");
            *value = argv[i];
        } else if (argv[i][0] == '-' || object) {
            return usage("unknown option or a second FILE");
        } else {
            object = argv[i];
        }
    }
    if (!object) return usage("expects FILE.QDO");
    if (!meshPath && !texturesPath && !checkPath)
        return usage("nothing to do: --mesh, --textures or --check");
    if (stageText && morphText) return usage("--stage and --morph exclude each other");
    /* Zeroing leaves the library null with length 0 when no --library is given. */
    memset(&input, 0, sizeof input);
    input.object = read_file(object, &input.objectLength);
    if (!input.object) {
        fprintf(stderr, "vp-dump: cannot read %s\n", object);
        return kExitUnreadable;
    }
    if (library && !(input.library = read_file(library, &input.libraryLength))) {
        fprintf(stderr, "vp-dump: cannot read %s\n", library);
        return kExitUnreadable;
    }
    vp_glyphs_freetype_open(&fonts);
    /* The drawing callback gets its state through glyphsUser, so fonts has to stay open for as
       long as the callback may be called. */
    input.glyphs = vp_glyphs_freetype_draw;
    input.glyphsUser = &fonts;
    code = vp_size(&input, &size);
    block = code == VP_OK ? malloc((size_t)size) : NULL;
    /* A failed malloc is reported through the same message as the player's own refusals, with the
       player's code for a block error. */
    if (code == VP_OK && !block) code = VP_ERR_BLOCK;
    if (code == VP_OK) code = vp_build(&player, block, size, &input);
    if (code != VP_OK) {
        fprintf(stderr, "vp-dump: %s: the player refuses it (code %d)\n", object, code);
        return kExitUnreadable;
    }
    if (meshPath) {
        /* The result mesh is the default. --stage replaces this pointer with another mesh, while
           --morph keeps it and changes the mesh behind it. Neither option has an effect without
           --mesh. */
        const vp_mesh* mesh = vp_result(player);
        if (stageText) {
            char* end;
            const unsigned long stage = strtoul(stageText, &end, 10);
            /* The number must fill the whole argument: "3x" stops at the x, and an empty argument
               has no digits at all. Both end as a null mesh, as does an entry the player does not
               have. */
            mesh = *end == 0 && *stageText ? vp_stage(player, (uint32_t)stage) : NULL;
            if (!mesh) return usage("--stage names no entry of the mesh stack");
        }
        if (morphText) {
            char* end;
            const float t = strtof(morphText, &end);
            /* Written as a negated range so that "nan", which strtof accepts, is refused as well:
               each comparison with it is false. */
            if (*end != 0 || !*morphText || !(t >= 0.0f && t <= 1.0f))
                return usage("--morph needs a number from 0 to 1");
            vp_morph(player, t);
        }
        if (!write_vmesh(meshPath, mesh)) {
            fprintf(stderr, "vp-dump: cannot write %s\n", meshPath);
            return kExitCannotWrite;
        }
    }
    if (texturesPath && !write_textures(texturesPath, player)) {
        fprintf(stderr, "vp-dump: cannot write the textures into %s\n", texturesPath);
        return kExitCannotWrite;
    }
    /* Last: its morph check rewrites the drawn mesh. */
    if (checkPath) exitCode = check_digests(player, checkPath);
    vp_glyphs_freetype_close(&fonts);
    free(block);
    free((void*)input.object);
    free((void*)input.library);
    return exitCode;
}
