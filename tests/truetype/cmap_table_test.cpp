// The character map: the format 4 segment optimiser byte for byte, the other formats read and
// written back, encoding-record order and sharing, glyph removal and hostile subtables.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bytes/reader.h"
#include "tests/truetype/test_support.h"
#include "truetype/cmap_table.h"
#include "truetype/sfnt_file.h"

namespace truetype {
namespace {

using testing::BuildSfnt;
using testing::LoadFromBytes;
using testing::PutU16;
using testing::PutU32;
using testing::SaveTableBytes;
using testing::SaveToBytes;

std::vector<uint16_t> MapOf(uint32_t first, const std::vector<uint16_t>& glyphs) {
  std::vector<uint16_t> map(65536, 0);
  for (size_t i = 0; i < glyphs.size(); ++i) map[first + i] = glyphs[i];
  return map;
}

std::vector<uint16_t> Rising(uint16_t from, uint16_t to) {
  std::vector<uint16_t> v;
  for (uint32_t g = from; g <= to; ++g) v.push_back(static_cast<uint16_t>(g));
  return v;
}

struct Seg {
  uint32_t start, length;
  bool delta;
  bool operator==(const Seg&) const = default;
};

std::vector<Seg> Segments(const std::vector<uint16_t>& map) {
  std::vector<Seg> out;
  for (const CmapSegment& s : OptimiseFormat4Segments(map)) out.push_back({s.start, s.length, s.delta != 0});
  return out;
}

std::vector<uint16_t> Concat(std::initializer_list<std::vector<uint16_t>> parts) {
  std::vector<uint16_t> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

TEST(CmapFormat4, SegmentOptimiserSplitsRunsWhereTheyPay) {
  struct Case {
    const char* what;
    uint32_t first;
    std::vector<uint16_t> glyphs;
    std::vector<Seg> expected;
  };
  const std::vector<Case> cases = {
      {"one run", 0x41, Rising(36, 61), {{0x41, 26, true}}},
      {"trailing run of 9", 0x20, Concat({{3, 9}, Rising(4, 8), Rising(10, 18)}),
       {{0x20, 7, false}, {0x27, 9, true}}},
      {"inner run of 8", 0x20, Concat({{50, 3, 40}, Rising(10, 17), {60, 2, 70}}),
       {{0x20, 3, false}, {0x23, 8, true}, {0x2B, 3, false}}},
      {"inner run of 7", 0x20, Concat({{50, 3, 40}, Rising(10, 16), {60, 2, 70}}), {{0x20, 13, false}}},
      {"single code", 0x30, {7}, {{0x30, 1, true}}},
      {"leading run of 4", 0x20, {5, 6, 7, 8, 1, 30}, {{0x20, 4, true}, {0x24, 2, false}}},
      {"two short runs", 0x20, {5, 6, 7, 20, 21, 22}, {{0x20, 3, true}, {0x23, 3, true}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Segments(MapOf(c.first, c.glyphs)), c.expected) << c.what;
}

TEST(CmapFormat4, OneDeltaSegmentIsWrittenByteForByte) {
  TTF font;
  auto* cmap = dynamic_cast<cmapTABLE*>(font.GetCmap());
  ASSERT_NE(cmap, nullptr);
  cmap->GetOrAddSubtable(3, 1, 4)->map = MapOf(0x41, Rising(36, 61));
  const auto bytes = SaveTableBytes(*cmap);
  const std::vector<uint8_t> expected = {
      0, 0, 0, 1, 0, 3, 0, 1, 0, 0, 0, 12,        // version, one record (3, 1) at 12
      0, 4, 0, 32, 0, 0,                          // format 4, length 32, language
      0, 4, 0, 4, 0, 1, 0, 0,                     // segCountX2, searchRange, entrySelector, rangeShift
      0, 0x5A, 0xFF, 0xFF, 0, 0,                  // endCode, reservedPad
      0, 0x41, 0xFF, 0xFF,                        // startCode
      0xFF, 0xE3, 0, 1,                           // idDelta: 36 − 0x41 modulo 65,536
      0, 0, 0, 0,                                 // idRangeOffset
  };
  EXPECT_EQ(bytes, expected);
}

TEST(CmapTable, RecordsAreSortedAndShareSubtables) {
  TTF font;
  auto* cmap = dynamic_cast<cmapTABLE*>(font.GetCmap());
  cmap->GetOrAddSubtable(3, 3, 4)->map[0x41] = 1;
  cmap->GetOrAddSubtable(3, 4, 4)->map[0x42] = 2;
  ASSERT_NE(cmap->ShareSubtable(0, 3, 3, 3), nullptr);
  EXPECT_EQ(cmap->ShareSubtable(0, 4, 9, 9), nullptr);
  EXPECT_EQ(cmap->GetOrAddSubtable(3, 3, 12), nullptr);  // exists in another format
  EXPECT_EQ(cmap->GetOrAddSubtable(3, 3, 4), cmap->FindSubtable(0, 3));
  const auto bytes = SaveTableBytes(*cmap);
  bytes::Reader r(bytes);
  r.Skip(2);
  ASSERT_EQ(r.U16(), 3);
  uint16_t pairs[3][2];
  uint32_t offsets[3];
  for (int i = 0; i < 3; ++i) pairs[i][0] = r.U16(), pairs[i][1] = r.U16(), offsets[i] = r.U32();
  // (0, 3), (3, 3), (3, 4): sorted by platform, then encoding.
  EXPECT_EQ(pairs[0][0], 0);
  EXPECT_EQ(pairs[1][0], 3);
  EXPECT_EQ(pairs[1][1], 3);
  EXPECT_EQ(pairs[2][1], 4);
  EXPECT_EQ(offsets[0], offsets[1]);  // one subtable for (0, 3) and (3, 3)
  EXPECT_NE(offsets[1], offsets[2]);
  for (uint32_t o : offsets) EXPECT_EQ(o % 4, 0u);
}

// Two subtables built apart whose bytes come out alike (the Unicode platform's copy of the
// Windows map) are written once, both records pointing there; a map that differs by one glyph
// keeps its own bytes. Both read back as built.
TEST(CmapTable, SubtablesWrittenAlikeShareOneCopy) {
  struct Case {
    const char* name;
    uint16_t unicodeGlyphOfB;
    bool shared;
  };
  for (const Case& c : {Case{"alike", 2, true}, Case{"one glyph apart", 3, false}}) {
    SCOPED_TRACE(c.name);
    TTF font;
    auto* cmap = dynamic_cast<cmapTABLE*>(font.GetCmap());
    std::vector<uint16_t> windows = MapOf(0x41, Rising(1, 40));
    std::vector<uint16_t> unicode = windows;
    unicode[0x42] = c.unicodeGlyphOfB;
    cmap->GetOrAddSubtable(3, 1, 4)->map = windows;
    cmap->GetOrAddSubtable(0, 3, 4)->map = unicode;
    ASSERT_EQ(cmap->GetChildCount(), 2);
    const auto bytes = SaveTableBytes(*cmap);
    bytes::Reader r(bytes);
    r.Skip(2);
    ASSERT_EQ(r.U16(), 2);
    uint32_t offsets[2];
    for (uint32_t& o : offsets) r.Skip(4), o = r.U32();
    EXPECT_EQ(offsets[0] == offsets[1], c.shared);
    // The table holds the directory and each distinct subtable once, nothing more.
    size_t held = 4 + 2 * 8;
    for (uint32_t o : std::set<uint32_t>(offsets, offsets + 2)) held += ((bytes[o + 2] << 8 | bytes[o + 3]) + 3) & ~size_t{3};
    EXPECT_EQ(bytes.size(), held);
    std::vector<uint8_t> maxp;
    PutU32(maxp, 0x00005000);
    PutU16(maxp, 60);
    auto back = LoadFromBytes(BuildSfnt({{"maxp", maxp}, {"cmap", bytes}}));
    ASSERT_EQ(back.font->GetError(), kTTNoError);
    auto* read = dynamic_cast<cmapTABLE*>(back.font->GetCmap());
    EXPECT_EQ(read->FindSubtable(3, 1)->map, windows);
    EXPECT_EQ(read->FindSubtable(0, 3)->map, unicode);
  }
}

TEST(CmapTable, EveryFormatReadsBackAsWritten) {
  TTF font;
  for (int i = 0; i < 40; ++i) font.AddGlyph("g", 1, 0, 0, 10, 10);
  auto* cmap = dynamic_cast<cmapTABLE*>(font.GetCmap());
  TTcmapSubtable* f0 = cmap->GetOrAddSubtable(1, 0, 0);
  f0->map[0x41] = 3, f0->map[0xFF] = 4;
  TTcmapSubtable* f2 = cmap->GetOrAddSubtable(3, 2, 2);
  f2->map[0x41] = 5, f2->map[0x8140] = 6, f2->map[0x81FF] = 7, f2->map[0x9000] = 8;
  f2->leadByteFlags[0] = f2->leadByteFlags[0x81] = f2->leadByteFlags[0x90] = 1;
  TTcmapSubtable* f4 = cmap->GetOrAddSubtable(3, 1, 4);
  f4->map = MapOf(0x20, Concat({{3, 9}, Rising(4, 8), Rising(10, 18), {}, {30, 2, 31}}));
  f4->map[0xFFFE] = 39;
  TTcmapSubtable* f6 = cmap->GetOrAddSubtable(1, 1, 6);
  f6->map[0x100] = 9, f6->map[0x105] = 10;
  TTcmapSubtable* f12 = cmap->GetOrAddSubtable(3, 10, 12);
  f12->groups = {{0x20, 0x2F, 3}, {0x1F600, 0x1F601, 20}};
  TTcmapSubtable* empty6 = cmap->GetOrAddSubtable(2, 0, 6);

  auto f = LoadFromBytes(SaveToBytes(font));
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  auto* back = dynamic_cast<cmapTABLE*>(f.font->GetCmap());
  for (auto [p, e] : {std::pair{1, 0}, {3, 2}, {3, 1}, {1, 1}, {2, 0}}) {
    const TTcmapSubtable* was = cmap->FindSubtable(p, e);
    const TTcmapSubtable* now = back->FindSubtable(p, e);
    ASSERT_NE(now, nullptr) << p << "," << e;
    EXPECT_EQ(now->format, was->format);
    EXPECT_TRUE(now->map == was->map) << p << "," << e;
  }
  EXPECT_EQ(back->FindSubtable(3, 10)->groups.size(), 2u);
  EXPECT_EQ(back->FindSubtable(3, 10)->Lookup(0x1F601), 21u);
  EXPECT_EQ(back->FindSubtable(3, 2)->leadByteFlags[0x81], 1u);
  // An empty format 6 map is written as one entry at code 0xFFFF.
  (void)empty6;
  const auto table = testing::TableBytesOf(SaveToBytes(font), "cmap");
  bytes::Reader r(table);
  r.Skip(4);
  uint32_t offset = 0;
  for (int i = 0; i < 6; ++i) {
    const uint16_t p = r.U16(), e = r.U16();
    const uint32_t o = r.U32();
    if (p == 2 && e == 0) offset = o;
  }
  bytes::Reader sub = bytes::Reader(table).SubFrom(offset);
  EXPECT_EQ(sub.U16(), 6);
  EXPECT_EQ(sub.U16(), 12);
  sub.Skip(2);
  EXPECT_EQ(sub.U16(), 0xFFFF);
  EXPECT_EQ(sub.U16(), 1);
}

TEST(CmapTable, LargeMappingsKeepTheirLengths) {
  TTF font;
  auto* cmap = dynamic_cast<cmapTABLE*>(font.GetCmap());
  // 5,460 groups: 16 + 12 × 5,460 = 65,536 bytes, beyond any 16-bit length.
  TTcmapSubtable* f12 = cmap->GetOrAddSubtable(3, 10, 12);
  for (uint32_t i = 0; i < 5460; ++i) f12->groups.push_back({0x10000 + 2 * i, 0x10000 + 2 * i, 1 + i % 50});
  auto bytes = SaveTableBytes(*cmap);
  bytes::Reader r(bytes);
  r.Skip(12 + 4);
  EXPECT_EQ(r.U32(), 65536u);

  // Every other code mapped: far too many segments for format 4, so format 12 is written,
  // under the full-Unicode record that format 12 belongs to; (3, 1) and (0, 3) name format 4
  // only. A record whose wide twin is already taken leaves.
  struct Case {
    uint16_t platform, encoding, widePlatform, wideEncoding;
    bool twinTaken;
  };
  for (const Case& c : {Case{3, 1, 3, 10, false}, Case{0, 3, 0, 4, false}, Case{3, 1, 3, 10, true}}) {
    SCOPED_TRACE(::testing::Message() << c.platform << "," << c.encoding << (c.twinTaken ? " twin taken" : ""));
    TTF other;
    auto* scattered = dynamic_cast<cmapTABLE*>(other.GetCmap());
    TTcmapSubtable* f4 = scattered->GetOrAddSubtable(c.platform, c.encoding, 4);
    for (uint32_t code = 0x20; code < 0xFF00; code += 2) f4->map[code] = static_cast<uint16_t>(1 + (code * 7) % 300);
    const std::vector<uint16_t> map = f4->map;
    if (c.twinTaken) scattered->GetOrAddSubtable(c.widePlatform, c.wideEncoding, 12)->groups = {{0x41, 0x41, 1}};
    for (int i = 0; i < 400; ++i) other.AddGlyph("g", 1, 0, 0, 1, 1);
    auto f = LoadFromBytes(SaveToBytes(other));
    ASSERT_EQ(f.font->GetError(), kTTNoError);
    auto* table = dynamic_cast<cmapTABLE*>(f.font->GetCmap());
    EXPECT_EQ(table->FindSubtable(c.platform, c.encoding), nullptr);
    const TTcmapSubtable* back = table->FindSubtable(c.widePlatform, c.wideEncoding);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->format, 12);
    if (c.twinTaken) {
      EXPECT_EQ(back->Lookup(0x41), 1u);
      continue;
    }
    std::vector<uint16_t> got(65536, 0);
    for (const CmapGroup& g : back->groups)
      for (uint32_t code = g.startCharCode; code <= g.endCharCode && code < 65536; ++code)
        got[code] = static_cast<uint16_t>(g.startGlyphID + (code - g.startCharCode));
    EXPECT_TRUE(got == map);
  }
}

TEST(CmapTable, RemovingGlyphsRenumbersEveryFormatAndDropsEmptySubtables) {
  TTF font;
  auto* cmap = dynamic_cast<cmapTABLE*>(font.GetCmap());
  TTcmapSubtable* f4 = cmap->GetOrAddSubtable(3, 1, 4);
  f4->map = MapOf(0x41, Rising(1, 10));
  TTcmapSubtable* f12 = cmap->GetOrAddSubtable(3, 10, 12);
  f12->groups = {{0x41, 0x4A, 1}};
  cmap->GetOrAddSubtable(1, 0, 0)->map[0x41] = 4;
  cmap->RemoveGlyphs(3, 5);  // glyphs 3, 4 and 5
  EXPECT_EQ(cmap->FindSubtable(1, 0), nullptr);
  const std::vector<uint32_t> expected = {1, 2, 0, 0, 0, 3, 4, 5, 6, 7};
  for (uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(f4->Lookup(0x41 + i), expected[i]) << i;
    EXPECT_EQ(f12->Lookup(0x41 + i), expected[i]) << i;
  }
  EXPECT_EQ(f4->GetGlyphSlot(0x20000), 0);
  EXPECT_EQ(f12->GetGlyphSlot(0x41), 0);  // format 12 has no map cells
}

// A cmap table around one subtable, in a font with a maxp for 10 glyphs.
std::vector<uint8_t> FontWithCmap(const std::vector<uint8_t>& subtable, uint16_t records = 1) {
  std::vector<uint8_t> cmap;
  PutU16(cmap, 0);
  PutU16(cmap, records);
  for (uint16_t i = 0; i < records; ++i) PutU16(cmap, 3), PutU16(cmap, 1), PutU32(cmap, 4 + 8 * records);
  cmap.insert(cmap.end(), subtable.begin(), subtable.end());
  std::vector<uint8_t> maxp;
  PutU32(maxp, 0x00005000);
  PutU16(maxp, 10);
  return BuildSfnt({{"maxp", maxp}, {"cmap", cmap}});
}

TEST(CmapTable, HostileSubtablesAreCheckedAndRepairsReported) {
  // Format 4 with one segment whose glyph array lies past the table.
  std::vector<uint8_t> f4;
  for (uint16_t v : {4, 32, 0, 4, 4, 1, 0, 0x50, 0xFFFF, 0, 0x41, 0xFFFF, 0, 1, 0x4000, 0}) PutU16(f4, v);
  auto f = LoadFromBytes(FontWithCmap(f4));
  EXPECT_EQ(f.font->GetError(), kTTNoError);
  EXPECT_TRUE(f.font->GetDamage() & kTTDamageCmapRanges);
  const TTcmapSubtable* s = dynamic_cast<cmapTABLE*>(f.font->GetCmap())->FindSubtable(3, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->IsEmpty());

  // Counts beyond the data: a read error.
  std::vector<uint8_t> f12;
  PutU16(f12, 12), PutU16(f12, 0), PutU32(f12, 28), PutU32(f12, 0), PutU32(f12, 1000000);
  auto g = LoadFromBytes(FontWithCmap(f12));
  EXPECT_EQ(g.font->GetError(), kTTReadFailure);
  std::vector<uint8_t> f6;
  PutU16(f6, 6), PutU16(f6, 10), PutU16(f6, 0), PutU16(f6, 0xFFF0), PutU16(f6, 32);
  for (int i = 0; i < 32; ++i) PutU16(f6, 1);
  auto h = LoadFromBytes(FontWithCmap(f6));
  EXPECT_EQ(h.font->GetError(), kTTNoError);
  EXPECT_TRUE(h.font->GetDamage() & kTTDamageCmapRanges);  // entries past 0xFFFF dropped

  // More than 256 encoding records: read, sharing their one subtable.
  auto many = LoadFromBytes(FontWithCmap(f4, 257));
  EXPECT_EQ(many.font->GetError(), kTTNoError);
  EXPECT_EQ(many.font->GetCmap()->GetChildCount(), 1);

  // A subtable of a format not modelled is kept as its bytes.
  std::vector<uint8_t> f14;
  PutU16(f14, 14), PutU32(f14, 10), PutU32(f14, 0);
  auto k = LoadFromBytes(FontWithCmap(f14));
  EXPECT_EQ(k.font->GetError(), kTTNoError);
  const auto written = testing::TableBytesOf(SaveToBytes(*k.font), "cmap");
  ASSERT_GE(written.size(), 22u);
  EXPECT_TRUE(std::equal(f14.begin(), f14.end(), written.begin() + 12));
}

TEST(CmapTable, RecordsSharingAnOffsetShareOneSubtable) {
  // 300 records (3, 299) … (3, 0), every one pointing at one format 4 subtable: 'A' → 1.
  std::vector<uint8_t> f4;
  for (uint16_t v : {4, 32, 0, 4, 4, 1, 0, 0x41, 0xFFFF, 0, 0x41, 0xFFFF, 0xFFC0, 1, 0, 0}) PutU16(f4, v);
  std::vector<uint8_t> cmap;
  PutU16(cmap, 0), PutU16(cmap, 300);
  for (uint16_t i = 0; i < 300; ++i) PutU16(cmap, 3), PutU16(cmap, 299 - i), PutU32(cmap, 4 + 8 * 300);
  cmap.insert(cmap.end(), f4.begin(), f4.end());
  std::vector<uint8_t> maxp;
  PutU32(maxp, 0x00005000);
  PutU16(maxp, 10);
  auto f = LoadFromBytes(BuildSfnt({{"maxp", maxp}, {"cmap", cmap}}));
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  auto* table = dynamic_cast<cmapTABLE*>(f.font->GetCmap());
  ASSERT_EQ(table->GetChildCount(), 1);
  EXPECT_EQ(table->FindSubtable(3, 150), table->FindSubtable(3, 0));
  EXPECT_EQ(table->FindSubtable(3, 299)->Lookup('A'), 1u);
  // Written back: 300 records in encoding order, one subtable.
  const auto written = testing::TableBytesOf(SaveToBytes(*f.font), "cmap");
  bytes::Reader r(written);
  r.Skip(2);
  ASSERT_EQ(r.U16(), 300);
  std::set<uint32_t> offsets;
  for (uint16_t i = 0; i < 300; ++i) {
    EXPECT_EQ(r.U16(), 3);
    EXPECT_EQ(r.U16(), i);
    offsets.insert(r.U32());
  }
  EXPECT_EQ(offsets.size(), 1u);
  EXPECT_LT(written.size(), 4u + 8 * 300 + 64);
}

TEST(CmapTable, DistinctSubtablesAreBoundedByTheTableSize) {
  // 2,000 records, each at its own offset 2 bytes after the last: the readings overlap, and
  // each would hold a full 16-bit code map. The table keeps a number in proportion to its bytes.
  std::vector<uint8_t> cmap;
  const uint16_t records = 2000;
  PutU16(cmap, 0), PutU16(cmap, records);
  const uint32_t data = 4 + 8 * records;
  for (uint16_t i = 0; i < records; ++i) PutU16(cmap, 3), PutU16(cmap, 10 + i), PutU32(cmap, data + 2 * i);
  for (uint16_t i = 0; i < records + 10; ++i) PutU16(cmap, 6);  // format 6, length 6, language 6 …
  std::vector<uint8_t> maxp;
  PutU32(maxp, 0x00005000);
  PutU16(maxp, 10);
  auto f = LoadFromBytes(BuildSfnt({{"maxp", maxp}, {"cmap", cmap}}));
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  const int32_t kept = f.font->GetCmap()->GetChildCount();
  EXPECT_GT(kept, 8);
  EXPECT_LT(kept, 8 + 512 * int32_t(cmap.size()) / 65536 + 2);
  EXPECT_TRUE(f.font->GetDamage() & kTTDamageCmapRanges);
}

}  // namespace
}  // namespace truetype
