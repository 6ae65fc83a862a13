/*
 * Exercises a byte cursor that writes and reads numbers, strings and blocks over growing, fixed
 * and attached storage. The tests mostly write through one buffer, then attach a second one to the
 * bytes and read them back. An overrun is a lasting state of the buffer, so it is checked after
 * the reads and writes rather than on each value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fontlib/outline/byte_buffer.h"

namespace fontlib {
namespace {

std::vector<uint8_t> Encode(int32_t v) {
  ByteBuffer b;
  b.Allocate(16);
  b.SetGrowing(true);
  b.PutNumber(v);
  return std::vector<uint8_t>(b.Start(), b.Start() + b.GetSize());
}

// Each case sits at an edge of a coding range. One byte holds v + 139 for -107 to 107. Two bytes
// reach 1131 either way: {250, 255} is (250 - 247) * 256 + 255 + 108 = 1131. Anything further
// takes 255 and four big-endian bytes, so 1132 ends in 4, 108.
TEST(ByteBuffer, NumberCodingVectors) {
  struct Case {
    int32_t value;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {0, {139}},          {107, {246}},          {-107, {32}},
      {108, {247, 0}},     {1131, {250, 255}},    {-108, {251, 0}},
      {-1131, {254, 255}}, {1132, {255, 0, 0, 4, 108}}, {-1, {138}},
      {INT32_MIN, {255, 0x80, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.value), c.bytes) << c.value;
    ByteBuffer r;
    r.Attach(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(r.GetNumber(), c.value);
    EXPECT_FALSE(r.IsOverrun());
  }
}

TEST(ByteBuffer, NumbersRoundTripOverTheRange) {
  ByteBuffer b;
  b.Allocate(8);
  b.SetGrowing(true);
  std::vector<int32_t> values;
  for (int32_t v = -3000; v <= 3000; v += 7) values.push_back(v);
  values.insert(values.end(), {INT32_MAX, INT32_MIN, 1 << 20, -(1 << 20)});
  for (int32_t v : values) b.PutNumber(v);
  ByteBuffer r;
  r.Attach(b.Start(), b.GetSize());
  for (int32_t v : values) EXPECT_EQ(r.GetNumber(), v);
  EXPECT_FALSE(r.IsOverrun());
}

TEST(ByteBuffer, LowBytesDecodeAsThemselves) {
  // 28 and 29 lead longer integers in other number codings, never here.
  for (uint8_t low : {uint8_t{10}, uint8_t{28}, uint8_t{29}, uint8_t{31}}) {
    const uint8_t bytes[] = {low, 139};
    ByteBuffer r;
    r.Attach(bytes, 2);
    EXPECT_EQ(r.GetNumber(), low);
    // Reading 0 from the 139 shows that the low byte was consumed alone.
    EXPECT_EQ(r.GetNumber(), 0) << "the byte after " << int{low};
  }
}

TEST(ByteBuffer, ANumberCutShortAnswersNoneAndOverruns) {
  const std::vector<uint8_t> cases[] = {{}, {247}, {250}, {251}, {254}, {255}, {255, 1}, {255, 1, 2, 3}};
  for (const auto& bytes : cases) {
    ByteBuffer r;
    r.Attach(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(r.GetNumber(), std::nullopt) << bytes.size() << " bytes";
    EXPECT_TRUE(r.IsOverrun());
    EXPECT_EQ(r.GetNumber(), std::nullopt) << "overrun stays";
  }
  // A block whose bytes are cut short answers none as well; its first bytes are still copied.
  const uint8_t block[] = {142, 'a', 'b'};  // length 3, two bytes
  ByteBuffer r;
  r.Attach(block, 3);
  char text[8];
  EXPECT_EQ(r.GetBlock(text, sizeof text), std::nullopt);
  EXPECT_STREQ(text, "ab");
  EXPECT_TRUE(r.IsOverrun());
}

TEST(ByteBuffer, ReadingPastTheEndOverrunsWithoutTouchingMemory) {
  uint8_t bytes[3] = {1, 2, 3};
  ByteBuffer r;
  r.Attach(bytes, 3);
  EXPECT_EQ(r.GetByte(), 1);
  EXPECT_EQ(r.GetByte(), 2);
  EXPECT_EQ(r.GetByte(), 3);
  EXPECT_FALSE(r.IsOverrun());
  EXPECT_EQ(r.GetByte(), 0);
  EXPECT_TRUE(r.IsOverrun());
  EXPECT_EQ(r.GetNumber(), std::nullopt);

  uint8_t truncated[2] = {255, 1};  // a five-byte number cut short
  ByteBuffer t;
  t.Attach(truncated, 2);
  EXPECT_EQ(t.GetNumber(), std::nullopt);
  EXPECT_TRUE(t.IsOverrun());
}

TEST(ByteBuffer, FixedBufferStopsWritingAtItsEnd) {
  ByteBuffer b;
  b.AllocateFixed(2);
  EXPECT_EQ(b.PutByte(1), 0);
  EXPECT_EQ(b.PutByte(2), 0);
  EXPECT_EQ(b.PutByte(3), 0);  // cursor moves past the end, nothing stored
  EXPECT_TRUE(b.IsOverrun());
  // The result tells of an overrun that existed before the call: the third put still answers 0,
  // the fourth 1. The cursor then stays at 3, so the size is one more than the two bytes
  // allocated.
  EXPECT_EQ(b.PutByte(4), 1);
  b.PutNumber(5000);
  EXPECT_EQ(b.GetSize(), 3);
}

TEST(ByteBuffer, StringsAndBlocks) {
  ByteBuffer b;
  b.Allocate(4);
  b.SetGrowing(true);
  b.PutString("abc");
  ASSERT_EQ(b.GetSize(), 4);
  // The length goes first, coded as a number: 3 + 139 = 142. No terminator is stored, so the size
  // is 4.
  EXPECT_EQ(b.Start()[0], 142);
  EXPECT_EQ(b.Start()[3], 'c');
  ByteBuffer r;
  r.Attach(b.Start(), b.GetSize());
  char text[8];
  EXPECT_EQ(r.GetBlock(text, sizeof text), 3);
  EXPECT_STREQ(text, "abc");
  EXPECT_FALSE(r.IsOverrun());
}

TEST(ByteBuffer, GrowingBufferGrowsWhenTheLastByteIsReached) {
  ByteBuffer b;
  b.Allocate(2048);
  b.SetGrowing(true);
  for (int i = 0; i < 2047; ++i) b.PutByte(static_cast<uint8_t>(i));
  // Growth comes when the last byte is filled, not when one is missing: 2047 bytes leave the
  // capacity alone, and the 2048th adds 512. Byte 2046, holding 254, must survive the move to the
  // larger block.
  EXPECT_EQ(b.Capacity(), 2048);
  b.PutByte(0);
  EXPECT_EQ(b.Capacity(), 2560);
  EXPECT_EQ(b.Start()[2046], static_cast<uint8_t>(2046));
}

}  // namespace
}  // namespace fontlib
