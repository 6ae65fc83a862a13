#include <gtest/gtest.h>

#include "bytes/sfnt_checksum.h"
#include "bytes/writer.h"
#include "opentype/head_table.h"
#include "opentype/metrics_tables.h"
#include "opentype/table_factory.h"
#include "tests/opentype/test_support.h"

namespace otf {
namespace {

using testing::MemoryStream;
using testing::U32At;
using HeaderTablesTest = testing::FactoryTest;

using testing::ReadTableBytes;
using testing::WriteTableBytes;

TEST_F(HeaderTablesTest, HeadIsWrittenIn54BytesWithBigEndianDates) {
  HEADTable head(MakeTag("head"));
  head.SetUnitsPerEm(2048);
  head.SetCreated(0x00000000DEADBEEFull);
  head.SetModified(0x0000000100000002ull);
  std::vector<std::uint8_t> bytes = WriteTableBytes(head);  // checks the padding too
  EXPECT_EQ(head.GetLength(), HEADTable::kSize);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 20, bytes.begin() + 28),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF}));
  EXPECT_EQ(testing::U16At(bytes, 36), 0x7FFF);  // xMin default
  EXPECT_EQ(testing::U16At(bytes, 40), 0x8000);  // xMax default

  HEADTable back(MakeTag("head"));
  EXPECT_TRUE(ReadTableBytes(back, bytes));
  EXPECT_EQ(back.GetUnitsPerEm(), 2048);
  EXPECT_EQ(back.GetModified(), 0x0000000100000002ull);
}

TEST_F(HeaderTablesTest, HeadChecksumSetsTheAdjustmentAside) {
  HEADTable head(MakeTag("head"));
  std::vector<std::uint8_t> bytes = WriteTableBytes(head);
  const std::uint32_t zeroAdjustmentSum = head.GetChecksum();
  // A whole-file adjustment written afterwards, as a font writer does.
  bytes.insert(bytes.begin(), 4, 0);
  MemoryStream m(bytes);
  m.stream.Seek(3);
  ASSERT_TRUE(head.SetCheckSumAdjustment(m.stream, 0x12345678, bytes::kSfntChecksumMagic));
  EXPECT_EQ(m.stream.Tell(), 3);  // position kept
  std::vector<std::uint8_t> adjusted = m.Bytes();
  adjusted.erase(adjusted.begin(), adjusted.begin() + 4);
  EXPECT_EQ(U32At(adjusted, 8), bytes::kSfntChecksumMagic - 0x12345678u);

  HEADTable back(MakeTag("head"));
  EXPECT_TRUE(ReadTableBytes(back, adjusted, zeroAdjustmentSum));
  EXPECT_EQ(back.GetCheckSumAdjustment(), bytes::kSfntChecksumMagic - 0x12345678u);
  HEADTable wrong(MakeTag("head"));
  EXPECT_FALSE(ReadTableBytes(wrong, adjusted, zeroAdjustmentSum + 1));
}

TEST_F(HeaderTablesTest, HmtxSizesFollowMaxpAndHhea) {
  TableFactory& f = TableFactory::Instance();
  auto* maxp = dynamic_cast<MAXPTable*>(f.GetTable(MakeTag("maxp"), true));
  maxp->SetNumGlyphs(5);
  struct Case {
    std::uint16_t longMetrics;
    std::size_t expectedBytes;
  } cases[] = {{2, 8 + 6}, {5, 20}, {7, 28}};
  for (const Case& c : cases) {
    HMTXTable hmtx(MakeTag("hmtx"));
    hmtx.SetNumberOfHMetrics(c.longMetrics);
    hmtx.SetMetric(0, 500, -5);
    hmtx.SetMetric(9, 1, 1);  // past the long metrics: ignored
    EXPECT_EQ(hmtx.GetAdvanceWidth(9), 0);
    std::vector<std::uint8_t> bytes = WriteTableBytes(hmtx);
    EXPECT_EQ(hmtx.GetLength(), c.expectedBytes) << c.longMetrics;
    if (c.longMetrics == 2) {
      EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 14),
                std::vector<std::uint8_t>(6, 0));  // three zero side bearings
    }
  }
}

TEST_F(HeaderTablesTest, HmtxReadsAsManyLongMetricsAsHheaSays) {
  TableFactory& f = TableFactory::Instance();
  dynamic_cast<MAXPTable*>(f.GetTable(MakeTag("maxp"), true))->SetNumGlyphs(8);
  dynamic_cast<HHEATable*>(f.GetTable(MakeTag("hhea"), true))->SetNumberOfHMetrics(10);
  HMTXTable source(MakeTag("hmtx"));
  source.SetNumberOfHMetrics(10);
  for (std::uint16_t g = 0; g < 10; ++g) source.SetMetric(g, std::uint16_t(100 + g), std::int16_t(g));
  std::vector<std::uint8_t> bytes = WriteTableBytes(source);
  HMTXTable back(MakeTag("hmtx"));
  EXPECT_TRUE(ReadTableBytes(back, bytes));
  EXPECT_EQ(back.GetAdvanceWidth(9), 109);
  EXPECT_TRUE(back.FurtherSideBearings().empty());

  // A table shorter than its sizes leaves the rest at 0 and still reads.
  dynamic_cast<HHEATable*>(f.GetTable(MakeTag("hhea"), false))->SetNumberOfHMetrics(300);
  HMTXTable shorter(MakeTag("hmtx"));
  EXPECT_TRUE(ReadTableBytes(shorter, bytes));
  EXPECT_EQ(shorter.GetAdvanceWidth(9), 109);
  EXPECT_EQ(shorter.GetAdvanceWidth(299), 0);
}

TEST_F(HeaderTablesTest, PostVersion2MustAgreeWithMaxpAndIsWrittenWithoutNames) {
  TableFactory& f = TableFactory::Instance();
  dynamic_cast<MAXPTable*>(f.GetTable(MakeTag("maxp"), true))->SetNumGlyphs(2);
  // A version-2.0 table: the 32 fixed bytes, numGlyphs and the index array.
  bytes::Writer w;
  w.U32(0x00020000);
  w.I32(-12 * 65536);  // italic angle
  w.I16(-100);
  w.I16(50);
  w.U32(1);  // fixed pitch
  w.Zeros(16);
  w.U16(2);
  w.U16(0);
  w.U16(1);
  const std::vector<std::uint8_t> bytes = w.bytes();
  POSTTable post(MakeTag("post"));
  EXPECT_TRUE(ReadTableBytes(post, bytes));
  EXPECT_EQ(post.GetVersion(), 0x00020000u);
  EXPECT_EQ(post.GetItalicAngle(), -12 * 65536);
  EXPECT_EQ(post.GetUnderlinePosition(), -100);
  EXPECT_EQ(post.GetIsFixedPitch(), 1u);
  std::vector<std::uint8_t> written = WriteTableBytes(post);
  EXPECT_EQ(post.GetLength(), 32u);
  EXPECT_EQ(U32At(written, 0), 0x00030000u);

  dynamic_cast<MAXPTable*>(f.GetTable(MakeTag("maxp"), false))->SetNumGlyphs(3);
  POSTTable mismatched(MakeTag("post"));
  EXPECT_FALSE(ReadTableBytes(mismatched, bytes));
}

}  // namespace
}  // namespace otf
