// Windows Multiple Master metrics files read into a two-master font: what each flag takes,
// the files the reader refuses, and the side files a Multiple Master font reads beside its
// Type 1 file (the ".mmm" before any AFM or PFM, for all masters only).
#include "fontlib/font/mmm_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "font_fixtures.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/name_table.h"
#include "fontlib/glyph/glyph.h"
#include "tests/fontlib/font/mmm_fixture.h"
#include "tests/fontlib/font/temp_folder.h"

namespace fontlib {
namespace {

// A font of one Weight axis and two masters: A, V and two glyphs no code names, with a
// pair the file lacks.
struct MultipleMasterFont {
  MultipleMasterFont() {
    font.design->AddAxis("Weight");
    a = testing::AppendNamed(font, "A", {0x41}, 555, 2);
    v = testing::AppendNamed(font, "V", {0x56}, 555, 2);
    aAlt = testing::AppendNamed(font, "a.alt", {}, 555, 2);
    bAlt = testing::AppendNamed(font, "b.alt", {}, 555, 2);
    testing::AddPair(v, 2, -33);
  }
  int32_t Pair(const GLYPH* left, int32_t right, int32_t master) const {
    const int32_t pair = left->FindKerningPair(right);
    return pair < 0 ? 0 : left->GetKerningValue(pair, master, nullptr);
  }
  testing::LibraryScope library;
  FONT font{1};
  GLYPH* a = nullptr;
  GLYPH* v = nullptr;
  GLYPH* aAlt = nullptr;
  GLYPH* bAlt = nullptr;
};

TEST(MmmRead, NamesHeightsAndKerningLeaveWidthsAndDesign) {
  MultipleMasterFont t;
  ASSERT_EQ(ReadMmmBytes(&t.font, testing::SampleMmm(), 0x9), 0);
  EXPECT_STREQ(t.font.info.msMenuName, "SampleMM");
  EXPECT_EQ(t.font.info.windowsCharSet, 238);
  EXPECT_EQ(t.font.info.windowsFamily, 2);
  const MASTER_INFO* records = t.font.masters.records;
  EXPECT_EQ(records[0].ascender, 700);
  EXPECT_EQ(records[1].ascender, 720);
  EXPECT_EQ(records[1].capHeight, 690);
  EXPECT_EQ(records[1].xHeight, 500);
  EXPECT_EQ(records[0].descender, -200);
  EXPECT_EQ(records[1].descender, -210);

  // A V and V A by code, b.alt a.alt by list position; the pair after the one outside the
  // list and the font's own pair are gone.
  EXPECT_EQ(t.Pair(t.a, 1, 0), -80);
  EXPECT_EQ(t.Pair(t.a, 1, 1), -100);
  EXPECT_EQ(t.Pair(t.v, 0, 1), -80);
  EXPECT_EQ(t.Pair(t.bAlt, 2, 0), -10);
  EXPECT_EQ(t.Pair(t.bAlt, 2, 1), -20);
  EXPECT_LT(t.aAlt->FindKerningPair(3), 0) << "read after a pair outside the unencoded list";
  EXPECT_LT(t.v->FindKerningPair(2), 0);
  EXPECT_EQ(t.a->firstPairs.count, 1);

  EXPECT_EQ(t.a->advances[1].x, 555) << "widths stay";
  EXPECT_EQ(t.font.design->mapCounts[0], 2) << "the design stays";
  EXPECT_EQ(t.font.design->designMaps[0][1].design, 1000);
  ASSERT_EQ(t.font.instances.count, 2);
  EXPECT_EQ(t.font.instances.data[0].coords[0], 600);
  EXPECT_STREQ(t.font.instances.data[0].name, "600 wt");
  EXPECT_EQ(t.font.instances.data[1].coords[1], 400) << "the tokens at even positions";
  EXPECT_EQ(t.font.modified, 1);
}

TEST(MmmRead, WidthsAndDesignWhenAsked) {
  MultipleMasterFont t;
  TempFolder here;
  const std::vector<uint8_t> sample = testing::SampleMmm();
  const std::string path = here.Write("SampleMM.mmm", std::string(sample.begin(), sample.end()));
  ASSERT_EQ(t.font.ReadMMM(path.c_str(), 0x6, 0), 0);
  EXPECT_EQ(t.a->advances[0].x, 600);
  EXPECT_EQ(t.a->advances[1].x, 700);
  EXPECT_EQ(t.v->advances[1].x, 680);
  EXPECT_EQ(t.bAlt->advances[1].x, 311);
  EXPECT_EQ(t.Pair(t.v, 2, 0), -33) << "no kerning without flag 1";
  EXPECT_EQ(t.font.info.msMenuName, nullptr) << "no names without flag 8";

  const MM_DESIGN& d = *t.font.design;
  ASSERT_EQ(d.axisCount, 1);
  EXPECT_STREQ(d.axes[0]->name, "Weight");
  EXPECT_STREQ(d.axes[0]->shortName, "wt") << "without the blanks that pad it";
  ASSERT_EQ(d.mapCounts[0], 3);
  EXPECT_EQ(d.designMaps[0][0].design, 200);
  EXPECT_DOUBLE_EQ(d.designMaps[0][1].normalized, 32768.0 / 65535) << "0x8000 over 65535";
  EXPECT_EQ(d.designMaps[0][2].design, 900);
  EXPECT_EQ(d.designMaps[0][2].normalized, 1.0);
  ASSERT_EQ(d.masterCount, 2) << "the file's masters replace the font's";
  EXPECT_EQ(d.masters[0].coords.values[0], 0.0);
  EXPECT_EQ(d.masters[1].coords.values[0], 1.0);
  EXPECT_EQ(d.masters[1].ordinal, 2);

  // A stored map of no points still gives the two ends from the record.
  std::vector<uint8_t> noPoints = sample;
  noPoints[testing::MmmSampleLayout::kAxisRecord + 76] = 0;
  MultipleMasterFont u;
  ASSERT_EQ(ReadMmmBytes(&u.font, noPoints, 0x4), 0);
  ASSERT_EQ(u.font.design->mapCounts[0], 2);
  EXPECT_EQ(u.font.design->designMaps[0][0].design, 200);
  EXPECT_EQ(u.font.design->designMaps[0][1].design, 900);
  EXPECT_EQ(u.font.design->designMaps[0][1].normalized, 1.0);

  // A file without axes replaces no design, and its masters are not added to the font's.
  std::vector<uint8_t> noAxes = sample;
  noAxes[196] = 0;
  MultipleMasterFont w;
  ASSERT_EQ(ReadMmmBytes(&w.font, noAxes, 0x4), 0);
  EXPECT_EQ(w.font.design->masterCount, 2);
  EXPECT_STREQ(w.font.design->axes[0]->shortName, "Wt");
}

TEST(MmmRead, RefusedFilesLeaveTheFontAlone) {
  using L = testing::MmmSampleLayout;
  struct Case {
    const char* what;
    size_t at;      // a field to change (0: none)
    uint32_t value;
    int size;
    size_t keep;    // bytes of the file kept (0: all)
    int32_t result;
    bool namesTaken;
  };
  const Case cases[] = {
      {"empty", 0, 0, 0, 0, -1, false},
      {"shorter than its header", 0, 0, 0, 375, 1, false},
      {"cut in the master section", 0, 0, 0, 800, 1, true},
      {"cut in the instance names", 0, 0, 0, 1040, 1, true},
      {"another master count", 198, 3, 2, 0, -1, true},
      {"five axes", 196, 5, 2, 0, 1, true},
      {"eleven map points", L::kAxisRecord + 76, 11, 2, 0, 1, true},
      {"map points outside", L::kAxisRecord + 100, 0xFFFFFFF0u, 4, 0, 1, true},
      {"a master block outside", L::kMasters + 4, 0xFFFFFFF0u, 4, 0, 1, true},
      {"a width table outside", L::kFirstBlock + 132, 4000, 4, 0, 1, true},
      {"pairs outside", 186, 60000, 2, 0, 1, true},
      {"instance names outside", 200, 1000, 2, 0, 1, true},
      {"more unencoded names than the file holds", 182, 60000, 2, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = testing::SampleMmm();
    if (c.at != 0)
      for (int i = 0; i < c.size; ++i) file[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
    file.resize(c.what == std::string("empty") ? 0 : (c.keep != 0 ? c.keep : file.size()));
    MultipleMasterFont t;
    EXPECT_EQ(ReadMmmBytes(&t.font, file, 0xF), c.result);
    EXPECT_EQ(t.font.info.msMenuName != nullptr, c.namesTaken);
    EXPECT_EQ(t.Pair(t.v, 2, 0), -33);
    EXPECT_EQ(t.a->advances[0].x, 555);
    EXPECT_EQ(t.font.design->mapCounts[0], 2);
    EXPECT_EQ(t.font.instances.count, 0);
  }
  MultipleMasterFont t;
  EXPECT_EQ(t.font.ReadMMM("/no/such/file.mmm", 0x9, 0), -1);
}

constexpr const char* kAfm =
    "StartFontMetrics 2.0\r\n"
    "FamilyName Sample\r\n"
    "Weight Bold\r\n"
    "EndFontMetrics\r\n";

TEST(MmmRead, AMultipleMasterFontTakesItsMmmFileBeforeAnyAfm) {
  struct Case {
    const char* what;
    const char* mmm;  // where the ".mmm" lies; null: nowhere
    int32_t masters;
    int32_t master;
    const char* menuName;  // what the font then has
    const char* weightWord;
  };
  const Case cases[] = {
      {"beside the font", "SampleMM.mmm", 2, -1, "SampleMM", nullptr},
      {"in the subfolder", "pfm/SampleMM.mmm", 2, -1, "SampleMM", nullptr},
      {"one master asked for", "SampleMM.mmm", 2, 0, "Sample", "Bold"},
      {"no mmm file", nullptr, 2, -1, "Sample", "Bold"},
      {"a font of one master", "SampleMM.mmm", 1, -1, "Sample", "Bold"},
  };
  const std::vector<uint8_t> sample = testing::SampleMmm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder here;
    const std::string fontPath = here.Write("SampleMM.pfb", "font");
    here.Write("SampleMM.afm", kAfm);
    if (c.mmm) here.Write(c.mmm, std::string(sample.begin(), sample.end()));
    MultipleMasterFont t;
    if (c.masters == 1) t.font.design->Reset();
    EXPECT_EQ(t.font.ReadMetricsFiles(fontPath.c_str(), c.master), 0);
    EXPECT_STREQ(t.font.info.msMenuName, c.menuName);
    EXPECT_STREQ(t.font.info.weightWord, c.weightWord);
  }
  // A damaged ".mmm" gives its reader's answer; the AFM beside it is not read.
  TempFolder here;
  const std::string fontPath = here.Write("SampleMM.pfb", "font");
  here.Write("SampleMM.afm", kAfm);
  here.Write("SampleMM.mmm", std::string(sample.begin(), sample.begin() + 400));
  MultipleMasterFont t;
  EXPECT_EQ(t.font.ReadMetricsFiles(fontPath.c_str(), -1), 1);
  EXPECT_EQ(t.font.info.weightWord, nullptr);
}

TEST(MmmRead, NamedSideFilesAreReadWithoutASearch) {
  TempFolder here;
  const std::string fontPath = here.Write("SampleMM.pfb", "font");
  const std::vector<uint8_t> sample = testing::SampleMmm();
  const std::string mmm = here.Write("elsewhere/Other.mmm", std::string(sample.begin(), sample.end()));
  const std::string inf = here.Write("elsewhere/Other.inf", "MSMenuName (From Inf)\r\n");
  MultipleMasterFont t;
  EXPECT_EQ(t.font.ReadMetricsFilesFrom(fontPath.c_str(), nullptr, nullptr, nullptr, -1), -1);
  EXPECT_EQ(t.font.ReadMetricsFilesFrom(nullptr, mmm.c_str(), nullptr, nullptr, -1), -1) << "no font path";
  EXPECT_EQ(t.font.ReadMetricsFilesFrom(fontPath.c_str(), mmm.c_str(), nullptr, nullptr, -1), 0);
  EXPECT_STREQ(t.font.info.msMenuName, "SampleMM");
  // An AFM that cannot be read is followed by the INF named with it, which then stands.
  MultipleMasterFont u;
  EXPECT_EQ(u.font.ReadMetricsFilesFrom(fontPath.c_str(), "/no/such.afm", nullptr, inf.c_str(), 0), 0);
  EXPECT_STREQ(u.font.info.msMenuName, "From Inf");
}

TEST(WindowsAnsiNames, CodesAreNamedByTheLibraryTableOrByValue) {
  const std::array<std::string, 256> bare = WindowsAnsiGlyphNames();
  EXPECT_EQ(bare[65], "uni0041") << "without the library's table";
  testing::LibraryScope library;
  const std::array<std::string, 256> names = WindowsAnsiGlyphNames();
  EXPECT_EQ(names[65], "A");
  EXPECT_EQ(names[0x80], "Euro");
  EXPECT_EQ(names[0xE9], "eacute");
}

}  // namespace
}  // namespace fontlib
