/*
 * Pins down the exact C source text made from an object's image. The text skips the first two
 * image bytes and puts a CRLF after image indexes that are multiples of 30; an image with nothing
 * past those two bytes yields an error text instead.
 */
#include "fileio/c_array_export.h"

#include <gtest/gtest.h>

#include "fileio/object_file.h"
#include "tests/support/object_recipes.h"

namespace vorpel {
namespace {

TEST(CArrayExport, GoldenObjectOnOneLine) {
    CModelObject object;
    recipes::addDefaultSphereObject(object);
    ObjectFile file("", object);
    ASSERT_TRUE(file.buildImage());
    EXPECT_EQ(file.length(), 28u);
    EXPECT_EQ(objectCArrayText(file.image()),
              "unsigned char OBJ[26]={0,1,1,0,0,50,0,50,0,50,50,16,39,16,39,1,200,200,200,255,1,0,"
              "0,0,0,0};");
}

TEST(CArrayExport, LineBreakAfterIndexThirty) {
    // Each byte holds its own index, so the printed numbers show where the break falls. The
    // declared size is 33 - 2 = 31.
    std::vector<uint8_t> image(33);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(objectCArrayText(image),
              "unsigned char OBJ[31]={2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,"
              "25,26,27,28,29,30,\r\n31,32};");
}

TEST(CArrayExport, LastByteOnABreakIndexEndsWithTheBreak) {
    // The last index is 60, itself a break position, so the closing brace and semicolon come
    // before the final CRLF.
    std::vector<uint8_t> image(61, 1);
    const std::string text = objectCArrayText(image);
    EXPECT_EQ(text.substr(text.size() - 5), "1};\r\n");
    EXPECT_EQ(text.find("\r\n"), text.find("1,\r\n") + 2);
    size_t breaks = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 1)) {
        ++breaks;
    }
    EXPECT_EQ(breaks, 2u);  // after index 30 and index 60
}

TEST(CArrayExport, HighBytesAreUnsigned) {
    // Passed through a signed char, 128 would print as -128.
    const std::vector<uint8_t> image = {0x4F, 0x02, 128, 200, 255};
    EXPECT_EQ(objectCArrayText(image), "unsigned char OBJ[3]={128,200,255};");
}

TEST(CArrayExport, ImagesTooShortForAnArray) {
    EXPECT_EQ(objectCArrayText(std::vector<uint8_t>{}), "Object ERROR!");
    EXPECT_EQ(objectCArrayText(std::vector<uint8_t>{0x4F, 0x02}), "Object ERROR!");
}

TEST(CArrayExport, RefusedObjectGivesTheErrorText) {
    CModelObject object;
    for (int i = 0; i < 256; ++i) object.addLayer(Layer());
    ObjectFile file("", object);
    // The image is still converted after the failed build, and the result must be the error text,
    // not a partial array.
    EXPECT_FALSE(file.buildImage());
    EXPECT_EQ(objectCArrayText(file.image()), kObjectErrorText);
}

}  // namespace
}  // namespace vorpel
