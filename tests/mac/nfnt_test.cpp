#include <gtest/gtest.h>

#include <vector>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "mac/mac_error.h"
#include "mac/nfnt.h"

namespace mac {
namespace {

// A strike of 'A'..'C' (one 16-pixel row word, 3 rows: ascent 2, descent 1): 'A' is a 3-pixel
// wide glyph at columns 0-2, 'B' has no glyph, 'C' has no pixels but an advance of 4, and the
// missing glyph (2 pixels at columns 3-4) ends the strike.
struct StrikeSpec {
  std::int16_t fontType = 0;
  std::int16_t first = 'A', last = 'C';
  std::int16_t kernMax = -1;
  std::int16_t ascent = 2, descent = 1, height = 3;
  std::int16_t rowWords = 1;
  std::vector<std::uint16_t> rows = {0b1010000000000000, 0b0101100000000000, 0b1110000000000000};
  std::vector<std::uint16_t> locations = {0, 3, 3, 3, 5};
  std::vector<std::uint16_t> offsetWidths = {0x0105, 0xFFFF, 0x0004, 0x0002, 0xFFFF};
  bool highOffset = false;  // put the offset/width table's high half in the descent field
};

std::vector<std::uint8_t> StrikeBytes(const StrikeSpec& s) {
  bytes::Writer w;
  const std::size_t owtAt = 26 + 2 * s.rowWords * s.height + 2 * s.locations.size();
  const std::uint32_t offset = static_cast<std::uint32_t>(owtAt / 2 - 8);
  w.I16(s.fontType), w.I16(s.first), w.I16(s.last), w.I16(6), w.I16(s.kernMax);
  w.I16(s.highOffset ? 0 : -s.descent);
  w.I16(6), w.I16(s.height), w.U16(offset & 0xFFFF), w.I16(s.ascent), w.I16(s.descent), w.I16(0);
  w.I16(s.rowWords);
  for (std::uint16_t row : s.rows) w.U16(row);
  for (std::uint16_t l : s.locations) w.U16(l);
  for (std::uint16_t o : s.offsetWidths) w.U16(o);
  return w.Take();
}

// The black pixels of a glyph as text rows, top first.
std::vector<std::string> Picture(const CMacNFNTGlyph& g) {
  std::vector<std::string> rows;
  for (std::int32_t y = g.bounds.top; y < g.bounds.bottom; ++y) {
    std::string row;
    for (std::int32_t x = g.bounds.left; x < g.bounds.right; ++x) row += g.GetPixel(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(Nfnt, RowsArePaddedTo32Bits) {
  EXPECT_EQ(GlyphRowBytes(17), 0x8004);
  EXPECT_EQ(GlyphRowBytes(32), 0x8004);
  EXPECT_EQ(GlyphRowBytes(33), 0x8008);
  CMacNFNTGlyph glyph(65, MacRect{-12, 5, 4, 22});
  EXPECT_EQ(glyph.rowBytes, 0x8004);
  EXPECT_EQ(glyph.RowBytes(), 4);
  EXPECT_EQ(glyph.ByteSize(), 64);
  EXPECT_EQ(glyph.bounds.left, 0);
  EXPECT_EQ(glyph.Width(), 17);
}

TEST(Nfnt, StrikesAreSlicedIntoGlyphs) {
  CMacNFNT strike(StrikeBytes(StrikeSpec{}));
  ASSERT_EQ(strike.Status(), kMacOk);
  ASSERT_EQ(strike.GlyphCount(), 3u);
  const CMacNFNTGlyph* missing = strike.GlyphAt(0);
  EXPECT_EQ(missing->code, -1);
  EXPECT_EQ(Picture(*missing), (std::vector<std::string>{"..", "##", ".."}));
  const CMacNFNTGlyph* a = strike.FindGlyph('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Picture(*a), (std::vector<std::string>{"#.#", ".#.", "###"}));
  EXPECT_EQ(a->leftOffset, 0);  // offset byte 1 plus the maximum kern -1
  EXPECT_EQ(a->advance, 5);
  EXPECT_EQ(a->bounds.top, -2);
  EXPECT_EQ(strike.FindGlyph('B'), nullptr);
  const CMacNFNTGlyph* c = strike.FindGlyph('C');
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->baseAddr.empty());
  EXPECT_EQ(c->advance, 4);
  EXPECT_EQ(c->leftOffset, -1);
}

TEST(Nfnt, MissingGlyphWithoutEntryIsEmptyAndHighOffsetOnlyWhenPositive) {
  StrikeSpec spec;
  spec.offsetWidths[3] = 0xFFFF;
  CMacNFNT strike(StrikeBytes(spec));
  ASSERT_EQ(strike.Status(), kMacOk);
  const CMacNFNTGlyph* missing = strike.GlyphAt(0);
  EXPECT_EQ(missing->code, -1);
  EXPECT_TRUE(missing->baseAddr.empty());
  EXPECT_EQ(missing->advance, 0);

  // A positive descent field is the high half of the table offset: 1 << 16 words away here,
  // far past the data, so the strike is refused instead of read from the wrong place.
  StrikeSpec high;
  high.highOffset = true;
  auto bytes = StrikeBytes(high);
  bytes[10] = 0, bytes[11] = 1;
  EXPECT_EQ(CMacNFNT(bytes).Status(), kMacNotFound);
}

TEST(Nfnt, WrittenStrikesReadBackEqual) {
  CMacNFNT strike(StrikeBytes(StrikeSpec{}));
  std::vector<std::uint8_t> out;
  ASSERT_EQ(strike.Write(out), kMacOk);
  CMacNFNT back(out);
  ASSERT_EQ(back.Status(), kMacOk);
  ASSERT_EQ(back.GlyphCount(), strike.GlyphCount());
  for (std::size_t i = 0; i < strike.GlyphCount(); ++i) {
    const CMacNFNTGlyph& g = *strike.GlyphAt(i);
    const CMacNFNTGlyph& h = *back.GlyphAt(i);
    EXPECT_EQ(h.code, g.code);
    EXPECT_EQ(Picture(h), Picture(g)) << g.code;
    EXPECT_EQ(h.advance, g.advance);
    EXPECT_EQ(h.leftOffset, g.leftOffset);
  }
  // Glyphs lie side by side in code order from column 0, the missing glyph last.
  bytes::Reader r(out);
  r.Seek(24);
  const std::int16_t rowWords = r.I16();
  r.Seek(26 + 2 * rowWords * 3);
  EXPECT_EQ(r.U16(), 0);  // 'A'
  EXPECT_EQ(r.U16(), 3);  // 'B' (none)
  EXPECT_EQ(r.U16(), 3);  // 'C' (no pixels)
  EXPECT_EQ(r.U16(), 3);  // the missing glyph
  EXPECT_EQ(r.U16(), 5);  // closing entry
}

TEST(Nfnt, StrikeWithoutMissingGlyphWritesZeroForIt) {
  CMacNFNT strike;
  auto glyph = std::make_unique<CMacNFNTGlyph>(static_cast<std::int16_t>('x'), MacRect{-1, 0, 0, 2});
  glyph->advance = 3;
  strike.AddGlyph(std::move(glyph));
  std::vector<std::uint8_t> out;
  ASSERT_EQ(strike.Write(out), kMacOk);
  bytes::Reader r(out);
  r.Seek(16);
  const std::uint16_t offset = r.U16();
  r.Seek(16 + 2 * std::size_t{offset});
  EXPECT_EQ(r.U16(), 0x0003);  // 'x'
  EXPECT_EQ(r.U16(), 0);       // the missing glyph's entry
  EXPECT_EQ(r.U16(), 0xFFFF);  // closing entry

  CMacNFNT onlyMissing;
  onlyMissing.AddGlyph(std::make_unique<CMacNFNTGlyph>(static_cast<std::int16_t>(-1)));
  EXPECT_EQ(onlyMissing.Write(out), kMacNothingToWrite);
}

TEST(Nfnt, NormalisingGivesEveryGlyphTheStrikeHeight) {
  CMacNFNT strike;
  auto tall = std::make_unique<CMacNFNTGlyph>(static_cast<std::int16_t>('a'), MacRect{-5, 0, 0, 1});
  auto low = std::make_unique<CMacNFNTGlyph>(static_cast<std::int16_t>('b'), MacRect{-1, 0, 2, 1});
  low->baseAddr[0] = 0x80;  // its top pixel, at row -1
  strike.AddGlyph(std::move(tall));
  strike.AddGlyph(std::move(low));
  strike.NormalizeStrike();
  EXPECT_EQ(strike.GetAscent(), 5);
  EXPECT_EQ(strike.GetDescent(), 2);
  const CMacNFNTGlyph* b = strike.FindGlyph('b');
  EXPECT_EQ(b->bounds.top, -5);
  EXPECT_EQ(b->bounds.bottom, 2);
  EXPECT_TRUE(b->GetPixel(0, -1));
  EXPECT_FALSE(b->GetPixel(0, -5));
}

TEST(Nfnt, DamagedStrikesAreRefused) {
  struct Case {
    const char* what;
    void (*damage)(StrikeSpec&);
    short status;
  };
  const Case cases[] = {
      {"two bits per pixel", [](StrikeSpec& s) { s.fontType = 4; }, kMacNotAvailable},
      {"last before first", [](StrikeSpec& s) { s.last = 'A' - 1, s.locations.resize(2), s.offsetWidths.resize(2); },
       kMacNotFound},
      {"glyph past the image", [](StrikeSpec& s) { s.locations[1] = 40, s.locations[2] = 40, s.locations[3] = 40, s.locations[4] = 40; },
       kMacNotFound},
      {"rows taller than the image", [](StrikeSpec& s) { s.ascent = 30; }, kMacNotFound},
      {"image past the data", [](StrikeSpec& s) { s.rowWords = 200; }, kMacNotFound},
  };
  for (const Case& c : cases) {
    StrikeSpec spec;
    c.damage(spec);
    CMacNFNT strike(StrikeBytes(spec));
    EXPECT_EQ(strike.Status(), c.status) << c.what;
    EXPECT_EQ(strike.GlyphCount(), 0u) << c.what;
  }
  auto truncated = StrikeBytes(StrikeSpec{});
  truncated.resize(truncated.size() - 1);
  EXPECT_EQ(CMacNFNT(truncated).Status(), kMacNotFound);
}

}  // namespace
}  // namespace mac
