// The program's own TrueType reading below the document: the code mapping of the Macintosh
// and Unicode subtables, glyph naming, kerning subtables, the checks against damaged files,
// and the writer's table directory.
#include "app/fontio/truetype_file_tables.h"

#include <gtest/gtest.h>

#include "app/fontio/truetype_directory.h"
#include "bytes/sfnt_checksum.h"
#include "runtime/core/failure.h"
#include "tests/app/fontio/sfnt_fixture.h"

namespace fontio {
namespace {

using testing::Bytes;
using testing::Words;

// The failure code a read raises (0 when it ends normally).
template <class Body>
int16_t FailureOf(Body&& body) {
  int16_t code = 0;
  // The handler runs only when the body fails, and the failure's second value is dropped: the
  // tests tell failures apart by code alone.
  TryWithFrame(body, [&](int16_t c, int32_t) { code = c; });
  return code;
}

// The three assignments replace any "glyf", "maxp" or "cmap" passed in more, so a test can add
// tables such as "kern" or "post" but can't override these. The glyph data is four zero bytes,
// enough for tests that read no outlines.
Bytes FontWith(uint16_t numGlyphs, Bytes cmap, std::map<std::string, Bytes> more = {}) {
  more["glyf"] = Bytes(4, 0);
  more["maxp"] = testing::Maxp(numGlyphs);
  more["cmap"] = std::move(cmap);
  return testing::SfntFile(more);
}

// The header words are format 0, length 262 (6 header bytes and 256 glyph bytes) and language 0. A
// code missing from the map gets glyph 0.
Bytes Format0(std::map<int, uint8_t> glyphs) {
  Bytes table = Words({0, 262, 0});
  for (int code = 0; code < 256; ++code) table.push_back(glyphs.count(code) ? glyphs[code] : 0);
  return table;
}

// The Unicode subtable is a decoy: it would send code 65 to glyph 65 + 100 = 165, outside the 8
// glyphs, so the values expected below can only come from the Macintosh subtable.
TEST(TrueTypeCodeMapping, MacintoshFormat0TakesCodesAndGivesOrphansTheListedCodes) {
  // Glyphs 6 and 7 have no code: they take 4 and 5, the first listed codes still free (3 is
  // taken by glyph 2).
  const Bytes file = FontWith(8, testing::Cmap({{1, 0, Format0({{3, 2}, {65, 4}, {66, 5}})},
                                                {3, 1, testing::Format4({{65, 66, 100}})}}));
  const CodeMapping m = TrueTypeFileTables(file).ReadCodeMapping();
  EXPECT_EQ(m.GlyphOf(65), 4);
  EXPECT_EQ(m.GlyphOf(66), 5);
  EXPECT_EQ(m.GlyphOf(4), 6);
  EXPECT_EQ(m.GlyphOf(5), 7);
  // The orphans took codes below 66, so the highest code stays that of the mapped glyphs.
  EXPECT_EQ(m.highest, 66);
  EXPECT_EQ(m.codeOfGlyph[6], 4);
}

// Only code 65 is low enough to be kept. Glyphs 5, 6 and 7, reached from 9000, 9001 and 20000, are
// renumbered in code order from 66, the first code above the highest one kept.
TEST(TrueTypeCodeMapping, UnicodeCodesAboveTheLimitAreNumberedAfterTheFirst256) {
  const Bytes file = FontWith(9, testing::Cmap({{3, 1, testing::Format4({{65, 65, 4 - 65},
                                                                         {9000, 9001, 5 - 9000},
                                                                         {20000, 20000, 7 - 20000}})}}));
  const CodeMapping m = TrueTypeFileTables(file).ReadCodeMapping();
  EXPECT_EQ(m.GlyphOf(65), 4);
  EXPECT_EQ(m.GlyphOf(66), 5);
  EXPECT_EQ(m.GlyphOf(67), 6);
  EXPECT_EQ(m.GlyphOf(68), 7);
  // Glyph 8 has no code: the next free code above the highest.
  EXPECT_EQ(m.GlyphOf(69), 8);
  EXPECT_EQ(m.highest, 69);
  // A renumbered glyph is no longer reachable by its original code.
  EXPECT_FALSE(m.HasGlyph(9000));
}

// The deltas work modulo 65536: 3 - 0xF020 is stored as 4067, and 61472 + 4067 = 65539 wraps to
// glyph 3. The mapping then drops 0xF000 from the code, so 0xF020 becomes 32.
TEST(TrueTypeCodeMapping, SymbolFontCodesComeDownFromTheF000Block) {
  const Bytes file = FontWith(5, testing::Cmap({{3, 0, testing::Format4({{0xF020, 0xF020, 3 - 0xF020},
                                                                         {0xF041, 0xF041, 4 - 0xF041}})}}));
  const CodeMapping m = TrueTypeFileTables(file).ReadCodeMapping();
  EXPECT_EQ(m.GlyphOf(32), 3);
  EXPECT_EQ(m.GlyphOf(0x41), 4);
  EXPECT_EQ(m.highest, 0x41);
}

TEST(TrueTypeCodeMapping, RangeOffsetsOutsideTheGlyphArrayGiveNoGlyph) {
  Format4 t;
  t.startCode = {10, 0xFFFF};
  t.endCode = {12, 0xFFFF};
  t.idDelta = {5, 1};
  t.idRangeOffset = {4, 0};  // 2 words on: index k − 10 + 2 + 0 − 2
  t.glyphIdArray = {7, 0};
  // The index formula reduces to k - 10, so code 10 reads entry 0, code 11 the zero entry and code
  // 12 index 2 of a two-entry array. The delta is added only to a nonzero entry.
  EXPECT_EQ(t.Glyph(0, 10), 12);  // 7 + 5
  EXPECT_EQ(t.Glyph(0, 11), 0);   // a zero entry stays 0
  EXPECT_EQ(t.Glyph(0, 12), 0);   // past the array
  t.idRangeOffset = {0, 0};
  // With a range offset of 0 the array isn't consulted and the glyph is code plus delta, 11 + 5.
  EXPECT_EQ(t.Glyph(0, 11), 16);
}

TEST(TrueTypeGlyphNames, RepeatedEmptyAndDigitNamesAreMadeUnique) {
  // Glyphs 4 and 5 both "a", glyph 6 "1st", glyph 7 past the names present.
  std::map<std::string, Bytes> tables;
  // Name indices below 258 mean the standard Macintosh names; 258 and up count through the strings
  // given here. So 258 is "a", 259 is "1st", and 260 points past the two strings.
  tables["post"] = testing::Post2({"a", "1st"}, {0, 1, 2, 3, 258, 258, 259, 260});
  const Bytes file = FontWith(8, testing::Cmap({{3, 1, testing::Format4({{97, 100, 4 - 97}})}}), tables);
  const TrueTypeFileTables font(file);
  const std::vector<std::string> names = font.ReadGlyphNames();
  ASSERT_EQ(names.size(), 8u);
  EXPECT_EQ(names[1], ".null");
  EXPECT_EQ(names[6], "u1st");
  EXPECT_EQ(names[7], "glyph7");
  const CodeMapping mapping = font.ReadCodeMapping();
  const auto named = NameCodes(mapping, names, mapping.highest + 1, {});
  EXPECT_EQ(named.at(97), "a");
  // Code 98 leads to glyph 5, the second "a". The name is already used by code 97, so this one is
  // built from the decimal code.
  EXPECT_EQ(named.at(98), "u98");
  EXPECT_EQ(named.at(99), "u1st");
  EXPECT_EQ(named.at(100), "glyph7");
  // A glyph without a name is named from its code; codes without a glyph keep an old name.
  const auto unnamed = NameCodes(mapping, {}, 0x10001, {"", "", "", "", "", "", "", "", "backspace"});
  // With an empty name list the code itself gives the name, in four hexadecimal digits: 97 is
  // 0x61.
  EXPECT_EQ(unnamed.at(97), "uni0061");
  EXPECT_EQ(unnamed.at(8), "backspace");
}

TEST(TrueTypeKerning, AppleSubtablesAreReadAndCrossStreamOnesSkipped) {
  bytes::Writer apple;
  apple.U32(0x00010000);
  apple.U32(1);
  // The length counts an 8-byte subtable header, 8 bytes of pair count and search fields, and one
  // 6-byte pair.
  apple.U32(8 + 8 + 6);
  apple.U16(0x8000);
  apple.U16(0);
  for (int v : {1, 6, 0, 0}) apple.U16(v);
  for (int v : {4, 5, -80}) apple.U16(uint16_t(v));
  // Each subtable is 20 bytes long: 6 of header, 8 of count and search fields, 6 for the pair. The
  // reader must step over the first by that length to reach the pair 5, 4.
  const Bytes microsoft = Words({0, 2, 0, 20, 2, 1, 6, 0, 0, 4, 6, 11,  // coverage 2: skipped
                                 0, 20, 1, 1, 6, 0, 0, 5, 4, 22});
  for (const auto& [kern, left, right, value] :
       {std::tuple{apple.Take(), 4, 5, -80}, std::tuple{microsoft, 5, 4, 22}}) {
    const Bytes file = FontWith(6, testing::Cmap({{3, 1, testing::Format4({{65, 66, 4 - 65}})}}), {{"kern", kern}});
    const auto pairs = TrueTypeFileTables(file).ReadKerning();
    ASSERT_EQ(pairs.size(), 1u);
    // Left and right are glyph numbers as stored in the table, not the codes 65 and 66 that lead
    // to them.
    EXPECT_EQ(pairs[0].left, left);
    EXPECT_EQ(pairs[0].right, right);
    EXPECT_EQ(pairs[0].value, value);
  }
}

TEST(TrueTypeFileChecks, DamagedFilesFailAsMalformed) {
  const Bytes cmap = testing::Cmap({{3, 1, testing::Format4({{65, 65, 4 - 65}})}});
  Bytes noGlyf = testing::SfntFile({{"maxp", testing::Maxp(5)}, {"cmap", cmap}});
  Bytes tooManyTables = FontWith(5, cmap);
  tooManyTables[4] = 0x01;  // 257 tables claimed
  tooManyTables[5] = 0x01;
  // The cmap sends code 65 to glyph 4, but "maxp" declares only glyphs 0 to 2.
  const Bytes glyphBeyondList = FontWith(3, cmap);
  const Bytes badMagic = FontWith(5, cmap, {{"head", Bytes(54, 0)}});
  // 27 bytes is one less than the 12-byte header and a single 16-byte directory record.
  for (const Bytes& file : {Bytes(27, 0), noGlyf, tooManyTables, glyphBeyondList}) {
    EXPECT_EQ(FailureOf([&] { TrueTypeFileTables(file).ReadCodeMapping(); }), kErrTrueTypeMalformed);
  }
  EXPECT_EQ(FailureOf([&] { TrueTypeFileTables(badMagic).ReadFontValues(); }), kErrTrueTypeMalformed);
  // A Macintosh subtable cut short is a premature end.
  Bytes shortMac = testing::Cmap({{1, 0, Words({0, 262, 0, 0x0102})}});
  // The subtable claims 262 bytes and holds 8, which has its own failure code, distinct from
  // malformed.
  EXPECT_EQ(FailureOf([&] { TrueTypeFileTables(FontWith(5, shortMac)).ReadCodeMapping(); }), kErrTrueTypeShort);
}

TEST(TrueTypeFileChecks, LocaEntriesStayInsideGlyfAndNeverGoBack) {
  const Bytes file = FontWith(3, testing::Cmap({}), {{"loca", Words({0, 1, 0, 500})}});
  TrueTypeFontValues values;
  // The default values select short offsets, stored as half the byte position. 1 becomes 2, the
  // following 0 is raised to the 2 before it, and 500, which would be 1000, is held to the 4 bytes
  // of "glyf".
  EXPECT_EQ(TrueTypeFileTables(file).ReadLoca(values), (std::vector<uint32_t>{0, 2, 2, 4}));
}

TEST(TrueTypeDirectory, TagsStaySortedWithoutRepeatsAndSearchFieldsFollowTheCount) {
  sfnt::TableDirectory d;
  // The second "cmap" adds no entry. Order is by character value, so "OS/2" with its capital comes
  // before the lower-case tags.
  for (const char* tag : {"cmap", "glyf", "head", "OS/2", "cmap", "cvt "}) SfntDirectoryAddTag(d, bytes::Tag(tag));
  ASSERT_EQ(d.entries.size(), 5u);
  EXPECT_EQ(d.header.numTables, 5);
  EXPECT_EQ(bytes::TagText(d.entries[0].tag), "OS/2");
  EXPECT_EQ(bytes::TagText(d.entries[1].tag), "cmap");
  SfntDirectorySetEntry(d, bytes::Tag("glyf"), 100, 7);
  // Setting an entry whose tag isn't in the directory adds nothing, so the later lookup gives 0.
  SfntDirectorySetEntry(d, bytes::Tag("loca"), 1, 1);
  EXPECT_EQ(SfntDirectoryFind(d, bytes::Tag("glyf")), 100u);
  EXPECT_EQ(SfntDirectoryLength(d, bytes::Tag("glyf")), 7u);
  EXPECT_EQ(SfntDirectoryFind(d, bytes::Tag("loca")), 0u);
  for (const char* tag : {"fpgm", "hdmx", "hhea", "hmtx", "kern", "loca", "maxp", "name", "post", "prep"}) {
    SfntDirectoryAddTag(d, bytes::Tag(tag));
  }
  SfntDirectorySetSearchFields(d);
  EXPECT_EQ(d.header.numTables, 15);
  // For 15 tables the largest power of two is 8 = 2^3. The search range is 8 * 16 = 128 and the
  // shift is 15 * 16 - 128 = 112.
  EXPECT_EQ(d.header.entrySelector, 3);
  EXPECT_EQ(d.header.searchRange, 128);
  EXPECT_EQ(d.header.rangeShift, 112);
  // A 5-byte table sums two words, the fifth byte followed by three zeros.
  const uint8_t five[] = {0, 0, 0, 1, 2};
  EXPECT_EQ(bytes::TableChecksum(five), 0x02000001u);
  EXPECT_TRUE(IsKnownTrueTypeTable(bytes::Tag("cvt ")));
  EXPECT_FALSE(IsKnownTrueTypeTable(bytes::Tag("GPOS")));
  EXPECT_FALSE(IsKnownTrueTypeTable(bytes::Tag("p cv")));
}

}  // namespace
}  // namespace fontio
