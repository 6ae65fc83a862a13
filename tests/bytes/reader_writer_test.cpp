/*
 * Fixed byte sequences with results worked by hand pin down the byte-level helpers. Reads move a
 * position forward until one does not fit, after which the reader reports failure and gives zeros;
 * writes append, patches overwrite earlier bytes, and a value too wide for its field makes the
 * writer fail. The other tests cover table checksums, directory search fields, byte swapping and
 * four-character tags, partly at compile time.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "bytes/byte_swap.h"
#include "bytes/reader.h"
#include "bytes/sfnt_checksum.h"
#include "bytes/tag.h"
#include "bytes/writer.h"

namespace {

TEST(Reader, ReadsBothByteOrdersAndSticksAtTheEnd) {
  const std::vector<std::uint8_t> data = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
  // Reads of 2, 2 and 3 bytes use up all seven, so the U8 after them is the first to fail, and the
  // position stays at 7.
  bytes::Reader r(data);
  EXPECT_EQ(r.U16(), 0x1234);
  EXPECT_EQ(r.U16LE(), 0x7856);
  EXPECT_EQ(r.U24(), 0x9ABCDEu);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.U8(), 0);  // nothing left
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.pos(), 7u);
  EXPECT_TRUE(r.Seek(0) == false);  // a failed reader stays failed
  EXPECT_EQ(r.U16(), 0);
}

TEST(Reader, ShortReadLeavesPositionAndReturnsZero) {
  const std::vector<std::uint8_t> data = {1, 2, 3};
  bytes::Reader r(data);
  EXPECT_EQ(r.U8(), 1);
  // Four bytes are asked for and two are left: nothing is taken, not even the two that exist.
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_EQ(r.pos(), 1u);
  EXPECT_FALSE(r.ok());
}

TEST(Reader, SignedReadsAndWidths) {
  const std::vector<std::uint8_t> data = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFD, 0x80, 0x00, 0x00, 0x01};
  // FF FE is -2 and FF FF FF FD is -3, while 80 00 00 01 read through UBig stays unsigned in spite
  // of its top bit.
  bytes::Reader r(data);
  EXPECT_EQ(r.I16(), -2);
  EXPECT_EQ(r.I32(), -3);
  EXPECT_EQ(r.UBig(4), 0x80000001u);
  EXPECT_TRUE(r.ok());
  bytes::Reader bad(data);
  // Ten bytes are there, so it is the width of 5 that is refused, not a lack of data.
  EXPECT_EQ(bad.UBig(5), 0u);
  EXPECT_FALSE(bad.ok());
}

TEST(Reader, CountChecksNeverOverflow) {
  const std::vector<std::uint8_t> data(16);
  bytes::Reader r(data);
  struct Case {
    std::uint64_t count, size;
    bool fits;
  };
  // Sixteen bytes hold 4 x 4 but not 5 x 4, and a zero on either side needs no bytes, however
  // large the other is. With 2^64 - 1 the product no longer fits 64 bits. The last case must be
  // true after several refusals, so a refused check may not spoil later ones.
  for (const Case c : {Case{4, 4, true}, Case{5, 4, false}, Case{0, 1u << 31, true},
                       Case{std::numeric_limits<std::uint64_t>::max(), 2, false},
                       Case{2, std::numeric_limits<std::uint64_t>::max(), false}, Case{99, 0, true}}) {
    EXPECT_EQ(r.CanRead(c.count, c.size), c.fits) << c.count << " x " << c.size;
  }
  // Offset 16 is the end itself, where an empty range still fits; 17 is past it even when empty.
  // In the third check 8 + (2^64 - 1) wraps to 7, which would look like a valid end if the plain
  // sum were compared.
  EXPECT_TRUE(r.Contains(16, 0));
  EXPECT_FALSE(r.Contains(17, 0));
  EXPECT_FALSE(r.Contains(8, std::numeric_limits<std::uint64_t>::max()));
}

TEST(Reader, SubReaderSeesOnlyItsTable) {
  const std::vector<std::uint8_t> data = {0, 1, 2, 3, 4, 5, 6, 7};
  bytes::Reader file(data);
  // The table is bytes 2, 3 and 4. After 02 03 only 04 is left, so the second U16 fails in the
  // table while the file's reader stays good.
  bytes::Reader table = file.Sub(2, 3);
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(table.U16(), 0x0203);
  EXPECT_EQ(table.U16(), 0);  // the next bytes exist in the file but not in the table
  EXPECT_FALSE(table.ok());
  EXPECT_TRUE(file.ok());

  // 6 + 3 is 9, past the 8 bytes. A range that does not fit fails the parent as well as the new
  // reader, unlike a short read inside a table.
  bytes::Reader outside = file.Sub(6, 3);
  EXPECT_FALSE(outside.ok());
  EXPECT_EQ(outside.size(), 0u);
  EXPECT_FALSE(file.ok());
}

TEST(Reader, ViewsAndTexts) {
  const std::vector<std::uint8_t> data = {'h', 'e', 'a', 'd', 9};
  bytes::Reader r(data);
  EXPECT_EQ(r.Text(4), "head");
  EXPECT_TRUE(r.View(2).empty());
  EXPECT_FALSE(r.ok());
}

TEST(Writer, WritesBothByteOrdersAndPatches) {
  bytes::Writer w;
  w.U16(0x1234);
  w.I16(-2);
  w.U32LE(0x01020304);
  w.U24(0xABCDEF);
  w.SetU16At(0, 0xBEEF);
  // Patches overwrite in place: offset 4 is where the U32LE began, after two 2-byte fields, and
  // its lowest byte 0D comes first. The fields add up to 11 bytes, so PadTo(4) adds one zero.
  w.SetU32LEAt(4, 0x0A0B0C0D);
  w.PadTo(4);
  EXPECT_TRUE(w.ok());
  const std::vector<std::uint8_t> expected = {0xBE, 0xEF, 0xFF, 0xFE, 0x0D, 0x0C, 0x0B, 0x0A, 0xAB, 0xCD, 0xEF, 0};
  EXPECT_EQ(w.bytes(), expected);
}

TEST(Writer, RefusesValuesThatDoNotFit) {
  struct Case {
    const char* what;
    void (*write)(bytes::Writer&);
  };
  // The integer writes are one step outside their range. The patches with too big a value first
  // make room with Zeros, so only the value can be the reason for the failure.
  const Case cases[] = {
      {"U8 256", [](bytes::Writer& w) { w.U8(256); }},
      {"U16 65536", [](bytes::Writer& w) { w.U16(65536); }},
      {"I16 32768", [](bytes::Writer& w) { w.I16(32768); }},
      {"I16 -32769", [](bytes::Writer& w) { w.I16(-32769); }},
      {"U32 2^32", [](bytes::Writer& w) { w.U32(std::uint64_t{1} << 32); }},
      {"I32 2^31", [](bytes::Writer& w) { w.I32(std::int64_t{1} << 31); }},
      {"patch past end", [](bytes::Writer& w) { w.SetU32At(0, 1); }},
      {"patch too big", [](bytes::Writer& w) { w.Zeros(2), w.SetU16At(0, 70000); }},
      {"little-endian patch too big", [](bytes::Writer& w) { w.Zeros(4), w.SetU32LEAt(0, std::uint64_t{1} << 32); }},
      {"width 5", [](bytes::Writer& w) { w.UBig(1, 5); }},
  };
  for (const Case& c : cases) {
    // A new writer for each case, so that no failure can come from the case before.
    bytes::Writer w;
    c.write(w);
    EXPECT_FALSE(w.ok()) << c.what;
  }
  // The outermost values that still fit, in 2 + 2 + 4 + 4 = 12 bytes.
  bytes::Writer edges;
  edges.U16(65535);
  edges.I16(-32768);
  edges.I32(-2147483648LL);
  edges.U32(0xFFFFFFFFu);
  EXPECT_TRUE(edges.ok());
  EXPECT_EQ(edges.size(), 12u);
}

TEST(SfntChecksum, PadsTheLastWordWithZeros) {
  EXPECT_EQ(bytes::TableChecksum(std::vector<std::uint8_t>{}), 0u);
  EXPECT_EQ(bytes::TableChecksum(std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 0, 2}), 3u);
  // The lone AB counts as the word AB000000, added to 1. In the next check FFFFFFFF + 2 wraps
  // round to 1, since the sum is kept to 32 bits.
  EXPECT_EQ(bytes::TableChecksum(std::vector<std::uint8_t>{0, 0, 0, 1, 0xAB}), 0xAB000001u);
  EXPECT_EQ(bytes::TableChecksum(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2}), 1u);
}

TEST(SfntChecksum, SearchFieldsOfDirectories) {
  struct Case {
    std::uint32_t count, unit;
    std::uint16_t range, selector, shift;
  };
  // For 11 entries of 16 bytes the largest power of two not above 11 is 8: the range is 8 x 16 =
  // 128, the selector 3 because 2^3 is 8, and the shift 11 x 16 - 128 = 48. A count that is itself
  // a power of two, such as 16, leaves a shift of 0.
  for (const Case c : {Case{11, 16, 128, 3, 48}, Case{1, 16, 16, 0, 0}, Case{16, 16, 256, 4, 0},
                       Case{17, 16, 256, 4, 16}, Case{39, 2, 64, 5, 14}}) {
    const auto f = bytes::ComputeSearchFields(c.count, c.unit);
    EXPECT_EQ(f.searchRange, c.range) << c.count;
    EXPECT_EQ(f.entrySelector, c.selector) << c.count;
    EXPECT_EQ(f.rangeShift, c.shift) << c.count;
  }
}

}  // namespace

TEST(ByteSwap, ExchangesTheBytesOfShortsAndLongs) {
  // Checked by the compiler, so both functions must stay usable in constant expressions.
  static_assert(bytes::SwapShort(0x1234) == 0x3412);
  static_assert(bytes::SwapLong(0x11223344u) == 0x44332211u);
  EXPECT_EQ(bytes::SwapLong(bytes::SwapLong(0x80FF0001u)), 0x80FF0001u);
  EXPECT_EQ(bytes::SwapShort(0xFF00), 0x00FF);
}

TEST(Tags, FirstCharacterIsMostSignificant) {
  static_assert(bytes::Tag("head") == 0x68656164u);
  static_assert(bytes::Tag('O', 'S', '/', '2') == 0x4F532F32u);
  // Bytes above 0x7F must enter unsigned, or the sign of 80 would spill into the bytes above it;
  // the zero in the middle must not end the tag.
  EXPECT_EQ(bytes::Tag("\xFF\x00\x01\x80"), 0xFF000180u);
  EXPECT_EQ(bytes::TagText(bytes::Tag("OS/2")), "OS/2");
  EXPECT_LT(bytes::Tag("FOND"), bytes::Tag("NFNT"));
  EXPECT_LT(bytes::Tag("OS/2"), bytes::Tag("cmap"));  // upper case sorts first
}
