#include "fileio/png_writer.h"

#include <png.h>

#include <cassert>
#include <csetjmp>
#include <cstdio>

namespace vorpel {
namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

// libpng reports errors by longjmp; keep every C++ object with a destructor
// outside the function that calls setjmp.
bool encodeRows(png_structp png, png_infop info, std::vector<uint8_t>* out,
                std::vector<png_bytep>& rows, const TextureImage& image, PngEffort effort) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, appendToVector, noFlush);
    if (effort == PngEffort::Fastest) {
        // One filter instead of trying all five on every row, and zlib's
        // fastest level: a file a quarter to a half larger, written in a
        // fraction of the time.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_compression_level(png, 1);
    }
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

bool encodePng(std::vector<uint8_t>& png, const TextureImage& image, std::string& error,
               PngRowOrder order, PngEffort effort) {
    assert(image.hasPixels() && image.components == 3 && "encodePng needs generated RGB pixels");
    png.clear();
    const size_t rowBytes = size_t{3} * image.width;
    std::vector<png_bytep> rows(image.height);
    for (size_t r = 0; r < image.height; ++r) {
        const size_t textureRow = order == PngRowOrder::FirstRowOnTop ? r : image.height - 1 - r;
        rows[r] = const_cast<png_bytep>(image.pixels.data() + textureRow * rowBytes);
    }
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    const bool ok = info && encodeRows(writer, info, &png, rows, image, effort);
    png_destroy_write_struct(&writer, info ? &info : nullptr);
    if (!ok) {
        png.clear();
        error = "cannot encode the PNG image";
    }
    return ok;
}

std::string textureExportFileName(uint32_t id, const char* extension) {
    char name[40];
    std::snprintf(name, sizeof name, "texture-%03u.%s", static_cast<unsigned>(id), extension);
    return name;
}

}  // namespace vorpel
