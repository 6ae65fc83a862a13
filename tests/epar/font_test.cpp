/*
 * Exercises reading and writing of whole fonts in memory: small fonts are built from a head table
 * and raw filler tables, written to a stream, examined as bytes and read back. Reading asks the
 * shared table factory which class to create for a tag, so the factory has to be set up before a
 * read whose result is checked by class. The factory keeps its state between tests, which is why
 * they clear it first. The damage tests patch a known good file at offsets computed from the
 * 12-byte header and the 16-byte directory entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "epar/epar_table.h"
#include "epar/font.h"
#include "sfnt/table_directory.h"
#include "tests/epar/epar_test_helpers.h"

namespace epar {
namespace {

using namespace epar::testing;

SmartPtr<FontTable> rawTable(std::uint32_t tag, const std::string& content) {
  auto table = DefaultTable::makeDefaultTable(tag);
  table->setData(reinterpret_cast<const std::uint8_t*>(content.data()), static_cast<std::uint32_t>(content.size()));
  table->setEntry(0, 0, static_cast<std::uint32_t>(content.size()));
  return table;
}

// Makes rawCount + 1 tables, because head is always included. The fillers are tbla, tblb and so on
// with 1, 2, 3... bytes of content, so a length alone tells which one was read, and most lengths
// need padding.
SmartPtr<Font> fontWithTables(std::size_t rawCount) {
  auto font = Font::newFont();
  font->setVersion(0x00010000);
  font->addTable(SmartPtr<FontTable>(new HEADTable));
  for (std::size_t i = 0; i < rawCount; ++i)
    font->addTable(rawTable(makeTag('t', 'b', 'l', static_cast<char>('a' + i)), std::string(i + 1, 'x')));
  return font;
}

Bytes bytesOf(IOMStream& s) { return Bytes(s.buffer(), s.buffer() + s.contentSize()); }

// Clears what earlier tests enabled, then enables the two tags that should come back as HEADTable
// and EPARTable. Other tags fall back to DefaultTable.
void prepareFactory() {
  auto factory = TableFactory::GetEparTableFactory();
  factory->disableAllTables();
  factory->enableTable(kHeadTag);
  factory->enableTable(kEparTag);
}

// searchRange is 16 times the largest power of two not above the table count, entrySelector is the
// exponent of that power, and rangeShift is 16 times the count minus searchRange. For 5 tables the
// power is 4, giving 64, 2 and 80 - 64 = 16; for 17 it is 16, giving 256, 4 and 272 - 256 = 16.
TEST(FontTest, DirectoryHeaderFollowsTheTableCount) {
  struct Case {
    std::size_t tables, searchRange, entrySelector, rangeShift;
  };
  for (const Case& c : {Case{1, 16, 0, 0}, Case{5, 64, 2, 16}, Case{16, 256, 4, 0}, Case{17, 256, 4, 16}}) {
    auto stream = IOMStream::newMemoryStream();
    ASSERT_TRUE(fontWithTables(c.tables - 1)->write(*stream));
    Bytes b = bytesOf(*stream);
    EXPECT_EQ(be16(b, 4), c.tables);
    EXPECT_EQ(be16(b, 6), c.searchRange) << c.tables;
    EXPECT_EQ(be16(b, 8), c.entrySelector) << c.tables;
    EXPECT_EQ(be16(b, 10), c.rangeShift) << c.tables;
    EXPECT_EQ(b.size() % 4, 0u);
    EXPECT_EQ(wordSum(b), 0xB1B0AFBAu) << c.tables;
  }
}

TEST(FontTest, TablesAreSortedAlignedAndReadBackByteForByte) {
  auto font = fontWithTables(3);
  auto doc = Document::newDocument(1);
  doc->addSection(Section::newSection(kInformation, 1));
  font->addTable(EPARTable::newEPARTable(doc));
  auto stream = IOMStream::newMemoryStream();
  ASSERT_TRUE(font->write(*stream));
  Bytes b = bytesOf(*stream);
  std::vector<std::uint32_t> tags;
  // Five entries: head, three fillers and the licence table, which was added last but has to come
  // first.
  for (std::size_t i = 0; i < 5; ++i) {
    tags.push_back(be32(b, 12 + 16 * i));
    EXPECT_EQ(be32(b, 12 + 16 * i + 8) % 4, 0u);
  }
  EXPECT_EQ(tags.front(), kEparTag);  // upper case sorts first
  EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));

  // Must come before the read, since the class of a table is settled when it is created.
  prepareFactory();
  auto back = Font::newFont();
  ASSERT_TRUE(back->read(*stream));
  EXPECT_EQ(back->version(), 0x00010000u);
  auto epar = back->getTable(kEparTag);
  ASSERT_TRUE(dynamic_cast<EPARTable*>(epar.get()));
  EXPECT_EQ(static_cast<EPARTable*>(epar.get())->document()->sectionTotal(), 1u);
  ASSERT_TRUE(dynamic_cast<HEADTable*>(back->getTable(kHeadTag).get()));
  auto raw = dynamic_cast<DefaultTable*>(back->getTable(makeTag('t', 'b', 'l', 'c')).get());
  ASSERT_TRUE(raw);
  // The directory length excludes padding, so the three bytes come back without the zero that
  // aligns the next table.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw->data()), raw->length()), "xxx");

  auto again = IOMStream::newMemoryStream();
  ASSERT_TRUE(back->write(*again));
  // Reading and writing again must reproduce the file exactly, including order, padding and
  // checksums.
  EXPECT_EQ(bytesOf(*again), b);
}

TEST(FontTest, WriteNeedsAHeadTable) {
  auto font = Font::newFont();
  font->addTable(rawTable(makeTag('a', 'b', 'c', 'd'), "abcd"));
  auto stream = IOMStream::newMemoryStream();
  // The whole-file checksum adjustment is stored in head, so without that table a font cannot be
  // finished. It is refused before anything reaches the stream.
  EXPECT_FALSE(font->write(*stream));
  EXPECT_EQ(stream->contentSize(), 0u);
}

TEST(FontTest, WriteFailsWhenATableCannotBeWritten) {
  auto font = fontWithTables(1);
  // A licence table without a document fails its own write, and the font has to pass that failure
  // on.
  font->addTable(EPARTable::newEPARTable());  // no document
  auto stream = IOMStream::newMemoryStream();
  EXPECT_FALSE(font->write(*stream));
}

TEST(FontTest, AddAndRemoveTables) {
  auto font = fontWithTables(1);
  auto replacement = rawTable(makeTag('t', 'b', 'l', 'a'), "new");
  // A table with a tag already present takes the place of the old one, and a null table is
  // ignored, so the count below stays at two.
  font->addTable(replacement);
  EXPECT_EQ(font->getTable(makeTag('t', 'b', 'l', 'a')).get(), replacement.get());
  font->addTable(SmartPtr<FontTable>());
  EXPECT_EQ(font->tables().size(), 2u);
  font->removeTable(makeTag('t', 'b', 'l', 'a'));
  EXPECT_FALSE(font->getTable(makeTag('t', 'b', 'l', 'a')));
}

// good_ is a valid file with three tables: head, tbla of 1 byte and tblb of 2 bytes. Tests damage
// a copy of it.
class FontReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prepareFactory();
    auto stream = IOMStream::newMemoryStream();
    ASSERT_TRUE(fontWithTables(2)->write(*stream));
    good_ = bytesOf(*stream);
  }
  static bool readsBack(Bytes b) {
    auto stream = IOMStream::newMemoryStream(b.data(), static_cast<std::uint32_t>(b.size()), true);
    return Font::newFont()->read(*stream);
  }
  // Stores big-endian: i = 0 writes the top byte with a shift of 24, i = 3 the lowest with a shift
  // of 0.
  static void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  }
  Bytes good_;
};

TEST_F(FontReadTest, RefusesBrokenFiles) {
  EXPECT_TRUE(readsBack(good_));
  Bytes noTables = good_;
  noTables[4] = noTables[5] = 0;
  EXPECT_FALSE(readsBack(noTables));
  // Five bytes end in the middle of the table count. The 40 bytes below have the full header, but
  // three entries need 12 + 48 = 60.
  EXPECT_FALSE(readsBack(Bytes(good_.begin(), good_.begin() + 5)));
  EXPECT_FALSE(readsBack(Bytes(good_.begin(), good_.begin() + 40)));  // directory cut short
  Bytes badChecksum = good_;
  badChecksum[12 + 16 + 4] ^= 1;  // second entry's checksum
  EXPECT_FALSE(readsBack(badChecksum));
  Bytes pastEnd = good_;
  put32(pastEnd, 12 + 16 * 2 + 8, 0xFFFFFFF0);  // offset + length wraps in 32 bits
  EXPECT_FALSE(readsBack(pastEnd));
  Bytes overlapping = good_;
  // Each entry now claims the bytes from 0 up to four before the end. Every range lies inside the
  // file, but all three cover the same bytes.
  for (std::size_t i = 0; i < 3; ++i) put32(overlapping, 12 + 16 * i + 12, static_cast<std::uint32_t>(good_.size() - 4));
  for (std::size_t i = 0; i < 3; ++i) put32(overlapping, 12 + 16 * i + 8, 0);
  EXPECT_FALSE(readsBack(overlapping));
}

TEST_F(FontReadTest, TheFirstDirectoryEntryOfATagWins) {
  Bytes twice = good_;
  // Entries: head, tbla, tblb. Rename tblb to tbla: the font keeps the first tbla and reports
  // the dropped entry.
  put32(twice, 12 + 16 * 2, makeTag('t', 'b', 'l', 'a'));
  auto stream = IOMStream::newMemoryStream(twice.data(), static_cast<std::uint32_t>(twice.size()), true);
  auto font = Font::newFont();
  // A tag is not part of its table's checksum, so the renamed entry still matches its data. The
  // word sum of the whole file does change, and the read succeeds all the same.
  ASSERT_TRUE(font->read(*stream));
  EXPECT_EQ(font->tables().size(), 2u);
  // The length tells the two apart: the first tbla has 1 byte, the renamed tblb has 2.
  EXPECT_EQ(font->getTable(makeTag('t', 'b', 'l', 'a'))->length(), 1u);
  EXPECT_EQ(font->directoryDamage(), sfnt::kDirectoryDuplicateTag);
}

TEST(TableFactoryTest, OnlyEnabledTagsWithCreatorsGetTheirClass) {
  auto factory = TableFactory::GetEparTableFactory();
  // Both calls must answer the same object, since enabling a tag would otherwise not reach the
  // factory that a font read uses.
  EXPECT_EQ(factory.get(), TableFactory::GetEparTableFactory().get());
  factory->disableAllTables();
  EXPECT_STREQ(factory->createTable(kEparTag)->className(), "DefaultTable");
  factory->enableTable(kEparTag);
  factory->enableTable(kEparTag);
  factory->enableTable(makeTag('n', 'o', 'n', 'e'));
  // Enabling a tag twice lists it once, and a tag without a creator is not listed at all.
  EXPECT_EQ(factory->enabledTables(), std::vector<std::uint32_t>{kEparTag});
  EXPECT_STREQ(factory->createTable(kEparTag)->className(), "EPARTable");
  // The fallback table keeps the tag it was asked for, which lets unknown tables be written back
  // under their own name.
  EXPECT_EQ(factory->createTable(makeTag('a', 'b', 'c', 'd'))->tag(), makeTag('a', 'b', 'c', 'd'));
  factory->disableTable(kEparTag);
  EXPECT_TRUE(factory->enabledTables().empty());
}

}  // namespace
}  // namespace epar
