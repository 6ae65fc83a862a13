// Whole fonts from Debian's font packages, read and written by the library and judged by
// fontTools and the OpenType sanitizer.
#include <gtest/gtest.h>

#include <sstream>

#include "opentype/cff_table.h"
#include "opentype/cmap_table.h"
#include "opentype/head_table.h"
#include "opentype/metrics_tables.h"
#include "opentype/os2_table.h"
#include "opentype/name_table.h"
#include "opentype/open_type_font.h"
#include "opentype/table_factory.h"
#include "tests/opentype/test_support.h"

namespace otf {
namespace {

using testing::kPython;
using testing::RunProgram;
using RealFontsTest = testing::FactoryTest;

// Built from the source folder given by the build, so the test does not depend on the working
// directory.
const std::string kScript = std::string(QUILL_SOURCE_DIR) + "/tests/opentype/font_check.py";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kPagella = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf";
const std::string kNimbus = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

// Writes into memory and reports a failed Write as a test failure, but still answers whatever
// bytes were written.
std::vector<std::uint8_t> WriteToBytes(OpenTypeFont& font) {
  testing::MemoryStream out;
  EXPECT_TRUE(font.Write(out.stream));
  return out.Bytes();
}

// ReadRaw accepts the TrueType font as well as the two with CFF outlines, so all three files take
// this path. Each is written to the same scratch name, then compared with its source by the script
// and run through the sanitizer.
TEST_F(RealFontsTest, ReadRawThenWriteKeepsEveryTableAndPassesTheJudges) {
  testing::ScratchDir dir;
  for (const std::string& path : {kDejaVu, kPagella, kNimbus}) {
    SCOPED_TRACE(path);
    std::vector<std::uint8_t> written;
    {
      // The second argument is the mode: 0 for the source that is read, 4 for the target that is
      // written.
      IOFStream in(path.c_str(), 0);
      ASSERT_TRUE(in.Open());
      OpenTypeFont font;
      ASSERT_TRUE(font.ReadRaw(in));
      // Clears the value that came with the source, so that the adjustment in the written file has
      // to come from Write and cannot just be carried over.
      TableFactory::Instance().Get<HEADTable>(MakeTag("head"))->ZeroCheckSumAdjustment();
      std::string target = dir.Path("written.font");
      IOFStream out(target.c_str(), 4);
      ASSERT_TRUE(out.Open());
      ASSERT_TRUE(font.Write(out));
      // The programs below open the file by its path, so it has to be complete and closed by then.
      ASSERT_TRUE(out.Close());
    }
    std::string target = dir.Path("written.font");
    std::string output;
    // RunProgram answers the exit status. The collected output is shown only when the check fails.
    EXPECT_EQ(RunProgram({kPython, kScript, "compare", path, target}, &output), 0) << output;
    EXPECT_EQ(RunProgram({"ots-sanitize", target, dir.Path("sanitized.font")}, &output), 0) << output;
  }
}

// DejaVuSans is left out because Read, unlike ReadRaw, refuses the TrueType flavour. Here the cmap
// is parsed and written anew, so the comparison is between the mappings that the script prints for
// both files, not between bytes.
TEST_F(RealFontsTest, ReadThenWriteKeepsTheBestCmap) {
  testing::ScratchDir dir;
  for (const std::string& path : {kPagella, kNimbus}) {
    SCOPED_TRACE(path);
    std::string target = dir.Path("cmap.otf");
    {
      testing::MemoryStream in(testing::ReadFileBytes(path));
      OpenTypeFont font;
      ASSERT_TRUE(font.Read(in.stream));
      TableFactory& f = TableFactory::Instance();
      ASSERT_NE(f.Get<CMAPTable>(MakeTag("cmap")), nullptr);
      std::string family;
      EXPECT_TRUE(f.Get<NAMETable>(MakeTag("name"))->GetName(1, family));
      EXPECT_FALSE(family.empty());
      testing::WriteFileBytes(target, WriteToBytes(font));
    }
    std::string expected, actual;
    ASSERT_EQ(RunProgram({kPython, kScript, "cmap", path}, &expected), 0) << expected;
    ASSERT_EQ(RunProgram({kPython, kScript, "cmap", target}, &actual), 0) << actual;
    // Keeps the comparison from passing on two outputs that are equal because both are empty or
    // nearly so.
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(actual, expected);
  }
}

}  // namespace
}  // namespace otf

namespace otf {
namespace {

// A small font made wholly by the library: the header, metric, name and cmap tables and a
// CFF table of four glyphs written from charstring tokens.
TEST_F(RealFontsTest, AFontWrittenFromScratchPassesTheJudges) {
  // The tables go into the shared factory, and the font object declared next only writes them out.
  // Four glyphs is a number that maxp, hhea, hmtx and the CFF font all have to repeat.
  TableFactory& f = TableFactory::Instance();
  OpenTypeFont font;
  auto* head = dynamic_cast<HEADTable*>(f.GetTable(MakeTag("head"), true));
  head->SetUnitsPerEm(1000);
  head->SetBounds(0, 0, 500, 700);
  dynamic_cast<MAXPTable*>(f.GetTable(MakeTag("maxp"), true))->SetNumGlyphs(4);
  auto* hhea = dynamic_cast<HHEATable*>(f.GetTable(MakeTag("hhea"), true));
  hhea->SetNumberOfHMetrics(4);
  hhea->SetAscender(800);
  hhea->SetDescender(-200);
  auto* hmtx = dynamic_cast<HMTXTable*>(f.GetTable(MakeTag("hmtx"), true));
  hmtx->SetNumberOfHMetrics(4);
  for (std::uint16_t g = 0; g < 4; ++g) hmtx->SetMetric(g, 600, 0);
  auto* os2 = dynamic_cast<OS2Table*>(f.GetTable(MakeTag("OS/2"), true));
  os2->SetWeightClass(400);
  os2->SetFirstCharIndex('A');
  os2->SetLastCharIndex('C');
  auto* name = dynamic_cast<NAMETable*>(f.GetTable(MakeTag("name"), true));
  // Names are filed under the current selection, so the four texts are set once for Windows and
  // once for Macintosh.
  for (auto [platform, encoding, language] : {std::tuple{3, 1, 1033}, std::tuple{1, 0, 0}}) {
    name->SelectPlatform(std::uint16_t(platform));
    name->SelectEncoding(std::uint16_t(encoding));
    name->SelectLanguage(std::uint16_t(language));
    name->SetName(1, "Quill Test");
    name->SetName(2, "Regular");
    name->SetName(4, "Quill Test Regular");
    name->SetName(6, "QuillTest-Regular");
  }
  f.GetTable(MakeTag("post"), true);
  auto* cmap = dynamic_cast<CMAPTable*>(f.GetTable(MakeTag("cmap"), true));
  cmap->AddSubtable(3, 1, true);
  // Glyphs 1, 2 and 3 get 'A', 'B' and 'C', matching the first and last character set in OS/2.
  // Glyph 0 stays unmapped.
  for (std::uint16_t g = 1; g < 4; ++g) cmap->AddMapping(g, 'A' + g - 1u);

  auto* cff = dynamic_cast<CFFTable*>(f.GetTable(MakeTag("CFF "), true));
  auto cffFont = std::make_unique<CFFFont>("QuillTest-Regular");
  // The top dictionary is put in place before SetTopValue and SetFontBBox add entries to it.
  cffFont->SetTopDict(std::make_unique<TopDict>());
  std::int32_t sid = 0;
  // CFF dictionaries refer to strings by number: AddString stores the text and hands back its ID
  // in sid, and that ID is the operand of the full name.
  cff->AddString("Quill Test Regular", sid);
  cffFont->SetTopValue(cff::kFullName, CffDictOperand(sid, false, 0));
  cffFont->SetFontBBox(0, 0, 500, 700);
  cffFont->SetPrivateValues(cff::kBlueValues, {CffDictOperand(-15, false, 0), CffDictOperand(15, false, 0)});
  cffFont->SetPrivateValues(cff::kNominalWidthX, {CffDictOperand(600, false, 0)});
  // A charstring is fed in as a flat list of tokens. Key 0 marks an operand, and any other key
  // used here is an operator with an empty operand.
  auto number = [](std::int32_t v) { return CharstringToken{0, CffDictOperand(v, false, 0)}; };
  auto op = [](std::int32_t key) { return CharstringToken{key, {}}; };
  // Operator 21 (rmoveto) takes two operands, so the extra zero in front is read as the width.
  // Then 6 (hlineto) goes to (500, 0), 7 (vlineto) to (500, 700) and 6 again to (0, 700). The left
  // side is not drawn, since endchar (14) closes the path. That operator is also the only thing
  // here that separates one glyph from the next.
  for (std::uint16_t g = 0; g < 4; ++g) {
    // Width 600 (nominalWidthX + 0), then a 500 × 700 box from (0, 0): three lines, endchar.
    for (CharstringToken t : {number(0), number(0), number(0), op(21), number(500), op(6), number(700), op(7),
                              number(-500), op(6), op(14)}) {
      cffFont->AddToken(t);
    }
  }
  // The charset names glyphs 1 to 3 only. CFF takes glyph 0 as .notdef without listing it, hence
  // three names for four glyphs.
  for (const char* glyphName : {"A", "B", "C"}) {
    cff->AddString(glyphName, sid);
    cffFont->AddCharsetSID(sid);
  }
  cffFont->SetGlyphCount(4);
  // Ownership passes to the table and cffFont is null afterwards, so everything about the font has
  // to be set before this.
  cff->AddFont(std::move(cffFont));

  testing::ScratchDir dir;
  std::string target = dir.Path("scratch.otf");
  testing::MemoryStream out;
  ASSERT_TRUE(font.Write(out.stream));
  testing::WriteFileBytes(target, out.Bytes());
  std::string output;
  EXPECT_EQ(RunProgram({"ots-sanitize", target, dir.Path("sanitized.otf")}, &output), 0) << output;
  std::string dump = dir.Path("dump.txt");
  ASSERT_EQ(RunProgram({kPython, std::string(QUILL_SOURCE_DIR) + "/tests/opentype/t2_dump.py", "dump",
                        target, dump},
                       &output),
            0)
      << output;
  std::vector<std::uint8_t> text = testing::ReadFileBytes(dump);
  // The dump gives coordinates in 16.16 fixed point: 500 × 65536 = 32768000 and 700 × 65536 =
  // 45875200. The 80 characters cover all of glyph 0 and the start of glyph 1, enough to show that
  // the glyphs were kept apart.
  EXPECT_EQ(std::string(text.begin(), text.end()).substr(0, 80),
            "0 600: M 0 0 L 32768000 0 L 32768000 45875200 L 0 45875200 L 0 0 Z\n1 600: M 0 0 ");
}

}  // namespace
}  // namespace otf
