/*
 * Checks whole fonts: the directory OpenTypeFont writes, what Read and ReadRaw accept, and whether
 * a font survives being read and written again. The tables do not hang on the OpenTypeFont object
 * but live in the TableFactory singleton, so MakeGeneratedFont fills the factory and any
 * OpenTypeFont made afterwards can write them. Reading goes the other way, and results are looked
 * up in the factory. The fixture empties that shared state around each test, and expected offsets
 * are computed from the directory layout of 12 bytes plus 16 per table.
 */
#include "opentype/open_type_font.h"

#include <gtest/gtest.h>

#include "bytes/sfnt_checksum.h"
#include "opentype/cmap_table.h"
#include "opentype/head_table.h"
#include "opentype/metrics_tables.h"
#include "opentype/name_table.h"
#include "opentype/table_factory.h"
#include "tests/opentype/test_support.h"

namespace otf {
namespace {

using testing::MemoryStream;
using testing::U16At;
using testing::U32At;
using OpenTypeFontTest = testing::FactoryTest;

// Adds a table whose content is given as bytes. The true passed to CreateTable has to yield a
// DefaultTable even for a tag with a class of its own, since SetData belongs to that type.
void AddRaw(const char (&tag)[5], std::vector<std::uint8_t> data) {
  auto* table = dynamic_cast<DefaultTable*>(TableFactory::Instance().CreateTable(MakeTag(tag), true));
  table->SetData(data.data(), std::uint32_t(data.size()));
}

// The eleven tables of a generated font, the outline and layout tables as raw bytes.
void MakeGeneratedFont() {
  // GetTable with true creates a table that is not there yet. The glyph count 3 is repeated in
  // maxp, hhea and hmtx, which have to agree, and hmtx gets its count before a metric is set.
  // Glyph 1, with advance 500 and code 'A', is what the read-back test looks for.
  TableFactory& f = TableFactory::Instance();
  auto* head = dynamic_cast<HEADTable*>(f.GetTable(MakeTag("head"), true));
  head->SetUnitsPerEm(1000);
  head->SetBounds(-10, -200, 900, 800);
  dynamic_cast<MAXPTable*>(f.GetTable(MakeTag("maxp"), true))->SetNumGlyphs(3);
  dynamic_cast<HHEATable*>(f.GetTable(MakeTag("hhea"), true))->SetNumberOfHMetrics(3);
  auto* hmtx = dynamic_cast<HMTXTable*>(f.GetTable(MakeTag("hmtx"), true));
  hmtx->SetNumberOfHMetrics(3);
  hmtx->SetMetric(1, 500, 20);
  f.GetTable(MakeTag("OS/2"), true);
  auto* name = dynamic_cast<NAMETable*>(f.GetTable(MakeTag("name"), true));
  name->SelectPlatform(3);
  name->SelectEncoding(1);
  name->SelectLanguage(1033);
  name->SetName(1, "Test Sans");
  f.GetTable(MakeTag("post"), true);
  auto* cmap = dynamic_cast<CMAPTable*>(f.GetTable(MakeTag("cmap"), true));
  cmap->AddSubtable(3, 1, true);
  cmap->AddMapping(1, 'A');
  AddRaw("CFF ", {1, 0, 4, 1, 0, 0});
  AddRaw("GPOS", {0, 1, 0, 0, 0, 10, 0, 12, 0, 14, 0, 0, 0, 0, 0, 0});
  AddRaw("GSUB", {0, 1, 0, 0, 0, 10, 0, 12, 0, 14, 0, 0, 0, 0, 0, 0});
}

// Offset of the directory entry of a tag.
std::size_t EntryOf(const std::vector<std::uint8_t>& font, std::uint32_t tag) {
  // The table count is at offset 4, and entries of 16 bytes follow the 12-byte header. A missing
  // tag is recorded as a failure and answered with 0, which is no entry's offset.
  for (std::size_t e = 12; e < 12 + 16u * U16At(font, 4); e += 16) {
    if (U32At(font, e) == tag) return e;
  }
  ADD_FAILURE() << "no entry";
  return 0;
}

std::vector<std::uint8_t> WriteFont() {
  OpenTypeFont font;
  MemoryStream m;
  EXPECT_TRUE(font.Write(m.stream));
  return m.Bytes();
}

TEST_F(OpenTypeFontTest, DirectoryFieldsAndWholeFileSum) {
  // The search fields come from the largest power of two not above the count, here 8 in both
  // cases: 8 × 16 = 128 and log2 of 8 = 3. The shift is what remains, 11 × 16 - 128 = 48 or 12 ×
  // 16 - 128 = 64.
  struct Case {
    bool withDsig;
    std::uint16_t count, searchRange, entrySelector, rangeShift;
  } cases[] = {{false, 11, 128, 3, 48}, {true, 12, 128, 3, 64}};
  for (const Case& c : cases) {
    // The test does not empty the factory between the two passes, so the second directory also
    // shows that each tag is still listed once: 11 tables and DSIG.
    MakeGeneratedFont();
    if (c.withDsig) TableFactory::Instance().GetTable(MakeTag("DSIG"), true);
    std::vector<std::uint8_t> font = WriteFont();
    EXPECT_EQ(U32At(font, 0), OpenTypeFont::kVersionOTTO);
    EXPECT_EQ(U16At(font, 4), c.count);
    EXPECT_EQ(U16At(font, 6), c.searchRange);
    EXPECT_EQ(U16At(font, 8), c.entrySelector);
    EXPECT_EQ(U16At(font, 10), c.rangeShift);
    // The adjustment stored in head is chosen so that the sum over the whole file, that field
    // included, comes to this constant.
    EXPECT_EQ(bytes::TableChecksum(font), bytes::kSfntChecksumMagic);
    // Entries in ascending tag order, tables back to back on 4-byte boundaries.
    std::uint32_t expected = 12 + 16u * c.count;
    for (std::size_t i = 0; i < c.count; ++i) {
      std::size_t e = 12 + 16 * i;
      if (i > 0) {
        EXPECT_LT(U32At(font, e - 16), U32At(font, e));
      }
      EXPECT_EQ(U32At(font, e + 8), expected);
      // The directory holds the unpadded length, while the next table starts at a multiple of 4:
      // the 6 bytes of 'CFF ' take up 8.
      expected += (U32At(font, e + 12) + 3) & ~3u;
    }
    EXPECT_EQ(expected, font.size());
  }
}

TEST_F(OpenTypeFontTest, WrittenFontReadsBackIntoTypedTables) {
  MakeGeneratedFont();
  std::vector<std::uint8_t> bytes = WriteFont();
  MemoryStream m(bytes);
  OpenTypeFont font;
  ASSERT_TRUE(font.Read(m.stream));
  TableFactory& f = TableFactory::Instance();
  EXPECT_EQ(f.Get<HEADTable>(MakeTag("head"))->GetUnitsPerEm(), 1000);
  EXPECT_EQ(f.Get<HMTXTable>(MakeTag("hmtx"))->GetAdvanceWidth(1), 500);
  std::string family;
  EXPECT_TRUE(f.Get<NAMETable>(MakeTag("name"))->GetName(1, family));
  EXPECT_EQ(family, "Test Sans");
  EXPECT_EQ(f.Get<CMAPTable>(MakeTag("cmap"))->GetGlyphForCode('A'), 1);
  // Tables without a class ('CFF ' until the outline tables exist, 'GPOS', 'GSUB') and
  // absent optional tables ('kern') are simply not there.
  EXPECT_EQ(f.GetTable(MakeTag("kern"), false), nullptr);
}

TEST_F(OpenTypeFontTest, ReadRefusesOtherFlavoursAndBadDirectories) {
  MakeGeneratedFont();
  const std::vector<std::uint8_t> good = WriteFont();
  // Copies the good font and overwrites one big-endian field, so each case differs from a readable
  // font in a single place. The value 300 in width 2 becomes the bytes 01 2C.
  auto patched = [&](std::size_t offset, std::uint32_t value, int width) {
    std::vector<std::uint8_t> bytes = good;
    for (int i = 0; i < width; ++i) bytes[offset + i] = std::uint8_t(value >> (8 * (width - 1 - i)));
    return bytes;
  };
  // Offsets 12 + 8 and 12 + 12 are the offset and length fields of the first directory entry. The
  // readers differ in two rows: another flavour stops only Read, and bytes that no longer match
  // their directory checksum stop only ReadRaw. A count of 300 would need 12 + 16 × 300 = 4812
  // bytes of directory.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool read, readRaw;
  } cases[] = {
      {"TrueType flavour", patched(0, 0x00010000, 4), false, true},
      {"300 tables", patched(4, 300, 2), false, false},
      {"length equal to the file", patched(12 + 12, std::uint32_t(good.size()), 4), false, false},
      {"table past the end", patched(12 + 8, std::uint32_t(good.size() - 2), 4), false, false},
      {"offset + length wraps", patched(12 + 8, 0xFFFFFFF0, 4), false, false},
      {"altered table bytes", patched(good.size() - 4, 0x01020304, 4), true, false},
  };
  for (const Case& c : cases) {
    {
      MemoryStream m(c.bytes);
      OpenTypeFont font;
      EXPECT_EQ(font.Read(m.stream), c.read) << c.what;
    }
    {
      MemoryStream m(c.bytes);
      OpenTypeFont font;
      EXPECT_EQ(font.ReadRaw(m.stream), c.readRaw) << c.what;
    }
  }
}

TEST_F(OpenTypeFontTest, ReadRawThenWriteKeepsEveryTableButHeadAndLeavesTheSourceAlone) {
  MakeGeneratedFont();
  // A fixed creation time can be recognised after the round trip, which shows that head was parsed
  // and not made anew.
  TableFactory::Instance().Get<HEADTable>(MakeTag("head"))->SetCreated(0x12345678);
  std::vector<std::uint8_t> original = WriteFont();
  const std::size_t headEntry = EntryOf(original, MakeTag("head"));
  MemoryStream in(original);
  OpenTypeFont font;
  ASSERT_TRUE(font.ReadRaw(in.stream));
  EXPECT_EQ(in.Bytes(), original);  // nothing written into the source
  MemoryStream out;
  ASSERT_TRUE(font.Write(out.stream));
  // Same tables, same order and sizes: the rewrite is byte-identical, head included.
  EXPECT_EQ(out.Bytes(), original);
  auto* head = TableFactory::Instance().Get<HEADTable>(MakeTag("head"));
  EXPECT_EQ(head->GetCreated(), 0x12345678u);
  // The inner U32At takes the offset of head from its directory entry; the adjustment is 8 bytes
  // into the table.
  EXPECT_EQ(head->GetCheckSumAdjustment(), U32At(original, U32At(original, headEntry + 8) + 8));
}

// The refusal has to come before the first byte goes out, so that a failed Write leaves the stream
// empty and not with half a font.
TEST_F(OpenTypeFontTest, WriteWithoutHeadWritesNothing) {
  AddRaw("CFF ", {1, 2, 3});
  OpenTypeFont font;
  MemoryStream m;
  EXPECT_FALSE(font.Write(m.stream));
  EXPECT_TRUE(m.Bytes().empty());
}

}  // namespace
}  // namespace otf
