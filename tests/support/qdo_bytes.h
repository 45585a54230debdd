#pragma once
// The QDO bytes of an object, for tests that compare objects by what Save
// QDO would write.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fileio/object_file.h"
#include "model/model_object.h"

namespace vorpel::test {

// The object's QDO bytes now; empty, with a test failure, when it cannot be encoded.
inline std::vector<uint8_t> qdoOf(const CModelObject& object) {
    std::vector<uint8_t> image;
    const QdoEncodeResult encoded = encodeObjectImage(image, object);
    EXPECT_TRUE(encoded) << encoded.message;
    return image;
}

}  // namespace vorpel::test
