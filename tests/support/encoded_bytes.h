#pragma once
// The file bytes of hand-built objects and libraries, for tests that compare
// them by what Save QDO or a QDL export would write.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fileio/object_file.h"
#include "model/model_object.h"
#include "texture/qdl_codec.h"
#include "texture/texture_library.h"

namespace vorpel::test {

// The object's QDO bytes now; empty, with a test failure, when it cannot be encoded.
inline std::vector<uint8_t> qdoOf(const CModelObject& object) {
    std::vector<uint8_t> image;
    const QdoEncodeResult encoded = encodeObjectImage(image, object);
    EXPECT_TRUE(encoded) << encoded.message;
    return image;
}

// The library's QDL stream; a test failure when it cannot be written.
inline std::vector<uint8_t> qdlOf(const TextureLibrary& library) {
    std::vector<uint8_t> stream;
    EXPECT_TRUE(WriteLibrary(library, stream));
    return stream;
}

}  // namespace vorpel::test
