/*
 * Pins the byte layout that the readers and writers share, using literal bytes so that the host's
 * own order cannot hide a mistake. The readers move a cursor passed by reference, so consecutive
 * calls walk through a buffer; the last test feeds the writers' output back through them.
 */
#include "model/byte_order.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ByteOrder, ReadersAssembleLeastSignificantByteFirstAndAdvance) {
  const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFF, 0xFE};
  std::uint32_t cursor = 0;
  EXPECT_EQ(readU16(bytes, cursor), 0x0201);
  EXPECT_EQ(cursor, 2u);
  EXPECT_EQ(readU32(bytes, cursor), 0x06050403u);
  EXPECT_EQ(cursor, 6u);
  // Both bytes have their top bit set, so sign extension would show here.
  EXPECT_EQ(readU16(bytes, cursor), 0xFEFF);
  EXPECT_EQ(cursor, 8u);

  cursor = 4;
  EXPECT_EQ(readU32(bytes, cursor), 0xFEFF0605u);
}

TEST(ByteOrder, FloatsAreTheAssembledBits) {
  const std::uint8_t bytes[] = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0,
                                0x00, 0x00, 0x80, 0xFF, 0x01, 0x00, 0xC0, 0x7F};
  std::uint32_t cursor = 0;
  EXPECT_EQ(readF32(bytes, cursor), 1.0f);
  EXPECT_EQ(readF32(bytes, cursor), -2.0f);
  EXPECT_EQ(readF32(bytes, cursor), -INFINITY);
  // NaN compares unequal even to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(readF32(bytes, cursor)));
  EXPECT_EQ(cursor, 16u);
}

// What the writers append, the readers read back.
TEST(ByteOrder, WritersAppendLeastSignificantByteFirst) {
  std::string bytes;
  appendU16(bytes, 0xFEFF);
  appendU32(bytes, 0x06050403u);
  appendF32(bytes, -2.0f);
  // The length is given because the string would otherwise end at the first zero byte: 2 + 4 + 4 =
  // 10.
  EXPECT_EQ(bytes, std::string("\xFF\xFE\x03\x04\x05\x06\x00\x00\x00\xC0", 10));
  std::uint32_t cursor = 0;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  EXPECT_EQ(readU16(data, cursor), 0xFEFF);
  EXPECT_EQ(readU32(data, cursor), 0x06050403u);
  EXPECT_EQ(readF32(data, cursor), -2.0f);
}

}  // namespace
