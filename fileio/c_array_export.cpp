/*
 * Turns the image bytes after the first two into the text of a C array definition, or into the
 * error text when nothing is left to print.
 */
#include "fileio/c_array_export.h"

namespace vorpel {
namespace {

inline constexpr size_t kLeftOutBytes = 2;  // kind and version
inline constexpr size_t kBytesPerLine = 30;

}  // namespace

std::string objectCArrayText(const uint8_t* image, size_t length) {
    if (length <= kLeftOutBytes) return kObjectErrorText;
    std::string text = "unsigned char OBJ[" + std::to_string(length - kLeftOutBytes) + "]={";
    // Worst case for one byte: three digits, a comma and a line break, six characters.
    text.reserve(text.size() + 6 * length);
    for (size_t i = kLeftOutBytes; i < length; ++i) {
        // Unsigned on purpose: bytes 128..255 must not print as negatives.
        text += std::to_string(static_cast<unsigned>(image[i]));
        text += i < length - 1 ? "," : "};";
        if (i % kBytesPerLine == 0) text += "\r\n";
    }
    return text;
}

std::string objectCArrayText(const std::vector<uint8_t>& image) {
    return objectCArrayText(image.data(), image.size());
}

}  // namespace vorpel
