/*
 * Pins down how a one-bit bitmap stores, grows, shrinks and shifts its pixels. Drawing cases start
 * from an empty bitmap and compare the set of inked coordinates that Inked reads back, so an
 * expectation does not depend on row stride or padding. Coordinates are 16.16 and bounds name the
 * first and last pixel inclusively, while BBox reaches one pixel further, to the far edges. The
 * later tests work out the expected pixels one at a time and hold Resize, Minimize and CopyColumns
 * to them over many shifts.
 */
#include "model/bitmaps/mono_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "tests/model/bitmaps/pixel_test_support.h"

namespace bitmaps {
namespace {

using namespace bitmaps::testing;


TEST(MonoBitmap, RowBytesFollowTheMonochromeStride) {
  // Bounds are inclusive, so right = 15 means 16 columns and fits 2 bytes, while right = 16 means
  // 17 columns and takes 4: rows are padded to whole 16-bit words. A top of 3 likewise gives 4
  // rows.
  struct Case {
    double right;
    int row_bytes;
  } cases[] = {{15, 2}, {16, 4}, {0, 2}, {31, 4}, {32, 6}};
  for (const Case& c : cases) {
    const GlyphRect r{0, 0, F(c.right), F(3)};
    MonoBitmap bm(&r);
    EXPECT_EQ(bm.RowBytes(), c.row_bytes) << c.right;
    EXPECT_EQ(bm.Rows(), 4);
    EXPECT_EQ(bm.Bits().size(), size_t(4 * c.row_bytes));
  }
}

TEST(MonoBitmap, EmptyRectanglesGiveTheCanonicalEmptyBitmap) {
  // Right lies one pixel left of left. A rectangle with left equal to right would still hold one
  // column, so it would not count as empty.
  const GlyphRect inverted{F(5), 0, F(4), F(3)};
  for (const GlyphRect* r : {static_cast<const GlyphRect*>(nullptr), &inverted}) {
    MonoBitmap bm(r);
    EXPECT_TRUE(bm.HasNoPixels());
    EXPECT_EQ(bm.RowBytes(), 0);
    EXPECT_EQ(bm.Bounds(), kEmptyBounds);
    EXPECT_TRUE(bm.IsAllClear());
  }
}

// Lengths are signed and count the starting pixel: HLine from x = 10 with length -3 inks 10, 9 and
// 8. Line inks both of its end pixels. Modes used here are 1 to set, 2 to invert, 3 to clear and 5
// to extend the bounds without inking.
TEST(MonoBitmap, RunsAndLinesInkTheExpectedPixels) {
    struct Case {
    const char* name;
    void (*draw)(MonoBitmap&);
    Pixels inked;
  } cases[] = {
      {"hline backwards", [](MonoBitmap& b) { b.HLine(F(10), F(0), F(-3), 1); }, {{8, 0}, {9, 0}, {10, 0}}},
      {"hline forwards", [](MonoBitmap& b) { b.HLine(F(2), F(1), F(2), 1); }, {{2, 1}, {3, 1}}},
      {"vline down", [](MonoBitmap& b) { b.VLine(F(2), F(1), F(-2), 0); }, {{2, 1}, {2, 0}}},
      {"shallow line", [](MonoBitmap& b) { b.Line(0, 0, F(3), F(1), 1); }, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {"steep line", [](MonoBitmap& b) { b.Line(0, 0, F(1), F(3), 1); }, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {"falling line", [](MonoBitmap& b) { b.Line(0, F(3), F(3), 0, 1); }, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
      {"single pixel line", [](MonoBitmap& b) { b.Line(F(4), F(4), F(4), F(4), 1); }, {{4, 4}}},
      {"vertical line", [](MonoBitmap& b) { b.Line(F(1), F(3), F(1), F(1), 1); }, {{1, 1}, {1, 2}, {1, 3}}},
      {"fill rect", [](MonoBitmap& b) { b.FillRect({F(1), F(1), F(2), F(2)}, 1); }, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
      {"invert twice", [](MonoBitmap& b) { b.Pixel(F(1), F(1), 2); b.Pixel(F(1), F(1), 2); }, {}},
      {"clear after set", [](MonoBitmap& b) { b.HLine(0, 0, F(20), 1); b.HLine(F(3), 0, F(14), 3); },
       {{0, 0}, {1, 0}, {2, 0}, {17, 0}, {18, 0}, {19, 0}}},
      {"mode 5 only grows", [](MonoBitmap& b) { b.FillRect({0, 0, F(3), F(3)}, 5); }, {}},
  };
  for (const Case& c : cases) {
    // The bitmap starts without pixels, so each case also relies on drawing to extend the bounds
    // as far as it needs.
    MonoBitmap bm;
    c.draw(bm);
    EXPECT_EQ(Inked(bm), c.inked) << c.name;
  }
  // The empty pixel set expected of mode 5 would also pass if nothing happened at all, so the
  // bounds are checked separately.
  MonoBitmap grown;
  grown.FillRect({0, 0, F(3), F(3)}, 5);
  EXPECT_EQ(grown.Bounds(), (GlyphRect{0, 0, F(3), F(3)}));
}

TEST(MonoBitmap, PixelOnEmptyBitmapMakesOnePixelBitmap) {
  MonoBitmap bm;
  bm.Pixel(F(4), F(7), 1);
  EXPECT_EQ(bm.Bounds(), (GlyphRect{F(4), F(7), F(4), F(7)}));
  EXPECT_EQ(bm.BBox(false), (GlyphRect{F(4), F(7), F(5), F(8)}));
  // Uncentred, pixel (4, 7) covers 4 to 5 by 7 to 8 with the far edges included, so (5.0, 8.0)
  // hits and (5.2, 7.5) misses. Centred, it reaches half a pixel either side of (4, 7), so x = 4.6
  // misses.
  struct Probe {
    double x, y;
    bool centred, inked;
  } probes[] = {{4.9, 7.2, false, true}, {5.2, 7.5, false, false}, {4.0, 7.0, false, true},
                {5.0, 8.0, false, true}, {4.0, 7.0, true, true},   {4.6, 7.0, true, false},
                {3.9, 7.5, false, false}};
  for (const Probe& p : probes) {
    EXPECT_EQ(bm.TestPixel(F(p.x), F(p.y), p.centred), p.inked) << p.x << "," << p.y << " " << p.centred;
  }
}

TEST(MonoBitmap, APixelAtTheEndOfTheCoordinateRangeIsFound) {
  // Bounds a stored bitmap can bring: its last pixel ends past the largest coordinate.
  const Fixed last = kFixedMax - 0x8000;
  // Two by two pixels, with only the top right one inked below, so that a probe landing on the
  // wrong pixel reads clear.
  const GlyphRect r{last - F(1), last - F(1), last, last};
  MonoBitmap bm(&r);
  bm.Pixel(last, last, 1);
  // The far edge would be last + F(1), which does not fit in Fixed; BBox stops at kFixedMax
  // instead of wrapping round.
  EXPECT_EQ(bm.BBox(false), (GlyphRect{last - F(1), last - F(1), kFixedMax, kFixedMax}));
  // A quarter pixel into the inked pixel still fits in the range, as last leaves 0x8000 above it.
  // The next probe lies equally far into the diagonal neighbour, which is clear.
  EXPECT_TRUE(bm.TestPixel(last + 0x4000, last + 0x4000, false));
  EXPECT_FALSE(bm.TestPixel(last - F(1) + 0x4000, last - F(1) + 0x4000, false));
}

TEST(MonoBitmap, BitmapsAtTheEndsOfTheCoordinateRangeMinimize) {
  // Stored bounds at the ends of the range: a clear bitmap empties, an inked one shrinks to
  // its pixel, without leaving the range.
  const GlyphRect low{0, INT32_MIN, F(40), INT32_MIN + F(3)};
  MonoBitmap clear(&low);
  clear.Minimize();
  EXPECT_TRUE(clear.HasNoPixels());
  EXPECT_EQ(clear.Bounds(), kEmptyBounds);

  MonoBitmap inked(&low);
  inked.Pixel(F(2), INT32_MIN, 1);
  inked.Minimize();
  // INT32_MIN is -32768 in 16.16, the lowest row there is, so the shrunken bounds must be reached
  // without stepping below it.
  EXPECT_EQ(inked.Bounds(), (GlyphRect{F(2), INT32_MIN, F(2), INT32_MIN}));
  EXPECT_EQ(Inked(inked), (Pixels{{2, -32768}}));
}

TEST(MonoBitmap, ResizeKeepsPixelsAtTheirCoordinates) {
  const GlyphRect r{F(-2), F(-2), F(20), F(5)};
  MonoBitmap bm(&r);
  bm.Pixel(F(-1), F(4), 1);
  bm.Pixel(F(18), F(-2), 1);
  bm.Pixel(F(3), F(1), 1);
  // The new bounds cut on some sides and grow on others: (-1, 4) falls outside both the left and
  // the top edge and is lost, while the other two pixels stay. Columns 0 to 40 make 41, hence 6
  // bytes a row.
  bm.Resize({F(0), F(-3), F(40), F(3)});
  EXPECT_EQ(Inked(bm), (Pixels{{18, -2}, {3, 1}}));
  EXPECT_EQ(bm.RowBytes(), 6);
}

TEST(MonoBitmap, MinimizeShrinksToInkAndEmptiesClearBitmaps) {
  const GlyphRect r{0, 0, F(20), F(20)};
  MonoBitmap bm(&r);
  bm.Pixel(F(4), F(7), 1);
  bm.Minimize();
  EXPECT_EQ(bm.Bounds(), (GlyphRect{F(4), F(7), F(4), F(7)}));
  EXPECT_EQ(bm.BBox(false), (GlyphRect{F(4), F(7), F(5), F(8)}));
  // Mode 3 clears the only inked pixel, leaving a bitmap that has bounds but no ink for the second
  // Minimize.
  bm.Pixel(F(4), F(7), 3);
  bm.Minimize();
  EXPECT_TRUE(bm.HasNoPixels());
  EXPECT_EQ(bm.Bounds(), kEmptyBounds);
}

TEST(MonoBitmap, InvertCoversRowPadding) {
  const GlyphRect r{0, 0, F(2), 0};
  MonoBitmap bm(&r);
  // Three columns occupy a 2-byte row, and all 16 bits flip, not just the three in use. Code
  // reading whole bytes must therefore mask off the bits past the last column.
  bm.Invert();
  EXPECT_EQ(bm.Bits()[0], 0xFF);
  EXPECT_EQ(bm.Bits()[1], 0xFF);
}

// Resizing and minimising against the pixels themselves: every bitmap of a scattered pattern
// (padding bits set too, as Invert leaves them) keeps exactly its pixels inside the new
// bounds at their coordinates, whatever the shift, width and row stride.
TEST(MonoBitmap, ResizeAndMinimizeKeepEveryPixelAtAnyShift) {
  const GlyphRect source{F(-5), F(-3), F(29), F(4)};
  MonoBitmap base(&source);
  base.Invert();  // sets the padding bits past the last column as well
  Pixels pattern;
  for (int x = -5; x <= 29; ++x) {
    for (int y = -3; y <= 4; ++y) {
      // Keeps about one pixel in five, on slanting lines: (0, 0) and (1, 1) stay, since 7 + 13 =
      // 20 divides by 5, and (1, 0) is cleared. The test against zero also holds for negative
      // sums.
      if ((x * 7 + y * 13) % 5 != 0) {
        base.Pixel(F(x), F(y), kModeClear);
      } else {
        pattern.insert({x, y});
      }
    }
  }
  ASSERT_EQ(Inked(base), pattern);
  // The targets are the same bounds, larger, inside, narrow, a single row, and overlapping on the
  // right only. The last starts at x = 30, just past the source's last column, where the set
  // padding bits lie; they must not turn into ink.
  const GlyphRect targets[] = {{F(-5), F(-3), F(29), F(4)}, {F(-13), F(-8), F(40), F(9)},
                               {F(-2), F(-1), F(9), F(2)},  {F(3), F(-3), F(7), F(4)},
                               {F(-9), F(0), F(0), F(0)},   {F(22), F(-5), F(61), F(3)},
                               {F(30), F(0), F(38), F(1)}};
  for (const GlyphRect& t : targets) {
    MonoBitmap bm = base;
    bm.Resize(t);
    Pixels kept;
    for (const auto& [x, y] : pattern) {
      if (F(x) >= t.left && F(x) <= t.right && F(y) >= t.bottom && F(y) <= t.top)
        kept.insert({x, y});
    }
    EXPECT_EQ(Inked(bm), kept) << t.left / 65536 << "," << t.bottom / 65536;
    EXPECT_EQ(bm.Bounds(), t);
    // Resize must keep the requested bounds even where they hold no ink; only Minimize tightens
    // them, and it must not move or lose a pixel.
    bm.Minimize();
    EXPECT_EQ(Inked(bm), kept);
    if (kept.empty()) {
      EXPECT_TRUE(bm.HasNoPixels());
      continue;
    }
    // The tight bounds come from the kept pixels themselves, independently of how Minimize
    // searches for ink.
    int left = INT32_MAX, right = INT32_MIN, bottom = INT32_MAX, top = INT32_MIN;
    for (const auto& [x, y] : kept) {
      left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y),
      top = std::max(top, y);
    }
    EXPECT_EQ(bm.Bounds(), (GlyphRect{F(left), F(bottom), F(right), F(top)}));
  }
}

}  // namespace
}  // namespace bitmaps

namespace bitmaps {
namespace {

// Every shift, with the copied columns inside the source row, running off either end of it and
// wholly past it, against the pixel-by-pixel rule: column c of `to` in [first, end) is set when
// column c - dx of `from` is inked, a column outside `from` reading as clear; others keep theirs.
// The long rows take the copy eight bytes at a time through their middles, the short ones not.
TEST(MonoBitmap, CopyColumnsSetsTheShiftedColumnsPixelByPixel) {
  const std::vector<uint8_t> shortRow = {0xA5, 0x3C, 0xFF, 0x01, 0x80, 0x7E, 0xC3};
  std::vector<uint8_t> longRow;
  for (int k = 0; k < 4; ++k) longRow.insert(longRow.end(), shortRow.begin(), shortRow.end());
  // Two changed bytes break the seven-byte repeat, which could otherwise hide a copy taken from a
  // whole period away.
  longRow[9] = 0x00;
  longRow[17] = 0x96;
  for (const std::vector<uint8_t>& from : {shortRow, longRow}) {
    const int fromBytes = static_cast<int>(from.size()), toBytes = fromBytes + 2, columns = 8 * toBytes;
    const auto inked = [&](int c) {
      // The range test comes first, so a column before or past the row reads as clear without
      // indexing outside the vector.
      return c >= 0 && c < 8 * fromBytes && (from[c / 8] & (0x80 >> (c % 8))) != 0;
    };
    for (int dx = -20; dx <= 20; ++dx) {
      for (const auto& [first, end] : {std::pair{0, 1}, {0, columns}, {3, columns - 11}, {8, 16}, {13, 14}, {1, 9},
                                       {30, columns}, {columns - 12, columns}, {17, 150 % columns}}) {
        // Some ranges turn out empty for the short row: its 9 target bytes give 72 columns, and
        // 150 % 72 = 6 lies before 17. The long row has 240 columns and uses 17 to 150.
        if (end <= first) continue;
        // The patterned background shows that the copy only adds ink: a clear source column leaves
        // a set target column set, even inside the range.
        for (const uint8_t background : {uint8_t{0x00}, uint8_t{0x5A}}) {
          std::vector<uint8_t> to(static_cast<size_t>(toBytes), background);
          CopyColumns(from.data(), fromBytes, to.data(), dx, first, end);
          for (int c = 0; c < columns; ++c) {
            const bool was = (background & (0x80 >> (c % 8))) != 0;
            const bool expected = was || (c >= first && c < end && inked(c - dx));
            ASSERT_EQ((to[c / 8] & (0x80 >> (c % 8))) != 0, expected)
                << fromBytes << " bytes, dx " << dx << " first " << first << " end " << end << " column " << c;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace bitmaps
