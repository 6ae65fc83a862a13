#include "opentype/dsig_table.h"

#include <gtest/gtest.h>

#include "tests/opentype/test_support.h"

namespace otf {
namespace {

using testing::U32At;

using testing::ReadTableBytes;
using testing::WriteTableBytes;

std::vector<std::uint8_t> Blob(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> blob(size);
  for (std::size_t i = 0; i < size; ++i) blob[i] = std::uint8_t(seed + i);
  return blob;
}

TEST(DsigTable, EmptyTableIsEightBytes) {
  DSIGTable dsig(MakeTag("DSIG"));
  dsig.AddSignature(nullptr, 10);
  std::uint8_t one = 1;
  dsig.AddSignature(&one, 0);
  EXPECT_EQ(WriteTableBytes(dsig), (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 0, 0}));
}

TEST(DsigTable, RecordsAndBlocksLayOutBackToBack) {
  DSIGTable one(MakeTag("DSIG"));
  std::vector<std::uint8_t> blob = Blob(1000, 3);
  one.AddSignature(blob.data(), 1000);
  std::vector<std::uint8_t> bytes = WriteTableBytes(one);
  ASSERT_EQ(bytes.size(), 1028u);
  EXPECT_EQ(U32At(bytes, 8), 1u);
  EXPECT_EQ(U32At(bytes, 12), 1008u);
  EXPECT_EQ(U32At(bytes, 16), 20u);
  EXPECT_EQ(U32At(bytes, 20), 0u);
  EXPECT_EQ(U32At(bytes, 24), 1000u);

  DSIGTable two(MakeTag("DSIG"));
  std::vector<std::uint8_t> a = Blob(100, 1), b = Blob(200, 2);
  two.AddSignature(a.data(), 100);
  two.AddSignature(b.data(), 200);
  bytes = WriteTableBytes(two);
  EXPECT_EQ(U32At(bytes, 12), 108u);
  EXPECT_EQ(U32At(bytes, 16), 32u);
  EXPECT_EQ(U32At(bytes, 24), 208u);
  EXPECT_EQ(U32At(bytes, 28), 140u);

  DSIGTable back(MakeTag("DSIG"));
  ASSERT_TRUE(ReadTableBytes(back, bytes));
  ASSERT_EQ(back.Blobs().size(), 2u);
  EXPECT_EQ(back.Blobs()[0], a);
  EXPECT_EQ(back.Blobs()[1], b);
}

TEST(DsigTable, BlocksOutsideTheTableDoNotRead) {
  DSIGTable dsig(MakeTag("DSIG"));
  std::vector<std::uint8_t> blob = Blob(16, 0);
  dsig.AddSignature(blob.data(), 16);
  const std::vector<std::uint8_t> good = WriteTableBytes(dsig);
  struct Case {
    std::size_t field;
    std::uint32_t value;
  } cases[] = {{16, 0xFFFFFFF0}, {24, 17}, {24, 0xFFFFFFFF}, {4, 0x00FF0000}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    for (int i = 0; i < 4; ++i) bytes[c.field + i] = std::uint8_t(c.value >> (24 - 8 * i));
    DSIGTable back(MakeTag("DSIG"));
    EXPECT_FALSE(ReadTableBytes(back, bytes)) << c.field;
  }
}

}  // namespace
}  // namespace otf
