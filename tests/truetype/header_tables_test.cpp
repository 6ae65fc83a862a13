/*
 * Checks that the header and metric tables of a TrueType font follow from its glyphs and survive
 * being saved and loaded again. Some tests fill a font in memory through AddGlyphs, call
 * UpdateFromGlyphs on one table and compare its fields; others go through SaveToBytes and
 * LoadFromBytes, or start from raw table bytes put together by BuildSfnt. The fixture pins the
 * clock and the time zone before each test, since the header dates depend on both. An update reads
 * the glyphs as they stand, so they have to be added first.
 */
#include "truetype/header_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>

#include "tests/truetype/test_support.h"
#include "bytes/reader.h"
#include "bytes/writer.h"
#include "truetype/glyf_table.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_glyph.h"

namespace truetype {
namespace {

using testing::BuildSfnt;
using testing::LoadFromBytes;
using testing::PutU16;
using testing::PutU32;
using testing::SaveToBytes;

// 2026-06-01 12:00:00 UTC.
int64_t FixedClock() { return 1780315200; }

class HeaderTables : public ::testing::Test {
 protected:
  // The zone and the clock are process-wide, so they are set again for each test;
  // DatesCountLocalSecondsSince1904 leaves TZ on another zone.
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    // The C library keeps the zone it parsed last, so a changed TZ is sure to count only after
    // tzset().
    tzset();
    SetClockForTesting(FixedClock);
  }
  void TearDown() override { SetClockForTesting(nullptr); }
};

// Appends one glyph per spec, in order, so a spec's position is its glyph index in an empty font.
// The left side bearing is set to xMin and both advances to the last number, which lets the same
// specs serve hhea and vhea.
void AddGlyphs(TTF& font, std::initializer_list<std::array<int32_t, 6>> specs) {
  // {kind, xMin, yMin, xMax, yMax, advance}
  for (const auto& s : specs) {
    TTGLYPH* g = font.GetGlyf()->AddNewGlyph(s[0], static_cast<int16_t>(s[1]), static_cast<int16_t>(s[2]),
                                             static_cast<int16_t>(s[3]), static_cast<int16_t>(s[4]));
    g->advanceWidth = static_cast<uint16_t>(s[5]);
    g->advanceHeight = static_cast<uint16_t>(s[5]);
    g->lsb = static_cast<int16_t>(s[1]);
  }
}

TEST_F(HeaderTables, HheaResetScalesWithTheEm) {
  // The defaults are fractions of the em, rounded to whole units: for 2048, 0.75 gives 1536, -0.17
  // gives -348.16 and so -348, and 0.03 gives 61.44 and so 61.
  struct Case {
    uint16_t em;
    int16_t ascender, descender, lineGap;
  } cases[] = {{1000, 750, -170, 30}, {2048, 1536, -348, 61}};
  for (const Case& c : cases) {
    TTF font;
    font.GetHead()->unitsPerEm = c.em;
    font.GetHhea()->Reset();
    EXPECT_EQ(font.GetHhea()->ascender, c.ascender);
    EXPECT_EQ(font.GetHhea()->descender, c.descender);
    EXPECT_EQ(font.GetHhea()->lineGap, c.lineGap);
  }
}

// The vertical count leaves out the closing run of equal advances: 1000, 500, 500 needs two long
// metrics, since the last advance applies to the glyphs after it. The horizontal count covers all
// three glyphs from the same data.
TEST_F(HeaderTables, LongMetricCounts) {
  TTF font;
  font.GetGlyf()->SetState(kTTChanged);
  AddGlyphs(font, {{1, 0, 0, 10, 10, 1000}, {1, 0, 0, 10, 10, 500}, {1, 0, 0, 10, 10, 500}});
  auto* vhea = new vheaTABLE(&font);
  font.SetTable(kIdVhea, vhea);
  vhea->Reset();
  vhea->UpdateFromGlyphs();
  EXPECT_EQ(vhea->numberOfLongMetrics, 2);
  font.GetHhea()->UpdateFromGlyphs();
  EXPECT_EQ(font.GetHhea()->numberOfLongMetrics, 3);
  EXPECT_EQ(font.GetHhea()->advanceMax, 1000);

  // With no glyphs there is no last advance to keep, so the count must be 0 and not 1.
  TTF empty;
  empty.GetGlyf()->SetState(kTTChanged);
  auto* v = new vheaTABLE(&empty);
  empty.SetTable(kIdVhea, v);
  v->Reset();
  v->UpdateFromGlyphs();
  EXPECT_EQ(v->numberOfLongMetrics, 0);
}

TEST_F(HeaderTables, HheaExtremaCountOnlyGlyphsWithOutlines) {
  TTF font;
  font.GetGlyf()->SetState(kTTChanged);
  // The empty glyph has the lowest bearing, -50, and would win the minimum if it were counted. The
  // extents are 20 + 500 = 520 and -10 + 310 = 300, and the first outline's trailing bearing is
  // 600 - 520 = 80.
  AddGlyphs(font, {{0, -50, 0, 0, 0, 0}, {1, 20, 0, 520, 700, 600}, {1, -10, 0, 300, 700, 250}});
  hheaTABLE* hhea = font.GetHhea();
  hhea->UpdateFromGlyphs();
  EXPECT_EQ(hhea->minLeadingBearing, -10);
  EXPECT_EQ(hhea->minTrailingBearing, -50);  // 250 - (-10 + 310)
  EXPECT_EQ(hhea->maxExtent, 520);
}

TEST_F(HeaderTables, HeadBoxIsTheUnionOfGlyphsWithOutlines) {
  TTF font;
  font.GetGlyf()->SetState(kTTChanged);
  // The empty glyph's box at the origin would pull xMin down to 0 if it took part; the two
  // outlines alone give 100.
  AddGlyphs(font, {{0, 0, 0, 0, 0, 0}, {1, 100, 50, 400, 700, 500}, {1, 120, -20, 380, 600, 500}});
  headTABLE* head = font.GetHead();
  head->UpdateFromGlyphs();
  EXPECT_EQ(head->xMin, 100);
  EXPECT_EQ(head->yMin, -20);
  EXPECT_EQ(head->xMax, 400);
  EXPECT_EQ(head->yMax, 700);
  // The creation date was still zero, so the update fills it with the same time as the
  // modification date.
  EXPECT_FALSE(head->created.IsZero());
  EXPECT_EQ(head->created, head->modified);

  // The margin pushes the box outwards on each side, and the box is worked out from the glyphs
  // again: 100 - 5 = 95 and 700 + 5 = 705.
  font.SetBoundingBoxMargin(5);
  head->UpdateFromGlyphs();
  EXPECT_EQ(head->xMin, 95);
  EXPECT_EQ(head->yMax, 705);

  TTF none;
  none.GetGlyf()->SetState(kTTChanged);
  // A leftover value shows that an update without outlines clears the box instead of leaving it
  // alone.
  none.GetHead()->xMax = 77;
  none.GetHead()->UpdateFromGlyphs();
  EXPECT_EQ(none.GetHead()->xMax, 0);
}

TEST_F(HeaderTables, DatesCountLocalSecondsSince1904) {
  // From 1904 to 1970 there are 66 years with 17 leap days, 24107 days of 86400 seconds.
  EXPECT_EQ(MacEpochOffset(), 2082844800);
  MacDate d;
  TimeToMacDate(&d, FixedClock());
  // 1780315200 + 2082844800 = 3863160000, still below 2^32, so the low word is enough.
  EXPECT_EQ(d.high, 0u);
  EXPECT_EQ(MacDateToTime(d), FixedClock());
  // A zero date means no date and gives 0, not the negative Unix time of 1904.
  EXPECT_EQ(MacDateToTime(MacDate{}), 0);
  // After 2040 the count needs its high word instead of wrapping.
  TimeToMacDate(&d, 2300000000LL);
  EXPECT_EQ(d.high, 1u);
  EXPECT_EQ(MacDateToTime(d), 2300000000LL);
  // POSIX zone strings count westwards, so CET-1 is one hour ahead of UTC and adds 3600 seconds to
  // the offset.
  setenv("TZ", "CET-1", 1);
  tzset();
  EXPECT_EQ(MacEpochOffset(), 2082844800 + 3600);
}

TEST_F(HeaderTables, HeadWriteRefreshesModifiedAndKeepsCreated) {
  TTF font;
  // A date other than zero must come through the save untouched, while the modification date is
  // replaced by the clock's time.
  font.GetHead()->created = MacDate{12345, 0};
  const auto bytes = SaveToBytes(font);
  auto f = LoadFromBytes(bytes);
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  const headTABLE* head = f.font->GetHead();
  EXPECT_EQ(head->created, (MacDate{12345, 0}));
  MacDate now;
  TimeToMacDate(&now, FixedClock());
  EXPECT_EQ(head->modified, now);
  EXPECT_EQ(head->magicNumber, 0x5F0F3CF5u);
  EXPECT_EQ(SaveToBytes(*f.font), SaveToBytes(*f.font));  // same second, same bytes
}

// A bitmap-only header: a fresh one recommends no size and no direction; written as the
// font's only header it takes the dates and the box over every glyph (an empty one at the
// origin included, the maxima starting at 0), and the file sums to the magic value through
// its checkSumAdjustment. Without glyphs the box stays all zero.
TEST_F(HeaderTables, BitmapOnlyHeaderWritesTheBoxOfEveryGlyphAndTheChecksum) {
  bhedTABLE fresh(nullptr);
  EXPECT_STREQ(fresh.GetTypeName(), "type_bhedTABLE");
  EXPECT_EQ(fresh.GetTag(), MakeTag("bhed"));
  // Set to something other than the default so that Reset has a value to clear.
  fresh.lowestRecPPEM = 9;
  fresh.Reset();
  EXPECT_EQ(fresh.lowestRecPPEM, 0);
  EXPECT_EQ(fresh.fontDirectionHint, 0);

  struct Case {
    std::initializer_list<std::array<int32_t, 6>> glyphs;
    int16_t xMin, yMin, xMax, yMax;
  };
  // In the first case the empty glyph pulls both minima to 0. In the third, -10 and -5 never rise
  // above the starting 0, so the maxima stay there although the whole outline is negative.
  const Case cases[] = {
      {{{0, 0, 0, 0, 0, 0}, {1, 100, 50, 400, 700, 500}}, 0, 0, 400, 700},
      {{{1, 100, 50, 400, 700, 500}, {1, 120, 20, 380, 600, 500}}, 100, 20, 400, 700},
      {{{1, -30, -40, -10, -5, 500}}, -30, -40, 0, 0},
      {{}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TTF font;
    font.GetGlyf()->SetState(kTTChanged);
    AddGlyphs(font, c.glyphs);
    // The write takes each box from the points again: an outline glyph gets its two corners.
    for (int32_t i = 0; i < font.GetGlyf()->GetChildCount(); ++i) {
      TTGLYPH* g = font.GetGlyf()->GetGlyph(i);
      if (g->kind == kGlyphEmpty) continue;
      g->points.resize(2);
      TTNodeSet(g->points[0], g->xMin, g->yMin, true);
      TTNodeSet(g->points[1], g->xMax, g->yMax, true);
      g->numPoints = 2, g->numberOfContours = 1, g->endPoints = {1};
    }
    // With head gone, bhed is the only table left to carry the dates, the box and the checksum
    // adjustment.
    font.RemoveTable(kIdHead);
    auto* bhed = new bhedTABLE(&font);
    font.SetTable(kIdBhed, bhed);
    ASSERT_EQ(font.GetBhed(), bhed);
    const auto out = SaveToBytes(font);
    ASSERT_EQ(font.GetError(), kTTNoError);
    EXPECT_EQ(bhed->xMin, c.xMin);
    EXPECT_EQ(bhed->yMin, c.yMin);
    EXPECT_EQ(bhed->xMax, c.xMax);
    EXPECT_EQ(bhed->yMax, c.yMax);
    MacDate now;
    TimeToMacDate(&now, FixedClock());
    EXPECT_EQ(bhed->modified, now);
    EXPECT_EQ(bhed->created, now);
    const auto table = testing::TableBytesOf(out, "bhed");
    ASSERT_EQ(table.size(), 54u);
    // Table values are big-endian, and the cast brings back the sign: bytes FF E2 make 65506,
    // which is -30 as an int16_t.
    EXPECT_EQ(int16_t(table[36] << 8 | table[37]), c.xMin);
    EXPECT_EQ(int16_t(table[42] << 8 | table[43]), c.yMax);
    uint32_t total = 0;
    // Adds the file as big-endian 32-bit words; the sum is meant to wrap modulo 2^32.
    for (size_t k = 0; k + 3 < out.size(); k += 4)
      total += (uint32_t(out[k]) << 24) | (uint32_t(out[k + 1]) << 16) | (uint32_t(out[k + 2]) << 8) | out[k + 3];
    EXPECT_EQ(total, 0xB1B0AFBAu);
  }
}

TEST_F(HeaderTables, MaxpReadGivesTheGlyfTableItsGlyphs) {
  std::vector<uint8_t> maxp;
  PutU32(maxp, 0x00010000);
  PutU16(maxp, 5);
  // A version 1.0 maxp is 32 bytes long; the maxima after the glyph count stay zero.
  maxp.resize(32, 0);
  const auto file = BuildSfnt({{"maxp", maxp}, {"glyf", {}}});
  TTF_FILE_RAM in(file.data(), static_cast<int32_t>(file.size()));
  TTF font;
  font.ReadDirectory(&in, 0);
  // Only maxp is asked for, yet glyf must then hold five empty glyphs, with 4 as the last valid
  // index and null beyond it.
  font.LoadTable(kIdMaxp);
  EXPECT_EQ(font.GetGlyphCount(), 5);
  EXPECT_EQ(font.GetGlyph(4)->GetKind(), kGlyphEmpty);
  EXPECT_EQ(font.GetGlyph(5), nullptr);
}

TEST_F(HeaderTables, ShortMaxpOfPostScriptFontsRoundTrips) {
  std::vector<uint8_t> maxp;
  // Version 0.5 has only the version and the glyph count, six bytes, and must not grow to the long
  // form when saved.
  PutU32(maxp, 0x00005000);
  PutU16(maxp, 321);
  std::vector<uint8_t> hmtx(321 * 4, 0x11);
  std::vector<uint8_t> hhea(36, 0);
  hhea[1] = 1;
  // 0x0141 is 321, the number of long metrics; at four bytes each it matches the size of hmtx
  // above.
  hhea[34] = 0x01, hhea[35] = 0x41;
  const auto file = BuildSfnt({{"maxp", maxp}, {"hhea", hhea}, {"hmtx", hmtx}, {"CFF ", {1, 2, 3}}});
  auto f = LoadFromBytes(file);
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  EXPECT_EQ(f.font->GetMaxp()->numGlyphs, 321);
  auto g = LoadFromBytes(SaveToBytes(*f.font));
  ASSERT_EQ(g.font->GetError(), kTTNoError);
  EXPECT_EQ(g.font->GetMaxp()->numGlyphs, 321);
  EXPECT_EQ(g.font->GetMaxp()->GetDirectoryLength(), 6u);
  EXPECT_EQ(g.font->GetHhea()->numberOfLongMetrics, 321);
  const uint8_t* data = nullptr;
  ASSERT_EQ(g.font->GetHmtx()->GetData(&data), hmtx.size());
  EXPECT_EQ(data[100], 0x11);
}

TEST_F(HeaderTables, HmtxRoundTripWritesEveryGlyphAsALongMetric) {
  TTF font;
  AddGlyphs(font, {{1, 10, 0, 100, 100, 500}, {1, -5, 0, 90, 100, 500}, {0, 0, 0, 0, 0, 300}});
  font.GetGlyf()->SetState(kTTChanged);
  auto f = LoadFromBytes(SaveToBytes(font));
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  ASSERT_EQ(f.font->GetGlyphCount(), 3);
  EXPECT_EQ(f.font->GetHhea()->numberOfLongMetrics, 3);
  EXPECT_EQ(f.font->GetGlyph(1)->advanceWidth, 500);
  // A simple glyph without points gets an empty box; its bearing moves with the box's left
  // edge (from -5 to 0), so the glyph's origin stays where it was.
  EXPECT_EQ(f.font->GetGlyph(1)->lsb, 0);
  // The same rule in the other direction: the left edge goes from 10 to 0, and the bearing with
  // it.
  EXPECT_EQ(f.font->GetGlyph(0)->lsb, 0);
  EXPECT_EQ(f.font->GetGlyph(2)->advanceWidth, 300);
  // Three long metrics of four bytes, an advance and a bearing each.
  EXPECT_EQ(f.font->GetHmtx()->GetDirectoryLength(), 12u);
}

TEST_F(HeaderTables, ShortHeaderTablesAreReadErrors) {
  // Both tables stop early: maxp claims version 1.0 but has 6 of its 32 bytes, and head has 40 of
  // 54.
  const auto file = BuildSfnt({{"maxp", {0, 1, 0, 0, 0, 3}}, {"head", std::vector<uint8_t>(40, 0)}});
  auto f = LoadFromBytes(file);
  EXPECT_EQ(f.font->GetError(), kTTReadFailure);
  EXPECT_EQ(f.font->GetHead()->GetError(), kTTReadFailure);
}

TEST_F(HeaderTables, MaxpMaximaFromSimpleAndCompositeGlyphs) {
  TTF font;
  glyfTABLE* glyf = font.GetGlyf();
  glyf->SetState(kTTChanged);
  TTPoint square[4];
  for (int i = 0; i < 4; ++i) TTNodeSet(square[i], int16_t(i & 1 ? 100 : 0), int16_t(i & 2 ? 100 : 0), true);
  TTGLYPH* a = glyf->AddNewGlyph(kGlyphSimple, 0, 0, 100, 100);
  a->AddContour(square, 4);
  // The second contour reuses the first three points, so this glyph has 4 + 3 = 7 points in two
  // contours.
  a->AddContour(square, 3);
  const uint8_t code[5] = {1, 2, 3, 4, 5};
  a->SetInstructions(code, 5);
  TTGLYPH* b = glyf->AddNewGlyph(kGlyphComposite, 0, 0, 100, 100);
  b->AddComponent(0, 0, 0, true, false, false, 0x4000, 0x4000, 0, 0);
  // Glyph 0 is used twice, which makes 14 points and 4 contours once the components are resolved.
  b->AddComponent(0, 200, 0, true, false, false, 0x4000, 0x4000, 0, 0);
  TTGLYPH* c = glyf->AddNewGlyph(kGlyphComposite, 0, 0, 100, 100);
  // A composite of a composite: this is what raises the depth to 2, while the widest component
  // list is still b's two.
  c->AddComponent(1, 0, 0, true, false, false, 0x4000, 0x4000, 0, 0);
  maxpTABLE* maxp = font.GetMaxp();
  // Outlines say nothing about zones, so the update has to leave this value as it was set.
  maxp->maxZones = 2;
  maxp->UpdateFromGlyphs();
  EXPECT_EQ(maxp->maxPoints, 7);
  EXPECT_EQ(maxp->maxContours, 2);
  EXPECT_EQ(maxp->maxCompositePoints, 14);
  EXPECT_EQ(maxp->maxCompositeContours, 4);
  EXPECT_EQ(maxp->maxComponentElements, 2);
  EXPECT_EQ(maxp->maxComponentDepth, 2);
  EXPECT_EQ(maxp->maxSizeOfInstructions, 10);
  EXPECT_EQ(maxp->maxZones, 2);
}

TEST_F(HeaderTables, ChecksumAdjustmentMakesTheFileSumToTheMagicValue) {
  TTF font;
  const auto out = SaveToBytes(font);
  // The sum is taken over whole words, and the loop below reads four bytes at a time without a
  // further check.
  ASSERT_EQ(out.size() % 4, 0u);
  uint32_t total = 0;
  for (size_t k = 0; k < out.size(); k += 4)
    total += (uint32_t(out[k]) << 24) | (uint32_t(out[k + 1]) << 16) | (uint32_t(out[k + 2]) << 8) | out[k + 3];
  EXPECT_EQ(total, 0xB1B0AFBAu);
  EXPECT_STREQ(headTABLE::GetDirectionHintText(-1), "Right to left only");
  EXPECT_STREQ(headTABLE::GetDirectionHintText(3), "");
}

}  // namespace
}  // namespace truetype
