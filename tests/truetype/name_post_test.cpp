#include <gtest/gtest.h>

#include <string>

#include "tests/truetype/test_support.h"
#include "bytes/reader.h"
#include "bytes/writer.h"
#include "truetype/glyf_table.h"
#include "truetype/name_table.h"
#include "truetype/post_table.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_glyph.h"

namespace truetype {
namespace {

using testing::BuildSfnt;
using testing::LoadFromBytes;
using testing::PutU16;
using testing::PutU32;
using testing::SaveToBytes;

std::vector<uint8_t> SavedTable(TTF_TABLE& table) {
  TTF_FILE_RAM out(256);
  table.SetState(kTTChanged);
  table.SaveTo(&out);
  return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetLength());
}

TEST(NameTable, EncodesByPlatform) {
  struct Case {
    uint16_t platform, encoding, language;
    const char* utf8;
    std::string stored;
  } cases[] = {
      {3, 1, 0x409, "Ab", std::string("\0A\0b", 4)},
      {0, 3, 0, "\xC3\xA9", std::string("\0\xE9", 2)},
      {1, 0, 0, "Ab", "Ab"},
      {1, 0, 0, "\xC3\xA9t\xC3\xA9", "\x8Et\x8E"},
      {1, 1, 11, "\xE6\x97\xA5", "?"},  // the record's encoding does not choose a code page
  };
  for (const Case& c : cases) {
    TTF font;
    nameTABLE* name = font.GetName();
    name->SetName(c.platform, c.encoding, c.language, 1, c.utf8);
    const auto bytes = SavedTable(*name);
    bytes::Reader r(bytes.data(), bytes.size());
    EXPECT_EQ(r.U16(), 0);
    EXPECT_EQ(r.U16(), 1);
    EXPECT_EQ(r.U16(), 18);
    r.Skip(8);
    EXPECT_EQ(r.U16(), c.stored.size()) << c.utf8;
    EXPECT_EQ(r.U16(), 0);
    EXPECT_EQ(std::string(bytes.begin() + 18, bytes.end()), c.stored) << c.utf8;
  }
}

TEST(NameTable, SortsRecordsAndReplacesEqualIds) {
  TTF font;
  nameTABLE* name = font.GetName();
  name->SetName(3, 1, 0x409, 4, "Full");
  name->SetName(1, 0, 0, 1, "Family");
  name->SetName(3, 1, 0x409, 4, "Full Name");
  EXPECT_EQ(name->GetRecordCount(), 2);
  const auto bytes = SavedTable(*name);
  bytes::Reader r(bytes.data(), bytes.size());
  r.Skip(6);
  EXPECT_EQ(r.U16(), 1);  // Macintosh first
  r.Skip(10);
  EXPECT_EQ(r.U16(), 3);
  EXPECT_STREQ(name->GetNameBytes(4, 3), "Full Name");
  EXPECT_EQ(std::u16string(name->GetNameText(1, 1)), u"Family");
  EXPECT_EQ(name->GetNameBytesForLanguage(0x40C, 4, 3), nullptr);
  EXPECT_STREQ(name->GetNameBytesExact(1, 0, 0, 1), "Family");
  name->DeleteRecords(3, -1, -1, -1);
  EXPECT_EQ(name->GetRecordCount(), 1);
  EXPECT_EQ(name->GetNameBytes(4, 3), nullptr);
}

TEST(NameTable, ReadsRecordsAndSkipsUnknownPlatforms) {
  std::vector<uint8_t> t;
  PutU16(t, 0), PutU16(t, 3), PutU16(t, 6 + 36);
  const uint16_t records[3][6] = {{3, 1, 0x409, 1, 4, 0}, {17, 0, 0, 1, 2, 4}, {1, 0, 0, 2, 2, 4}};
  for (const auto& rec : records)
    for (uint16_t v : rec) PutU16(t, v);
  for (uint8_t b : {0x00, 0x41, 0x00, 0xE9, 0x8E, 0x21}) t.push_back(b);
  std::vector<uint8_t> maxp;
  PutU32(maxp, 0x00005000), PutU16(maxp, 0);
  auto f = LoadFromBytes(BuildSfnt({{"maxp", maxp}, {"name", t}}));
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  nameTABLE* name = f.font->GetName();
  ASSERT_EQ(name->GetRecordCount(), 2);
  EXPECT_STREQ(name->GetNameBytes(1, 3), "A\xC3\xA9");
  EXPECT_STREQ(name->GetNameBytes(2, 1), "\xC3\xA9!");
  EXPECT_EQ(name->GetRecord(1)->GetState(), kTTRead);
}

TEST(NameTable, HostileCountsAndOffsets) {
  std::vector<uint8_t> maxp;
  PutU32(maxp, 0x00005000), PutU16(maxp, 0);
  {
    std::vector<uint8_t> t;
    PutU16(t, 0), PutU16(t, 5000), PutU16(t, 6);
    auto f = LoadFromBytes(BuildSfnt({{"maxp", maxp}, {"name", t}}));
    EXPECT_EQ(f.font->GetName()->GetError(), kTTReadFailure);
  }
  {
    std::vector<uint8_t> t;
    PutU16(t, 0), PutU16(t, 1), PutU16(t, 0xFFF0);
    for (uint16_t v : {3, 1, 0x409, 1, 0xFFFF, 0xFFF0}) PutU16(t, v);
    auto f = LoadFromBytes(BuildSfnt({{"maxp", maxp}, {"name", t}}));
    ASSERT_EQ(f.font->GetError(), kTTNoError);
    EXPECT_STREQ(f.font->GetName()->GetNameBytes(1, 3), "");
  }
}

TEST(NameTable, StringsOutsideTheTableAreReportedAsDamage) {
  std::vector<uint8_t> maxp;
  PutU32(maxp, 0x00005000), PutU16(maxp, 0);
  // One record inside the storage ("Ab"), then one whose offset, and one whose storage offset,
  // lie past the table's end.
  const struct {
    const char* what;
    uint16_t storage, offset, length;
    bool damaged;
  } cases[] = {
      {"inside", 18, 0, 2, false},
      {"empty string anywhere", 18, 0x7000, 0, false},
      {"record offset past the table", 18, 0x7000, 2, true},
      {"storage past the table", 0x7000, 0, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> t;
    PutU16(t, 0), PutU16(t, 1), PutU16(t, c.storage);
    for (uint16_t v : {uint16_t(1), uint16_t(0), uint16_t(0), uint16_t(1), c.length, c.offset}) PutU16(t, v);
    t.push_back('A'), t.push_back('b');
    auto f = LoadFromBytes(BuildSfnt({{"maxp", maxp}, {"name", t}}));
    ASSERT_EQ(f.font->GetError(), kTTNoError);
    EXPECT_EQ((f.font->GetDamage() & kTTDamageNameStrings) != 0, c.damaged);
    // A damaged font is not saved until its repairs are accepted.
    TTF_FILE_RAM out(4096);
    EXPECT_EQ(f.font->SaveTo(&out), c.damaged ? 0 : 1);
    if (!c.damaged) continue;
    EXPECT_EQ(f.font->GetError(), kTTDamaged);
    f.font->AcceptRepairs();
    EXPECT_EQ(f.font->SaveTo(&out), 1);
  }
}

TEST(NameTable, StringsBeyondTheOffsetLimitCannotBeWritten) {
  TTF font;
  const std::string big(20000, 'x');
  for (uint16_t id = 0; id < 5; ++id) font.GetName()->SetName(1, 0, 0, id, big.c_str());
  TTF_FILE_RAM out(256);
  EXPECT_THROW(font.GetName()->SaveTo(&out), NameTableTooLarge);
}

TEST(NameTable, SuffixesFamilyFullAndPostScriptNames) {
  TTF font;
  nameTABLE* name = font.GetName();
  name->SetName(3, 1, 0x409, 1, "Sample");
  name->SetName(3, 1, 0x409, 4, "Sample Bold");
  name->SetName(3, 1, 0x409, 6, "Sample-Bold");
  name->SetName(3, 1, 0x409, 2, "Bold");
  name->AddSuffixToNames(" Alt 2");
  EXPECT_STREQ(name->GetNameBytes(1, 3), "Sample Alt 2");
  EXPECT_STREQ(name->GetNameBytes(4, 3), "Sample Alt 2 Bold");
  EXPECT_STREQ(name->GetNameBytes(6, 3), "Sample-BoldAlt2");
  EXPECT_STREQ(name->GetNameBytes(2, 3), "Bold");
  name->SetName(3, 1, 0x409, 1, "Sample-X");
  name->AddSuffixToNames("-X");  // already carried: nothing changes
  EXPECT_STREQ(name->GetNameBytes(1, 3), "Sample-X");
}

class PostTable : public ::testing::Test {
 protected:
  void Name(std::initializer_list<const char*> names) {
    font.GetGlyf()->SetState(kTTChanged);
    for (const char* n : names) font.GetGlyf()->AddNewGlyph(kGlyphEmpty, 0, 0, 0, 0)->SetName(n);
  }
  TTF font;
};

TEST_F(PostTable, StoresOnlyNamesOutsideTheStandardOrder) {
  Name({".notdef", "A", "Euro"});
  const auto bytes = SavedTable(*font.GetPost());
  bytes::Reader r(bytes.data(), bytes.size());
  EXPECT_EQ(r.U32(), 0x00020000u);
  r.Seek(32);
  EXPECT_EQ(r.U16(), 3);
  EXPECT_EQ(r.U16(), 0);
  EXPECT_EQ(r.U16(), 36);
  EXPECT_EQ(r.U16(), 258);
  EXPECT_EQ(r.U8(), 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Here()), 4), "Euro");
  EXPECT_EQ(r.remaining(), 4u);
  // Writing again numbers the names the same way.
  EXPECT_EQ(SavedTable(*font.GetPost()), bytes);
}

TEST_F(PostTable, WithoutNamesToKeepItIsVersion3) {
  // Unnamed glyphs and ".null" keep no name worth a table; a glyph numbered in the standard
  // order (read so from a font) or named by text does.
  struct Case {
    std::vector<const char*> names;
    int16_t standardNumber;  // -1: none
    uint32_t version;
    size_t size;
  };
  const Case cases[] = {
      {{}, -1, 0x00030000, 32},
      {{".null", ".null"}, -1, 0x00030000, 32},
      {{}, 36, 0x00020000, 32 + 2 + 2 * 2},
      {{"null"}, -1, 0x00020000, 32 + 2 + 2 * 2 + 5},
  };
  for (const Case& c : cases) {
    TTF f;
    f.GetGlyf()->SetState(kTTChanged);
    f.GetGlyf()->AddNewGlyph(kGlyphEmpty, 0, 0, 0, 0);  // unnamed
    for (const char* n : c.names) f.GetGlyf()->AddNewGlyph(kGlyphEmpty, 0, 0, 0, 0)->SetName(n);
    if (c.standardNumber >= 0) f.GetGlyf()->AddNewGlyph(kGlyphEmpty, 0, 0, 0, 0)->SetNameIndex(c.standardNumber);
    const auto bytes = SavedTable(*f.GetPost());
    bytes::Reader r(bytes.data(), bytes.size());
    EXPECT_EQ(r.U32(), c.version) << c.names.size() << " " << c.standardNumber;
    EXPECT_EQ(bytes.size(), c.size) << c.names.size() << " " << c.standardNumber;
  }
}

TEST_F(PostTable, NamesRoundTripThroughAFont) {
  Name({".notdef", "space", "a.alt", "uni2030", "CR"});
  std::string longName(300, 'q');
  font.GetGlyf()->AddNewGlyph(kGlyphEmpty, 0, 0, 0, 0)->SetName(longName.c_str());
  auto f = LoadFromBytes(SaveToBytes(font));
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  ASSERT_EQ(f.font->GetGlyphCount(), 6);
  EXPECT_STREQ(f.font->GetGlyph(1)->GetName(), "space");
  EXPECT_EQ(f.font->GetGlyph(1)->GetNameIndex(), 3);
  EXPECT_STREQ(f.font->GetGlyph(2)->GetName(), "a.alt");
  EXPECT_TRUE(f.font->GetGlyph(3)->HasCustomName());
  EXPECT_STREQ(f.font->GetGlyph(4)->GetName(), "CR");
  EXPECT_EQ(std::string(f.font->GetGlyph(5)->GetName()), longName.substr(0, 255));
}

TEST_F(PostTable, Version1NamesTheFirst258GlyphsOnly) {
  std::vector<uint8_t> maxp;
  PutU32(maxp, 0x00005000), PutU16(maxp, 300);
  std::vector<uint8_t> post(32, 0);
  post[1] = 1;
  std::vector<uint8_t> loca(301 * 4, 0), head(54, 0);
  head[51] = 1;
  auto f = LoadFromBytes(BuildSfnt({{"head", head}, {"maxp", maxp}, {"loca", loca}, {"glyf", {}}, {"post", post}}));
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  EXPECT_STREQ(f.font->GetGlyph(257)->GetName(), "dslash");
  EXPECT_STREQ(f.font->GetGlyph(258)->GetName(), "null");  // as new glyphs are named
  EXPECT_STREQ(f.font->GetGlyph(36)->GetName(), "A");
}

TEST_F(PostTable, Version2NumbersBeyondTheStringsKeepTheOldName) {
  std::vector<uint8_t> maxp;
  PutU32(maxp, 0x00005000), PutU16(maxp, 2);
  std::vector<uint8_t> post(32, 0);
  post[1] = 2;
  PutU16(post, 2), PutU16(post, 258), PutU16(post, 300);
  post.push_back(3), post.push_back('a'), post.push_back('b'), post.push_back('c');
  std::vector<uint8_t> loca(3 * 4, 0), head(54, 0);
  head[51] = 1;
  auto f = LoadFromBytes(BuildSfnt({{"head", head}, {"maxp", maxp}, {"loca", loca}, {"glyf", {}}, {"post", post}}));
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  EXPECT_STREQ(f.font->GetGlyph(0)->GetName(), "abc");
  EXPECT_STREQ(f.font->GetGlyph(1)->GetName(), "null");
}

TEST_F(PostTable, ATableCutShortInItsNameCountIsDamaged) {
  // Versions 2 and 2.5 cut off one byte into their glyph count, and the same with every count
  // byte present but the numbers missing: each is the same read failure.
  for (const uint8_t version : {0x20, 0x25}) {
    for (const bool whole_count : {false, true}) {
      std::vector<uint8_t> maxp;
      PutU32(maxp, 0x00005000), PutU16(maxp, 2);
      std::vector<uint8_t> post(32, 0);
      post[1] = version >> 4;
      post[2] = static_cast<uint8_t>((version & 0xF) << 4);
      post.push_back(0);
      if (whole_count) post.push_back(2);
      std::vector<uint8_t> loca(3 * 4, 0), head(54, 0);
      head[51] = 1;
      auto f = LoadFromBytes(BuildSfnt({{"head", head}, {"maxp", maxp}, {"loca", loca}, {"glyf", {}}, {"post", post}}));
      EXPECT_EQ(f.font->GetError(), kTTReadFailure) << int(version) << " " << whole_count;
    }
  }
}

TEST(GlyphName, ShortTextsStayInTheRecord) {
  TTGlyphName fifteen("abcdefghijklmno");
  EXPECT_FALSE(fifteen.IsStoredApart());
  TTGlyphName sixteen("abcdefghijklmnop");
  EXPECT_TRUE(sixteen.IsStoredApart());
  EXPECT_STREQ(sixteen.GetName(), "abcdefghijklmnop");
  TTGlyphName copy(sixteen);
  EXPECT_STREQ(copy.GetName(), "abcdefghijklmnop");
  EXPECT_STREQ(sixteen.SetNumber(168), "increment");
  EXPECT_FALSE(sixteen.HasText());
  EXPECT_STREQ(TTGlyphName(int16_t(-1)).GetName(), ".notdef");
  EXPECT_EQ(FindStandardGlyphName("dslash"), 257);
  EXPECT_EQ(FindStandardGlyphName(".null"), -1);
}

}  // namespace
}  // namespace truetype
