// The Multiple Master side files written from a two-master font: the Windows metrics file
// field by field and back through its reader, and the Macintosh master metrics text with its
// master AFM files, which lcdf-typetools' mmafm interpolates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bytes/whole_file.h"
#include "font_fixtures.h"
#include "fontlib/font/afm_file.h"
#include "fontlib/font/amfm_file.h"
#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/mmm_file.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_helpers.h"
#include "tests/fontlib/font/side_file_fixtures.h"
#include "tests/fontlib/font/temp_folder.h"
#include "tests/support/run_program.h"

namespace fontlib {
namespace {

using testing::AfmLibDump;
using testing::LittleEndian;

// Weight (design 200..900, its map through 600 at 0.5) and Width (300..500): four masters,
// widths that differ by master, kerning by code and between unencoded glyphs.
struct TwoAxisFont {
  testing::LibraryScope library;
  FONT font{1};
  GLYPH* a = nullptr;
  GLYPH* v = nullptr;
  GLYPH* one = nullptr;
  GLYPH* two = nullptr;

  explicit TwoAxisFont(bool widthAxis = true) {
    font.encodingKind = 1;
    font.design->AddAxis("Weight");
    MM_DESIGN& d = *font.design;
    d.mapCounts[0] = 3;
    d.designMaps[0][0] = {200, 0};
    d.designMaps[0][1] = {600, 0.5};
    d.designMaps[0][2] = {900, 1};
    if (widthAxis) {
      d.AddAxis("Width");
      d.mapCounts[1] = 2;
      d.designMaps[1][0] = {300, 0};
      d.designMaps[1][1] = {500, 1};
    }
    const int32_t masters = d.Masters();
    font.info.weights = MM_WEIGHTS(masters);
    SetString(&font.info.fontName, "SampleMM");
    SetString(&font.info.fullName, "Sample MM");
    SetString(&font.info.familyName, "Sample");
    SetString(&font.info.copyright, "Copyright Sample");
    a = testing::AppendNamed(font, "A", {0x41}, 500, masters);
    v = testing::AppendNamed(font, "V", {0x56}, 500, masters);
    one = testing::AppendNamed(font, "a.one", {}, 300, masters);
    two = testing::AppendNamed(font, "a.two", {}, 300, masters);
    for (int32_t m = 0; m < masters; ++m) {
      a->advances[m].x = static_cast<int16_t>(500 + 10 * m);
      two->advances[m].x = static_cast<int16_t>(300 + 5 * m);
    }
    for (int32_t m = 0; m < masters; ++m) {
      testing::AddPair(a, 1, static_cast<int16_t>(-50 - m), m);
      testing::AddPair(two, 2, static_cast<int16_t>(-20 - m), m);  // the first unencoded glyph on the right
    }
    MM_INSTANCE instance{};
    instance.coords[0] = 600;
    instance.coords[1] = 400;
    font.instances.Append(&instance, 1);
  }
  int32_t Pair(const GLYPH* left, int32_t right, int32_t master) const {
    const int32_t pair = left->FindKerningPair(right);
    return pair < 0 ? 0 : left->GetKerningValue(pair, master, nullptr);
  }
};

TEST(MmmWrite, LayoutFieldsAndSections) {
  TwoAxisFont t;
  t.font.info.versionMajor = 1000;  // three digits is all the field holds
  t.font.info.versionMinor = 2;
  const std::vector<uint8_t> f = MmmBytes(t.font, "SampleMM");
  ASSERT_FALSE(f.empty());
  MMM_FILE parsed;
  ASSERT_TRUE(ParseMmmFile(f, &parsed));
  EXPECT_EQ(LittleEndian(f, 0, 2), 263u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[76])), "999.002");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[84])), "SampleMM");
  EXPECT_EQ(LittleEndian(f, 164, 2), 0x200u) << "a weight axis";
  EXPECT_EQ(std::string(f.begin() + 202, f.begin() + 208), std::string("Sampl\0", 6)) << "5 characters";
  EXPECT_EQ(LittleEndian(f, 192, 4), 644u);
  EXPECT_LE(std::strlen(reinterpret_cast<const char*>(&f[208])), 7u) << "a Multiple Master menu name";
  EXPECT_EQ(LittleEndian(f, 320, 4), 376u);
  EXPECT_EQ(parsed.firstCode, 65);
  EXPECT_EQ(parsed.lastCode, 86);
  EXPECT_EQ(parsed.unencodedNames, (std::vector<std::string>{"a.one", "a.two"}));
  EXPECT_EQ(parsed.encodedPairs, (std::vector<std::pair<uint8_t, uint8_t>>{{65, 86}}));
  // The pair whose right glyph is the first of the list is kept.
  EXPECT_EQ(parsed.unencodedPairs, (std::vector<std::pair<uint16_t, uint16_t>>{{1, 0}}));
  ASSERT_EQ(parsed.axes.size(), 2u);
  EXPECT_EQ(parsed.axes[0].name, "Weight");
  EXPECT_EQ(parsed.axes[0].shortName, "wt");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[LittleEndian(f, 340, 4) + 8 + 66])), " wt ");
  EXPECT_EQ(parsed.axes[0].firstDesign, 200);
  EXPECT_EQ(parsed.axes[0].lastDesign, 900);
  ASSERT_EQ(parsed.axes[0].points.size(), 3u);
  // 0.5 is stored as 0x00008000 and reads back as 32768 / 65535.
  const uint32_t axisRecord = LittleEndian(f, 340, 4) + LittleEndian(f, LittleEndian(f, 340, 4), 4);
  EXPECT_EQ(LittleEndian(f, axisRecord + 108 + 8 + 4, 4), 0x00008000u);
  EXPECT_DOUBLE_EQ(parsed.axes[0].points[1].normalized, 32768.0 / 65535.0);
  ASSERT_EQ(parsed.masters.size(), 4u);
  for (int32_t m = 0; m < 4; ++m) {
    const MMM_MASTER& master = parsed.masters[static_cast<size_t>(m)];
    ASSERT_EQ(master.codeWidths.size(), 22u);
    EXPECT_EQ(master.codeWidths.front(), 500 + 10 * m);
    EXPECT_EQ(master.unencodedWidths, (std::vector<int16_t>{300, static_cast<int16_t>(300 + 5 * m)}));
    EXPECT_EQ(master.encodedPairValues, (std::vector<int16_t>{static_cast<int16_t>(-50 - m)}));
    EXPECT_EQ(master.unencodedPairValues, (std::vector<int16_t>{static_cast<int16_t>(-20 - m)}));
  }
  // The current instance, then the named one.
  ASSERT_EQ(parsed.instanceNames.size(), 2u);
  EXPECT_EQ(parsed.instanceNames[0], "200 WT 300 WD");
  EXPECT_EQ(parsed.instanceNames[1], "600 WT 400 WD");
}

TEST(MmmWrite, DesignValuesBeyondTheFieldsAreHeldToThem) {
  TwoAxisFont t;
  t.font.design->designMaps[0][2].design = -2.6e9;
  t.font.design->designMaps[1][1].design = std::nan("");
  MMM_FILE parsed;
  ASSERT_TRUE(ParseMmmFile(MmmBytes(t.font, "SampleMM"), &parsed));
  EXPECT_EQ(parsed.axes[0].lastDesign, 0) << "the low 16 bits of the most negative value";
  EXPECT_EQ(parsed.axes[1].lastDesign, 0);
}

TEST(MmmWrite, WriteReadWriteGivesTheSameFile) {
  TwoAxisFont t;
  TempFolder folder;
  const std::string path = folder.Path() + "/SampleMM.mmm";
  ASSERT_EQ(t.font.WriteMMM(path.c_str(), 0), 0);
  std::vector<uint8_t> first;
  ASSERT_TRUE(bytes::ReadWholeFile(path, &first));

  // A font of the same glyphs without widths, kerning, design or instances takes them all.
  TwoAxisFont u;
  for (GLYPH* g : {u.a, u.v, u.one, u.two}) {
    g->ClearFirstPairs();
    for (int32_t m = 0; m < 4; ++m) g->advances[m].x = 0;
  }
  u.font.instances.Clear();
  ASSERT_EQ(u.font.ReadMMM(path.c_str(), 0xF, 0), 0);
  EXPECT_EQ(u.font.design->Axes(), 2);
  EXPECT_EQ(u.font.design->Masters(), 4);
  EXPECT_EQ(u.a->advances[3].x, 530);
  EXPECT_EQ(u.two->advances[2].x, 310);
  EXPECT_EQ(u.Pair(u.a, 1, 2), -52);
  EXPECT_EQ(u.Pair(u.two, 2, 3), -23);
  ASSERT_EQ(u.font.instances.count, 2);
  EXPECT_EQ(u.font.instances.data[1].coords[0], 600);
  EXPECT_EQ(u.font.instances.data[1].coords[1], 400);
  // The file's fractions are read over 65535: the map holds 32768 / 65535 where 0.5 was.
  // With the written values back in place the font writes the same file again.
  EXPECT_DOUBLE_EQ(u.font.design->designMaps[0][1].normalized, 32768.0 / 65535.0);
  u.font.design->designMaps[0][1].normalized = 0.5;
  u.font.instances.Remove(0, 1, false);
  const std::vector<uint8_t> again = MmmBytes(u.font, "SampleMM");
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(again[i], first[i]) << "at " << i;

  TwoAxisFont none;
  delete none.font.encoding;
  none.font.encoding = nullptr;
  EXPECT_EQ(none.font.WriteMMM(path.c_str(), 0), -2);
  EXPECT_EQ(t.font.WriteMMM((folder.Path() + "/missing/x.mmm").c_str(), 0), 1);
}

TEST(MmmWrite, TheDriverWritesOnlyTheMultipleMasterFileUnlessAskedForSingleMasterFiles) {
  struct Case {
    uint32_t flags;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {0x30000, {"SampleMM.mmm"}},
      {0x32000, {"Sample00.afm", "Sample01.afm", "Sample02.afm", "Sample03.afm", "SampleMM.amm"}},
      {0x70000, {"SampleMM.afm", "SampleMM.inf", "SampleMM.pfm"}},
  };
  for (const Case& c : cases) {
    TwoAxisFont t;
    TempFolder folder;
    ASSERT_EQ(t.font.WriteMetricsFiles((folder.Path() + "/SampleMM.pfb").c_str(), c.flags, -1), 0) << c.flags;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files) << c.flags;
    if (c.flags & 0x40000) {
      std::vector<uint8_t> afm;
      ASSERT_TRUE(bytes::ReadWholeFile(folder.Path() + "/SampleMM.afm", &afm));
      // The current instance, named by its coordinates.
      EXPECT_NE(std::string(afm.begin(), afm.end()).find("FontName SampleMM_200_wt_300_wd\r\n"), std::string::npos);
    }
  }
}

TEST(AmfmWrite, MastersAreInterpolatedByMmafmAtTheirCorners) {
  if (!std::filesystem::exists("/usr/bin/mmafm")) GTEST_SKIP() << "mmafm is not installed";
  TwoAxisFont t(false);
  SetString(&t.font.info.fontName, "SampMM");
  // mmafm reads a primary font only with whole coordinates on a line of its own, which is not
  // how the file writes them: the font has none here.
  t.font.instances.Clear();
  TempFolder folder;
  const std::string amm = folder.Path() + "/SampMM.amm";
  ASSERT_EQ(t.font.WriteAMFM(amm.c_str(), 0x2000), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(bytes::ReadWholeFile(amm, &bytes));
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("\rWeight All\r"), std::string::npos);
  EXPECT_NE(text.find("\rWeightVector [1.0000 0.0000 ]\r\n"), std::string::npos) << "the first vector ends CR LF";
  const std::string masters[] = {folder.Path() + "/Samp00.afm", folder.Path() + "/Samp01.afm"};
  for (const std::string& master : masters) ASSERT_TRUE(std::filesystem::exists(master)) << master;

  // At each corner of the weight axis the instance is that master.
  for (const auto& [weight, master] : {std::pair{"200", 0}, std::pair{"900", 1}}) {
    const std::string instance = folder.Path() + "/instance.afm";
    const quill::testing::ProgramResult run = quill::testing::RunProgram(
        {"timeout", "60", "mmafm", std::string("--weight=") + weight, "-o", instance, amm, masters[0], masters[1]}, folder.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string ours = AfmLibDump(masters[master]);
    if (ours.empty()) GTEST_SKIP() << "fontTools is not installed";
    EXPECT_NE(ours.find("K A V"), std::string::npos);
    EXPECT_EQ(AfmLibDump(instance), ours) << weight;
  }
  // Without master files only the text is written.
  TempFolder alone;
  ASSERT_EQ(t.font.WriteAMFM((alone.Path() + "/SampMM.amm").c_str(), 0x6000), 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(alone.Path()), std::filesystem::directory_iterator()), 1);
}

TEST(AmfmWrite, WeightWordEncodingAndInstances) {
  TwoAxisFont t(false);
  struct Case {
    const char* axis;
    const char* weightWord;
    uint16_t charSet;
    const char* weight;
    const char* scheme;
  };
  for (const Case& c : {Case{"Weight", nullptr, 204, "Weight All", "EncodingScheme AdobeStandardEncoding"},
                        Case{"Width", "Bold", 0, "Weight Bold", "EncodingScheme AdobeStandardEncoding"},
                        Case{"Width", nullptr, 200, "Weight Roman", "EncodingScheme FontSpecific"}}) {
    std::strcpy(t.font.design->axes[0]->name, c.axis);
    SetString(&t.font.info.weightWord, c.weightWord);
    t.font.info.windowsCharSet = c.charSet;
    const std::string text = AmfmText(t.font, 0x2001);
    EXPECT_NE(text.find(std::string("\r") + c.weight + "\r"), std::string::npos) << c.weight;
    EXPECT_NE(text.find(std::string("\r") + c.scheme + "\r"), std::string::npos) << c.weight;
  }
  EXPECT_NE(AmfmText(t.font, 0x2002).find("\rStartPrimaryFonts 1\rPC 600.0 ; EndPrimaryFonts\r"), std::string::npos);
  t.font.instances.Clear();
  EXPECT_NE(AmfmText(t.font, 0x2002).find("\rStartPrimaryFonts 0\rEndPrimaryFonts\r"), std::string::npos);
}

}  // namespace
}  // namespace fontlib
