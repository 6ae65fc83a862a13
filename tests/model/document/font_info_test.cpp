// The font information record: comparison, credit texts, text buffers, styling link values
// and the clearing of name tags.
#include <gtest/gtest.h>

#include "model/document/font_info.h"
#include "model/document/fonts.h"
#include "model/document/naming_tables.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/core/message_numbers.h"

namespace {

// 2013-06-01 00:00 as seconds since 1904-01-01.
constexpr uint64_t kJune2013 = (uint64_t{3452371200});

// Gives each test the same starting record, so a test can change one field and know that nothing
// else differs. The date is split high word first; kJune2013 fits in 32 bits, so creation_date[0]
// is 0 here.
FontInfoRecord Filled() {
  FontInfoRecord r;
  FontInfoInit(r);
  r.family_name = "Sans";
  r.full_name = "Sans Bold";
  r.manufacturer.text = "Acme";
  r.version = 0x10000;
  r.creation_date[0] = static_cast<uint32_t>(kJune2013 >> 32);
  r.creation_date[1] = static_cast<uint32_t>(kJune2013);
  r.dimensions.ascent = 800.4;
  r.dimensions.line_height = 120.04;
  return r;
}

TEST(FontInfo, EqualRoundsDimensionsAndComparesTexts) {
  FontInfoRecord a = Filled(), b = Filled();
  b.dimensions.ascent = 799.6;
  EXPECT_TRUE(FontInfoEqual(a, b));
  b.dimensions.line_height = 120.06;
  EXPECT_FALSE(FontInfoEqual(a, b));
  b = Filled();
  b.optical_row = 7;  // not compared
  EXPECT_TRUE(FontInfoEqual(a, b));
  b.credit8.text = "x";
  EXPECT_FALSE(FontInfoEqual(a, b));
  b = Filled();
  b.manufacturer.text = "acme";
  EXPECT_FALSE(FontInfoEqual(a, b));
  b = Filled();
  b.dimensions.descent = -0.5;  // rounds away from zero to -1
  EXPECT_FALSE(FontInfoEqual(a, b));
}

// The version holds the major number in its high 16 bits and the minor in the low 16, printed as
// two decimal digits: 0x2000C gives 2 and 12, hence 2.12. The second build must replace the
// earlier texts, and an empty designer drops the name but keeps the year. A null record is
// accepted.
TEST(FontInfo, BuildCreditsWritesTheFourTexts) {
  FontInfoRecord r = Filled();
  r.designer.text = "Ann";
  FontInfoBuildCredits(&r);
  EXPECT_EQ(r.version_text.text, "Version 1.00 2013");
  EXPECT_EQ(r.copyright_text.text, "Copyright (c) 2013 by Acme. All rights reserved.");
  EXPECT_EQ(r.trademark_text.text, "Sans is a trademark of Acme.");
  EXPECT_EQ(r.notice_text.text, "Sans Bold is a font by Acme, designed by Ann in 2013.");
  r.designer.text.clear();
  r.version = 0x2000C;
  FontInfoBuildCredits(&r);
  EXPECT_EQ(r.notice_text.text, "Sans Bold is a font by Acme, designed in 2013.");
  EXPECT_EQ(r.version_text.text, "Version 2.12 2013");
  FontInfoBuildCredits(nullptr);
}

// The third value is the last second of day 731, still in 1905; counting 1904 as 365 days would
// push it into 1906. The last check depends on the machine's clock.
TEST(FontInfo, DateYearAcrossTheCalendar) {
  EXPECT_EQ(DateTimeYear(0), 1904);
  EXPECT_EQ(DateTimeYear(kJune2013), 2013);
  EXPECT_EQ(DateTimeYear(uint64_t{366 + 365} * 86400 - 1), 1905);  // 1904 is a leap year
  EXPECT_GE(DateTimeYear(DateTimeNow()), 2024);
}

// A zero length alone would not show that the large storage was given up, so the capacity must
// also fall below 5000. The freed buffer still reads as an empty string.
TEST(FontInfo, TextBufferReturnsToItsOwnStorage) {
  FontInfoText t;
  TextBufInit(t);
  EXPECT_EQ(TextBufLength(t), 0);
  EXPECT_GE(TextBufCapacity(t), kFontInfoTextInline);
  t.text.assign(5000, 'x');
  EXPECT_EQ(TextBufLength(t), 5000);
  TextBufFree(t);
  EXPECT_EQ(TextBufLength(t), 0);
  EXPECT_STREQ(TextBufText(t), "");
  EXPECT_LT(TextBufCapacity(t), 5000u);
  FontInfoFreeTexts(nullptr);
}

// The value is a sum: Bold adds 32 and a sloped name adds 1, so Bold Oblique gives 33. SemiBold
// adds nothing for its weight. The naming tables are released only after the last row lookup.
TEST(FontInfo, StylingLinkValueFromWeightAndSlope) {
  const int32_t bold = WeightRowOfName("Bold"), book = WeightRowOfName("Book");
  const struct {
    int32_t weight;
    const char* slope;
    int32_t value;
  } cases[] = {{book, "Plain", 0}, {book, "Upright", 0}, {book, "Italic", 1},
               {bold, "Plain", 32}, {bold, "Oblique", 33}, {WeightRowOfName("SemiBold"), "It", 1}};
  for (const auto& c : cases) EXPECT_EQ(StylingLinkValueOf(c.weight, SlopeRowOfName(c.slope)), c.value) << c.slope;
  ReleaseNamingTables();
}

// Credits 0 and 4 go while 2 stays, so the dictionary itself must survive the clearing. The font
// takes it over through kTagHandOver, which is why only the font is released, after the last read
// of credits.
TEST(FontInfo, ClearNameTagsKeepsOtherCredits) {
  const ObjRef font = Retain(NewFont(kClassOutlineFont, "Sans", 100, 25, 125, 256));
  EXPECT_TRUE(FontDocHasNoFile(font));
  TagDictPutString(font, kTagFamilyName, 0, "Sans");
  TagDictPutString(font, kTagPostScriptFontName, 0, "Sans-Bold");
  TagDictPutString(font, kTagVendor, 0, "ACME");
  const ObjRef credits = NewDict(kClassLODict, 0);
  PutObject(font, kTagCopyright, kTagHandOver, credits);
  for (int32_t key : {0, 2, 4}) LODictPutString(credits, key, "text");
  FontClearNameTags(font);
  for (uint16_t tag : {kTagFamilyName, kTagPostScriptFontName, kTagVendor}) EXPECT_FALSE(TagKnown(font, tag)) << tag;
  EXPECT_EQ(LODictGetCString(credits, 0), nullptr);
  EXPECT_EQ(LODictGetCString(credits, 4), nullptr);
  EXPECT_STREQ(LODictGetCString(credits, 2), "text");
  Release(font);
}

}  // namespace
