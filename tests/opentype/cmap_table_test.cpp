/*
 * Tests the cmap table in both directions: byte lists built here are read into a CMAPTable, and
 * mappings added through its methods are written and often read back. CmapBytes, Format0 and
 * Format12 make input, while written tables are checked at fixed byte positions. AddMapping goes
 * to the current subtable and AddMappingTo to a given index. The merge test swaps in a fake
 * encoding service and has to put the earlier one back.
 */
#include "opentype/cmap_table.h"

#include <gtest/gtest.h>

#include "bytes/writer.h"
#include "opentype/encoding_service.h"
#include "tests/opentype/test_support.h"

namespace otf {
namespace {

using testing::U16At;
using testing::U32At;

using testing::ReadTableBytes;
using testing::WriteTableBytes;

// A cmap of the given encoding records, each followed by its subtable bytes.
std::vector<std::uint8_t> CmapBytes(
    const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::vector<std::uint8_t>>>& subtables) {
  bytes::Writer w;
  w.U16(0);
  w.U16(subtables.size());
  // The data starts after the 4-byte header and 8 bytes per record: with four subtables the first
  // lies at 4 + 32 = 36. The second loop must keep the order of the first, or the offsets point at
  // the wrong data.
  std::size_t offset = 4 + 8 * subtables.size();
  for (const auto& [platform, encoding, data] : subtables) {
    w.U16(platform);
    w.U16(encoding);
    w.U32(offset);
    offset += data.size();
  }
  for (const auto& entry : subtables) w.Bytes(std::get<2>(entry));
  return w.bytes();
}

std::vector<std::uint8_t> Format0(std::uint8_t glyphOfA) {
  bytes::Writer w;
  w.U16(0);
  w.U16(262);
  w.U16(0);
  std::vector<std::uint8_t> glyphs(256, 0);
  glyphs['A'] = glyphOfA;
  w.Bytes(glyphs);
  return w.bytes();
}

std::vector<std::uint8_t> Format12(const std::vector<std::array<std::uint32_t, 3>>& groups) {
  bytes::Writer w;
  w.U16(12);
  w.U16(0);
  // 16 header bytes and 12 per group; a group is first code, last code and the glyph of the first
  // code.
  w.U32(16 + 12 * groups.size());
  w.U32(0);
  w.U32(groups.size());
  for (const auto& g : groups) {
    for (std::uint32_t v : g) w.U32(v);
  }
  return w.bytes();
}

TEST(CmapTable, EmptyUnicodeSubtableIs36Bytes) {
  CMAPTable cmap(MakeTag("cmap"));
  EXPECT_EQ(cmap.AddSubtable(0, 0, true), 0);
  std::vector<std::uint8_t> bytes = WriteTableBytes(cmap);
  // Format 4 must end with a segment for 0xFFFF, so an empty subtable still has one: its idDelta
  // of 1 turns 0xFFFF into 0x10000, which is glyph 0 in 16 bits. 12 bytes of header and record
  // plus 24 make 36.
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 12,  // header
                                              0, 4, 0, 24, 0, 0, 0, 2, 0, 2, 0, 0, 0, 0,
                                              0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 1, 0, 0}));
}

TEST(CmapTable, SegmentsCarryTheGlyphMinusCodeDifference) {
  CMAPTable cmap(MakeTag("cmap"));
  cmap.AddSubtable(3, 1, true);
  // The codes are added out of order. 65 to 67 map to 3 to 5 and form one segment with difference
  // 3 - 65 = -62; 70 has 9 - 70 = -61 and needs another; the 0xFFFF segment is the third.
  cmap.AddMapping(9, 70);
  cmap.AddMapping(3, 65);
  cmap.AddMapping(4, 66);
  cmap.AddMapping(5, 67);
  cmap.AddMapping(5, 67);  // the same mapping twice is written once
  std::vector<std::uint8_t> bytes = WriteTableBytes(cmap);
  const std::size_t s = 12;
  EXPECT_EQ(U16At(bytes, s + 2), 16 + 8 * 3);  // length
  EXPECT_EQ(U16At(bytes, s + 6), 6);           // segCountX2
  // Three segments: the largest power of two within 3 is 2, so searchRange is 2 * 2 = 4,
  // entrySelector is log2(2) = 1 and rangeShift is 6 - 4 = 2.
  EXPECT_EQ(U16At(bytes, s + 8), 4);           // searchRange
  EXPECT_EQ(U16At(bytes, s + 10), 1);          // entrySelector
  EXPECT_EQ(U16At(bytes, s + 12), 2);          // rangeShift
  EXPECT_EQ(U16At(bytes, s + 14), 67);         // endCode
  EXPECT_EQ(U16At(bytes, s + 16), 70);
  EXPECT_EQ(U16At(bytes, s + 22), 65);  // startCode
  EXPECT_EQ(std::int16_t(U16At(bytes, s + 28)), -62);  // idDelta
  EXPECT_EQ(std::int16_t(U16At(bytes, s + 30)), -61);

  CMAPTable back(MakeTag("cmap"));
  ASSERT_TRUE(ReadTableBytes(back, bytes));
  EXPECT_EQ(back.GetGlyphForCode(66), 4);
  EXPECT_EQ(back.GetGlyphForCode(70), 9);
  EXPECT_EQ(back.GetGlyphForCode(68), 0);
  EXPECT_EQ(back.GetMappingCount(), 4u);
}

TEST(CmapTable, ALaterMappingOfACodeWins) {
  CMAPTable cmap(MakeTag("cmap"));
  cmap.AddSubtable(3, 1, true);
  cmap.AddMapping(3, 65);
  cmap.AddMapping(8, 65);
  CMAPTable back(MakeTag("cmap"));
  ASSERT_TRUE(ReadTableBytes(back, WriteTableBytes(cmap)));
  EXPECT_EQ(back.GetGlyphForCode(65), 8);
}

TEST(CmapTable, ReadsEveryKnownFormatAndWritesFormat4) {
  // Format 4 with a glyph array segment, format 0, format 6 and format 12.
  bytes::Writer f4;
  f4.U16(4);
  f4.U16(36);  // length (a zero would announce the long header of formats 8 to 12)
  f4.U16(0);
  f4.U16(4);  // two segments
  f4.Zeros(6);
  f4.U16(0x42);
  f4.U16(0xFFFF);
  f4.U16(0);
  f4.U16(0x41);
  f4.U16(0xFFFF);
  f4.U16(2);  // idDelta of the array segment
  f4.U16(1);
  f4.U16(4);  // idRangeOffset: from its own entry, past the next entry
  f4.U16(0);
  f4.U16(10);  // glyph of 'A' (+2)
  // idDelta isn't added to a 0 from the glyph array, so 'B' stays at glyph 0 instead of becoming
  // 2.
  f4.U16(0);   // 'B' maps to nothing
  bytes::Writer f6;
  f6.U16(6);
  f6.U16(16);
  f6.U16(0);
  f6.U16(0x61);
  f6.U16(3);
  f6.U16(7);
  f6.U16(0);
  f6.U16(9);
  std::vector<std::uint8_t> bytes = CmapBytes({{3, 1, f4.bytes()},
                                               {1, 0, Format0(5)},
                                               {0, 3, f6.bytes()},
                                               {3, 10, Format12({{0x1F600, 0x1F601, 40}})}});
  CMAPTable cmap(MakeTag("cmap"));
  ASSERT_TRUE(ReadTableBytes(cmap, bytes));
  EXPECT_EQ(cmap.GetCurrent(), 3);  // the last subtable read
  const auto& subs = cmap.Subtables();
  EXPECT_EQ(subs[0].codeToGlyph.at(0x41), 12);
  EXPECT_EQ(subs[0].codeToGlyph.at(0x42), 0);
  EXPECT_EQ(subs[1].codeToGlyph.at('A'), 5);
  // Format 0 keeps codes with glyph 0 too, so the count is the full 256 though 'A' alone has a
  // glyph.
  EXPECT_EQ(subs[1].mappingCount, 256u);
  EXPECT_EQ(subs[2].codeToGlyph.count(0x62), 0u);  // glyph 0 in format 6 is skipped
  EXPECT_EQ(subs[2].codeToGlyph.at(0x63), 9);
  EXPECT_EQ(cmap.GetGlyphForCode(0x1F601), 41);
  // The current subtable lacks 'A', so the lookup falls back on the others, where subtable 0 says
  // 12 and subtable 1 says 5.
  EXPECT_EQ(cmap.GetGlyphForCode('A'), 5);  // from the last other subtable holding it
  std::vector<std::uint32_t> codes;
  EXPECT_TRUE(cmap.GetCodesForGlyph(41, codes));
  EXPECT_EQ(codes, std::vector<std::uint32_t>{0x1F601});

  // Written back: format 4 for each, format 12 for the subtable beyond the BMP.
  std::vector<std::uint8_t> written = WriteTableBytes(cmap);
  ASSERT_EQ(U16At(written, 2), 4);
  std::vector<std::uint16_t> formats;
  // Record i starts at 4 + 8 * i, and its last four bytes are the subtable offset. (3, 10) sorts
  // last, which puts format 12 at the end.
  for (int i = 0; i < 4; ++i) formats.push_back(U16At(written, U32At(written, 4 + 8 * i + 4)));
  EXPECT_EQ(formats, (std::vector<std::uint16_t>{4, 4, 4, 12}));
  CMAPTable back(MakeTag("cmap"));
  ASSERT_TRUE(ReadTableBytes(back, written));
  for (std::size_t i = 0; i < 4; ++i) {
    // Records are written in (platform, encoding) order: each is found by its IDs.
    const std::int32_t j = back.FindSubtable(subs[i].platformID, subs[i].encodingID);
    ASSERT_GE(j, 0);
    EXPECT_EQ(back.Subtables()[j].codeToGlyph, subs[i].codeToGlyph) << i;
  }
}

TEST(CmapTable, HostileSubtablesStayEmpty) {
  bytes::Writer overlapping;  // many segments each covering the whole code range
  overlapping.U16(4);
  overlapping.U16(16 + 8 * 4);
  overlapping.U16(0);
  overlapping.U16(2 * 4);
  overlapping.Zeros(6);
  for (int i = 0; i < 4; ++i) overlapping.U16(0xFFFE);
  overlapping.U16(0);
  for (int i = 0; i < 4; ++i) overlapping.U16(0);
  overlapping.Zeros(16);
  bytes::Writer truncated;  // segment arrays cut short
  truncated.U16(4);
  truncated.U16(4000);
  truncated.U16(0);
  truncated.U16(2000);
  truncated.Zeros(10);
  bytes::Writer format6;  // entries beyond the subtable's length
  format6.U16(6);
  format6.U16(12);
  format6.U16(0);
  format6.U16(0);
  format6.U16(3);
  format6.Zeros(6);
  // The last three are a group that ends before it starts, one that ends past Unicode, and a
  // format 2 subtable with nothing but its header.
  std::vector<std::uint8_t> bytes = CmapBytes({{3, 1, overlapping.bytes()},
                                               {1, 0, truncated.bytes()},
                                               {0, 3, format6.bytes()},
                                               {3, 10, Format12({{5, 4, 1}})},
                                               {0, 4, Format12({{0, 0xFFFFFFFF, 1}})},
                                               {2, 0, {0, 2, 0, 6, 0, 0}}});
  // A record whose offset leaves the table.
  bytes.insert(bytes.begin() + 4, {0, 3, 0, 0, 0x7F, 0, 0, 0});
  bytes[3] += 1;
  // The new record pushes the data back by 8 bytes, so the six older offsets, whose records now
  // start at byte 12, each grow by 8; otherwise the subtables would be read from the wrong place.
  // Offsets are stored high byte first.
  for (std::size_t i = 0; i < 6; ++i) {
    std::uint32_t offset = U32At(bytes, 12 + 8 * i + 4) + 8;
    for (int k = 0; k < 4; ++k) bytes[12 + 8 * i + 4 + k] = std::uint8_t(offset >> (24 - 8 * k));
  }
  CMAPTable cmap(MakeTag("cmap"));
  // Reading succeeds as a whole: a bad subtable is left empty without failing the table.
  ASSERT_TRUE(ReadTableBytes(cmap, bytes));
  for (const CMAPSubtable& s : cmap.Subtables()) {
    EXPECT_TRUE(s.codeToGlyph.empty()) << s.platformID << "," << s.encodingID;
  }
}

TEST(CmapTable, OversizedFormat4IsRefusedOrWrittenAsFormat12) {
  // Every other code: one segment each, far more than format 4's 16-bit length holds.
  for (auto [platform, encoding, writes] : {std::tuple{3, 1, false}, std::tuple{3, 10, true}}) {
    CMAPTable cmap(MakeTag("cmap"));
    cmap.AddSubtable(std::uint16_t(platform), std::uint16_t(encoding), true);
    for (std::uint32_t code = 0; code < 20000; code += 2) cmap.AddMapping(1, code);
    std::vector<std::uint8_t> bytes = WriteTableBytes(cmap, writes);
    if (!writes) continue;
    EXPECT_EQ(U16At(bytes, 12), 12);
    CMAPTable back(MakeTag("cmap"));
    ASSERT_TRUE(ReadTableBytes(back, bytes));
    EXPECT_EQ(back.Subtables()[0].codeToGlyph.size(), 10000u);
  }
}

TEST(CmapTable, SubtableBookkeeping) {
  CMAPTable cmap(MakeTag("cmap"));
  // 0xFFFF is refused as a platform, and as an encoding for platform 3, yet accepted below as an
  // encoding for platform 4.
  EXPECT_EQ(cmap.AddSubtable(3, 0xFFFF, true), -1);
  EXPECT_EQ(cmap.AddSubtable(0xFFFF, 0, true), -1);
  EXPECT_EQ(cmap.AddSubtable(3, 1, true), 0);
  EXPECT_EQ(cmap.AddSubtable(4, 0xFFFF, false), 1);
  EXPECT_EQ(cmap.GetCurrent(), 0);
  // The pair exists already, so its index comes back and no subtable is added.
  EXPECT_EQ(cmap.AddSubtable(3, 1, false), 0);
  EXPECT_EQ(cmap.FindSubtable(4, 0xFFFF), 1);
  EXPECT_EQ(cmap.FindSubtable(0xFFFF, 1), 0);
  EXPECT_EQ(cmap.FindSubtable(1, 0), -1);
  EXPECT_TRUE(cmap.IsCurrentUnicode());
  EXPECT_EQ(cmap.SetCurrent(1), 0);
  EXPECT_FALSE(cmap.IsCurrentUnicode());
  EXPECT_EQ(cmap.SetCurrent(5), -1);
  EXPECT_EQ(cmap.GetCurrent(), 1);
  cmap.AddMapping(7, 300);
  cmap.AddMappingTo(8, 65, 0);
  cmap.AddMappingTo(9, 66, 9);  // no such subtable
  // Subtable 1 is current and holds code 300 alone. Code 65 went to subtable 0, where the glyph
  // lookup still finds it, and the mapping for index 9 was dropped.
  EXPECT_EQ(cmap.GetCodeCount(), 1u);
  EXPECT_EQ(cmap.GetGlyphForCode(65), 8);
  std::vector<std::uint32_t> codes;
  EXPECT_FALSE(cmap.GetCodesForGlyph(9, codes));
}

class FakeEncodings : public EncodingService {
 public:
  // The slot numbers differ, so a result shows which call it came from: 7 for identifier -1, 1 for
  // identifier 4, 30 for the extra slot.
  std::int32_t SlotOfIdentifier(std::int32_t id) override { return id == -1 ? 7 : id == 4 ? 1 : 20; }
  std::int32_t ExtraSlot() override { return 30; }
  // Mac Roman to Unicode for the two codes the test uses; nothing else recodes.
  std::int32_t RecodeChar(std::int32_t from, std::int32_t to, std::int32_t code) override {
    if (from == 1 && to == 30 && code == 0x8E) return 0xE9;
    if (from == 1 && to == 30 && code == 'A') return 'A';
    return -1;
  }
};

TEST(CmapTable, MergeRecodesIntoTheTargetsEncoding) {
  FakeEncodings encodings;
  // The service is shared and encodings lives on this stack frame, so the previous one must be set
  // again before the test returns.
  EncodingService* previous = SetEncodingService(&encodings);
  EXPECT_EQ(EncodingSlotOfPlatform(3, 1), 30);
  EXPECT_EQ(EncodingSlotOfPlatform(1, 0), 1);
  EXPECT_EQ(EncodingSlotOfPlatform(9, 0), kNoEncodingSlot);
  EXPECT_EQ(PlatformOfEncodingSlot(7), 0);
  EXPECT_EQ(EncodingIDOfEncodingSlot(7), 3);
  EXPECT_EQ(PlatformOfEncodingSlot(kNoEncodingSlot), 4);

  CMAPTable cmap(MakeTag("cmap"));
  std::int32_t unicode = cmap.AddSubtable(3, 1, true);
  std::int32_t mac = cmap.AddSubtable(1, 0, false);
  cmap.AddMapping(2, 'A');
  cmap.AddMappingTo(3, 'A', std::uint16_t(mac));
  cmap.AddMappingTo(4, 0x8E, std::uint16_t(mac));
  cmap.AddMappingTo(5, 0xF0, std::uint16_t(mac));  // recodes to nothing
  // Codes pass from Mac to Unicode one by one: 'A' is already mapped and keeps glyph 2, 0x8E
  // arrives as 0xE9 with glyph 4, and 0xF0 recodes to -1 and is left out.
  cmap.MergeSubtable(unicode, mac);
  const CMAPSubtable& merged = cmap.Subtables()[unicode];
  EXPECT_EQ(merged.codes, (std::vector<std::uint32_t>{'A', 0xE9}));
  EXPECT_EQ(merged.codeToGlyph.at('A'), 2);  // already there: kept
  EXPECT_EQ(merged.codeToGlyph.at(0xE9), 4);
  cmap.MergeSubtable(unicode, unicode);  // same platform: nothing
  cmap.MergeSubtable(unicode, 7);
  EXPECT_EQ(cmap.Subtables()[unicode].codes.size(), 2u);
  SetEncodingService(previous);
}

}  // namespace
}  // namespace otf

namespace otf {
namespace {

TEST(CmapTable, RecordsAreWrittenSortedAndIdenticalSubtablesOnce) {
  CMAPTable cmap(MakeTag("cmap"));
  // (3, 1) and (0, 3) get the same two mappings; (1, 0) gets 'A' alone, so its subtable differs.
  for (auto [platform, encoding] : {std::pair{3, 1}, std::pair{1, 0}, std::pair{0, 3}}) {
    cmap.AddSubtable(std::uint16_t(platform), std::uint16_t(encoding), true);
    cmap.AddMapping(5, 'A');
    if (platform != 1) cmap.AddMapping(6, 0x20AC);
  }
  std::vector<std::uint8_t> bytes = WriteTableBytes(cmap);
  ASSERT_EQ(U16At(bytes, 2), 3);
  const std::pair<int, int> expected[] = {{0, 3}, {1, 0}, {3, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(U16At(bytes, 4 + 8 * i), expected[i].first);
    EXPECT_EQ(U16At(bytes, 6 + 8 * i), expected[i].second);
  }
  EXPECT_EQ(U32At(bytes, 8), U32At(bytes, 24));  // (0,3) and (3,1) share one subtable
  EXPECT_NE(U32At(bytes, 8), U32At(bytes, 16));
  // 28 bytes of records, a subtable of three segments (40 bytes) and one of two (32).
  EXPECT_EQ(bytes.size(), 28u + 40 + 32);
  CMAPTable back(MakeTag("cmap"));
  ASSERT_TRUE(ReadTableBytes(back, bytes));
  EXPECT_EQ(back.Subtables()[2].codeToGlyph.at(0x20AC), 6);
}

TEST(CmapTable, ACjkSubtableTooScatteredForDeltasIsWrittenWithGlyphArrays) {
  // 20,000 consecutive codes whose glyphs never follow each other: one idDelta segment per
  // code would need 160,000 bytes, one glyph array needs 40,000.
  CMAPTable cmap(MakeTag("cmap"));
  cmap.AddSubtable(3, 1, true);
  // 7 and 20,000 share no factor, so the formula hits each glyph from 1 to 20,000 once, while the
  // glyphs of neighbouring codes are 7 apart or wrap around.
  for (std::uint32_t i = 0; i < 20000; ++i) cmap.AddMapping(std::uint16_t(1 + (i * 7) % 20000), 0x4E00 + i);
  std::vector<std::uint8_t> bytes = WriteTableBytes(cmap);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(U16At(bytes, 12), 4);
  CMAPTable back(MakeTag("cmap"));
  ASSERT_TRUE(ReadTableBytes(back, bytes));
  const CMAPSubtable& sub = back.Subtables()[0];
  ASSERT_EQ(sub.codeToGlyph.size(), 20000u);
  for (std::uint32_t i = 0; i < 20000; i += 997) EXPECT_EQ(sub.codeToGlyph.at(0x4E00 + i), 1 + (i * 7) % 20000);
}

TEST(CmapTable, SharedSubtablesAreReadOnceWithinABudget) {
  // One format 12 group claiming all of Unicode maps no code past glyph 0xFFFF.
  const std::vector<std::uint8_t> group = Format12({{0, 0x10FFFF, 1}});
  {
    std::vector<std::uint8_t> bytes = CmapBytes({{0, 4, group}});
    CMAPTable cmap(MakeTag("cmap"));
    ASSERT_TRUE(ReadTableBytes(cmap, bytes));
    const CMAPSubtable& sub = cmap.Subtables()[0];
    // Code c gets glyph c + 1, so code 0xFFFE takes glyph 0xFFFF and the rest of the group is cut.
    // That leaves 0xFFFF codes, counted from 0.
    EXPECT_EQ(sub.codeToGlyph.size(), 0xFFFFu);
    EXPECT_EQ(sub.codeToGlyph.rbegin()->first, 0xFFFEu);
  }
  // Forty records sharing it: a 352-byte table maps at most its budget in all.
  bytes::Writer w;
  w.U16(0);
  w.U16(40);
  // Each record points at byte 4 + 8 * 40 = 324, where the one 28-byte subtable lies.
  for (std::uint16_t e = 0; e < 40; ++e) w.U16(0), w.U16(e), w.U32(4 + 8 * 40);
  w.Bytes(group);
  std::vector<std::uint8_t> bytes = w.bytes();
  CMAPTable cmap(MakeTag("cmap"));
  ASSERT_TRUE(ReadTableBytes(cmap, bytes));
  std::uint64_t mapped = 0;
  for (const CMAPSubtable& s : cmap.Subtables()) mapped += s.codeToGlyph.size();
  // Two full copies of 65,535 codes fit the limit of 131,072 + 64 * 352 = 153,600; a third would
  // reach 196,605.
  EXPECT_GE(mapped, 2u * 0xFFFF);
  EXPECT_LE(mapped, 0x20000u + 64 * bytes.size());
}

}  // namespace
}  // namespace otf
