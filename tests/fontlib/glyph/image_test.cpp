/*
 * Checks how one-bit images lie in memory and how their bytes are run-length packed and unpacked.
 * Rows are padded to whole 16-bit words, the leftmost pixel is the highest bit, and a zero bit is
 * ink. The packing tests pack an IMAGE or attach hand-written bytes, then come back through
 * Unpack. Allocate fills new data with 0x55, which the truncation test uses as a mark for bytes
 * that no record has written.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fontlib/glyph/packed_image.h"
#include "fontlib/outline/image.h"

namespace fontlib {
namespace {

// Packs exactly these bytes (an image's data is only read up to its size).
std::vector<uint8_t> Pack(std::vector<uint8_t> bytes) {
  IMAGE exact;
  exact.SetSize(16, 1);
  // SetSize left 2 here; the packer must see the vector's length instead, whatever the dimensions
  // say.
  exact.size = static_cast<int32_t>(bytes.size());
  exact.data = bytes.data();  // not owned
  PACKEDIMAGE packed(exact);
  return std::vector<uint8_t>(packed.data, packed.data + packed.length);
}

TEST(Image, RowBytesAndEmptiness) {
  struct Case {
    int32_t w, h, rowBytes, size;
  } cases[] = {{10, 3, 2, 6}, {16, 1, 2, 2}, {17, 1, 4, 4}, {0, 5, 0, 0}};
  for (const Case& c : cases) {
    IMAGE image;
    image.SetSize(c.w, c.h);
    EXPECT_EQ(image.rowBytes, c.rowBytes) << c.w;
    EXPECT_EQ(image.size, c.size) << c.w;
    EXPECT_EQ(image.IsEmpty(), 1);  // no data yet
  }
  IMAGE image;
  image.Allocate(10, 3);
  EXPECT_EQ(image.IsEmpty(), 0);
  EXPECT_EQ(image.data[5], 0x55);
}

TEST(Image, AllocateRefusesWidthsNearTheLargestInt) {
  for (int32_t w : {INT32_MAX, INT32_MAX - 3}) {
    IMAGE image;
    try {
      image.Allocate(w, 16);
      ADD_FAILURE() << "allocated " << w;
    } catch (const LibraryError& e) {  // the library's one exception type, code 2005
      EXPECT_EQ(e.code, kArrayErrorNoMemory) << w;
    }
    EXPECT_EQ(image.data, nullptr);
  }
  // 134217728 words of 2 bytes. Rounding the width up in 32 bits would overflow, and 16 such rows
  // make 2^32 bytes, a product that would wrap to 0.
  EXPECT_EQ(IMAGE::RowBytesFor(INT32_MAX), 268435456);
}

TEST(Image, PixelsOutsideAndSpans) {
  IMAGE image;
  image.Allocate(10, 2);
  image.Fill(0);
  EXPECT_NE(image.GetPixel(-1, 0), 0);
  image.SetPixel(10, 0, 1);
  EXPECT_EQ(image.data[1], 0);
  image.SetSpan(5, 0, 2, 1);
  EXPECT_EQ(image.data[0], 0);
  image.SetSpan(-3, 0, 100, 1);
  for (int x = 0; x < 10; ++x) EXPECT_NE(image.GetPixel(x, 0), 0) << x;
  EXPECT_EQ(image.data[1], 0xC0);  // the padding stays clear
  image.SetSpan(3, 1, 12, 1);
  // Row 1 starts at byte 2: pixels 3 to 7 are 0x1F, pixels 8 and 9 are 0xC0, and the end 12 is cut
  // to 9.
  EXPECT_EQ(image.data[2], 0x1F);
  EXPECT_EQ(image.data[3], 0xC0);
  image.SetSpan(4, 1, 4, 0);
  // Both ends count, so a span from 4 to 4 clears one bit: 0x1F less 0x08.
  EXPECT_EQ(image.data[2], 0x17);
}

TEST(Image, InkBoundsSeeZeroBits) {
  IMAGE image;
  image.Allocate(10, 4);
  image.Fill(1);
  int32_t l, b, r, t;
  image.InkBounds(&l, &b, &r, &t);
  // Without ink the bounds come back inverted, left above right, so a caller can tell that nothing
  // was found.
  EXPECT_EQ(l, 0x7FFF);
  EXPECT_EQ(r, -0x7FFF);
  image.SetPixel(2, 1, 0);
  image.SetPixel(7, 3, 0);
  image.InkBounds(&l, &b, &r, &t);
  EXPECT_EQ(l, 2);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(t, 3);
}

TEST(Image, CopyAndMove) {
  IMAGE a;
  a.Allocate(9, 2);
  a.Fill(0);
  a.SetPixel(8, 1, 1);
  IMAGE b(a);
  EXPECT_NE(b.data, a.data);
  EXPECT_NE(b.GetPixel(8, 1), 0);
  IMAGE c;
  b.MoveTo(&c);
  EXPECT_EQ(b.IsEmpty(), 1);
  EXPECT_NE(c.GetPixel(8, 1), 0);
}

// A header n below 0x80 is followed by n + 1 literal bytes; from 0x80 up the next byte is repeated
// 257 - n times, so 0xFB means 6 copies and 0x80 the longest run, 129. Two equal bytes stay inside
// a literal.
TEST(PackedImage, RecordVectors) {
  struct Case {
    std::vector<uint8_t> input, packed;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0}, {0xFB, 0x00}},
      {{1, 2, 3}, {0x02, 1, 2, 3}},
      {std::vector<uint8_t>(130, 0xFF), {0x80, 0xFF, 0x00, 0xFF}},
      {{1, 1, 2}, {0x02, 1, 1, 2}},
      {{7, 5, 5, 5, 5, 9}, {0x00, 7, 0xFD, 5, 0x00, 9}},
  };
  for (const Case& c : cases) EXPECT_EQ(Pack(c.input), c.packed);
  std::vector<uint8_t> literals(200);
  for (size_t i = 0; i < literals.size(); ++i) literals[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> packed = Pack(literals);
  ASSERT_EQ(packed.size(), 202u);  // 128 and 72 literal bytes
  EXPECT_EQ(packed[0], 127);
  EXPECT_EQ(packed[129], 71);
}

TEST(PackedImage, RoundTripAndTruncation) {
  IMAGE image;
  image.Allocate(40, 7);
  for (int32_t i = 0; i < image.size; ++i) image.data[i] = static_cast<uint8_t>(i < 20 ? 0xAA : i * 7);
  PACKEDIMAGE packed(image);
  IMAGE back;
  packed.Unpack(&back);
  ASSERT_EQ(back.size, image.size);
  EXPECT_EQ(std::vector<uint8_t>(back.data, back.data + back.size),
            std::vector<uint8_t>(image.data, image.data + image.size));

  uint8_t cut[] = {0xFD, 0x00, 0xFE};  // a run of 4, then a run header without its value
  PACKEDIMAGE truncated;
  truncated.Attach(32, 2, cut, sizeof cut);
  truncated.Unpack(&back);
  ASSERT_EQ(back.size, 8);
  EXPECT_EQ(back.data[3], 0x00);
  EXPECT_EQ(back.data[4], 0x55);
  uint8_t tooLong[] = {0x80, 0x11};  // 129 copies cannot fit in 8 bytes
  truncated.Attach(32, 2, tooLong, sizeof tooLong);
  truncated.Unpack(&back);
  // A run that does not fit is dropped whole, not cut: even the first byte keeps the fill value.
  EXPECT_EQ(back.data[0], 0x55);
}

TEST(PackedImage, StatedSizeIsBoundedByWhatThePackedBytesCanFill) {
  uint8_t run[] = {0x80, 0x11};  // one record: at most 129 bytes
  // The limit lies between 64 and 65 rows of 2 bytes: 128 bytes are within the 129 that the run
  // can fill, 130 are not.
  struct Case {
    int32_t w, h;
    bool allocated;
  } cases[] = {
      {65535, 65535, false},  // 512 MB claimed by a two-byte record
      {16, 65, false},        // 130 bytes
      {16, 64, true},         // 128 bytes
      {-16, 4, false},
  };
  for (const Case& c : cases) {
    PACKEDIMAGE packed;
    packed.Attach(c.w, c.h, run, sizeof run);
    IMAGE image;
    packed.Unpack(&image);
    EXPECT_EQ(image.data != nullptr, c.allocated) << c.w << " x " << c.h;
  }
}

}  // namespace
}  // namespace fontlib
