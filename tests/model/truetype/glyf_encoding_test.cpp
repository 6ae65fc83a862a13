// The 'glyf' byte forms: flag runs, delta widths, component arguments and transforms, and
// the refusals of hostile bytes.
#include "model/truetype/glyf_encoding.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/numeric/xform.h"

namespace {

// Point, simple glyph and component records are written to bytes, then compared with exact byte
// sequences or read back and compared field by field. Damaged or truncated input must make the
// readers return false. Writing also updates the records it is given: their flags become the ones
// stored in the bytes, so callers that need the old flags must pass a copy. The helper here takes
// its points by value for that reason and returns the bytes alone.
std::vector<uint8_t> EncodePoints(std::vector<GlyphPointRecord> points) {
  bytes::Writer out;
  WriteGlyphPoints(out, points);
  return out.Take();
}

// The flag 0x31 is on-curve (0x01) with x and y unchanged (0x10 and 0x20); 0x08 adds a repeat
// count. A count of 255 covers 256 points, and the remaining 44 need a count of 43.
TEST(GlyfEncoding, RunsOfEqualFlagsRepeatAtMost255Times) {
  // 300 on-curve points at the origin: every delta is 0, so the flags are all 0x31.
  const std::vector<uint8_t> bytes = EncodePoints(std::vector<GlyphPointRecord>(300, {1, 0, 0}));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x39, 255, 0x39, 43}));
  // Neighbours whose flags differ only in their marks share a run.
  EXPECT_EQ(EncodePoints({{0x4001, 0, 0}, {0x0041, 0, 0}}), (std::vector<uint8_t>{0x39, 1}));
}

TEST(GlyfEncoding, DeltaWidthFollowsItsSize) {
  // Two on-curve points, the first at the origin (flags 0x31, no coordinates).
  struct Case {
    int16_t dx;
    std::vector<uint8_t> bytes;
  };
  // Bit 0x02 means a one-byte x, and 0x10 is then its sign: 0x33 stores +255 and 0x23 stores -255,
  // both as the magnitude 255. From 256 on, both bits are clear and a signed word follows, so -256
  // is 0xFF00.
  const Case cases[] = {
      {0, {0x39, 1}},  // no x at all: the second point repeats the first's flags
      {255, {0x31, 0x33, 255}},
      {-255, {0x31, 0x23, 255}},
      {256, {0x31, 0x21, 0x01, 0x00}},
      {-256, {0x31, 0x21, 0xFF, 0x00}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EncodePoints({{1, 0, 0}, {1, c.dx, 0}}), c.bytes) << "dx " << c.dx;
}

TEST(GlyfEncoding, PointsComeBackWithTheirEncodingFlags) {
  // The last x delta is -32768 - 300 = -33068, which no signed word holds. It wraps to 32468, and
  // adding that to 300 in 16 bits gives -32768 again, so extreme neighbours survive the trip.
  std::vector<GlyphPointRecord> points{{0x8001, 10, -20}, {0x0200, 300, -20}, {1, -32768, 32767}};
  bytes::Writer out;
  WriteGlyphPoints(out, points);
  EXPECT_EQ(points[0].flags, 0x17);  // the mark 0x8000 replaced by the file's flags
  bytes::Reader in(out.view());
  std::vector<GlyphPointRecord> back;
  ASSERT_TRUE(ReadGlyphPoints(in, 3, back));
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(back, points);
}

TEST(GlyfEncoding, HostilePointDataIsRefused) {
  struct Case {
    const char* what;
    int32_t n;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"repeat past the last point", 2, {0x39, 5}},
      {"flags cut short", 3, {0x31, 0x31}},
      {"coordinates cut short", 1, {0x01, 0x00}},
      {"count far beyond the bytes", 60000, {0x39, 255}},
      {"negative count", -1, {}},
  };
  for (const Case& c : cases) {
    bytes::Reader in(c.bytes.data(), c.bytes.size());
    std::vector<GlyphPointRecord> points;
    EXPECT_FALSE(ReadGlyphPoints(in, c.n, points)) << c.what;
  }
}

TEST(GlyfEncoding, SimpleGlyphRoundTripsAndRefusesDecreasingEndPoints) {
  SimpleGlyphRecord glyph;
  glyph.info = {2, 0, 0, 100, 100};
  glyph.end_points = {2, 5};
  glyph.instructions = {0xB0, 0x01};
  glyph.points = {{1, 0, 0}, {0, 50, 100}, {1, 100, 0}, {1, 10, 10}, {1, 20, 10}, {1, 20, 20}};
  bytes::Writer out;
  WriteSimpleGlyph(out, glyph);
  SimpleGlyphRecord back;
  bytes::Reader in(out.view());
  ASSERT_TRUE(ReadSimpleGlyph(in, back, true));
  EXPECT_EQ(back.info, glyph.info);
  EXPECT_EQ(back.end_points, glyph.end_points);
  EXPECT_EQ(back.instructions, glyph.instructions);
  EXPECT_EQ(back.points, glyph.points);

  std::vector<uint8_t> bad = out.bytes();
  bad[10 + 3] = 9;  // first end point 9, second 5
  bytes::Reader hostile(bad.data(), bad.size());
  EXPECT_FALSE(ReadSimpleGlyph(hostile, back));

  SimpleGlyphRecord empty;
  bytes::Writer nothing;
  // A record without contours produces no bytes at all, not even the ten-byte header.
  WriteSimpleGlyph(nothing, empty);
  EXPECT_EQ(nothing.size(), 0u);
}

ComponentRecord Component(int16_t dx, int16_t dy, Fixed a, Fixed b, Fixed c, Fixed d) {
  ComponentRecord e;
  e.glyph = 7;
  e.dx = dx;
  e.dy = dy;
  e.transform = IdentityXform;
  e.transform.a = a;
  e.transform.b = b;
  e.transform.c = c;
  e.transform.d = d;
  return e;
}

TEST(GlyfEncoding, ComponentArgumentsAndTransformsChooseTheirForms) {
  constexpr Fixed kOne = kFixedOne, kHalf = kFixedHalf, kQuarter = kFixedOne / 4;
  struct Case {
    const char* what;
    ComponentRecord element;
    uint16_t flags;
    size_t size;  // bytes of the element
  };
  // Flags and glyph number take 4 bytes, the offsets 2 or 4, and the transform 0, 2, 4 or 8, so a
  // two by two element with byte offsets needs 4 + 2 + 8 = 14. The bits 0x0006 are present in all
  // cases; 0x0001 marks word offsets.
  const Case cases[] = {
      {"bytes at -128, 127", Component(-128, 127, kOne, 0, 0, kOne), 0x0006, 6},
      {"words at -129", Component(-129, 0, kOne, 0, 0, kOne), 0x0007, 8},
      {"words at 128", Component(0, 128, kOne, 0, 0, kOne), 0x0007, 8},
      {"one scale", Component(0, 0, kHalf, 0, 0, kHalf), 0x000E, 8},
      {"two scales", Component(0, 0, kHalf, 0, 0, kQuarter), 0x0046, 10},
      {"two by two", Component(0, 0, kOne, 1 << 8, 0, kOne), 0x0086, 14},
  };
  for (const Case& c : cases) {
    ComponentRecord e = c.element;
    bytes::Writer out;
    WriteComponent(out, e, true);
    EXPECT_EQ(out.size(), c.size) << c.what;
    EXPECT_EQ(e.flags, c.flags) << c.what;

    // Read back through a composite header.
    bytes::Writer glyph;
    // The reader expects a whole glyph, so the element is put behind a header whose contour count
    // of -1 marks a composite.
    WriteGlyphInfo(glyph, {-1, 0, 0, 0, 0});
    glyph.Bytes(out.view());
    bytes::Reader in(glyph.view());
    GlyphInfo info;
    std::vector<ComponentRecord> back;
    ASSERT_TRUE(ReadCompositeGlyph(in, info, back)) << c.what;
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].dx, c.element.dx) << c.what;
    EXPECT_EQ(back[0].dy, c.element.dy) << c.what;
    EXPECT_EQ(back[0].transform.a, c.element.transform.a) << c.what;
    EXPECT_EQ(back[0].transform.b, c.element.transform.b) << c.what;
    EXPECT_EQ(back[0].transform.d, c.element.transform.d) << c.what;
  }
}

TEST(GlyfEncoding, OnlyTheLastComponentEndsTheListAndStaleLayoutBitsGo) {
  std::vector<ComponentRecord> elements{Component(1, 2, kFixedOne, 0, 0, kFixedOne),
                                        Component(3, 4, kFixedOne, 0, 0, kFixedOne)};
  elements[0].flags = kCompHaveTwoByTwo | kCompHaveInstructions | 0x0200;  // as read elsewhere
  bytes::Writer out;
  WriteCompositeGlyph(out, {-1, 0, 0, 0, 0}, elements);
  // The bit 0x0200 is kept, 0x0020 announces another element, and 0x0006 describes the offsets. A
  // leftover two by two bit would make the reader take eight bytes of the next element as a
  // matrix.
  EXPECT_EQ(elements[0].flags, 0x0226);
  EXPECT_EQ(elements[1].flags, 0x0006);
  bytes::Reader in(out.view());
  GlyphInfo info;
  std::vector<ComponentRecord> back;
  ASSERT_TRUE(ReadCompositeGlyph(in, info, back));
  EXPECT_EQ(back.size(), 2u);
  EXPECT_EQ(in.remaining(), 0u);
}

TEST(GlyfEncoding, ScalesBeyondTwoSaturate) {
  ComponentRecord e = Component(0, 0, 3 * kFixedOne, 0, 0, -3 * kFixedOne);
  bytes::Writer out;
  WriteComponent(out, e, true);
  // Scales are stored with 14 fraction bits in a signed word, from -2 to just below 2. The values
  // 3 and -3 would need 49152 and -49152, so they become 0x7FFF and 0x8000.
  const std::vector<uint8_t> expected{0x00, 0x46, 0x00, 0x07, 0x00, 0x00, 0x7F, 0xFF, 0x80, 0x00};
  EXPECT_EQ(out.bytes(), expected);
}

TEST(GlyfEncoding, CompositeWithoutItsEndIsRefused) {
  bytes::Writer out;
  WriteGlyphInfo(out, {-1, 0, 0, 0, 0});
  // The element itself is complete, with two byte offsets in the last word. It promises a
  // successor, and the data ends there.
  out.U16(kCompMoreComponents | kCompArgsAreXY);
  out.U16(3);
  out.U16(0);
  bytes::Reader in(out.view());
  GlyphInfo info;
  std::vector<ComponentRecord> back;
  EXPECT_FALSE(ReadCompositeGlyph(in, info, back));
}

}  // namespace
