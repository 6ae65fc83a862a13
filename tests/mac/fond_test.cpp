/*
 * Builds 'FOND' font family resources by hand or through CMacFOND, reads them back and checks the
 * parsed tables, status codes and written byte layout. FondBytes supplies raw input for the
 * reading tests, including data that is then damaged at chosen bytes. WrittenFamily supplies the
 * writing tests: forks are added to the suitcase first, then a family is written from the source
 * file to the destination and its bytes are kept for reading. The style table tests work on
 * CFONDStyleTable alone, where style names are composed from numbered strings.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "mac/fond.h"
#include "mac/resource_fork.h"
#include "tests/mac/fork_suitcase.h"
#include "tests/mac/resource_types.h"

namespace mac {
namespace {

using testing::ForkSuitcase;

constexpr std::uint32_t kSfnt = FourCC("sfnt");

// One association entry in the order it is written: three 16-bit values, six bytes in all. Size 0
// stands for an outline member, other sizes for bitmap strikes.
struct Member {
  std::int16_t size, style;
  std::uint16_t id;
};

// A 'FOND' resource: the 52-byte header and the association list, then `tail`.
std::vector<std::uint8_t> FondBytes(std::uint16_t version, const std::vector<Member>& members,
                                    const std::vector<std::uint8_t>& tail = {},
                                    std::uint32_t styleOffset = 0) {
  // Tests patch and seek by absolute position, so the field order matters: the three 32-bit
  // offsets start at bytes 16, 20 and 24, the version is at 50, the association count at 52 and
  // the first entry at 54. With one member the tail therefore starts at byte 60.
  bytes::Writer w;
  w.U16(0x1000), w.U16(1000), w.I16(0), w.I16(255);
  w.I16(3000), w.I16(-800), w.I16(0), w.I16(4000);
  w.U32(0), w.U32(0), w.U32(styleOffset);
  w.Zeros(18), w.U16(0), w.U16(0), w.U16(version);
  // The format stores the count minus one, so two members write 1 and an empty list writes -1.
  w.I16(static_cast<std::int64_t>(members.size()) - 1);
  for (const Member& m : members) w.I16(m.size), w.I16(m.style), w.U16(m.id);
  w.Bytes(tail);
  return w.Take();
}

TEST(Fond, OutlineMemberNamesAndFileNames) {
  struct Name {
    std::uint16_t style;
    const char* expected;
  };
  // The style is a set of bits: 3 is bold (1) plus italic (2), and 5 is bold plus underline (4).
  // Any nonzero style gets parentheses, so 0x80, which has no word of its own, yields an empty
  // pair.
  for (const Name n : {Name{3, "Times (bold, italic)"}, Name{5, "Times (bold, underline)"}, Name{0, "Times"},
                       Name{0x60, "Times (condense, extend)"}, Name{0x80, "Times ()"}}) {
    EXPECT_EQ(OutlineMemberName("Times", n.style), n.expected) << n.style;
  }
  struct File {
    const char* name;
    bool skip;
    const char* expected;
  };
  // The first word keeps up to five letters and each later one three, a capital starting a new
  // word: Helvetica-BoldOblique gives Helve, Bol, Obl. The flag decides whether the scan carries
  // on past the underscore in Bodoni_Poster.
  for (const File f : {File{"Helvetica-BoldOblique", true, "HelveBolObl"}, File{"Times-Roman", true, "TimesRom"},
                       File{"Bodoni_Poster", true, "BodonPos"}, File{"Bodoni_Poster", false, "Bodon"},
                       File{"New Century Schlbk", true, "NewCenSch"}}) {
    EXPECT_EQ(AbbreviateFontFileName(f.name, f.skip), f.expected) << f.name;
  }
}

TEST(Fond, HeaderAndAssociationsAloneReadWithStatusNotFound) {
  CResourceFork fork;
  fork.NewResource(kFOND, 1000, {}, "Times");
  fork.NewResource(kNFNT, 1012, {0}, "Times 12");
  fork.NewResource(kSfnt, 1001, {0}, "");
  ForkSuitcase suitcase;
  suitcase.SetFile(suitcase.AddFork(&fork));
  CMacFOND family(&suitcase);
  // Size 0 is looked up as an 'sfnt' and the other sizes as 'NFNT'. The data ends right after this
  // list although version 2 goes on to bounding boxes, hence the not-found status beside fully
  // read associations.
  const auto bytes = FondBytes(2, {{0, 5, 1001}, {12, 0, 1012}, {14, 0, 1014}});
  EXPECT_EQ(family.Read(bytes, -1), kMacNotFound);
  EXPECT_EQ(family.GetID(), 1000);
  // The bytes hold no name; it comes from the fork's 'FOND' resource with the ID found in the
  // header.
  EXPECT_EQ(family.GetName(), "Times");
  ASSERT_EQ(family.CountAssociations(), 3);
  EXPECT_EQ(family.GetAssociation(0)->flags, kAssocOutline | kAssocInFile);
  EXPECT_EQ(family.GetAssociation(1)->flags, kAssocInFile);
  EXPECT_EQ(family.GetAssociation(2)->flags, kAssocMissing);  // its 'NFNT' is not there
  // An association whose strike is missing still counts as live.
  EXPECT_EQ(family.CountLiveAssociations(), 3);
  ASSERT_EQ(family.CountOutlineFonts(), 1);
  const COutlineFamilyFont* font = family.GetOutlineFont(0);
  EXPECT_EQ(font->fontName, "Times (bold, underline)");
  EXPECT_EQ(font->sfntID, 1001);
  EXPECT_EQ(font->postScript, 0);
  // The ID is taken because an association refers to it, even though no such resource exists. The
  // clash is per type, so the same number is free for an 'sfnt'.
  EXPECT_EQ(family.CheckResourceID(kNFNT, 1014), kMacIdInUse);
  EXPECT_EQ(family.CheckResourceID(kSfnt, 1014), kMacOk);
}

TEST(Fond, VersionOneLooksForNoBoundingBoxes) {
  bytes::Writer tail;
  // One box table: count minus one, then an offset measured from the start of this table (2 + 4 =
  // 6), then the box count minus one, the style and the four edges in the order left, bottom,
  // right, top.
  tail.I16(0), tail.U32(6), tail.I16(0), tail.I16(0), tail.I16(1), tail.I16(2), tail.I16(3), tail.I16(4);
  CMacFOND v1(nullptr), v2(nullptr);
  EXPECT_EQ(v1.Read(FondBytes(1, {{12, 0, 1}}, tail.bytes()), -1), kMacOk);
  EXPECT_EQ(v1.CountBoundingBoxes(), 0);
  EXPECT_EQ(v2.Read(FondBytes(2, {{12, 0, 1}}, tail.bytes()), -1), kMacOk);
  ASSERT_EQ(v2.CountBoundingBoxes(), 1);
  const CFONDBBoxItem* box = v2.GetBoundingBox(0);
  EXPECT_EQ(box->left, 1);
  EXPECT_EQ(box->bottom, 2);
  EXPECT_EQ(box->right, 3);
  EXPECT_EQ(box->top, 4);
}

// A family with every kind of table, written into a fork through the suitcase.
struct WrittenFamily {
  CResourceFork source, destination;
  ForkSuitcase suitcase;
  std::int32_t sourceFile = -1, destinationFile = -1;
  std::vector<std::uint8_t> bytes;

  // The source must be the current file before writing, because strikes are carried over from
  // there. The bytes are copied out of the destination, so a second call replaces them with the
  // newer layout. A failed assertion leaves only this function, and the calling test runs on.
  void Write(CMacFOND& family) {
    suitcase.SetFile(sourceFile);
    ASSERT_EQ(family.Write(destinationFile), kMacOk);
    CResource* r = destination.FindResource(kFOND, family.GetID());
    ASSERT_NE(r, nullptr);
    bytes = r->GetData();
  }
};

TEST(Fond, WrittenFamiliesHaveTheLayoutReadersExpect) {
  WrittenFamily out;
  out.sourceFile = out.suitcase.AddFork(&out.source);
  out.destinationFile = out.suitcase.AddFork(&out.destination);
  out.source.NewResource(kNFNT, 300, {7, 7}, "Fam 12");
  CMacFOND family(&out.suitcase);
  family.SetID(300);
  family.SetName("Fam");
  family.AddAssociation(12, 0, 300)->flags = kAssocInFile;
  family.AddAssociation(14, 0, 301);  // listed, its strike missing
  // The pairs are added out of order; reading back gives ab, az, ba, sorted by first and then
  // second character.
  family.AddKernTable(0, {{'b', 'a', -10}, {'a', 'z', 5}, {'a', 'b', -20}});
  out.Write(family);

  bytes::Reader r(out.bytes);
  r.Seek(46);
  EXPECT_EQ(r.U16(), 0);  // international words: no extra tables
  EXPECT_EQ(r.U16(), 0);
  EXPECT_EQ(r.U16(), 1);  // version 1 without boxes
  EXPECT_EQ(r.I16(), 1);  // two live associations
  // Two six-byte entries lie between byte 54 and byte 66, where eight zero bytes are expected.
  r.Skip(12);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r.U8(), 0) << i;
  // The strike that exists was carried along, the missing one was not.
  EXPECT_NE(out.destination.FindResource(kNFNT, 300), nullptr);
  EXPECT_EQ(out.destination.FindResource(kNFNT, 301), nullptr);

  CMacFOND back(nullptr);
  ASSERT_EQ(back.Read(out.bytes, -1), kMacOk);
  ASSERT_EQ(back.CountKernTables(), 1);
  const auto& pairs = back.GetKernTable(0)->pairs;
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].second, 'b');
  EXPECT_EQ(pairs[1].second, 'z');
  EXPECT_EQ(pairs[2].first, 'b');

  // A bounding box raises the written version from 1 to 2, and its offset table follows the
  // associations.
  family.AddBoundingBox(0, -100, -200, 900, 800);
  out.Write(family);
  bytes::Reader boxes(out.bytes);
  boxes.Seek(50);
  EXPECT_EQ(boxes.U16(), 2);
  boxes.Skip(2 + 12);
  EXPECT_EQ(boxes.I16(), 0);
  EXPECT_EQ(boxes.U32(), 6u);
}

TEST(Fond, EveryTableSurvivesWriteAndRead) {
  WrittenFamily out;
  out.sourceFile = out.suitcase.AddFork(&out.source);
  out.destinationFile = out.suitcase.AddFork(&out.destination);
  CMacFOND family(&out.suitcase);
  family.SetID(4000);
  family.GetHeader().firstChar = 32;
  family.GetHeader().lastChar = 34;
  family.GetHeader().properties[3] = 0x42;
  family.AddAssociation(0, 0, 4000);
  family.AddBoundingBox(1, -1, -2, 3, 4);
  family.AddBoundingBox(0, -5, -6, 7, 8);
  // Characters 32 to 34 are three, and each width table holds two entries more, so five values are
  // needed here.
  family.AddWidthTable(0, {1, 2, 3, 4, 5});
  family.AddWidthTable(1, {6, 7, 8, 9, 10});
  family.AddKernTable(1, {{'A', 'V', -300}});
  CFONDStyleTable* styles = family.NewStyleTable("Fam Sans");
  // String numbers start at 1 with the base name, so suffixes[0] is string 2. Style 1 points to
  // string 2, whose byte 3 points to string 3, "-Bold", which gives "FamSans-Bold".
  styles->indexes[1] = 2;
  styles->suffixes = {"\x03", "-Bold"};
  styles->glyphEncoding = {{0xA5, "bullet"}, {0xD7, "lozenge"}};
  out.Write(family);

  ForkSuitcase reader;
  // This is the abbreviated file name of "FamSans-Bold": Fam, San, Bol.
  reader.outlineFiles = {"FamSanBol"};
  reader.SetFile(reader.AddFork(&out.destination));
  CMacFOND back(&reader, 4000, out.bytes);
  EXPECT_EQ(back.Status(), kMacOk);
  EXPECT_EQ(back.GetHeader().properties[3], 0x42);
  ASSERT_EQ(back.CountBoundingBoxes(), 2);
  EXPECT_EQ(back.FindBoundingBox(1)->top, 4);
  ASSERT_EQ(back.CountWidthTables(), 2);
  EXPECT_EQ(back.FindWidthTable(1)->widths, (std::vector<std::int16_t>{6, 7, 8, 9, 10}));
  EXPECT_EQ(back.FindKernTable(1)->pairs[0].value, -300);
  const CFONDStyleTable* table = back.GetStyleTable();
  ASSERT_NE(table, nullptr);
  // The space in "Fam Sans" is gone from the base name.
  EXPECT_EQ(table->baseName, "FamSans");
  EXPECT_EQ(table->fontClass, 93);
  EXPECT_EQ(table->GlyphNameForCode(0xD7, "x"), "lozenge");
  // A code missing from the encoding list returns the caller's fallback name.
  EXPECT_EQ(table->GlyphNameForCode(0x41, "A"), "A");
  ASSERT_EQ(table->styleMap.size(), 2u);
  EXPECT_EQ(table->styleMap[1].name, "FamSans-Bold");
  // Only the style whose outline file exists beside the suitcase becomes an outline font.
  ASSERT_EQ(back.CountOutlineFonts(), 1);
  EXPECT_EQ(back.GetOutlineFont(0)->fontName, "FamSans-Bold");
  EXPECT_EQ(back.GetOutlineFont(0)->postScript, 1);
  EXPECT_EQ(back.GetOutlineFont(0)->familyName, "FamSans");
}

TEST(Fond, DamagedTablesAreReadNoFurtherThanTheData) {
  // Offset tables pointing past the data stop the reading with status NotFound.
  bytes::Writer badOffsets;
  badOffsets.I16(0), badOffsets.U32(0x7FFF0000), badOffsets.I16(0);
  CMacFOND a(nullptr);
  EXPECT_EQ(a.Read(FondBytes(2, {{12, 0, 1}}, badOffsets.bytes()), -1), kMacNotFound);
  // An association count larger than the data: the entries that are there are read.
  auto many = FondBytes(2, {{12, 0, 1}, {14, 0, 2}});
  // Byte 53 is the low byte of the stored count, so the list now claims 128 entries while two
  // exist.
  many[53] = 0x7F;
  CMacFOND b(nullptr);
  EXPECT_EQ(b.Read(many, -1), kMacNotFound);
  EXPECT_EQ(b.CountAssociations(), 2);
  // Kerning pair counts and width tables running past the end stop at the end.
  bytes::Writer kern;
  kern.Zeros(8), kern.I16(0), kern.I16(0), kern.I16(30000), kern.U8('A'), kern.U8('V'), kern.I16(-5);
  auto kernFond = FondBytes(1, {{12, 0, 1}}, kern.bytes());
  // Byte 23 is the low byte of the kerning offset. The tail starts at 60 and opens with eight
  // zeros, so the table is at 68. It claims 30000 pairs but holds one, and is dropped whole
  // without changing the status.
  kernFond[23] = static_cast<std::uint8_t>(60 + 8);  // kerning offset
  CMacFOND c(nullptr);
  EXPECT_EQ(c.Read(kernFond, -1), kMacOk);
  EXPECT_EQ(c.CountKernTables(), 0);
  // A glyph-encoding entry whose name runs past the data empties the whole list.
  CFONDStyleTable table;
  table.glyphEncoding = {{1, "one"}, {2, "two"}};
  table.Serialize(true);
  auto styleBytes = table.SerializedBytes();
  // The last entry ends in the three letters of "two" with no padding after them, so the fourth
  // byte from the end is its length.
  styleBytes[styleBytes.size() - 4] = 40;  // "two" claims 40 characters
  EXPECT_TRUE(CFONDStyleTable::FromBytes(styleBytes).glyphEncoding.empty());
  EXPECT_EQ(CFONDStyleTable::FromBytes(table.SerializedBytes()).glyphEncoding.size(), 2u);
}

TEST(FondStyleTable, IndexBytesAbove127NameTheBaseAlone) {
  CFONDStyleTable table;
  table.baseName = "Times";
  table.suffixes = {"\x03", "-Bold"};
  table.indexes[1] = 2;
  table.indexes[2] = 200;
  table.indexes[3] = 9;  // names a string that is not there
  EXPECT_EQ(table.ComposeStyleName(1), "Times-Bold");
  EXPECT_EQ(table.ComposeStyleName(2), "Times");
  EXPECT_EQ(table.ComposeStyleName(3), "Times");
  table.BuildStyleMap();
  // Styles that compose to the same name share one entry, leaving only the base and the bold name.
  ASSERT_EQ(table.styleMap.size(), 2u);
  EXPECT_EQ(table.FindStyleByName("Times-Bold"), 1);
  EXPECT_EQ(table.FindStyleByName("Times-Italic"), -1);
}

TEST(FondStyleTable, HelveticaRebuildsFromItsStyleNames) {
  CFONDStyleTable table;
  table.baseName = "Helvetica";
  table.SetStyleName(3, "Helvetica-BoldOblique");
  table.SetStyleName(0, "Helvetica");
  table.SetStyleName(2, "Helvetica-Oblique");
  table.SetStyleName(1, "Helvetica-Bold");
  ASSERT_EQ(table.RebuildFromStyleNames(true), 0);
  EXPECT_EQ(table.baseName, "Helvetica");
  // The base name is string 1, so the three one-byte strings are 2 to 4 and the suffixes they
  // point to are 5 to 7. Style 3, for example, reaches "-BoldOblique" through byte 7.
  EXPECT_EQ(table.suffixes, (std::vector<std::string>{"\x05", "\x06", "\x07", "-Bold", "-Oblique", "-BoldOblique"}));
  for (int code = 0; code < kStyleCodes; ++code) {
    // Only the bold and italic bits choose a name; a code with further bits set gets the name of
    // its lowest two bits.
    const char* expected = (code & 3) == 3 ? "Helvetica-BoldOblique"
                           : (code & 1)    ? "Helvetica-Bold"
                           : (code & 2)    ? "Helvetica-Oblique"
                                           : "Helvetica";
    EXPECT_EQ(table.ComposeStyleName(code), expected) << code;
  }
  CFONDStyleTable lower;
  lower.baseName = "Helvetica";
  lower.SetStyleName(0, "helvetica");
  // The regular name differs from the base in case, so the rebuild fails, adds no suffixes, and
  // every style composes to the base name.
  EXPECT_EQ(lower.RebuildFromStyleNames(true), -3);
  EXPECT_TRUE(lower.suffixes.empty());
  EXPECT_EQ(lower.ComposeStyleName(5), "Helvetica");
}

TEST(FondStyleTable, SerialisedTablesAreEvenAroundTheGlyphEncoding) {
  CFONDStyleTable table;
  table.baseName = "Ab";  // 58 + 2 + 3 = 63 bytes before the list
  table.glyphEncoding = {{0x41, "A"}};
  const std::int32_t size = table.Serialize(true);
  // The 63 bytes are padded to 64, then come a two-byte count, an entry of code, length and one
  // letter, and a final padding byte: 70 in all.
  EXPECT_EQ(size, 64 + 2 + 3 + 1);
  EXPECT_EQ(table.SerializedBytes().size(), static_cast<std::size_t>(size));
  EXPECT_EQ(table.glyphEncodingOffset, 64u);
  bytes::Reader r(table.SerializedBytes());
  r.Seek(2);
  // The offset of the glyph encoding is stored as 32 bits at byte 2 and already includes the
  // padding.
  EXPECT_EQ(r.U32(), 64u);
}

// The largest association list a family can declare, in descending order so that every
// member lands before all the others: reading it must stay linear in the work per member.
TEST(Fond, TheLargestAssociationListReadsQuickly) {
  std::vector<Member> members;
  for (int i = 0; i < 32767; ++i) members.push_back({static_cast<std::int16_t>(32767 - i), 0, 0});
  CMacFOND family(nullptr);
  const auto start = std::chrono::steady_clock::now();
  // Building the input bytes is part of the measured time, as the call is made inside the timed
  // span.
  family.Read(FondBytes(1, members), -1);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(family.CountAssociations(), 32767);
  EXPECT_EQ(family.GetAssociation(0)->size, 1);
  EXPECT_EQ(family.GetAssociation(32766)->size, 32767);
  EXPECT_LT(seconds, 5.0);

  // A size and style listed twice is one member: the later entry names it.
  CMacFOND twice(nullptr);
  twice.Read(FondBytes(1, {{12, 0, 1012}, {10, 0, 1010}, {12, 0, 1020}}), -1);
  ASSERT_EQ(twice.CountAssociations(), 2);
  // Members are ordered by size, so 10 comes first although it was listed second.
  EXPECT_EQ(twice.GetAssociation(0)->id, 1010);
  EXPECT_EQ(twice.GetAssociation(1)->id, 1020);
}

}  // namespace
}  // namespace mac
