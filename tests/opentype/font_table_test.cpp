#include "opentype/font_table.h"

#include <gtest/gtest.h>

#include "bytes/sfnt_checksum.h"
#include "opentype/open_type_font.h"
#include "opentype/table_factory.h"
#include "tests/opentype/test_support.h"

namespace otf {
namespace {

using testing::MemoryStream;
using FontTableTest = testing::FactoryTest;

TEST_F(FontTableTest, ARawTableIsPaddedAndSummedOverWholeWords) {
  MemoryStream m;
  m.stream.Write("\0\0\0\0", 4);  // the table must not sit at offset 0
  DefaultTable table(MakeTag("abcd"));
  const std::uint8_t six[6] = {1, 2, 3, 4, 5, 6};
  table.SetData(six, 6);
  table.SetOffset(4);
  ASSERT_TRUE(table.Write(m.stream));
  EXPECT_EQ(table.GetLength(), 6u);
  EXPECT_EQ(m.Bytes(), (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0}));
  EXPECT_EQ(table.GetChecksum(), 0x01020304u + 0x05060000u);

  DefaultTable whole(MakeTag("wxyz"));
  const std::uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  whole.SetData(eight, 8);
  whole.SetOffset(12);
  ASSERT_TRUE(whole.Write(m.stream));
  EXPECT_EQ(m.Bytes().size(), 20u);  // no padding after a multiple of 4
}

TEST_F(FontTableTest, ReadingChecksEntryRangeAndSum) {
  std::vector<std::uint8_t> file = {9, 9, 9, 9, 0xAA, 0xBB, 0xCC, 0xDD, 0x11, 0x22};
  MemoryStream m(file);
  struct Case {
    std::uint32_t checkSum, offset, length;
    bool reads;
  } cases[] = {
      {0, 0, 0, false},                               // no entry
      {0xAABBCCDD + 0x11220000, 4, 6, true},         // the unpadded last table
      {0xAABBCCDD, 4, 6, false},                      // wrong sum
      {0xAABBCCDD + 0x11220000, 4, 7, false},         // runs past the end of the stream
      {0, 0xFFFFFFFF, 2, false},                      // offset far outside
  };
  for (const Case& c : cases) {
    DefaultTable table(MakeTag("test"));
    table.SetEntry(c.checkSum, c.offset, c.length);
    EXPECT_EQ(table.Read(m.stream), c.reads) << c.offset << "+" << c.length;
    EXPECT_EQ(table.GetData().size(), c.reads ? 6u : 0u);
  }
}

TEST_F(FontTableTest, ChecksumOfAStreamRangeIgnoresWhatFollows) {
  MemoryStream m({0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(CalcTableChecksum(m.stream, 0, 4), 1u);
  EXPECT_EQ(CalcTableChecksum(m.stream, 2, 3), 0x0001FF00u);
  EXPECT_EQ(CalcTableChecksum(m.stream, 6, 4), 0u);  // outside the stream
}

TEST_F(FontTableTest, FactoryMakesStoresAndOrdersTables) {
  TableFactory& f = TableFactory::Instance();
  EXPECT_EQ(f.CreateTable(MakeTag("EULA"), false), nullptr);
  EXPECT_EQ(f.GetTable(MakeTag("EULA"), false), nullptr);
  FontTable* raw = f.CreateTable(MakeTag("EULA"), true);
  ASSERT_NE(raw, nullptr);
  EXPECT_NE(dynamic_cast<DefaultTable*>(raw), nullptr);

  FontTable* head = f.GetTable(MakeTag("head"), true);
  EXPECT_EQ(f.CreateTable(MakeTag("head"), false), head);
  f.CreateTable(MakeTag("CFF "), true);
  f.CreateTable(MakeTag("name"), false);
  std::vector<std::uint32_t> tags;
  f.SortedTags(tags);
  EXPECT_EQ(tags, (std::vector<std::uint32_t>{MakeTag("CFF "), MakeTag("EULA"), MakeTag("head"),
                                              MakeTag("name")}));
  auto removed = f.RemoveTable(MakeTag("EULA"));
  EXPECT_EQ(removed.get(), raw);
  EXPECT_EQ(f.GetTable(MakeTag("EULA"), false), nullptr);
}

TEST_F(FontTableTest, DestroyingTheFontEmptiesTheFactory) {
  {
    OpenTypeFont font;
    TableFactory::Instance().GetTable(MakeTag("head"), true);
  }
  EXPECT_EQ(TableFactory::Instance().GetTable(MakeTag("head"), false), nullptr);
}

TEST_F(FontTableTest, FontInfoAnswersFromTheFactory) {
  FontInfo& info = FontInfo::Instance();
  std::uint32_t count = 0;
  const std::uint32_t* required = info.RequiredTags(&count);
  ASSERT_EQ(count, 9u);
  EXPECT_EQ(required[0], MakeTag("maxp"));
  EXPECT_EQ(required[8], MakeTag("CFF "));
  info.OptionalTags(&count);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(info.GetNumGlyphs(), 0);
  EXPECT_EQ(info.GetNumberOfHMetrics(), 0);
}

}  // namespace
}  // namespace otf
