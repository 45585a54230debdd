#include "base/byte_reader.h"

#include <gtest/gtest.h>

#include <memory>

namespace vorpel {
namespace {

// Little-endian, in order, to the last byte.
TEST(ByteReader, ReadsLittleEndianToTheLastByte) {
    const uint8_t bytes[] = {0x4F, 0x10, 0x27, 0xAB};
    ByteReader in(bytes, sizeof bytes);
    uint8_t kind = 0;
    uint16_t value = 0;
    const uint8_t* rest = nullptr;
    ASSERT_TRUE(in.u8(kind) && in.u16(value) && in.take(1, rest));
    EXPECT_EQ(kind, 0x4F);
    EXPECT_EQ(value, 10000);
    EXPECT_EQ(*rest, 0xAB);
    EXPECT_EQ(in.position(), 4u);
    EXPECT_EQ(in.remaining(), 0u);
}

// A read that does not fit changes neither its output nor the position; the
// bytes live in their own allocation so the sanitizer sees any overrun.
TEST(ByteReader, AShortReadChangesNothing) {
    auto bytes = std::make_unique<uint8_t[]>(1);
    bytes[0] = 7;
    ByteReader in(bytes.get(), 1);
    uint16_t value = 0x1234;
    const uint8_t* at = nullptr;
    EXPECT_FALSE(in.u16(value));
    EXPECT_FALSE(in.take(2, at));
    EXPECT_FALSE(in.has(2));
    EXPECT_EQ(value, 0x1234);
    EXPECT_EQ(at, nullptr);
    EXPECT_EQ(in.position(), 0u);

    uint8_t byte = 0;
    EXPECT_TRUE(in.u8(byte));
    EXPECT_FALSE(in.u8(byte));
    EXPECT_EQ(byte, 7);
}

TEST(ByteReader, SkipStopsAtTheEnd) {
    const uint8_t bytes[] = {1, 2, 3};
    ByteReader in(bytes, sizeof bytes);
    in.skip(2);
    EXPECT_EQ(in.position(), 2u);
    in.skip(100);
    EXPECT_EQ(in.position(), 3u);
    EXPECT_EQ(in.remaining(), 0u);
}

}  // namespace
}  // namespace vorpel
