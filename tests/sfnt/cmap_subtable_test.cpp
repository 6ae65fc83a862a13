/*
 * Checks the cmap subtable decoder on subtables written out by hand, so that each expected glyph
 * can be traced to its bytes. DecodeCmapSubtable turns the bytes into runs of codes, and
 * CmapRunGlyph then looks up one code of a run in the same table bytes, so both must be given the
 * same buffer. Input that decodes, damaged or not, is expanded by Mapped and compared code by
 * code. Input that must be turned down is judged by its result code.
 */
#include "sfnt/cmap_subtable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bytes/writer.h"

namespace sfnt {
namespace {

// A subtable written from 16-bit words, placed after `padding` bytes of a table.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words, std::size_t padding = 0) {
  bytes::Writer w;
  w.Zeros(padding);
  // A 32-bit field takes two words, high half first: 0x1F600 is written as 1, 0xF600.
  for (std::uint32_t v : words) w.U16(v);
  return w.bytes();
}

// What a decoded subtable maps: code → glyph, later runs winning; glyphs outside the table
// as -1.
std::map<std::uint32_t, std::int64_t> Mapped(std::span<const std::uint8_t> table, const CmapSubtable& sub) {
  std::map<std::uint32_t, std::int64_t> out;
  // The 64-bit counter lets the loop end even if lastCode is the largest 32-bit value, where a
  // 32-bit one would wrap to 0.
  for (const CmapRun& run : sub.runs)
    for (std::uint64_t code = run.firstCode; code <= run.lastCode; ++code) {
      std::uint32_t glyph = 0;
      // Glyph 0 stays a real entry, distinct from -1 for a failed lookup and from a code that has
      // no entry.
      out[std::uint32_t(code)] = CmapRunGlyph(table, run, std::uint32_t(code), glyph) ? std::int64_t(glyph) : -1;
    }
  return out;
}

TEST(CmapSubtable, EachFormatDecodesToItsCodes) {
  // Six header bytes, then one glyph byte per code: 262 in all, with the glyph of 'A' at byte 6 +
  // 65 = 71.
  std::vector<std::uint8_t> format0 = Words({0, 262, 0});
  format0.resize(6 + 256);
  format0[6 + 'A'] = 3;
  // In the first format 4 case the range offset 4 sits at byte 36 and counts from there, so 'a'
  // reads byte 40: 9, plus delta 5, is 14. That byte already lies past the subtable's stated
  // length of 40, so the case holds only while array reads are not cut off at that length.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint32_t offset;
    std::map<std::uint32_t, std::int64_t> sample;  // codes and the glyphs they must map to
    // Expected when something was dropped or clipped: a backward segment or group, or codes past
    // 0xFFFF. A glyph array outside the table does not count, though its codes then have no glyph.
    bool damaged;
  } cases[] = {
      {"format 0", format0, 0, {{'A', 3}, {'B', 0}}, false},
      // Segments 'A'-'C' by delta (+1 → 'A' maps to 0x42), 'a'-'b' by array (9 + 5; 0 stays unmapped), then the closing one.
      {"format 4",
       Words({4, 40, 0, 6, 4, 1, 2, 'C', 'b', 0xFFFF, 0, 'A', 'a', 0xFFFF, 1, 5, 1, 0, 4, 0, 9, 0}),
       0, {{'A', 0x42}, {'C', 0x44}, {'a', 14}, {'b', 0}, {0xFFFF, -2}}, false},
      {"format 4 at an offset, its array past the table",
       Words({4, 32, 0, 4, 4, 1, 0, 'B', 0xFFFF, 0, 'A', 0xFFFF, 0, 1, 0x100, 0}, 10),
       10, {{'A', -1}, {'B', -1}}, false},
      {"format 4, a backward segment dropped",
       Words({4, 32, 0, 4, 4, 1, 0, 'A', 0xFFFF, 0, 'B', 0xFFFF, 0, 1, 0, 0}), 0, {{'A', -2}, {'B', -2}}, true},
      {"format 4, a segment ending at 0xFFFF closes the map",
       Words({4, 32, 0, 4, 4, 1, 0, 0xFFFF, 0xFFFF, 0, 0xFFFD, 'A', 2, 1, 0, 0}), 0, {{0xFFFD, 0xFFFF}, {0xFFFE, 0}, {'A', -2}}, false},
      {"format 6", Words({6, 16, 0, 'x', 3, 7, 0, 9}), 0, {{'x', 7}, {'y', 0}, {'z', 9}, {'w', -2}}, false},
      {"format 6 past 0xFFFF", Words({6, 16, 0, 0xFFFF, 3, 7, 8, 9}), 0, {{0xFFFF, 7}, {0x10000, -2}}, true},
      {"format 12, a backward group dropped",
       Words({12, 0, 0, 40, 0, 0, 0, 2, 1, 0xF600, 1, 0xF601, 0, 20, 0, 9, 0, 8, 0, 1}), 0,
       {{0x1F600, 20}, {0x1F601, 21}, {9, -2}}, true},
  };
  // In the case that closes early, 0xFFFD plus delta 2 is 0xFFFF, and 0xFFFE plus 2 wraps in 16
  // bits to glyph 0. The next segment, from 'A', gives no run although its start and end are in
  // order.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CmapSubtable sub;
    ASSERT_EQ(DecodeCmapSubtable(c.bytes, c.offset, sub), CmapDecode::kDecoded);
    const auto mapped = Mapped(c.bytes, sub);
    for (const auto& [code, glyph] : c.sample) {
      const auto found = mapped.find(code);
      if (glyph == -2) EXPECT_EQ(found, mapped.end()) << code;  // -2: the code is not in any run
      else if (found == mapped.end()) ADD_FAILURE() << "code " << code << " not mapped";
      else EXPECT_EQ(found->second, glyph) << code;
    }
    EXPECT_EQ(sub.damaged, c.damaged);
  }
}

TEST(CmapSubtable, Format2ReadsSingleAndDoubleByteCodes) {
  // Lead bytes 0 and 0x81: key 0 for the single-byte codes, key 8 for 0x81's subheader.
  bytes::Writer w;
  // The length word is left 0, and the subtable must still decode undamaged.
  w.U16(2), w.U16(0), w.U16(0);
  // A key is 8 times the index of its subheader. The 256 keys fill bytes 6 to 517, so the
  // subheaders start at 518 and 526.
  for (std::uint32_t lead = 0; lead < 256; ++lead) w.U16(lead == 0x81 ? 8 : 0);
  // Subheader 0: codes 0x41-0x42, their glyphs 2 words after the subheaders; subheader 1:
  // second bytes 0x40-0x41 with idDelta 10, glyphs after those.
  w.U16(0x41), w.U16(2), w.U16(0), w.U16(10);
  // A range offset counts from its own word. Subheader 0 has it at byte 524, and 524 + 10 = 534 is
  // the first glyph word; subheader 1 has it at 532, and 532 + 6 = 538 is the third, so 0x8140
  // reads 7 and adds 10.
  w.U16(0x40), w.U16(2), w.U16(10), w.U16(6);
  w.U16(5), w.U16(0), w.U16(7), w.U16(8);
  const std::vector<std::uint8_t> table = w.bytes();
  CmapSubtable sub;
  ASSERT_EQ(DecodeCmapSubtable(table, 0, sub), CmapDecode::kDecoded);
  const auto mapped = Mapped(table, sub);
  EXPECT_EQ(mapped.at(0x41), 5);
  EXPECT_EQ(mapped.at(0x42), 0);
  EXPECT_EQ(mapped.at(0x8140), 17);
  EXPECT_EQ(mapped.at(0x8141), 18);
  EXPECT_FALSE(sub.damaged);
}

TEST(CmapSubtable, HostileSubtablesAreTruncatedOrRefused) {
  // Each covers 0 to 0xFFFE, 65,535 codes, so together they claim 131,070, about twice what 16
  // bits can hold. Each is valid alone; only the sum gives cause to refuse.
  bytes::Writer overlapping;  // two segments each covering nearly the whole code space
  for (std::uint32_t v : {4, 40, 0, 6, 4, 1, 2, 0xFFFE, 0xFFFE, 0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 1, 0, 0, 0})
    overlapping.U16(v);
  bytes::Writer overclaiming;  // format 12 groups claiming Unicode twice
  overclaiming.U16(12), overclaiming.U16(0), overclaiming.U32(40), overclaiming.U32(0), overclaiming.U32(2);
  for (int i = 0; i < 2; ++i) overclaiming.U32(0), overclaiming.U32(0x10FFFF), overclaiming.U32(1);
  // The truncated cases state far more than they hold: format 12 claims 0x0F4240 groups, a million
  // of 12 bytes each, with no bytes after its count.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint32_t offset;
    CmapDecode result;
  } cases[] = {
      {"offset past the table", Words({0, 262, 0}), 100, CmapDecode::kTruncated},
      {"format 0 cut short", Words({0, 262, 0, 0}), 0, CmapDecode::kTruncated},
      {"format 4 arrays cut short", Words({4, 4000, 0, 2000, 0, 0, 0}), 0, CmapDecode::kTruncated},
      {"format 6 counts past the data", Words({6, 10, 0, 0, 1000}), 0, CmapDecode::kTruncated},
      {"format 12 counts past the data", Words({12, 0, 0, 28, 0, 0, 0x0F, 0x4240}), 0, CmapDecode::kTruncated},
      {"format 2 subheader past the data", Words({2, 0, 0, 0}), 0, CmapDecode::kTruncated},
      {"overlapping format 4", overlapping.bytes(), 0, CmapDecode::kRefused},
      {"overclaiming format 12", overclaiming.bytes(), 0, CmapDecode::kRefused},
      {"format 14 kept as bytes", Words({14, 0, 10, 0, 0}), 0, CmapDecode::kBytesOnly},
      {"format 14 longer than the table", Words({14, 0, 100, 0, 0}), 0, CmapDecode::kTruncated},
      {"format 10 kept as bytes", Words({10, 0, 0, 20, 0, 0, 0, 0, 0, 0}), 0, CmapDecode::kBytesOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CmapSubtable sub;
    EXPECT_EQ(DecodeCmapSubtable(c.bytes, c.offset, sub), c.result);
    // The length is read where the format keeps it: at byte 2 for format 14, at byte 4 for format
    // 10.
    if (c.result == CmapDecode::kBytesOnly) {
      EXPECT_EQ(sub.bytes.size(), sub.length);
    }
  }
}

TEST(CmapSubtable, RecordsMustFitTheTable) {
  std::uint16_t version = 9;
  std::vector<CmapEncodingRecord> records;
  // Two records of 8 bytes after the 4-byte header end at byte 20. Their offsets of 20 point at
  // the very end of the table and are still accepted here.
  EXPECT_TRUE(ReadCmapRecords(Words({0, 2, 3, 1, 0, 20, 0, 3, 0, 20}), version, records));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].platformId, 0);
  EXPECT_EQ(records[1].encodingId, 3);
  EXPECT_EQ(records[1].offset, 20u);
  // Three records need 28 bytes and only 12 are given; the next call lacks even the count.
  EXPECT_FALSE(ReadCmapRecords(Words({0, 3, 3, 1, 0, 20}), version, records));
  EXPECT_FALSE(ReadCmapRecords(Words({0}), version, records));
}

}  // namespace
}  // namespace sfnt
