// Suitcases: family IDs and scripts, the collected list of outline fonts, the resource
// operations of a suitcase kept in a MacBinary file, the search for outline files beside it
// (never outside its folder), and the splitting of style-linked families.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "mac/fond.h"
#include "mac/mac_script_tables.h"
#include "mac/mac_suit.h"
#include "mac/win_suitcase.h"
#include "tests/mac/resource_types.h"
#include "tests/mac/suitcase_fixture.h"
#include "tests/support/test_files.h"

namespace mac {
namespace {

using quill::testing::ScratchDir;
using quill::testing::WriteFileBytes;
using testing::WriteSuitcaseFile;


// Script blocks are 512 IDs wide from 16384: 16895 is the last of script 1 and 16896 the first of
// script 2. IDs below 16384 or from 32768 up belong to script 0. A range's low end skips the first
// 16 IDs of its block, and its high end is the first ID of the next block.
TEST(FamilyIDs, ScriptsAndRanges) {
  struct Case {
    std::uint16_t id;
    int script;
  };
  for (const Case& c : {Case{0, 0}, Case{16383, 0}, Case{16384, 1}, Case{16895, 1}, Case{16896, 2}, Case{32768, 0},
                        Case{65535, 0}}) {
    EXPECT_EQ(ScriptOfFamilyID(c.id), c.script) << c.id;
  }
  EXPECT_EQ(FamilyIDRange(0).low, 1024);
  EXPECT_EQ(FamilyIDRange(0).high, 16384);
  EXPECT_EQ(FamilyIDRange(1).low, 16400);
  EXPECT_EQ(FamilyIDRange(1).high, 16896);
  std::srand(7);
  for (int i = 0; i < 200; ++i) {
    const std::uint16_t id = RandomFamilyID(2, true);
    // Script 2 starts at 16896, and 16 more gives 16912. The upper bound below works out as 432 /
    // 2 + 1 = 217 above that, so IDs stay under 17129.
    EXPECT_GE(id, 16912);
    // r is below 2^15, so the ID lies in the lower half of the range (less the reserve).
    EXPECT_LT(id, 16912 + (17408 - 64 - 16912) / 2 + 1);
    EXPECT_EQ(ScriptOfFamilyID(id), 2);
  }
  // The underscore belongs to the suffix, and the first one counts, not the last.
  EXPECT_EQ(SuffixFromUnderscore("Times_Bold_12"), "_Bold_12");
  EXPECT_EQ(SuffixFromUnderscore("Times"), "");
}

// The family name is made from the ID, "F301" for 301, so a collected record shows which family it
// was taken from. Callers pass sfntID 0 for PostScript fonts, which are told apart by name.
std::unique_ptr<COutlineFamilyFont> Outline(bool postScript, const std::string& name, std::uint16_t style,
                                            std::uint16_t fondID, std::uint16_t sfntID) {
  auto font = std::make_unique<COutlineFamilyFont>();
  font->postScript = postScript ? 1 : 0;
  font->fontName = name;
  font->style = style;
  font->fondID = fondID;
  font->fondName = "F" + std::to_string(fondID);
  font->sfntID = sfntID;
  return font;
}

// The family is made over the suit but not yet part of it; the caller fills it and hands it over
// with AddFamily.
std::unique_ptr<CMacFOND> Family(CMacSuit& suit, std::uint16_t id, const std::string& name) {
  auto family = std::make_unique<CMacFOND>(&suit);
  family->SetID(id);
  family->SetName(name);
  return family;
}

TEST(CollectFonts, OneRecordPerFontCarryingItsGreatestStyle) {
  CMacSuit suit;
  // An empty suit has nothing to collect, which is reported as -1. The same TEXT query that gives
  // 0 here gives -1 further down, once the suit has families.
  EXPECT_EQ(suit.CollectFonts(), -1);
  EXPECT_EQ(suit.CheckResourceID(FourCC("TEXT"), 1), 0);

  auto a = Family(suit, 300, "Alpha");
  a->AddOutlineFont(Outline(false, "Alpha", 0, 300, 500));
  a->AddOutlineFont(Outline(true, "Alpha-Bold", 1, 300, 0));
  auto b = Family(suit, 301, "Beta");
  b->AddOutlineFont(Outline(false, "Alpha", 2, 301, 500));    // the same sfnt, greater style
  b->AddOutlineFont(Outline(true, "Alpha-Bolder", 0, 301, 0));  // the same outline file
  b->AddOutlineFont(Outline(true, "Beta-Italic", 2, 301, 0));
  auto m = Family(suit, 302, "%MAlpha");
  suit.AddFamily(std::move(a));
  suit.AddFamily(std::move(b));
  suit.AddFamily(std::move(m));

  ASSERT_EQ(suit.CollectFonts(), 0);
  // Beta (three outline fonts) first, then Alpha; "%M" goes before neither of them, which
  // have more outline fonts.
  ASSERT_EQ(suit.CountOutlineFonts(), 3);
  // Beta is visited first and brings sfnt 500 with style 2. Alpha's style 0 for the same sfnt is
  // not greater, so the record stays Beta's.
  const COutlineFamilyFont* sfnt = suit.GetOutlineFont(0);
  EXPECT_EQ(sfnt->postScript, 0);
  EXPECT_EQ(sfnt->style, 2);
  EXPECT_EQ(sfnt->fondID, 301);
  EXPECT_EQ(sfnt->fondName, "F301");
  // A merged record can mix its sources: the name stays that of the first font met, Beta's
  // "Alpha-Bolder", while style and family ID come from Alpha's "Alpha-Bold", whose style 1 beats
  // 0.
  EXPECT_EQ(suit.GetOutlineFont(1)->fontName, "Alpha-Bolder");
  EXPECT_EQ(suit.GetOutlineFont(1)->style, 1);  // from Alpha, whose style is greater
  EXPECT_EQ(suit.GetOutlineFont(1)->fondID, 300);
  EXPECT_EQ(suit.GetOutlineFont(2)->fontName, "Beta-Italic");
  // PostScript fonts match by the shortened outline file name, five letters of the first word and
  // three of the next. "Alpha-Boldest" gives AlphaBol like the two fonts above. An sfnt matches by
  // its ID, and 501 was not added.
  EXPECT_TRUE(suit.HasOutlineFont(true, "Alpha-Boldest", 0));
  EXPECT_FALSE(suit.HasOutlineFont(false, "", 501));

  EXPECT_EQ(suit.CheckResourceID(FourCC("FOND"), 301), kMacIdInUse);
  EXPECT_EQ(suit.CheckResourceID(FourCC("FOND"), 303), 0);
  EXPECT_EQ(suit.CheckResourceID(FourCC("TEXT"), 1), -1);
  EXPECT_EQ(suit.FindFamilyByName("Beta")->GetID(), 301);
  EXPECT_EQ(suit.FindFamilyByID(302)->GetName(), "%MAlpha");
  EXPECT_EQ(suit.FindFamilyByID(999), nullptr);
}

TEST(CollectFonts, PercentMFamiliesGoFirstAmongEquals) {
  CMacSuit suit;
  suit.AddFamily(Family(suit, 1, "Plain"));
  suit.AddFamily(Family(suit, 2, "%MPlain"));
  // One outline font each keeps the counts equal, so that the "%M" prefix alone moves the second
  // family ahead of the first.
  suit.GetFamily(0)->AddOutlineFont(Outline(true, "Plain-One", 0, 1, 0));
  suit.GetFamily(1)->AddOutlineFont(Outline(true, "Marked-One", 0, 2, 0));
  ASSERT_EQ(suit.CollectFonts(), 0);
  ASSERT_EQ(suit.CountOutlineFonts(), 2);
  EXPECT_EQ(suit.GetOutlineFont(0)->fontName, "Marked-One");
}

// A suitcase file with one family (ID 1024, "Times", PostScript base "Times-Roman", a strike
// of 'A' at 12 pixels, an 'sfnt' member) and a resource of another type.
void WriteTimes(const std::string& path) {
  WriteSuitcaseFile(path, [](CWinSuitcase& writer, std::int32_t handle, CResourceFork& fork) {
    // These go straight into the fork, and the associations below must name the same IDs. Their
    // in-file flag marks members that are already stored, so writing the family adds the FOND and
    // leaves them in place.
    fork.NewResource(kNFNT, 1025, testing::StrikeOfA(), "Times 12");
    fork.NewResource(kSfnt, 1026, {0, 1, 0, 0}, "Times");
    fork.NewResource(FourCC("TEXT"), 128, {'h', 'i'}, "note");
    CMacFOND family(&writer);
    family.SetID(1024);
    family.SetName("Times");
    family.GetHeader().firstChar = 'A';
    family.GetHeader().lastChar = 'A';
    family.AddAssociation(12, 0, 1025)->flags = kAssocInFile;
    // Size 0 marks an outline member rather than a strike; the entry before it is the 12-pixel
    // strike.
    family.AddAssociation(0, 0, 1026)->flags = kAssocInFile;
    family.NewStyleTable("Times-Roman");
    ASSERT_EQ(family.Write(handle), kMacOk);
  });
}

TEST(WinSuitcase, OpensAMacBinarySuitcaseAndServesItsResources) {
  ScratchDir dir;
  const std::string path = dir.Path("Times.bin");
  WriteTimes(path);

  CWinSuitcase suitcase(path, kSuitcaseReadMode);
  ASSERT_EQ(suitcase.Status(), 0);
  ASSERT_EQ(suitcase.CountFamilies(), 1);
  const CMacFOND* family = suitcase.GetFamily(0);
  EXPECT_EQ(family->GetID(), 1024);
  EXPECT_EQ(family->GetName(), "Times");
  ASSERT_EQ(suitcase.CollectFonts(), 0);
  // Names are gathered and searched because the order of the sfnt and PostScript records does not
  // matter here.
  std::vector<std::string> names;
  for (std::int16_t i = 0; i < suitcase.CountOutlineFonts(); ++i) names.push_back(suitcase.GetOutlineFont(i)->fontName);
  EXPECT_NE(std::find(names.begin(), names.end(), "Times-Roman"), names.end());

  EXPECT_EQ(suitcase.CountResourcesOfType(kNFNT), 1);
  // NFNT, sfnt and TEXT were added directly; the written family supplies FOND as the fourth type.
  EXPECT_EQ(suitcase.CountResourceTypes(), 4);
  std::vector<std::uint8_t> data;
  std::uint16_t id = 0;
  ASSERT_EQ(suitcase.ResourceAt(FourCC("TEXT"), 0, data, id), 0);
  EXPECT_EQ(id, 128);
  EXPECT_EQ(data, (std::vector<std::uint8_t>{'h', 'i'}));
  // Indexes start at 0, so 1 is already past the single TEXT resource.
  EXPECT_EQ(suitcase.ResourceAt(FourCC("TEXT"), 1, data, id), kMacNotFound);
  EXPECT_EQ(suitcase.LoadResource(kNFNT, 1025, data), 0);
  EXPECT_EQ(data, testing::StrikeOfA());
  std::string name;
  std::uint16_t attributes = 0;
  EXPECT_EQ(suitcase.GetResourceInfo(kNFNT, 1025, name, attributes), 0);
  EXPECT_EQ(name, "Times 12");
  EXPECT_EQ(suitcase.SetResourceInfo(kNFNT, 1025, "Renamed", 0x20), 0);
  // Reads the record again to see that both the name and the attributes were changed, not merely
  // accepted.
  EXPECT_EQ(suitcase.GetResourceInfo(kNFNT, 1025, name, attributes), 0);
  EXPECT_EQ(name, "Renamed");
  EXPECT_EQ(attributes, 0x20);
  EXPECT_EQ(suitcase.GetResourceInfo(kNFNT, 7, name, attributes), kMacNotFound);
  // Deleting an absent resource gives -1, whereas asking for its information gives kMacNotFound.
  EXPECT_EQ(suitcase.DeleteResource(kNFNT, 7), -1);
  // The only NFNT has ID 1025, but 1026 is taken by the sfnt, so the answer is 1027: IDs of other
  // types count too.
  EXPECT_EQ(suitcase.NextFreeID(kNFNT), 1027);
  EXPECT_EQ(suitcase.NotSupported3(0, 0, 0), kMacNotFound);

  // The copy has the families and records, without the file's fork.
  CWinSuitcase copy(suitcase);
  EXPECT_EQ(copy.CountFamilies(), 1);
  EXPECT_EQ(copy.CountOutlineFonts(), suitcase.CountOutlineFonts());
  EXPECT_EQ(copy.CountResourcesOfType(kNFNT), 0);

  // Bitmap data is held only when the reading switches ask for it.
  EXPECT_TRUE(family->FindAssociation(1025, false)->fNFNT.empty());
  // Opening is done in steps here because the switches have to be set before the families are
  // loaded; the constructor that takes a path has loaded them by the time it returns.
  CWinSuitcase holding;
  holding.SetReadSwitches({true, false, false});
  ASSERT_EQ(holding.OpenPath(path, kSuitcaseReadMode), 0);
  ASSERT_EQ(holding.LoadFamilies(), 0);
  EXPECT_EQ(holding.GetFamily(0)->FindAssociation(1025, false)->fNFNT, testing::StrikeOfA());
}

TEST(WinSuitcase, FilesThatAreNoSuitcaseGiveStatusMinusOne) {
  ScratchDir dir;
  // 300 bytes are more than the 128 of a MacBinary header, so the file cannot be refused merely
  // for being shorter than one.
  WriteFileBytes(dir.Path("text.bin"), std::vector<std::uint8_t>(300, 'x'));
  EXPECT_EQ(CWinSuitcase(dir.Path("text.bin"), kSuitcaseReadMode).Status(), -1);
  EXPECT_EQ(CWinSuitcase(dir.Path("missing.bin"), kSuitcaseReadMode).Status(), -1);
  EXPECT_EQ(OpenFileMode(-32768), 33);
  EXPECT_EQ(OpenFileMode(-31999), 34);
  EXPECT_EQ(OpenFileMode(-31998), 35);
  EXPECT_EQ(OpenFileMode(0), 32);
}

void WriteOutlineFile(const std::string& path, bool withPost) {
  CMacFile file;
  file.Create(path, FourCC("ZTDK"), FourCC("LWFN"));
  auto* fork = static_cast<CResourceFork*>(file.NewResourceFork(false));
  // Both variants carry the same ID and bytes and differ only in resource type, so a different
  // search result can come only from the missing 'POST'.
  fork->NewResource(withPost ? kPOST : FourCC("TEXT"), 501, {1, 0, '%', '!'}, "");
  ASSERT_TRUE(file.Close());
}

TEST(WinSuitcase, OutlineFilesAreFoundBesideTheSuitcaseOnly) {
  ScratchDir dir;
  const std::string path = dir.Path("Times.bin");
  WriteTimes(path);
  CWinSuitcase suitcase(path, kSuitcaseReadMode);
  ASSERT_EQ(suitcase.Status(), 0);
  // The same name is asked for before and after the file is made, which shows that the later 1
  // comes from that file.
  EXPECT_EQ(suitcase.FindOutlineFile("TimesRom"), 0);
  WriteOutlineFile(dir.Path("TimesRom.hqx"), true);
  EXPECT_EQ(suitcase.FindOutlineFile("TimesRom"), 1);  // the last extension tried
  WriteOutlineFile(dir.Path("TimesBol.bin"), false);
  EXPECT_EQ(suitcase.FindOutlineFile("TimesBol"), 0);  // no 'POST' resource

  // A name from the suitcase never reaches a file outside its folder.
  ASSERT_EQ(std::system(("mkdir -p '" + dir.Path("inner") + "'").c_str()), 0);
  // This file is a valid outline file one folder up, so "../Outside" would find it if the name
  // were simply joined to the folder. The 0 expected below therefore means the name itself was
  // refused.
  WriteOutlineFile(dir.Path("Outside.bin"), true);
  CWinSuitcase inner;
  WriteTimes(dir.Path("inner/Times.bin"));
  ASSERT_EQ(inner.OpenPath(dir.Path("inner/Times.bin"), kSuitcaseReadMode), 0);
  EXPECT_EQ(inner.FindOutlineFile("../Outside"), 0);
  // Covers the empty name, the dot names, both kinds of separator and a control character.
  // "..Outside" has no separator and is still refused for its leading dots.
  for (const char* name : {"", ".", "..", "../Outside", "a/b", "a\\b", "..Outside", "bad\nname"})
    EXPECT_FALSE(IsSafeOutlineFileName(name)) << name;
  EXPECT_TRUE(IsSafeOutlineFileName("TimesRom"));

  // The extension starts at the last dot, so "Mac.Times" keeps its own. The folder keeps its
  // closing slash and the extension its dot, so the three parts join back into the path.
  const SuitcasePathParts parts = SplitSuitcasePath("/fonts/Mac.Times.bin");
  EXPECT_EQ(parts.folder, "/fonts/");
  EXPECT_EQ(parts.name, "Mac.Times");
  EXPECT_EQ(parts.extension, ".bin");
  EXPECT_EQ(SplitSuitcasePath("Times").extension, "");
}

TEST(SplitStyleFamilies, EachStyleBecomesAFamilyOfItsOwn) {
  CMacSuit suit;
  auto family = Family(suit, 500, "%Fam_X");
  CFONDStyleTable* table = family->NewStyleTable("Fam");
  // Style name strings are numbered from 1 with the base name "Fam" first, so index 2 is the first
  // suffix entry. Its byte 3 points on to string 3, "-Bold", and bold becomes "Fam-Bold".
  table->indexes[1] = 2;
  table->suffixes = {"\x03", "-Bold"};
  // The map is built from indexes and suffixes, so this has to follow both assignments.
  table->BuildStyleMap();
  // Widths, kerning and strike are filed under style 1. After the split they must turn up under
  // style 0, since the bold family holds bold as its plain style.
  family->AddWidthTable(1, {10, 20});
  family->AddKernTable(1, {{'A', 'V', -30}});
  family->AddAssociation(12, 1, 600)->flags = kAssocInFile;
  suit.AddFamily(std::move(family));
  ASSERT_EQ(suit.SplitStyleFamilies(true), 0);
  ASSERT_EQ(suit.CountFamilies(), 2);
  EXPECT_EQ(suit.GetFamily(0)->GetName(), "%MFam_X");
  const CMacFOND* bold = suit.GetFamily(1);
  // The plain style stays in family 500 and the new family gets the next ID. Its name is "%M", the
  // base "Fam", the shortened style "Bol" and the old name's suffix "_X".
  EXPECT_EQ(bold->GetID(), 501);
  EXPECT_EQ(bold->GetName(), "%MFamBol_X");
  ASSERT_NE(bold->FindWidthTable(0), nullptr);
  EXPECT_EQ(bold->FindWidthTable(0)->widths, (std::vector<std::int16_t>{10, 20}));
  EXPECT_EQ(bold->FindKernTable(0)->pairs[0].value, -30);
  const CFONDAssocItem* strike = bold->FindAssociationBySizeStyle(0, 12);
  ASSERT_NE(strike, nullptr);
  EXPECT_EQ(strike->flags, 0x12u);
  ASSERT_NE(bold->GetStyleTable()->GetStyleName(0), nullptr);
  EXPECT_EQ(*bold->GetStyleTable()->GetStyleName(0), "Fam-Bold");
}

TEST(ScriptTables, TellingRows) {
  struct Case {
    int script, code;
    std::uint16_t value;
  };
  // Values are indexed by the byte code. Consecutive runs are checked at their ends: script 1 goes
  // from 0xA1 to 0xDF, 62 steps, and so from U+FF61 to U+FF9F.
  const Case cases[] = {
      {0, 0x41, 0x41},    {0, 0x80, 0x00C4}, {0, 0xA5, 0x2022}, {0, 0xDB, 0x20AC}, {0, 0xF0, 0xF8FF},
      {0, 0xFF, 0x02C7},  {1, 0x5C, 0x00A5}, {1, 0xA1, 0xFF61}, {1, 0xDF, 0xFF9F}, {1, 0x81, kNoCharacter},
      {2, 0x83, 0x0083},  {25, 0xFF, 0x2026}, {3, 0x81, 0x20A9}, {3, 0x84, kNoCharacter}, {4, 0x30, 0x0660},
      {4, 0x20, kNoCharacter}, {4, 0x8B, 0x06BA}, {4, 0xC1, 0x0621}, {5, 0x26, 0x26}, {5, 0x30, kNoCharacter},
      {5, 0xE0, 0x05D0},  {5, 0xFB, kNoCharacter}, {6, 0x81, 0x00B9}, {6, 0xFF, 0xF8A0}, {7, 0x80, 0x0410},
      {7, 0xEF, 0x043F},  {7, 0xFF, 0x20AC}, {29, 0x81, 0x0100}, {29, 0xFF, 0x02C7},
      // Right-to-left display forms, and Arabic's upper digits, have no character; the
      // script's own signs keep theirs.
      {4, 0x81, kNoCharacter}, {4, 0xB0, kNoCharacter}, {4, 0xC0, kNoCharacter}, {4, 0xA5, 0x066A},
      {4, 0xAC, 0x060C}, {4, 0xFF, 0x06D2}, {5, 0x81, kNoCharacter}, {5, 0xD0, kNoCharacter},
      {5, 0xDE, kNoCharacter}, {5, 0xA6, 0x20AA}, {5, 0xC2, 0xF89B}, {5, 0xCB, 0x05B8},
  };
  for (const Case& c : cases) {
    const ScriptCodeTable* table = MacScriptCodeTable(c.script);
    // A missing table ends the test here, before the dereference on the next line.
    ASSERT_NE(table, nullptr) << c.script;
    EXPECT_EQ((*table)[std::size_t(c.code)], c.value) << c.script << " " << c.code;
  }
  EXPECT_EQ(MacScriptCodeTable(8), nullptr);
}

TEST(ScriptTables, UpperHalvesLeaveTheirCountUnmappedAndNoCharacterTwice) {
  struct Case {
    int script, unmappedUpper;
  };
  for (const Case& c : {Case{0, 0}, Case{6, 0}, Case{7, 0}, Case{29, 0}, Case{4, 42}, Case{5, 48}}) {
    const ScriptCodeTable& table = *MacScriptCodeTable(c.script);
    // Counts from 0x80 up only, because a lower half can have gaps of its own, such as script 4 at
    // 0x20.
    EXPECT_EQ(std::count(table.begin() + 0x80, table.end(), kNoCharacter), c.unmappedUpper) << c.script;
  }
  // A character under two codes would give its glyph two bitmaps of one strike.
  for (int script : {0, 1, 2, 3, 4, 5, 6, 7, 25, 29}) {
    // A fresh set for each script: two scripts may share a character, but one table may not hold
    // it twice.
    std::set<std::uint16_t> seen;
    for (std::uint16_t value : *MacScriptCodeTable(script)) {
      // The no-character mark may repeat within a table, so it is left out; otherwise the second
      // gap would count as a duplicate.
      if (value == kNoCharacter) continue;
      EXPECT_TRUE(seen.insert(value).second) << script << " U+" << std::hex << value;
    }
  }
}

}  // namespace
}  // namespace mac
