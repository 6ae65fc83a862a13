/*
 * Pins the contents of the registry lists and the answers of their searches. Each list is reached
 * through an accessor that takes a row number and gives null past its end, and the generic
 * searches take such an accessor as an argument. Searches by key, name, tag or pair give a row
 * number, or -1 for no match, which the tests then pass back to the accessor to read the row. Row
 * numbers, counts and texts are compared exactly, so inserting, moving or respelling a row shows
 * up here.
 */
#include "truetype/registries.h"

#include <gtest/gtest.h>

#include <string>

#include "truetype/tt_object.h"

namespace truetype {
namespace {

template <typename Row>
int32_t CountRows(RegistryAccessor<Row> accessor) {
  // Stops at the first null, so n ends as the count: a list of 31 rows answers for 0 to 30 and
  // gives null at 31.
  int32_t n = 0;
  while (accessor(n)) ++n;
  return n;
}

TEST(Registries, RowCountsAndEndsOfLists) {
  EXPECT_EQ(CountRows<TableIdEntry>(GetTableIdEntry), 31);
  EXPECT_EQ(CountRows<CmapEncodingEntry>(GetCmapEncodingEntry), 48);
  EXPECT_EQ(CountRows<KeyNameEntry>(GetNameIdEntry), 8);
  EXPECT_EQ(CountRows<LanguageEntry>(GetLanguageEntry), 81);
  EXPECT_EQ(CountRows<VendorEntry>(GetVendorEntry), 34);
  EXPECT_EQ(CountRows<KeyNameEntry>(GetCodePageBitEntry), 64);
  EXPECT_EQ(CountRows<UnicodeRangeEntry>(GetUnicodeRangeEntry), 95);
  EXPECT_EQ(CountRows<PanoseEntry>(GetPanoseEntry), 10);
  EXPECT_EQ(CountRows<FamilyClassEntry>(GetFamilyClassEntry), 165);
  EXPECT_EQ(CountRows<KeyNameEntry>(GetWidthClassEntry), 9);
  EXPECT_EQ(CountRows<KeyNameEntry>(GetWeightClassEntry), 9);
  // The counts above prove only the upper end, so the lower one is asked for by itself.
  EXPECT_EQ(GetTableIdEntry(-1), nullptr);
}

TEST(Registries, TableIdsKeepTheirTagsAndTexts) {
  EXPECT_EQ(FindTableId(MakeTag("head")), 18);
  // Tags are four characters long, so the space belongs to the tag.
  EXPECT_EQ(FindTableId(MakeTag("cvt ")), 13);
  EXPECT_EQ(FindTableId(MakeTag("bhed")), 19);
  EXPECT_EQ(FindTableId(MakeTag("CFF ")), -1);
  EXPECT_STREQ(GetTableIdEntry(25)->description, "metarmophosis table");
  EXPECT_STREQ(GetTableIdEntry(27)->description, "PostStript information");
}

TEST(Registries, GenericLookups) {
  // This search gives the row (6), while RegistryKeyOfName below gives the key (600).
  EXPECT_EQ(RegistryFindKey<KeyNameEntry>(700, GetWeightClassEntry), 6);
  // A key between two rows is not rounded to a neighbour; the answer is an empty text, not null.
  EXPECT_STREQ(RegistryNameOfKey<KeyNameEntry>(650, GetWeightClassEntry), "");
  EXPECT_EQ(RegistryFindName<VendorEntry>("monotype", GetVendorEntry), 23);
  EXPECT_STREQ(GetVendorEntry(23)->tag, "MONO");
  EXPECT_EQ(RegistryKeyOfName<KeyNameEntry>("semi-BOLD", GetWeightClassEntry), 600);
  // Zero stands for "not found", yet it can also be a stored key, as in code page row 30.
  EXPECT_EQ(RegistryKeyOfName<KeyNameEntry>("nothing", GetWeightClassEntry), 0);
  int32_t key = -1;
  EXPECT_STREQ(RegistryRow<KeyNameEntry>(4, &key, GetNameIdEntry), "FullFontName");
  EXPECT_EQ(key, 4);
  // Row 8 is one past the eight names; key still holds 4 here, so the call itself must reset it to
  // 0.
  EXPECT_STREQ(RegistryRow<KeyNameEntry>(8, &key, GetNameIdEntry), "");
  EXPECT_EQ(key, 0);
}

TEST(Registries, PairLookups) {
  EXPECT_EQ(FindCmapEncoding(3, 10), 47);
  EXPECT_EQ(FindCmapEncoding(3, 7), -1);
  EXPECT_EQ(FindCmapEncoding(3, 4), 43);  // PRC stands before Big5
  EXPECT_EQ(GetCmapEncodingEntry(42)->defaultFormat, 2);
  EXPECT_EQ(FindLanguage(1, 18), 18);
  EXPECT_STREQ(GetLanguageEntry(18)->languageName, "Yugosalvian");
  EXPECT_STREQ(GetLanguageEntry(FindLanguage(3, 1033))->languageName, "English (American)");
  EXPECT_EQ(FindLanguage(3, 9999), -1);
}

TEST(Registries, WindowsAnsi) {
  EXPECT_EQ(WinAnsiIndex(0x2122), 0x99);
  EXPECT_EQ(WinAnsiIndex(0x20AC), -1);
  EXPECT_EQ(WinAnsiIndex(0x0100), -1);
  EXPECT_EQ(WinAnsiIndex(0x8E), 0x8E);
  EXPECT_EQ(WinAnsiToUnicode(0x41), 0x41);
}

TEST(Registries, FamilyClassesAreGeneratedInCodeOrder) {
  EXPECT_STREQ(GetFamilyClassEntry(0)->name.c_str(), "No Classification");
  const int32_t row = RegistryFindName<FamilyClassEntry>("Oldstyle Serifs, Miscellaneous",
                                                         GetFamilyClassEntry);
  ASSERT_GE(row, 0);
  // The high byte is the class (1) and the low byte the subclass (15).
  EXPECT_EQ(GetFamilyClassEntry(row)->code, 0x010F);
  EXPECT_STREQ(RegistryNameOfKey<FamilyClassEntry>(0x0109, GetFamilyClassEntry),
               "Oldstyle Serifs, reserved (9)");
  EXPECT_STREQ(RegistryNameOfKey<FamilyClassEntry>(0x0600, GetFamilyClassEntry), "reserved (6)");
  EXPECT_STREQ(RegistryNameOfKey<FamilyClassEntry>(0x0809, GetFamilyClassEntry),
               "Sans Serifs, Typewriter Neo-grotesque Gothic");
  // Strictly rising codes also rule out duplicates.
  for (int32_t r = 1; GetFamilyClassEntry(r); ++r)
    EXPECT_LT(GetFamilyClassEntry(r - 1)->code, GetFamilyClassEntry(r)->code);
}

TEST(Registries, PanoseAndUnicodeRanges) {
  EXPECT_STREQ(GetPanoseEntry(2)->values[2], "Veru Light");
  EXPECT_STREQ(GetPanoseEntry(0)->values[1], "No Fit");
  EXPECT_STREQ(GetPanoseEntry(0)->values[6], "");
  const UnicodeRangeEntry* e = GetUnicodeRangeEntry(FindUnicodeRange("Bopomofo Extended"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->bit, 51);
  EXPECT_EQ(GetUnicodeRangeEntry(FindUnicodeRange("CJK Unified Ideographs Extension B"))->bit, 59);
  EXPECT_EQ(FindUnicodeRange("basic latin"), -1);  // case sensitive
  EXPECT_EQ(GetUnicodeRangeEntry(94)->bit, -1);
  EXPECT_EQ(GetCodePageBitEntry(63)->key, 437);
  EXPECT_EQ(GetCodePageBitEntry(30)->key, 0);
}

}  // namespace
}  // namespace truetype
