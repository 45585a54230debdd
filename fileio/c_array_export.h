#pragma once
// An object's QDO image as C source, ready to paste into a demo.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorpel {

// The text shown for an image that could not be built.
inline constexpr const char* kObjectErrorText = "Object ERROR!";

// Formats image[2..length) as "unsigned char OBJ[length-2]={b,b,...,b};" with
// each byte in unsigned decimal. The kind and version bytes are left out: a
// player only ever reads objects of one version. After the byte at image
// index i, "\r\n" follows when i is a multiple of 30, so the first line holds
// indices 2..30 and later lines up to 30 bytes each. There is no final line
// break unless the last index is such a multiple.
// An image of fewer than 3 bytes (nothing was built, or no byte would be
// left for the array) gives kObjectErrorText.
std::string objectCArrayText(const uint8_t* image, size_t length);
std::string objectCArrayText(const std::vector<uint8_t>& image);

}  // namespace vorpel
