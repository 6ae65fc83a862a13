// The OS/2 table with its derived values, the device tables (hdmx, VDMX, LTSH, gasp, PCLT) and
// the instruction tables (cvt, fpgm, prep), read and written back; glyph deletion and insertion
// carry the device widths along.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes/reader.h"
#include "tests/truetype/test_support.h"
#include "truetype/cmap_table.h"
#include "truetype/device_tables.h"
#include "truetype/header_tables.h"
#include "truetype/instruction_tables.h"
#include "truetype/os2_table.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_glyph.h"

namespace truetype {
namespace {

using testing::BuildSfnt;
using testing::LoadFromBytes;
using testing::PutU16;
using testing::PutU32;
using testing::SaveTableBytes;
using testing::SaveToBytes;
using testing::TableBytesOf;

template <typename T>
T* AddTable(TTF& font, int32_t id) {
  auto* table = new T(&font);
  font.SetTable(id, table);
  table->Reset();
  return table;
}

TEST(OS2Table, ResetScalesWithTheEm) {
  struct Case {
    uint16_t em;
    int16_t typoAscender, typoDescender, lineGap, subscriptYOffset, strikeoutPosition, subscriptXSize;
  };
  for (const Case& c : {Case{1000, 750, -170, 30, 140, 250, 100}, Case{2048, 1536, -348, 61, 286, 512, 204}}) {
    TTF font;
    font.GetHead()->unitsPerEm = c.em;
    auto* os2 = dynamic_cast<OS2TABLE*>(font.GetOS2());
    ASSERT_NE(os2, nullptr);
    os2->Reset();
    EXPECT_EQ(os2->sTypoAscender, c.typoAscender);
    EXPECT_EQ(os2->sTypoDescender, c.typoDescender);
    EXPECT_EQ(os2->sTypoLineGap, c.lineGap);
    EXPECT_EQ(os2->ySubscriptYOffset, c.subscriptYOffset);
    EXPECT_EQ(os2->yStrikeoutPosition, c.strikeoutPosition);
    EXPECT_EQ(os2->ySubscriptXSize, c.subscriptXSize);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(os2->achVendID), 4), "SWAP");
  }
}

TEST(OS2Table, WindowsExtremesAreSignedMaximaOfTheGlyphsClampedAtZero) {
  struct Box {
    int16_t yMin, yMax;
  };
  struct Case {
    const char* what;
    std::vector<Box> glyphs;
    uint16_t ascent, descent;
  };
  const Case cases[] = {
      {"an ordinary font: a low underscore and high quotes", {{0, 700}, {-200, -126}, {500, 700}}, 700, 200},
      {"nothing below the baseline", {{10, 700}, {500, 650}}, 700, 0},
      {"nothing above the baseline", {{-300, -100}, {-50, -1}}, 0, 300},
  };
  for (const Case& c : cases) {
    TTF font;
    for (const Box& b : c.glyphs) font.AddGlyph(nullptr, 1, 0, b.yMin, 100, b.yMax);
    auto* os2 = dynamic_cast<OS2TABLE*>(font.GetOS2());
    os2->usWinAscent = os2->usWinDescent = 0;
    ASSERT_NE(os2->Build(), nullptr) << c.what;
    EXPECT_EQ(os2->usWinAscent, c.ascent) << c.what;
    EXPECT_EQ(os2->usWinDescent, c.descent) << c.what;
  }
}

TEST(OS2Table, EachVersionHasItsLayout) {
  for (auto [version, size] : {std::pair{0, 78}, {1, 86}, {2, 96}, {4, 96}, {5, 100}}) {
    TTF font;
    auto* os2 = dynamic_cast<OS2TABLE*>(font.GetOS2());
    os2->version = static_cast<uint16_t>(version);
    os2->ulCodePageRange[0] = 1, os2->sxHeight = 500, os2->usUpperOpticalPointSize = 480;
    const auto bytes = SaveTableBytes(*os2);
    EXPECT_EQ(bytes.size(), size_t(size)) << version;
    auto f = LoadFromBytes(SaveToBytes(font));
    auto* back = dynamic_cast<OS2TABLE*>(f.font->GetOS2());
    EXPECT_EQ(back->version, version);
    EXPECT_EQ(back->ulCodePageRange[0], version >= 1 ? 1u : 0u);
    EXPECT_EQ(back->sxHeight, version >= 2 ? 500 : back->sxHeight);
    EXPECT_EQ(SaveTableBytes(*back), bytes);
  }
  EXPECT_EQ(OS2TABLE::FindVendor("quil"), OS2TABLE::FindVendor("QUIL"));
  EXPECT_GE(OS2TABLE::FindVendor("QUIL"), 0);
  EXPECT_EQ(OS2TABLE::FindVendor("zz~~"), -1);
}

// A font with .notdef, a, e and space, mapped in (3, 1).
struct LetterFont {
  LetterFont() {
    font.AddGlyph(".notdef", 1, 0, 0, 0, 0);
    for (auto [name, advance, code] : {std::tuple{"a", 500, 'a'}, {"e", 600, 'e'}, {"space", 250, ' '}}) {
      TTGLYPH* g = font.AddGlyph(name, 1, 0, -20, 100, 700);
      g->advanceWidth = static_cast<uint16_t>(advance);
      cmap()->GetOrAddSubtable(3, 1, 4)->map[static_cast<uint8_t>(code)] = static_cast<uint16_t>(g->glyphIndex);
    }
  }
  cmapTABLE* cmap() { return dynamic_cast<cmapTABLE*>(font.GetCmap()); }
  OS2TABLE* os2() { return dynamic_cast<OS2TABLE*>(font.GetOS2()); }
  TTF font;
};

TEST(OS2Table, BuildDerivesWidthsExtentsAndCharacterRange) {
  LetterFont f;
  ASSERT_EQ(f.os2()->Build(), f.os2());
  EXPECT_EQ(f.os2()->xAvgCharWidth, (500 * 64 + 600 * 100 + 250 * 166) / 330);  // 404
  EXPECT_EQ(f.os2()->xAvgCharWidth, 404);
  EXPECT_EQ(f.os2()->usWinAscent, 700);
  EXPECT_EQ(f.os2()->usWinDescent, 20);
  EXPECT_EQ(f.os2()->usFirstCharIndex, ' ');
  EXPECT_EQ(f.os2()->usLastCharIndex, 'e');
  f.os2()->version = 3;
  f.os2()->Build();
  EXPECT_EQ(f.os2()->xAvgCharWidth, (500 + 600 + 250) / 3);  // every non-zero advance

  TTF empty;
  dynamic_cast<cmapTABLE*>(empty.GetCmap())->GetOrAddSubtable(3, 1, 4);
  auto* os2 = dynamic_cast<OS2TABLE*>(empty.GetOS2());
  ASSERT_NE(os2->Build(), nullptr);
  EXPECT_EQ(os2->usFirstCharIndex, 0);
  EXPECT_EQ(os2->usLastCharIndex, 0);
}

TEST(OS2Table, UnicodeRangeBitsFollowTheThreshold) {
  // Basic Latin (bit 0) has 128 code points; three are mapped.
  LetterFont f;
  f.os2()->ComputeUnicodeRanges(0);
  EXPECT_EQ(f.os2()->ulUnicodeRange[0] & 1, 1u);
  f.os2()->ComputeUnicodeRanges(50);
  EXPECT_EQ(f.os2()->ulUnicodeRange[0] & 1, 0u);
  for (uint32_t c = 0; c < 64; ++c) f.cmap()->FindSubtable(3, 1)->map[c] = 1;
  f.os2()->ComputeUnicodeRanges(50);
  EXPECT_EQ(f.os2()->ulUnicodeRange[0] & 1, 1u);
  f.os2()->SetCodePageBit(33, true);
  EXPECT_EQ(f.os2()->ulCodePageRange[1], 2u);
  f.os2()->SetUnicodeRangeBit(128, true);  // ignored
}

TEST(DeviceTables, HdmxRecordsArePaddedAndFollowGlyphEdits) {
  TTF font;
  for (int i = 0; i < 7; ++i) font.AddGlyph("g", 1, 0, 0, 10, 10)->advanceWidth = static_cast<uint16_t>(100 * (i + 1));
  ASSERT_EQ(font.GetGlyphCount(), 7);
  auto* hdmx = AddTable<hdmxTABLE>(font, kIdHdmx);
  hdmx->records.push_back({0, 12, 9, {1, 2, 3, 4, 5, 6, 7}});
  const auto bytes = SaveTableBytes(*hdmx);
  const std::vector<uint8_t> expected = {0, 0, 0, 1, 0, 0, 0, 12, 12, 9, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0};
  EXPECT_EQ(bytes, expected);

  auto f = LoadFromBytes(SaveToBytes(font));
  auto* back = dynamic_cast<hdmxTABLE*>(f.font->GetHdmx());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->records.size(), 1u);
  EXPECT_EQ(back->records[0].widths, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}));
  // Deleting glyphs 2 and 3 takes their widths; a glyph added at the end gets its own.
  ASSERT_EQ(f.font->DeleteGlyphs(2, 4), 0);
  EXPECT_EQ(back->records[0].widths, (std::vector<uint8_t>{1, 2, 5, 6, 7}));
  f.font->GetHead()->unitsPerEm = 1000;
  TTGLYPH* g = f.font->AddGlyph("new", 1, 0, 0, 10, 10);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(back->records[0].widths.size(), 6u);
  EXPECT_EQ(back->records[0].widths.back(), 0);  // advance 0
  back->AddGlyphWidths(nullptr);
  EXPECT_EQ(back->records[0].widths.back(), 255);
  EXPECT_EQ(back->records[0].maxWidth, 255);
}

TEST(DeviceTables, UntrustedHdmxIsReadEmptyAndReported) {
  std::vector<uint8_t> maxp;
  PutU32(maxp, 0x00005000);
  PutU16(maxp, 3);
  for (auto [version, records, size] : {std::tuple{257, 1, 8}, {0, 3000, 8}, {0, 1, 100}}) {
    std::vector<uint8_t> hdmx;
    PutU16(hdmx, static_cast<uint16_t>(version));
    PutU16(hdmx, static_cast<uint16_t>(records));
    PutU32(hdmx, static_cast<uint32_t>(size));
    hdmx.resize(hdmx.size() + 8, 0);
    auto f = LoadFromBytes(BuildSfnt({{"maxp", maxp}, {"hdmx", hdmx}}));
    EXPECT_EQ(f.font->GetError(), kTTNoError);
    EXPECT_TRUE(dynamic_cast<hdmxTABLE*>(f.font->GetHdmx())->records.empty());
    EXPECT_TRUE(f.font->GetDamage() & kTTDamageDeviceWidths) << version << " " << records << " " << size;
  }
}

TEST(DeviceTables, LtshVdmxGaspAndPcltRoundTrip) {
  TTF font;
  for (int i = 0; i < 5; ++i) font.AddGlyph("g", 1, 0, 0, 10, 10);
  for (int i = 0; i < 5; ++i) font.GetGlyph(i)->linearThreshold = static_cast<uint8_t>(10 + i);
  AddTable<ltshTABLE>(font, kIdLTSH);
  auto* vdmx = AddTable<vdmxTABLE>(font, kIdVDMX);
  vdmx->version = 1;
  vdmx->groups.push_back({8, 9, {{8, 7, -2}, {9, 8, -2}}});
  vdmx->ratios.push_back({1, 1, 1, 1, 0, 0});
  vdmx->ratios.push_back({0, 2, 1, 1, 0, 0});
  auto* gasp = AddTable<gaspTABLE>(font, kIdGasp);
  gasp->version = 1;
  gasp->ranges = {{8, 2}, {0xFFFF, 15}};
  font.GetHead()->unitsPerEm = 2048;
  auto* pclt = AddTable<pcltTABLE>(font, kIdPCLT);
  EXPECT_EQ(pclt->pitch, 1372);
  EXPECT_EQ(pclt->xHeight, 1024);
  const auto pcltBytes = SaveTableBytes(*pclt);
  ASSERT_EQ(pcltBytes.size(), 54u);
  EXPECT_EQ(std::vector<uint8_t>(pcltBytes.begin() + 44, pcltBytes.begin() + 50),
            (std::vector<uint8_t>{0x20, 0x20, 0x20, 0x52, 0x30, 0x30}));
  EXPECT_EQ(pcltBytes[36], 0xFE);
  EXPECT_EQ(pcltBytes[37], 0xFF);

  const auto written = SaveToBytes(font);
  auto f = LoadFromBytes(written);
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.font->GetGlyph(i)->linearThreshold, 10 + i);
  auto* v = dynamic_cast<vdmxTABLE*>(f.font->GetVDMX());
  ASSERT_EQ(v->ratios.size(), 2u);
  EXPECT_EQ(v->ratios[0].groupIndex, 0);
  EXPECT_EQ(v->ratios[1].groupIndex, 0);
  EXPECT_EQ(v->groups[0].entries.size(), 2u);
  EXPECT_EQ(dynamic_cast<gaspTABLE*>(f.font->GetGasp())->ranges.size(), 2u);
  for (const char* tag : {"LTSH", "VDMX", "gasp", "PCLT"})
    EXPECT_EQ(TableBytesOf(SaveToBytes(*f.font), tag), TableBytesOf(written, tag)) << tag;

  // An LTSH for fewer glyphs leaves the others at 1.
  std::vector<uint8_t> maxp, ltsh;
  PutU32(maxp, 0x00005000);
  PutU16(maxp, 3);
  PutU16(ltsh, 0), PutU16(ltsh, 1), ltsh.push_back(9);
  std::vector<uint8_t> loca(8, 0), glyf;
  std::vector<uint8_t> head(54, 0);
  head[51] = 0;
  auto g = LoadFromBytes(BuildSfnt({{"head", head}, {"maxp", maxp}, {"loca", loca}, {"glyf", glyf}, {"LTSH", ltsh}}));
  ASSERT_EQ(g.font->GetGlyphCount(), 3);
  EXPECT_EQ(g.font->GetGlyph(0)->linearThreshold, 9);
  EXPECT_EQ(g.font->GetGlyph(2)->linearThreshold, 1);
}

TEST(DeviceTables, VdmxRatiosWithoutAGroupAreDropped) {
  std::vector<uint8_t> v;
  PutU16(v, 1), PutU16(v, 1), PutU16(v, 3);  // one group, three ratios
  for (int i = 0; i < 3; ++i) v.push_back(0), v.push_back(uint8_t(i + 1)), v.push_back(1), v.push_back(1);
  PutU16(v, 24), PutU16(v, 24), PutU16(v, 99);  // the third points nowhere
  PutU16(v, 1), v.push_back(8), v.push_back(8), PutU16(v, 8), PutU16(v, 7), PutU16(v, 0xFFFE);
  std::vector<uint8_t> maxp;
  PutU32(maxp, 0x00005000);
  PutU16(maxp, 0);
  auto f = LoadFromBytes(BuildSfnt({{"maxp", maxp}, {"VDMX", v}}));
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  auto* vdmx = dynamic_cast<vdmxTABLE*>(f.font->GetVDMX());
  ASSERT_EQ(vdmx->ratios.size(), 2u);
  EXPECT_EQ(vdmx->groups[0].entries[0].yMin, -2);
  auto* clone = static_cast<vdmxTABLE*>(vdmx->Clone());
  EXPECT_EQ(clone->groups[0].entries.size(), 1u);
  delete clone;
}

// A group takes 4 bytes and 6 per entry: an empty group's successor starts 4 bytes after it.
TEST(DeviceTables, VdmxGroupsAreLaidOutByTheirSizes) {
  TTF font;
  auto* vdmx = AddTable<vdmxTABLE>(font, kIdVDMX);
  vdmx->groups.push_back({8, 8, {}});
  vdmx->groups.push_back({9, 11, {{9, 8, -2}, {10, 9, -2}, {11, 10, -3}}});
  vdmx->groups.push_back({12, 12, {{12, 11, -3}}});
  vdmx->ratios.push_back({1, 1, 1, 1, 0, 2});
  const auto bytes = SaveTableBytes(*vdmx);
  EXPECT_EQ(vdmx->groups[0].Size(), 4u);
  EXPECT_EQ(vdmx->groups[1].Size(), 22u);
  EXPECT_EQ(vdmx->groups[0].offset, 12);
  EXPECT_EQ(vdmx->groups[1].offset, 16);
  EXPECT_EQ(vdmx->groups[2].offset, 38);
  EXPECT_EQ(bytes.size(), 38u + vdmx->groups[2].Size());
}

TEST(InstructionTables, ValuesAndProgramsRoundTripAndRefuseOversizedCounts) {
  std::vector<uint8_t> maxp;
  PutU32(maxp, 0x00005000);
  PutU16(maxp, 0);
  const std::vector<uint8_t> cvt = {0, 1, 0xFF, 0xFE, 0x12, 0x34, 0, 0, 0x80, 0};
  auto f = LoadFromBytes(BuildSfnt({{"maxp", maxp}, {"cvt ", cvt}, {"fpgm", {0xB0, 1}}}));
  auto* table = dynamic_cast<cvtTABLE*>(f.font->GetCvt());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetValueCount(), 5);
  EXPECT_EQ(table->GetValue(1), -2);
  EXPECT_EQ(table->GetValue(4), -32768);
  EXPECT_EQ(TableBytesOf(SaveToBytes(*f.font), "cvt "), cvt);

  const int16_t values[3] = {1, -1, 300};
  EXPECT_TRUE(table->SetValues(values, 3));
  EXPECT_EQ(SaveTableBytes(*table), (std::vector<uint8_t>{0, 1, 0xFF, 0xFF, 1, 0x2C}));
  std::vector<int16_t> many(70000, 1);
  EXPECT_FALSE(table->SetValues(many.data(), 70000));
  EXPECT_EQ(table->GetError(), kTTInvalid);
  EXPECT_EQ(table->GetValueCount(), 3);
  auto* fpgm = dynamic_cast<fpgmTABLE*>(f.font->GetFpgm());
  ASSERT_NE(fpgm, nullptr);
  std::vector<uint8_t> program(70000, 0xB0);
  EXPECT_FALSE(fpgm->SetProgram(program.data(), 70000));
  EXPECT_TRUE(fpgm->SetProgram(program.data(), 65535));
  EXPECT_EQ(fpgm->GetProgramLength(), 65535);
}

}  // namespace
}  // namespace truetype
