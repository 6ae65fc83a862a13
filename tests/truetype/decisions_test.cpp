// Choices the file model makes where the format leaves room, pinned so that they stay made:
// the glyph range of a deletion ends before `last`, metric headers of fonts without outlines
// keep their stored values, a save stops when the progress callback answers the directory
// notice, and the global name-and-numbers list.

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "tests/truetype/test_support.h"
#include "truetype/header_tables.h"
#include "truetype/name_numbers.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_glyph.h"

namespace truetype {
namespace {

using testing::LoadFromBytes;
using testing::SaveToBytes;

TEST(FileModelChoices, DeleteGlyphsEndsBeforeLast) {
  TTF font;
  for (const char* name : {".notdef", "a", "b", "c", "d"}) font.AddGlyph(name, 1, 0, 0, 10, 10);
  ASSERT_EQ(font.DeleteGlyphs(1, 3), 0);  // a and b go, c stays
  ASSERT_EQ(font.GetGlyphCount(), 3);
  EXPECT_STREQ(font.GetGlyph(1)->GetName(), "c");
  EXPECT_EQ(font.DeleteGlyphs(1, 3), 0);  // `last` may equal the count
  EXPECT_EQ(font.GetGlyphCount(), 1);
}

TEST(FileModelChoices, MetricHeadersWithoutOutlinesKeepTheirStoredValues) {
  TTF font;
  font.RemoveTable(kIdGlyf);
  font.RemoveTable(kIdLoca);
  hheaTABLE* hhea = font.GetHhea();
  hhea->advanceMax = 777, hhea->minLeadingBearing = -12, hhea->maxExtent = 900;
  hhea->numberOfLongMetrics = 5;
  auto f = LoadFromBytes(SaveToBytes(font));
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  const hheaTABLE* back = f.font->GetHhea();
  EXPECT_EQ(back->advanceMax, 777);
  EXPECT_EQ(back->minLeadingBearing, -12);
  EXPECT_EQ(back->maxExtent, 900);
  EXPECT_EQ(back->numberOfLongMetrics, 5);
}

TEST(FileModelChoices, SaveStopsWhenTheDirectoryNoticeIsAnswered) {
  for (int32_t stopAt : {1, 2}) {
    TTF font;
    font.AddGlyph(".notdef", 1, 0, 0, 10, 10);
    int32_t seen = 0;
    font.SetProgressCallback([&](int32_t kind, int32_t, int32_t) {
      seen |= 1 << kind;
      return kind == stopAt ? 1 : 0;
    });
    TTF_FILE_RAM out(4096);
    EXPECT_EQ(font.SaveTo(&out), 0) << stopAt;
    EXPECT_EQ(font.GetError(), kTTCancelled) << stopAt;
    EXPECT_TRUE(seen & (1 << stopAt));
  }
}

TEST(FileModelChoices, NameNumbersListStartsEmptyWithAZeroDefault) {
  auto& list = NameNumbersRecords();
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.entrySize, 88);
  EXPECT_EQ(list.growStep, 4);
  const NAME_NUMBERS_RECORD zero = [] {
    NAME_NUMBERS_RECORD r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
  }();
  EXPECT_EQ(std::memcmp(&list.defaultItem, &zero, sizeof zero), 0);
  NAME_NUMBERS_RECORD fresh;
  EXPECT_EQ(fresh.first, 0xFFFF);
  EXPECT_EQ(fresh.second, 0xFFFF);
}

TEST(FileModelChoices, NameNumbersListIsSeenReadOnlyAndGrowsWithoutThrowing) {
  // The array raises when it cannot grow; this library answers instead.
  static_assert(std::is_const_v<std::remove_reference_t<decltype(NameNumbersRecords())>>);
  static_assert(std::is_same_v<decltype(AppendNameNumbersRecord(NAME_NUMBERS_RECORD{})), bool>);
  const int32_t before = NameNumbersRecords().count;
  NAME_NUMBERS_RECORD record;
  std::strcpy(record.name, "Quill");
  record.first = 7;
  ASSERT_TRUE(AppendNameNumbersRecord(record));
  const auto& list = NameNumbersRecords();
  ASSERT_EQ(list.count, before + 1);
  EXPECT_STREQ(list.data[before].name, "Quill");
  EXPECT_EQ(list.data[before].first, 7);
  EXPECT_EQ(list.data[before].second, 0xFFFF);
}

}  // namespace
}  // namespace truetype
