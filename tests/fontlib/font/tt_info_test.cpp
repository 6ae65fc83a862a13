/*
 * Checks the TrueType side of a font: stem pixel sizes, name records and their escapes, metrics
 * scaling, copying and comparing, Mac dates and merging of programs. Most tests work on a TT_INFO
 * directly and read its fields back, while the escape tests use NAME_RECORD and two free
 * functions. Several steps reuse the same object, so their order matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontlib/font/tt_info.h"

namespace fontlib {
namespace {

std::u16string Escaped(int platform, const char* text) {
  NAME_RECORD r;
  // Set before the text, because the platform decides how many hex digits an escape has: four for
  // 3, two for 1.
  r.platformID = static_cast<uint16_t>(platform);
  r.SetEscapedText(text);
  return r.text;
}

TEST(TrueTypeInfo, StemPixelSizes) {
  TT_STEM stem;
  stem.Init(100, 1000);
  // Entry i is the size at which the stem measures i + 1.5 pixels: 1.5 * 1000 / 100 = 15, then 25
  // and so on.
  EXPECT_EQ(std::vector<int16_t>(stem.ppm, stem.ppm + 5), (std::vector<int16_t>{15, 25, 35, 45, 55}));
  // A zero width gives zeros instead of a division by zero.
  stem.Init(0, 1000);
  EXPECT_EQ(std::vector<int16_t>(stem.ppm, stem.ppm + 5), (std::vector<int16_t>{0, 0, 0, 0, 0}));
  stem.ppm[1] = 99;
  stem.ppm[0] = 0;
  // SetWidth fills the entry that is zero and leaves the 99 alone.
  stem.SetWidth(100, 1000);
  EXPECT_EQ(stem.ppm[0], 15);
  EXPECT_EQ(stem.ppm[1], 99);
}

TEST(TrueTypeInfo, HarmonizeStemPpms) {
  struct Case {
    std::vector<int16_t> before, after;
  } cases[] = {{{20, 21, 40}, {21, 21, 40}}, {{20, 21, 30}, {25, 25, 25}}};
  for (const Case& c : cases) {
    TT_INFO info;
    for (int16_t size : c.before) {
      TT_STEM stem;
      stem.Clear();
      stem.ppm[0] = size;
      // Equal in all stems, so harmonizing has nothing to change here.
      stem.ppm[4] = 7;
      info.hStems.Append(&stem, 1);
    }
    info.HarmonizeStemPpms();
    std::vector<int16_t> after;
    for (int32_t i = 0; i < info.hStems.count; ++i) after.push_back(info.hStems.data[i].ppm[0]);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(info.hStems.data[0].ppm[4], 7);
  }
}

TEST(TrueTypeInfo, NameRecordEscapes) {
  EXPECT_EQ(Escaped(3, "A\\\\B\\00E9"), (std::u16string{u'A', u'\\', u'B', 0xE9}));
  EXPECT_EQ(Escaped(1, "\\E9"), std::u16string(1, 0xE9));
  // Platform 3 needs four digits, so the short escape at the end is dropped.
  EXPECT_EQ(Escaped(3, "ab\\12"), u"ab");
  // A raw byte above 0x7F becomes the same code, without sign extension to 0xFFE9.
  EXPECT_EQ(Escaped(3, "\xE9"), std::u16string(1, 0xE9));
  NAME_RECORD r;
  // Must start as an empty string, because EscapeChar appends to the text already there.
  char buffer[16] = "";
  EXPECT_EQ(r.EscapeChar(buffer, u'\\', 0), 5);
  EXPECT_STREQ(buffer, "\\005C");
  r.platformID = 1;
  // Two digits hold only the low byte, so 0x1E9 is written as E9.
  EXPECT_EQ(r.EscapeChar(buffer, 0x1E9, 1), 3);
  EXPECT_STREQ(buffer, "\\005C\\E9");
  r.text = u"A\u00E9";
  r.platformID = 3;
  r.GetEscapedText(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "A\\00E9");
  // The full text needs 1 + 5 characters and a terminator, 7 bytes. The escape is left out whole
  // rather than cut.
  r.GetEscapedText(buffer, 6);  // room for one character only
  EXPECT_STREQ(buffer, "A");
}

TEST(TrueTypeInfo, FreeFormEscapes) {
  // The limit passed below does not count the terminating zero, so 15 goes with 16 units.
  char16_t out[16];
  // The 8-bit version keeps the space that ends an escape; the 16-bit version below swallows it,
  // hence 4 against 3.
  EXPECT_EQ(UnescapeText8("A\\41 B", out, 15), 4);
  EXPECT_EQ(std::u16string(out), u"AA B");
  const char16_t wide[] = u"A\\41 B";
  EXPECT_EQ(UnescapeText16(wide, out, 15), 3);
  EXPECT_EQ(std::u16string(out), u"AAB");
  EXPECT_EQ(UnescapeText8("\xE9", out, 15), 1);
  EXPECT_EQ(out[0], 0xE9);
  EXPECT_EQ(UnescapeText8("x\\", out, 15), 1);  // a backslash at the end writes nothing
  // Only the low 16 bits of 1F600 remain, and an escape without hex digits adds nothing.
  EXPECT_EQ(UnescapeText8("\\41/\\1F600\\zz", out, 15), 3);
  EXPECT_EQ(std::u16string(out), (std::u16string{u'A', u'/', 0xF600}));
  EXPECT_EQ(UnescapeText8("abcdef", out, 3), 3);
  EXPECT_EQ(out[3], 0);
}

TEST(TrueTypeInfo, NameRecordsReplaceTheirMatch) {
  TT_INFO info;
  EXPECT_EQ(info.AddNameRecord(3, 1, 1033, 4, "Full"), 0);
  EXPECT_EQ(info.AddNameRecord(3, 1, 1033, 1, "Family"), 1);
  // Same platform, encoding, language and name ID as the first record, so its text is replaced and
  // its index 0 returned.
  EXPECT_EQ(info.AddNameRecord(3, 1, 1033, 4, "Other"), 0);
  EXPECT_EQ(info.nameRecords.data[0]->text, u"Other");
  EXPECT_EQ(info.AddNameRecord(3, 1, 1033, 2, ""), 1);  // empty: nothing stored
  // -1 matches any value in that field.
  EXPECT_EQ(info.FindNameRecord(-1, -1, -1, 1), 1);
  EXPECT_EQ(info.FindNameRecord(1, -1, -1, 1), -1);
}

TEST(TrueTypeInfo, ResetScaleAndCopy) {
  TT_INFO info;
  info.Reset(2048);
  // Three quarters of the em, with the remaining quarter below the baseline.
  EXPECT_EQ(info.typoAscender, 1536);
  EXPECT_EQ(info.typoDescender, -512);
  EXPECT_EQ(info.lineGap, 18);
  EXPECT_EQ(info.superscriptYOffset, 976);
  EXPECT_EQ(info.hdmxSizes.size(), 23u);
  EXPECT_EQ(info.headFlags & 0x20000u, 0x20000u);
  info.prep = {1, 2, 3};
  // An unchanged em keeps the programs; the change to 1000 below discards prep and scales 1536 to
  // 750.
  info.RescaleForUnitsPerEm(2048);
  EXPECT_EQ(info.prep.size(), 3u);
  info.RescaleForUnitsPerEm(1000);
  EXPECT_TRUE(info.prep.empty());
  EXPECT_EQ(info.typoAscender, 750);
  EXPECT_EQ(info.ascender, 1536);  // hhea values stay when reading
  // Unlike the rescaling above, this also scales ascender: from 1000 to 2000 it doubles to 3072.
  info.ChangeUnitsPerEm(2000);
  EXPECT_EQ(info.ascender, 3072);
  EXPECT_EQ(info.typoAscender, 1500);

  TT_INFO copy;
  info.AddNameRecord(3, 1, 1033, 4, "Full");
  info.SetTriple(3, 4, 9);
  copy.AssignParts(info, kTtPartNames | kTtPartStemsZones);
  EXPECT_EQ(copy.nameRecords.count, 1);
  // The records are cloned, so the two objects do not share them.
  EXPECT_NE(copy.nameRecords.data[0], info.nameRecords.data[0]);
  EXPECT_EQ(copy.FindTriple(3, 4), 0);
  EXPECT_EQ(copy.Equals(info), 0);
  copy.AssignParts(info, 0x1FF);
  EXPECT_EQ(copy.Equals(info), 1);
  // Setting a value of 0 removes the triple.
  copy.SetTriple(3, 4, 0);
  EXPECT_EQ(copy.FindTriple(3, 4), -1);
  EXPECT_EQ(copy.Equals(info), 0);
}

TEST(TrueTypeInfo, MacDatesAreUtc) {
  // Seconds from 1904 to 1970: 66 years with 17 leap days are 24107 days of 86400 seconds.
  EXPECT_EQ(MacTimeOffset(), 2082844800u);
  uint32_t high = 9, low = 0;
  SetMacTime(&high, &low, 0);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(low, 2082844800u);
  EXPECT_EQ(MacTimeToTime(low), 0);
  // 0 stays 0 instead of becoming a date before 1970.
  EXPECT_EQ(MacTimeToTime(0), 0);
  SetMacTime(&high, &low, 1700000000);
  EXPECT_EQ(MacTimeToTime(low), 1700000000);
}

TEST(TrueTypeInfo, MergingPrograms) {
  TT_INFO a, b;
  b.fpgm = {1, 2};
  b.maxpLimits[3] = 5;
  EXPECT_EQ(a.MergePrograms(b), 1);
  EXPECT_EQ(a.fpgm, b.fpgm);
  EXPECT_TRUE(a.hdmxSizes.empty());
  EXPECT_EQ(a.HasHintingData(), 1);
  // Same length but different bytes: two differing programs cannot be merged, so the call returns
  // 0.
  b.fpgm = {1, 3};
  EXPECT_EQ(a.MergePrograms(b), 0);
}

}  // namespace
}  // namespace fontlib
