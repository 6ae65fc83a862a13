/*
 * Checks the name, OS/2 and kern tables and the date helpers against bytes whose layout is worked
 * out by hand. Input is either assembled with NameTableBytes or a Writer, or produced by setters
 * followed by WriteTableBytes; ReadTableBytes then feeds it to a new table object, whose getters
 * are compared. The name tests turn on a selection of platform, encoding and language held inside
 * the table: SetName files text under it and GetName looks there first, so a test that wants
 * another record makes the Select calls beforehand. Offsets in the checks count from the start of
 * the table.
 */
#include <gtest/gtest.h>

#include "bytes/writer.h"
#include "opentype/helpers.h"
#include "opentype/kern_table.h"
#include "opentype/mac_scripts.h"
#include "opentype/name_table.h"
#include "opentype/os2_table.h"
#include "tests/opentype/test_support.h"

namespace otf {
namespace {

using testing::MemoryStream;
using testing::U16At;

using testing::ReadTableBytes;
using testing::WriteTableBytes;

// A name table with the given records (platform, encoding, language, name ID, raw text).
struct RawName {
  // Kept in the order the record has in the file, so NameTableBytes can write the four values
  // straight through.
  std::uint16_t ids[4];
  std::string text;
};
// Lays out a format 0 table: a 6-byte header, one 12-byte record per name, then the strings. The
// records and the strings grow in two writers, because each record needs the place of its text
// before the string area is appended. Three records put that area at 6 + 12 × 3 = 42.
std::vector<std::uint8_t> NameTableBytes(const std::vector<RawName>& names) {
  bytes::Writer w, storage;
  w.U16(0);
  w.U16(names.size());
  w.U16(6 + 12 * names.size());
  for (const RawName& n : names) {
    for (std::uint16_t id : n.ids) w.U16(id);
    w.U16(n.text.size());
    // Must be taken before the text is appended: the size so far is where this text will start,
    // counted from the string area and not from the table.
    w.U16(storage.size());
    storage.Text(n.text);
  }
  w.Bytes(storage.view());
  return w.bytes();
}

// Writes each 16-bit unit high byte first, so u"Good" becomes 8 bytes. A surrogate pair goes
// through as its two units.
std::string Utf16Be(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(char(c >> 8));
    out.push_back(char(c & 0xFF));
  }
  return out;
}

// The Windows record comes first in the file, yet reading selects (1, 0, 0), so the choice does
// not follow record order. The second table has nothing under the selected (3, 1, 1033), and
// GetName then answers the Macintosh text instead of failing.
TEST(NameTable, DefaultSelectionPrefersMacintoshAndGetNameFallsBack) {
  NAMETable name(MakeTag("name"));
  ASSERT_TRUE(ReadTableBytes(name, NameTableBytes({{{3, 1, 1033, 1}, Utf16Be(u"Windows Family")},
                                              {{1, 0, 0, 1}, "Mac Family"},
                                              {{1, 0, 0, 2}, "Bold"}})));
  EXPECT_EQ(name.SelectedPlatform(), 1);
  EXPECT_EQ(name.SelectedEncoding(), 0);
  EXPECT_EQ(name.SelectedLanguage(), 0);
  std::string text;
  EXPECT_TRUE(name.GetName(1, text));
  EXPECT_EQ(text, "Mac Family");
  name.SelectPlatform(3);
  name.SelectEncoding(1);
  name.SelectLanguage(1033);
  EXPECT_TRUE(name.GetName(1, text));
  EXPECT_EQ(text, "Windows Family");
  // Filled beforehand to show that a failed GetName empties the caller's string and leaves no
  // earlier answer in it.
  text = "stale";
  EXPECT_FALSE(name.GetName(23, text));
  EXPECT_EQ(text, "");

  NAMETable macOnly(MakeTag("name"));
  ASSERT_TRUE(ReadTableBytes(macOnly, NameTableBytes({{{1, 0, 0, 4}, "Mac Full"}})));
  macOnly.SelectPlatform(3);
  macOnly.SelectEncoding(1);
  macOnly.SelectLanguage(1033);
  EXPECT_TRUE(macOnly.GetName(4, text));
  EXPECT_EQ(text, "Mac Full");
}

// A table with no records is still valid. Nothing can be selected from it, which the getter
// reports as -1, and a lookup fails and clears the text.
TEST(NameTable, EmptyTableKeepsNoSelection) {
  NAMETable name(MakeTag("name"));
  ASSERT_TRUE(ReadTableBytes(name, NameTableBytes({})));
  EXPECT_EQ(name.SelectedPlatform(), -1);
  std::string text = "left over";
  EXPECT_FALSE(name.GetName(1, text));
  EXPECT_EQ(text, "");
}

// One bad record must not cost the others: Read still succeeds, and only the name whose offset was
// changed is gone.
TEST(NameTable, HostileRecordsArePassedOver) {
  std::vector<std::uint8_t> bytes = NameTableBytes({{{3, 1, 1033, 1}, Utf16Be(u"Good")},
                                                    {{3, 1, 1033, 2}, Utf16Be(u"Gone")},
                                                    {{3, 1, 1033, 3}, "odd"}});
  // Records start at 6 and are 12 bytes long, with the string offset at +10, so this is the high
  // byte of that field. The offset was 8, right after the 8 bytes of "Good", and becomes 0xFF08.
  bytes[6 + 12 + 10] = 0xFF;  // second record's offset points past the table
  NAMETable name(MakeTag("name"));
  ASSERT_TRUE(ReadTableBytes(name, bytes));
  std::string text;
  EXPECT_TRUE(name.GetName(1, text));
  EXPECT_EQ(text, "Good");
  EXPECT_FALSE(name.GetName(2, text));
  EXPECT_TRUE(name.GetName(3, text));  // odd UTF-16 length: the lone byte is dropped
  EXPECT_EQ(text, "\xE6\xBD\xA4");     // U+6F64 from "od"

  std::vector<std::uint8_t> format1 = NameTableBytes({});
  // Low byte of the big-endian format field, turning format 0 into format 1, which Read refuses.
  format1[1] = 1;
  NAMETable refused(MakeTag("name"));
  EXPECT_FALSE(ReadTableBytes(refused, format1));
}

// SetName drops what it cannot file: a text without a selection, name ID 23, an empty text, and a
// second text for an ID already set under the same selection. Another selection is a separate
// place, so the same ID 1 raises the count to 2.
TEST(NameTable, SetNameKeepsTheFirstTextPerSelection) {
  NAMETable name(MakeTag("name"));
  name.SetName(1, "No selection");
  EXPECT_EQ(name.GetCount(), 0u);
  name.SelectPlatform(3);
  name.SelectEncoding(1);
  name.SelectLanguage(1033);
  name.SetName(23, "Too high");
  name.SetName(1, "");
  EXPECT_EQ(name.GetCount(), 0u);
  name.SetName(1, "First");
  name.SetName(1, "Second");
  EXPECT_EQ(name.GetCount(), 1u);
  std::string text;
  EXPECT_TRUE(name.GetName(1, text));
  EXPECT_EQ(text, "First");
  name.SelectPlatform(1);
  name.SelectEncoding(0);
  name.SelectLanguage(0);
  name.SetName(1, "Caf\xE9");  // not UTF-8: taken as Windows Latin 1
  EXPECT_EQ(name.GetCount(), 2u);
  EXPECT_TRUE(name.GetName(1, text));
  EXPECT_EQ(text, "Caf\xC3\xA9");
}

// Callers pass UTF-8 and the conversion happens on writing. The é is one byte, 0x8E, in Mac Roman
// and two bytes in UTF-16BE, so the same four letters take 4 and 8 bytes.
TEST(NameTable, CafeIsWrittenInEachPlatformsEncoding) {
  NAMETable name(MakeTag("name"));
  for (auto [platform, encoding, language] : {std::tuple{3, 1, 1033}, std::tuple{1, 0, 0}}) {
    name.SelectPlatform(std::uint16_t(platform));
    name.SelectEncoding(std::uint16_t(encoding));
    name.SelectLanguage(std::uint16_t(language));
    name.SetName(1, "Caf\xC3\xA9");
  }
  name.SelectPlatform(1);
  name.SelectEncoding(99);  // no conversion known: dropped when written
  name.SetName(2, "Lost");
  std::vector<std::uint8_t> bytes = WriteTableBytes(name);
  // Only the two convertible names are counted, so the strings begin at 6 + 12 × 2 = 30. Records
  // sit at 6 and 18, each with its length at +8, and the strings fill 30 to 34 and 34 to 42.
  ASSERT_EQ(U16At(bytes, 2), 2);   // count
  EXPECT_EQ(U16At(bytes, 4), 30);  // stringOffset
  // Records in platform order: (1, 0, 0) first.
  EXPECT_EQ(U16At(bytes, 6), 1);
  EXPECT_EQ(U16At(bytes, 6 + 8), 4);  // Mac Roman: 4 bytes
  EXPECT_EQ(U16At(bytes, 18), 3);
  EXPECT_EQ(U16At(bytes, 18 + 8), 8);  // UTF-16BE: 8 bytes
  EXPECT_EQ(std::string(bytes.begin() + 30, bytes.begin() + 34), "Caf\x8E");
  EXPECT_EQ(std::string(bytes.begin() + 34, bytes.end()), Utf16Be(u"Caf\u00E9"));
  EXPECT_EQ(name.GetCount(), 2u);

  NAMETable back(MakeTag("name"));
  ASSERT_TRUE(ReadTableBytes(back, bytes));
  std::string text;
  EXPECT_TRUE(back.GetName(1, text));
  EXPECT_EQ(text, "Caf\xC3\xA9");
}

// Reading keeps going with a script it cannot convert; only the lookup of that name fails. The two
// bytes 82 A0 are one character, U+3042, which GetName answers as three bytes of UTF-8.
TEST(NameTable, MacintoshScriptsConvertThroughTheirCodePages) {
  // A Japanese name in Shift-JIS (script 1), and a script without a conversion (8).
  NAMETable name(MakeTag("name"));
  ASSERT_TRUE(ReadTableBytes(name, NameTableBytes({{{1, 1, 11, 1}, "\x82\xA0"}, {{1, 8, 0, 2}, "x"}})));
  name.SelectPlatform(1);
  name.SelectEncoding(1);
  name.SelectLanguage(11);
  std::string text;
  EXPECT_TRUE(name.GetName(1, text));
  EXPECT_EQ(text, "\xE3\x81\x82");
  name.SelectEncoding(8);
  name.SelectLanguage(0);
  EXPECT_FALSE(name.GetName(2, text));
  EXPECT_EQ(EncodingOfMacScript(25), 5);
  EXPECT_EQ(EncodingOfMacScript(8), -1);
}

// The first half checks fixed offsets in a full table, the second what happens when the data stops
// early.
TEST(Os2Table, RoundTripAndShortTables) {
  OS2Table os2(MakeTag("OS/2"));
  os2.SetWeightClass(700);
  os2.SetFsType(8);
  const std::uint8_t panose[10] = {2, 11, 6, 4, 2, 2, 2, 2, 2, 4};
  os2.SetPanose(panose);
  os2.SetVendID(MakeTag("QUIL"));
  os2.SetCapHeight(700);
  std::vector<std::uint8_t> bytes = WriteTableBytes(os2);
  ASSERT_EQ(bytes.size(), OS2Table::kSize);
  EXPECT_EQ(U16At(bytes, 0), 4);
  EXPECT_EQ(U16At(bytes, 4), 700);
  EXPECT_EQ(testing::U32At(bytes, 58), MakeTag("QUIL"));
  EXPECT_EQ(U16At(bytes, 88), 700);

  OS2Table back(MakeTag("OS/2"));
  ASSERT_TRUE(ReadTableBytes(back, bytes));
  EXPECT_EQ(back.GetWeightClass(), 700);
  EXPECT_EQ(back.Fields().panose[1], 11);

  // A version-0 table of 78 bytes reads as far as it goes; the rest keeps its defaults, and
  // the table is written with the version of the layout it is written in.
  std::vector<std::uint8_t> shortBytes(bytes.begin(), bytes.begin() + 78);
  // Low byte of the version field, changed from 4 to 0 to match the shorter layout.
  shortBytes[1] = 0;
  OS2Table shortTable(MakeTag("OS/2"));
  ASSERT_TRUE(ReadTableBytes(shortTable, shortBytes));
  EXPECT_EQ(shortTable.Fields().usWidthClass, 5);
  // The field lies at offset 88, past the 78 bytes given, so the 700 written above is not seen and
  // the default 0 stays.
  EXPECT_EQ(shortTable.Fields().sCapHeight, 0);
  EXPECT_EQ(shortTable.GetFsType(), 8);
  // Version 2 and not the 0 that was read, because the written layout holds fields that version 0
  // does not have.
  EXPECT_EQ(U16At(WriteTableBytes(shortTable), 0), 2);
}

// The whole text is compared, so the order of the lines and the defaults count as well: only the
// vendor and weight are set here, while width class 5 and code page 1252 come from the table
// itself.
TEST(Os2Table, FeatureText) {
  OS2Table os2(MakeTag("OS/2"));
  os2.SetVendID(MakeTag("QUIL"));
  os2.SetWeightClass(400);
  MemoryStream m;
  EXPECT_TRUE(os2.WriteFeatureText(m.stream));
  std::vector<std::uint8_t> bytes = m.Bytes();
  std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text,
            "table OS/2 {\n\tFSType 0;\n\tPanose 0 0 0 0 0 0 0 0 0 0;\n\tUnicodeRange 0;\n"
            "\tCodePageRange 1252;\n\tTypoAscender 0;\n\tTypoDescender 0;\n\tTypoLineGap 0;\n"
            "\twinAscent 0;\n\twinDescent 0;\n\tXHeight 0;\n\tCapHeight 0;\n\tWeightClass 400;\n"
            "\tWidthClass 5;\n\tVendor \"QUIL\";\n} OS/2\n");
  EXPECT_EQ(TagToText(0x4F532F32), "\"OS/2\"");
}

// Five pairs of 6 bytes after a 14-byte subtable header give 44. The search fields follow from the
// largest power of two not above 5, which is 4: 4 × 6 = 24, log2 of 4 = 2, and 30 - 24 = 6.
TEST(KernTable, FivePairsAndSubtableKinds) {
  KERNTable kern(MakeTag("kern"));
  std::uint32_t sub = kern.AddSubtable();
  for (std::uint16_t i = 0; i < 5; ++i) kern.AddPair(i, std::uint16_t(i + 1), std::int16_t(-10 * i), sub);
  std::vector<std::uint8_t> bytes = WriteTableBytes(kern);
  ASSERT_EQ(bytes.size(), 4 + 44u);     // table header, then the subtable
  EXPECT_EQ(U16At(bytes, 4 + 2), 44);   // subtable length
  EXPECT_EQ(U16At(bytes, 4 + 6), 5);    // nPairs
  EXPECT_EQ(U16At(bytes, 4 + 8), 24);   // searchRange
  EXPECT_EQ(U16At(bytes, 4 + 10), 2);   // entrySelector
  EXPECT_EQ(U16At(bytes, 4 + 12), 6);   // rangeShift

  // Read back with a vertical subtable and a version-1 subtable in front of it.
  bytes::Writer w;
  w.U16(0);
  w.U16(3);
  w.U16(1);  // version 1: its pairs are not read
  w.U16(6);
  w.U16(1);
  w.U16(0);  // version 0, vertical
  w.U16(20);
  w.U16(0);
  w.U16(1);
  w.Zeros(6);
  w.U16(7);
  w.U16(8);
  w.I16(-1);
  // Leaves out the 4-byte table header of the first write, since this table has its own header
  // that announces three subtables.
  w.Bytes(std::span(bytes).subspan(4));
  KERNTable back(MakeTag("kern"));
  ASSERT_TRUE(ReadTableBytes(back, w.bytes()));
  // Just the five horizontal pairs count. To reach them the reader has to step over the two
  // subtables in front, 6 and 20 bytes long.
  ASSERT_EQ(back.GetPairCount(), 5u);
  // GetPairs fills the caller's array, which therefore needs room for GetPairCount entries.
  std::vector<KernPair> pairs(back.GetPairCount());
  back.GetPairs(pairs.data());
  EXPECT_EQ(pairs[4].first, 4);
  EXPECT_EQ(pairs[4].second, 5);
  EXPECT_EQ(pairs[4].value, -40);
}

// The length field has 16 bits. 11000 pairs need 14 + 6 × 11000 = 66014 bytes, above 65535; 10920
// pairs, at 65534 bytes, are the most that fit. WriteTableBytes is told to expect false and makes
// the check.
TEST(KernTable, SubtablesTooLongForTheirLengthFieldAreRefused) {
  KERNTable kern(MakeTag("kern"));
  std::uint32_t sub = kern.AddSubtable();
  for (std::uint32_t i = 0; i < 11000; ++i) kern.AddPair(std::uint16_t(i), 1, 1, sub);
  WriteTableBytes(kern, false);
}

TEST(Helpers, DatesAndYears) {
  // A null target has to be accepted; the test passes this line simply by returning from the call.
  NowAsLongDateTime(nullptr);
  std::uint64_t now = 0;
  NowAsLongDateTime(&now);
  // The value counts seconds from the start of 1904, which puts the start of 2024 at
  // 3,786,912,000, a little below this bound.
  EXPECT_GT(now, 3'800'000'000ull);  // after 2024
  char year[8] = {};
  CurrentYearText(year, sizeof year);
  EXPECT_GE(std::atoi(year), 2024);
}

}  // namespace
}  // namespace otf
