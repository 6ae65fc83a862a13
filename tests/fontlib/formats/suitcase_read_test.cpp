// Mac suitcases read through the library's read entry point: a suitcase built at test time
// (MacBinary, a family with metrics, kerning and a bitmap strike) with its PostScript outline
// file beside it made by t1utils' t1mac; the family's metrics reach the font read, and names
// from the suitcase never lead to files outside its folder.
#include "fontlib/formats/suitcase_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/font/name_table.h"
#include "fontlib/font/postscript_completion.h"
#include "fontlib/formats/dkf_file.h"
#include "fontlib/formats/library_read.h"
#include "fontlib/formats/t1_import.h"
#include "fontlib/formats/t1_parser.h"
#include "fontlib/glyph/glyph.h"
#include "mac/mac_suit.h"
#include "tests/fontlib/formats/recording_receiver.h"
#include "tests/mac/suitcase_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib {
namespace {

using quill::testing::RunProgram;
using quill::testing::ScratchDir;

const std::string kNimbusRoman = "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1";
constexpr std::uint32_t kNFNT = mac::FourCC("NFNT");
constexpr std::int16_t kAscent = 3686, kDescent = -922;  // 0.9 and -0.225 em in 4.12
constexpr std::int16_t kKernAV = -410;                   // about -0.1 em

// "Times.bin": family `familyID` (1024) "Times" naming the PostScript font `styleName` for style 0, with
// widths for 'A', kerning A-V, the family's ascent and descent, flags `flags` and a strike of
// 'A' at 12 pixels.
void WriteTimesSuitcase(const std::string& path, const std::string& styleName = "Times-Roman",
                        std::uint16_t flags = 0x1000, std::uint16_t familyID = 1024) {
  mac::testing::WriteSuitcaseFile(path, [&](mac::CWinSuitcase& writer, std::int32_t handle, mac::CResourceFork& fork) {
    fork.NewResource(kNFNT, 1025, mac::testing::StrikeOfA(), "Times 12");
    mac::CMacFOND family(&writer);
    family.SetID(familyID);
    family.SetName("Times");
    mac::FondHeader& header = family.GetHeader();
    header.flags = flags;
    header.firstChar = 'A';
    header.lastChar = 'V';
    header.ascent = kAscent;
    header.descent = kDescent;
    family.AddAssociation(12, 0, 1025)->flags = mac::kAssocInFile;
    family.AddWidthTable(0, std::vector<std::int16_t>('V' - 'A' + 1, 2048));
    family.AddKernTable(0, {{'A', 'V', kKernAV}});
    family.NewStyleTable(styleName);
    ASSERT_EQ(family.Write(handle), mac::kMacOk);
  });
}

bool MakeOutlineFile(const std::string& path) {
  return RunProgram({"t1mac", "-o", path, kNimbusRoman}).status == 0;
}

bool HasCallWith(const testing::RecordingReceiver& receiver, const std::string& start, const std::string& part) {
  return std::any_of(receiver.calls.begin(), receiver.calls.end(), [&](const std::string& call) {
    return call.rfind(start, 0) == 0 && call.find(part) != std::string::npos;
  });
}

TEST(SuitcaseMetrics, FamilyValuesBecomeFontUnits) {
  struct Case {
    std::int32_t value, unitsPerEm, expected;
  };
  for (const Case& c : {Case{3686, 1000, 900}, Case{3686, 2048, 1843}, Case{-410, 1000, -100}, Case{-922, 1000, -225},
                        Case{2048, 1000, 500}, Case{0, 2048, 0}}) {
    EXPECT_EQ(EmScale(c.value, c.unitsPerEm), c.expected) << c.value << " @" << c.unitsPerEm;
  }
}

TEST(SuitcaseRead, TheOutlineFileBesideTheSuitcaseOpensWithTheFamilysKerning) {
  ScratchDir dir;
  const std::string suitcase = dir.Path("Times.bin");
  WriteTimesSuitcase(suitcase);

  // Without its outline file the suitcase lists no font.
  {
    testing::ListingReceiver receiver;
    EXPECT_EQ(ReadFontFileByKind(kReadFromPath, suitcase.c_str(), 0, nullptr, &receiver), 0);
    EXPECT_TRUE(receiver.Has("BeginFileKind 17"));
    EXPECT_TRUE(receiver.listed.empty());
    EXPECT_FALSE(receiver.Has("EndFont"));
  }

  ASSERT_TRUE(MakeOutlineFile(dir.Path("TimesRom.bin")));
  testing::ListingReceiver receiver;
  EXPECT_EQ(ReadFontFileByKind(kReadFromPath, suitcase.c_str(), 0, nullptr, &receiver), 0);
  ASSERT_FALSE(receiver.listed.empty());
  EXPECT_EQ(receiver.listed[0], "Times-Roman");
  EXPECT_TRUE(receiver.Has("EndFont"));
  EXPECT_TRUE(HasCallWith(receiver, "BeginGlyph A ", ""));
  // The family's A-V pair, at the font's 1000 units per em.
  EXPECT_TRUE(HasCallWith(receiver, "AddKerningPair", " -100")) << "no family kerning";
}

TEST(SuitcaseRead, NamesLeadingOutOfTheFolderAreNotListed) {
  ScratchDir dir;
  ASSERT_EQ(RunProgram({"mkdir", dir.Path("fonts")}).status, 0);
  // "../Escape" abbreviates to "../Esc": a file there, one folder up, must not be read.
  const std::string suitcase = dir.Path("fonts/Times.bin");
  WriteTimesSuitcase(suitcase, "../Escape");
  ASSERT_TRUE(MakeOutlineFile(dir.Path("Esc.bin")));
  mac::CWinSuitcase opened(suitcase, mac::kSuitcaseReadMode);
  ASSERT_EQ(opened.Status(), 0);
  ASSERT_EQ(opened.CollectFonts(), 0);
  ASSERT_GE(opened.CountOutlineFonts(), 1);
  EXPECT_EQ(ListSuitcaseOutlineFiles(suitcase, opened).count, 0);
  EXPECT_EQ(SuitcaseOutlinePath(suitcase, "../Esc"), "");

  testing::ListingReceiver receiver;
  EXPECT_EQ(ReadFontFileByKind(kReadFromPath, suitcase.c_str(), 0, nullptr, &receiver), 0);
  EXPECT_TRUE(receiver.listed.empty());
}

TEST(SuitcaseRead, TheListHoldsFilesAndNamesInOrder) {
  ScratchDir dir;
  const std::string suitcase = dir.Path("Times.bin");
  WriteTimesSuitcase(suitcase);
  ASSERT_TRUE(MakeOutlineFile(dir.Path("TimesRom.bin")));
  mac::CWinSuitcase opened(suitcase, mac::kSuitcaseReadMode);
  ASSERT_EQ(opened.CollectFonts(), 0);
  const SuitcaseOutlineFiles list = ListSuitcaseOutlineFiles(suitcase, opened);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.fileNames[0], "TimesRom");
  EXPECT_EQ(opened.GetOutlineFont(list.positions[0])->fontName, "Times-Roman");
  EXPECT_EQ(list.namesBlock, std::string("Times-Roman") + '\0');
  EXPECT_EQ(list.total, 12);
  FONT* none = reinterpret_cast<FONT*>(1);
  EXPECT_EQ(ReadSuitcaseSfnt(opened, 1026, 0, &none, nullptr), 0);
  EXPECT_EQ(none, nullptr);
}

TEST(SuitcaseRead, TheFamilysIdStaysWithTheFontIntoItsFiles) {
  ScratchDir dir;
  const std::string suitcase = dir.Path("Times.bin");
  constexpr std::uint16_t kGreekFamily = 19000;
  WriteTimesSuitcase(suitcase, "Times-Roman", 0x1000, kGreekFamily);
  const std::string outline = dir.Path("TimesRom.bin");
  ASSERT_TRUE(MakeOutlineFile(outline));
  mac::CWinSuitcase opened(suitcase, mac::kSuitcaseReadMode);
  ASSERT_EQ(opened.CollectFonts(), 0);
  ASSERT_EQ(opened.CountOutlineFonts(), 1);
  const mac::COutlineFamilyFont& entry = *opened.GetOutlineFont(0);

  std::unique_ptr<FONT> font(ReadSuitcaseOutlineFont(outline, entry, opened, nullptr));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->info.appleFONDID, kGreekFamily);
  EXPECT_EQ(mac::ScriptOfFamilyID(font->info.appleFONDID), 6);
  const std::string written = dir.Path("Times.dkf");
  ASSERT_EQ(WriteDkfFile(font.get(), written), 0);
  FONT reread(0);
  ASSERT_TRUE(ReadDkfFile(quill::testing::ReadFileBytes(written), 1, &reread, written, nullptr));
  EXPECT_EQ(reread.info.appleFONDID, kGreekFamily);

  // A font whose family the suitcase lacks keeps the default ID.
  mac::COutlineFamilyFont orphan = entry;
  orphan.fondID = 999;
  std::unique_ptr<FONT> alone(ReadSuitcaseOutlineFont(outline, orphan, opened, nullptr));
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->info.appleFONDID, 128);
}

// The outline font read from the file, as the reader makes it.
std::unique_ptr<FONT> ReadNimbusRoman() {
  T1_PARSER parser = T1_PARSER::FromPath(kNimbusRoman);
  FONT* font = nullptr;
  Type1Reader::ImportFont(&parser, &font, T1Progress());
  return std::unique_ptr<FONT>(font);
}

GLYPH* GlyphNamed(FONT& font, const char* name) {
  int32_t index = -1;
  font.FindGlyph(name, &index, 0);
  return font.GetGlyph(index);
}

TEST(SuitcaseMetrics, KerningAscentAndDescentReachTheMaster) {
  ScratchDir dir;
  const std::string suitcase = dir.Path("Times.bin");
  WriteTimesSuitcase(suitcase, "Times-Roman", 0x9000);
  mac::CWinSuitcase opened(suitcase, mac::kSuitcaseReadMode);
  const mac::CMacFOND* family = opened.FindFamilyByID(1024);
  ASSERT_NE(family, nullptr);

  std::unique_ptr<FONT> font = ReadNimbusRoman();
  ASSERT_NE(font, nullptr);
  const int32_t widthOfA = GlyphNamed(*font, "A")->advances[0].x;
  EXPECT_EQ(ImportFamilyMetrics(*family, font.get(), 0, -1, kSuitcaseMetricsFlags), 0);
  EXPECT_EQ(font->GetMasterRecord(0)->ascender, 900);
  EXPECT_EQ(font->GetMasterRecord(0)->descender, -225);
  int32_t v = -1;
  ASSERT_TRUE(font->FindGlyph("V", &v, 0));
  const int32_t pair = GlyphNamed(*font, "A")->FindKerningPair(v);
  ASSERT_GE(pair, 0) << "no A-V pair";
  EXPECT_EQ(GlyphNamed(*font, "A")->GetKerningValue(pair, 0, nullptr), -100);
  // The opener's flags carry no width bit the record applies: widths stay the font's.
  EXPECT_EQ(GlyphNamed(*font, "A")->advances[0].x, widthOfA);

  font->ScaleToUnitsPerEm(2048, 0);
  ASSERT_EQ(font->info.unitsPerEm, 2048);
  EXPECT_EQ(ImportFamilyMetrics(*family, font.get(), 0, -1, kSuitcaseMetricsFlags), 0);
  EXPECT_EQ(font->GetMasterRecord(0)->ascender, 1843);

  // Widths asked for always: the family's 0.5 em reaches the glyph.
  FONTMETRICS record;
  record.FillFromFont(font.get(), nullptr, 0, nullptr);
  EXPECT_EQ(ImportWidthsAndKerning(*family, record, 0, 0, 0x3), 0x10u);
  EXPECT_EQ(ImportWidthsAndKerning(*family, record, 0, 0, 0x4), 0x20u);
  EXPECT_EQ(ImportWidthsAndKerning(*family, record, 1, 0, 0x3), 0u);
}

TEST(SuitcaseBitmaps, HeldStrikesBecomeGlyphBitmapsRowsBottomUp) {
  // Strike codes reach glyphs through their characters' names, as the program has them.
  struct LibraryScope {
    LibraryScope() { InitLibrary(QUILL_STANDARD_NAM); }
    ~LibraryScope() { ShutdownLibrary(); }
  } library_scope;
  ScratchDir dir;
  const std::string suitcase = dir.Path("Times.bin");
  WriteTimesSuitcase(suitcase);
  std::unique_ptr<FONT> font = ReadNimbusRoman();
  ASSERT_NE(font, nullptr);
  FinishPostScriptFont(font.get());

  // As the program reads families, strike data is not held: nothing is imported.
  mac::CWinSuitcase plain(suitcase, mac::kSuitcaseReadMode);
  EXPECT_EQ(ImportSuitcaseBitmaps(plain, font.get(), 1024, 0), 1);
  GLYPH* a = GlyphNamed(*font, "A");
  EXPECT_EQ(a->strikes.count, 0);
  EXPECT_EQ(ImportSuitcaseBitmaps(plain, font.get(), 999, 0), 0);

  mac::CWinSuitcase holding;
  holding.SetReadSwitches({true, false, false});
  ASSERT_EQ(holding.OpenPath(suitcase, mac::kSuitcaseReadMode), 0);
  ASSERT_EQ(holding.LoadFamilies(), 0);
  EXPECT_EQ(ImportSuitcaseBitmaps(holding, font.get(), 1024, 1), 1);  // another style
  EXPECT_EQ(a->strikes.count, 0);
  EXPECT_EQ(ImportSuitcaseBitmaps(holding, font.get(), 1024, 0), 1);
  ASSERT_EQ(a->strikes.count, 1);
  const GLYPH_BITMAP& strike = a->strikes.data[0];
  EXPECT_EQ(strike.size, 12);
  EXPECT_EQ(strike.advance.x, 5);
  EXPECT_EQ(strike.offset.x, 0);  // offset 1 with the strike's kernMax of -1
  EXPECT_EQ(strike.offset.y, -1);
  ASSERT_NE(strike.image, nullptr);
  ASSERT_EQ(strike.image->width, 3);
  ASSERT_EQ(strike.image->height, 3);
  // Strike rows top first: #.#, .#., ###; the image's row 0 is the bottom one.
  EXPECT_EQ(strike.image->data[0] & 0xE0, 0xE0);
  EXPECT_EQ(strike.image->data[strike.image->rowBytes] & 0xE0, 0x40);
  EXPECT_EQ(strike.image->data[2 * strike.image->rowBytes] & 0xE0, 0xA0);
}

}  // namespace
}  // namespace fontlib
