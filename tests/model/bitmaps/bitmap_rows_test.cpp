/*
 * Checks the compressed row format from both sides: exact bytes for small inputs, and round trips
 * for random, rendered and drawn bitmaps. A block opens with a four-byte size that counts itself,
 * followed by records made of bytes for narrow rows and of 16-bit words for wide ones. The
 * round-trip helper compresses, expands, and also asks the pixel test about the block directly, so
 * both readers must agree with the source. The last tests feed hand-made blocks to the readers,
 * some to be refused and one to be accepted.
 */
#include "model/bitmaps/bitmap_rows.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <random>
#include <vector>

namespace bitmaps {
namespace {

std::vector<std::uint8_t> RoundTrip(const std::vector<std::uint8_t>& bitmap, int rowBytes) {
  const std::vector<std::uint8_t> block = CompressBitmapRows(bitmap, rowBytes);
  EXPECT_LE(block.size(), CompressedRowsWorstCase(bitmap.size(), rowBytes));
  // Filled with 0xAA so that any byte the expansion leaves unwritten shows up in the caller's
  // comparison.
  std::vector<std::uint8_t> out(bitmap.size(), 0xAA);
  EXPECT_TRUE(DecompressBitmapRows(block, out, rowBytes));
  const std::size_t bits = bitmap.size() * 8;
  // The step is at least 7 and always odd, so the samples fall on all eight bit positions of a
  // byte. For 96,000 bits, 96,000 / 1500 = 64 becomes 65; an even 64 would test only the top bit
  // of each byte.
  const std::size_t step = std::max<std::size_t>(7, bits / 1500) | 1;  // a sample of the pixels
  for (std::size_t bit = 0; bit < bits; bit += step) {
    const bool set = (bitmap[bit / 8] >> (7 - bit % 8)) & 1;
    EXPECT_EQ(TestCompressedPixel(block, bit, rowBytes), set) << "bit " << bit;
  }
  return out;
}

// Spells out 16-bit words high byte first, as wide records store them.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t w : words) out.push_back(std::uint8_t(w >> 8)), out.push_back(std::uint8_t(w));
  return out;
}

TEST(BitmapRows, AllClearNarrowRowsRepeatInRecordsOfAtMost239) {
  const int R = 4;
  std::vector<std::uint8_t> bitmap(R * 500, 0);
  const std::vector<std::uint8_t> block = CompressBitmapRows(bitmap, R);
  // The empty run list, then 499 repetitions: 239 + 239 + 21, the 240th repetition opening a
  // new marker each time.
  const std::vector<std::uint8_t> expected = {0, 0, 0, 11, 0, 253, 239, 253, 239, 253, 21};
  EXPECT_EQ(block, expected);
  EXPECT_EQ(RoundTrip(bitmap, R), bitmap);
}

TEST(BitmapRows, AllClearWideRowsAreOneRepeatRecord) {
  const int R = 40;
  std::vector<std::uint8_t> bitmap(R * 300, 0);
  const std::vector<std::uint8_t> block = CompressBitmapRows(bitmap, R);
  // Ten is the header plus three words: an empty run list, the repeat marker, and 299 for the rows
  // after the first. A word holds the whole count, so no splitting is needed.
  std::vector<std::uint8_t> expected = {0, 0, 0, 10};
  const std::vector<std::uint8_t> records = Words({0, 0xFFFD, 299});
  expected.insert(expected.end(), records.begin(), records.end());
  EXPECT_EQ(block, expected);
  EXPECT_EQ(RoundTrip(bitmap, R), bitmap);
}

TEST(BitmapRows, RecordKindsOfSingleRows) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> record;
  };
  std::vector<std::uint8_t> wideOneRun(40, 0);
  // Sets bits 8 to 11, recorded as the pair 8, 12: the end is one past the last set bit.
  wideOneRun[1] = 0xF0;
  std::vector<std::uint8_t> wideTwoRuns = wideOneRun;
  // Adds bit 31. In the short form each run is a gap and a length in one byte each: 8 and 4, then
  // 31 - 12 = 19 and 1.
  wideTwoRuns[3] = 0x01;
  std::vector<std::uint8_t> wideFarRuns(40, 0);
  wideFarRuns[0] = 0x80;
  // The gap from bit 1 to bit 319 is 318, too large for one byte, so this row needs the form with
  // full start and end words.
  wideFarRuns[39] = 0x01;
  std::vector<std::uint8_t> alternating(40, 0x55);
  std::vector<std::uint8_t> alternatingRaw = alternating;
  alternatingRaw.insert(alternatingRaw.begin(), {0xFF, 0xFF});
  const Case cases[] = {
      {"narrow two runs", {0x3C, 0x81}, {}},  // R = 2: limit 1 run, so stored raw
      {"narrow one run", {0x0F, 0xF0, 0, 0}, {1, 4, 12}},
      {"narrow alternating", {0xAA, 0xAA, 0xAA, 0xAA}, {255, 0xAA, 0xAA, 0xAA, 0xAA}},
      {"wide one run", wideOneRun, Words({1, 8, 12})},
      {"wide short runs", wideTwoRuns, Words({0xFFF0, 2, (8 << 8) | 4, (19 << 8) | 1})},
      {"wide far runs", wideFarRuns, Words({2, 0, 1, 319, 320})},
      {"wide alternating", alternating, alternatingRaw},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> expected = c.record;
    // An empty record in the table stands for the raw form: the marker 255 and then the row's own
    // bytes.
    if (expected.empty()) expected = {255, 0x3C, 0x81};
    std::vector<std::uint8_t> block = CompressBitmapRows(c.row, int(c.row.size()));
    // Drops the four size bytes so that only the record itself is compared.
    block.erase(block.begin(), block.begin() + 4);
    EXPECT_EQ(block, expected) << c.name;
    EXPECT_EQ(RoundTrip(c.row, int(c.row.size())), c.row) << c.name;
  }
}

TEST(BitmapRows, RandomBitmapsRoundTrip) {
  // The fixed seed gives the same bitmaps on every run, so a failure can be repeated.
  std::mt19937 random(7);
  // The widths include 31, 32 and 33, on both sides of the change from byte records to word
  // records.
  for (int R : {1, 2, 3, 5, 16, 31, 32, 33, 64, 100}) {
    for (int density : {0, 2, 50, 98}) {
      std::vector<std::uint8_t> bitmap(std::size_t(R) * 37);
      for (std::size_t row = 0; row < 37; ++row) {
        // Some rows repeat the one above, some are sparse, some dense.
        if (row > 0 && random() % 3 == 0) {
          std::copy_n(&bitmap[(row - 1) * R], R, &bitmap[row * R]);
          continue;
        }
        for (int bit = 0; bit < R * 8; ++bit) {
          if (int(random() % 100) < density) bitmap[row * R + bit / 8] |= std::uint8_t(0x80 >> (bit % 8));
        }
      }
      EXPECT_EQ(RoundTrip(bitmap, R), bitmap) << "R " << R << " density " << density;
    }
  }
}

TEST(BitmapRows, RealGlyphBitmapsRoundTrip) {
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face), 0)
      << "fonts-dejavu-core is installed by scripts/setup";
  int glyphs = 0;
  std::size_t raw = 0, compressed = 0;
  for (int size : {12, 48, 300}) {
    FT_Set_Pixel_Sizes(face, 0, size);
    for (FT_Long g = 0; g < face->num_glyphs; g += (size == 300 ? 97 : 13)) {
      if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) continue;
      const FT_Bitmap& bm = face->glyph->bitmap;
      // Glyphs without ink have no rows. A positive pitch is also needed because the copy below
      // reads forward from the buffer, pitch bytes for each row.
      if (bm.rows == 0 || bm.pitch <= 0) continue;
      std::vector<std::uint8_t> bitmap(bm.buffer, bm.buffer + std::size_t(bm.pitch) * bm.rows);
      EXPECT_EQ(RoundTrip(bitmap, bm.pitch), bitmap) << "glyph " << g << " at " << size;
      raw += bitmap.size();
      compressed += CompressBitmapRows(bitmap, bm.pitch).size();
      ++glyphs;
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  EXPECT_GT(glyphs, 300);
  EXPECT_LT(compressed, raw);  // glyph shapes compress
}

// `rings` concentric rings filling an ellipse W pixels wide and H high: two runs a row per
// ring, and few rows alike.
std::vector<std::uint8_t> Rings(int width, int height, int rings, int& rowBytes) {
  rowBytes = (width + 7) / 8;
  std::vector<std::uint8_t> bitmap(std::size_t(rowBytes) * std::size_t(height));
  const double a = width / 2.0, b = height / 2.0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Measured from pixel centres and scaled so that d is 0 at the middle and 1 on the ellipse.
      const double u = (x + 0.5 - a) / a, v = (y + 0.5 - b) / b, d = std::sqrt(u * u + v * v);
      // Cuts the radius into twice as many bands as rings and inks the odd ones. With 4 rings, d =
      // 0.3 falls in band 2 and stays clear, while d = 0.4 falls in band 3 and is inked.
      if (d <= 1.0 && int(d * rings * 2) % 2 == 1) {
        bitmap[std::size_t(y) * rowBytes + x / 8] |= std::uint8_t(0x80 >> (x % 8));
      }
    }
  }
  return bitmap;
}

TEST(BitmapRows, BlocksTheReaderWouldRefuseAreNotMade) {
  struct Case {
    int width, height, rings;
    bool compressed;  // false: the block would pass the reader's limit, the rows stay raw
  };
  const Case cases[] = {
      {2400, 4000, 1, true},   // about 20,700 bytes
      {1200, 2000, 4, true},   // about 28,200 bytes
      {1200, 2000, 8, false},  // over 32,767
      {2400, 4000, 2, false},
  };
  for (const Case& c : cases) {
    int R = 0;
    const std::vector<std::uint8_t> bitmap = Rings(c.width, c.height, c.rings, R);
    const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                             std::to_string(c.rings) + " rings";
    const std::vector<std::uint8_t> block = CompressBitmapRows(bitmap, R);
    // The pointer form is not told how large its output is, so the buffer must hold the worst case
    // even when the result is refused. It must return the same size as the vector form, which is 0
    // for a refusal.
    std::vector<std::uint8_t> out(CompressedRowsWorstCase(bitmap.size(), R), 0xAA);
    EXPECT_EQ(CompressBitmapRows(bitmap.data(), out.data(), bitmap.size(), R), block.size()) << what;
    if (!c.compressed) {
      EXPECT_TRUE(block.empty()) << what << ": " << block.size() << " bytes";
      continue;
    }
    ASSERT_FALSE(block.empty()) << what;
    // The limit applies to the records alone, so the four size bytes are taken off.
    EXPECT_LE(block.size() - 4, kMaxCompressedRecordBytes) << what;
    EXPECT_EQ(RoundTrip(bitmap, R), bitmap) << what;
  }
}

TEST(BitmapRows, MalformedBlocksAreRefused) {
  struct Case {
    const char* name;
    int rowBytes;
    std::size_t rows;
    std::vector<std::uint8_t> block;
  };
  // Each block breaks one rule. In "run end past row" the run ends at 33 in a row of 32 bits; in
  // "wide short runs past row" the second run would start at 200 + 10 + 200 = 410, past the 256
  // bits of the row.
  const Case cases[] = {
      {"size below 4", 4, 2, {0, 0, 0, 3, 0}},
      {"size beyond block", 4, 2, {0, 0, 0, 9, 0}},
      {"size beyond 32767", 4, 2, {0, 0, 0x80, 4, 0}},
      {"run end past row", 4, 2, {0, 0, 0, 7, 1, 0, 33}},
      {"run backwards", 4, 2, {0, 0, 0, 7, 1, 9, 8}},
      {"runs cut off", 4, 2, {0, 0, 0, 8, 2, 1, 2, 3}},
      {"repeat first row", 4, 2, {0, 0, 0, 5, 254}},
      {"repeat past last row", 4, 2, {0, 0, 0, 7, 0, 253, 5}},
      {"repeat zero rows", 4, 2, {0, 0, 0, 7, 0, 253, 0}},
      {"raw row cut off", 4, 2, {0, 0, 0, 7, 255, 1, 2}},
      {"wide short runs past row", 32, 1, {0, 0, 0, 12, 0xFF, 0xF0, 0, 2, 200, 10, 200, 10}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out(c.rows * std::size_t(c.rowBytes), 0x11);
    EXPECT_FALSE(DecompressBitmapRows(c.block, out, c.rowBytes)) << c.name;
    // A refused block must leave the output all zero, with neither the 0x11 filling nor partly
    // expanded rows. The pixel test must likewise answer clear throughout.
    EXPECT_EQ(out, std::vector<std::uint8_t>(out.size(), 0)) << c.name;
    for (std::uint64_t bit = 0; bit < out.size() * 8; ++bit) {
      EXPECT_FALSE(TestCompressedPixel(c.block, bit, c.rowBytes)) << c.name;
    }
  }
}

TEST(BitmapRows, ReservedWideWordsAreSkipped) {
  std::vector<std::uint8_t> block = {0, 0, 0, 14};
  // After the reserved word comes one run from 0 to 3, which gives 0xE0, and then 0xFFFE repeats
  // that row once. Five words and the header make the size 14.
  const std::vector<std::uint8_t> records = Words({0xFFF5, 1, 0, 3, 0xFFFE});
  block.insert(block.end(), records.begin(), records.end());
  std::vector<std::uint8_t> out(2 * 32);
  ASSERT_TRUE(DecompressBitmapRows(block, out, 32));
  EXPECT_EQ(out[0], 0xE0);
  EXPECT_EQ(out[32], 0xE0);
  // Bit 2 is the last one set in the repeated second row and bit 3 the first one clear, so the
  // pixel test must skip the reserved word and follow the repeat as well.
  EXPECT_TRUE(TestCompressedPixel(block, 32 * 8 + 2, 32));
  EXPECT_FALSE(TestCompressedPixel(block, 32 * 8 + 3, 32));
}

}  // namespace
}  // namespace bitmaps
