/*
 * Checks how an sfnt directory is read, mostly on fonts from BuildFont, whose entries can be made
 * to repeat, overlap or run past the end. ReadTableDirectory reports such faults as damage flags
 * beside the entries it keeps, so the tests compare both. Collection headers and cut files are
 * written by hand, since BuildFont gives only complete single fonts. The last test covers the
 * writing side, through the search fields and the checksum adjustment.
 */
#include <gtest/gtest.h>

#include "bytes/tag.h"
#include "bytes/writer.h"
#include "sfnt/table_directory.h"
#include "tests/sfnt/sfnt_fixtures.h"

namespace sfnt {
namespace {

using testing::BuildFont;
using testing::PlacedTable;
using testing::TextBytes;

TEST(TableDirectory, DamageOfHandMadeDirectories) {
  // Offsets here count from the start of the table data. In "overlap" the tables take bytes 0 to 8
  // and 4 to 12; sharing is accepted only when offset and length are both equal, as with the
  // twins. The entry past the end also covers the bytes of "aaaa", yet only the out-of-bounds flag
  // is expected.
  const struct {
    const char* what;
    std::vector<PlacedTable> tables;
    std::uint32_t damage;
    std::size_t entries;
  } cases[] = {
      {"clean", {{"aaaa", TextBytes("1234")}, {"bbbb", TextBytes("5678")}}, 0, 2},
      {"a tag twice", {{"aaaa", TextBytes("1234")}, {"aaaa", TextBytes("5678")}}, kDirectoryDuplicateTag, 1},
      {"overlap", {{"aaaa", TextBytes("12345678")}, {"bbbb", TextBytes("xxxx"), 4, 8}}, kDirectoryOverlap, 2},
      {"twins share bytes", {{"aaaa", TextBytes("1234")}, {"bbbb", TextBytes(""), 0, 4}}, 0, 2},
      {"empty tables never overlap", {{"aaaa", TextBytes("1234")}, {"bbbb", TextBytes(""), 2, 0}}, 0, 2},
      {"contained in a longer table", {{"aaaa", TextBytes("12345678")}, {"bbbb", TextBytes(""), 0, 4}},
       kDirectoryOverlap, 2},
      {"past the end", {{"aaaa", TextBytes("1234")}, {"bbbb", TextBytes(""), 0, 400}}, kDirectoryOutOfBounds, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> font = BuildFont(c.tables);
    const TableDirectory dir = ReadTableDirectory(font);
    EXPECT_EQ(dir.damage, c.damage);
    EXPECT_EQ(dir.entries.size(), c.entries);
    // The header keeps the count the file states, even where a repeated tag leaves fewer entries.
    EXPECT_EQ(dir.header.numTables, c.tables.size());
  }
}

// A collection's header: its members' offsets when their list fits in the file; a plain font
// or a cut file says what it is and reads no further.
TEST(TableDirectory, CollectionHeadersGiveTheirMembersWhenTheListFits) {
  // The stated count and the number of offsets written are separate, so that a list can fall short
  // of its count.
  const auto collection = [](std::uint32_t count, std::size_t offsetsGiven) {
    bytes::Writer w;
    w.U32(bytes::Tag("ttcf"));
    w.U32(0x00010000);
    w.U32(count);
    for (std::size_t i = 0; i < offsetsGiven; ++i) w.U32(100 + 16 * i);
    return w.bytes();
  };
  // A list cut short gives no offsets at all, not the ones present, while count keeps the stated
  // value. For the huge count, 12 + 4 * 0xFFFFFFFF worked out in 32 bits would be 8, which seems
  // to fit in the 16-byte file.
  const struct {
    const char* what;
    std::vector<std::uint8_t> file;
    bool isCollection, complete;
    std::uint32_t count;
    std::vector<std::uint32_t> offsets;
  } cases[] = {
      {"two members", collection(2, 2), true, true, 2, {100, 116}},
      {"no members", collection(0, 0), true, true, 0, {}},
      {"list cut short", collection(3, 2), true, false, 3, {}},
      {"a huge count", collection(0xFFFFFFFF, 1), true, false, 0xFFFFFFFF, {}},
      {"count cut off", {'t', 't', 'c', 'f', 0, 1, 0, 0, 0}, true, false, 0, {}},
      {"a plain font", BuildFont({{"aaaa", TextBytes("1234")}}), false, false, 0, {}},
      {"too short to tell", {'t', 't'}, false, false, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CollectionHeader header = ReadCollectionHeader(c.file);
    EXPECT_EQ(header.isCollection, c.isCollection);
    EXPECT_EQ(header.complete, c.complete);
    EXPECT_EQ(header.count, c.count);
    EXPECT_EQ(header.memberOffsets, c.offsets);
  }
}

TEST(TableDirectory, TheFirstEntryOfATagWins) {
  // The repeats are not next to each other and the tags are not sorted, so comparing neighbours or
  // relying on tag order would fail here.
  const auto font = BuildFont({{"bbbb", TextBytes("1111")},
                               {"aaaa", TextBytes("2222")},
                               {"bbbb", TextBytes("3333")},
                               {"cccc", TextBytes("4444")},
                               {"aaaa", TextBytes("5555")}});
  const TableDirectory dir = ReadTableDirectory(font);
  ASSERT_EQ(dir.entries.size(), 3u);
  const DirectoryEntry* b = dir.Find(bytes::Tag("bbbb"));
  const DirectoryEntry* a = dir.Find(bytes::Tag("aaaa"));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(font[b->offset], '1');
  EXPECT_EQ(font[a->offset], '2');
  EXPECT_EQ(dir.Find(bytes::Tag("dddd")), nullptr);
}

TEST(TableDirectory, ACutDirectoryKeepsTheEntriesGivenAndNoMore) {
  bytes::Writer w;
  WriteOffsetTable(w, 0x00010000, 0xFFFF);  // claims 65,535 entries, holds one
  // Offset + length is 0x10 in 32 bits, inside the 28 bytes: only a 64-bit sum sees the end.
  WriteDirectoryEntry(w, {bytes::Tag("aaaa"), 0, 0xFFFFFFF0, 0x20});
  const auto v = w.view();
  const TableDirectory dir = ReadTableDirectory(v);
  EXPECT_EQ(dir.entries.size(), 1u);
  EXPECT_EQ(dir.damage, kDirectoryTruncated | kDirectoryOutOfBounds);
  // Five bytes do not hold even the offset table, and truncation is then the only damage reported.
  EXPECT_EQ(ReadTableDirectory(v.first(5)).damage, kDirectoryTruncated);
}

TEST(TableDirectory, OffsetTableCarriesTheSearchFields) {
  bytes::Writer w;
  // For 11 tables the largest power of two that fits is 8, so searchRange is 8 * 16 = 128,
  // entrySelector is 3 and rangeShift is 11 * 16 - 128 = 48.
  WriteOffsetTable(w, 0x4F54544F, 11);
  const OffsetTable t = ParseOffsetTable(w.view());
  EXPECT_EQ(t.version, 0x4F54544Fu);
  EXPECT_EQ(t.numTables, 11);
  EXPECT_EQ(t.searchRange, 128);
  EXPECT_EQ(t.entrySelector, 3);
  EXPECT_EQ(t.rangeShift, 48);
  // The adjustment is 0xB1B0AFBA minus the sum of the whole file.
  EXPECT_EQ(ChecksumAdjustment(0x10000000), 0xA1B0AFBAu);
}

}  // namespace
}  // namespace sfnt
