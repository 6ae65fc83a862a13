// The character map's reader: the encoding records and one bounded decoder of its subtables,
// shared by every library that reads 'cmap' tables. A subtable decodes into runs of codes in
// file order, each run saying how its codes find their glyphs; the libraries map the runs into
// their own models and decide what a damaged or refused subtable means to them.
//
// Formats 0, 2, 4, 6 and 12 are decoded; any other format is handed back as its bytes. The
// decoder's work and memory grow with the subtable's bytes: runs come from records the bytes
// hold, and a format 4 or 12 subtable whose ranges overlap beyond the code space is refused.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sfnt {

struct CmapEncodingRecord {
  std::uint16_t platformId = 0;
  std::uint16_t encodingId = 0;
  std::uint32_t offset = 0;
};

// The version and the encoding records; false when the records run past the table.
bool ReadCmapRecords(std::span<const std::uint8_t> table, std::uint16_t& version,
                     std::vector<CmapEncodingRecord>& records);

enum class CmapRunKind : std::uint8_t {
  kDelta,        // glyph = code + base, modulo 65,536 (format 4 without a glyph array)
  kWordArray,    // glyph = the 16-bit array entry, plus base modulo 65,536 when not 0
  kByteArray,    // glyph = the 8-bit array entry (format 0)
  kConsecutive,  // glyph = base + (code - firstCode) (format 12 groups)
};

// Codes firstCode … lastCode (inclusive) and how they find their glyphs.
struct CmapRun {
  std::uint32_t firstCode = 0;
  std::uint32_t lastCode = 0;
  CmapRunKind kind = CmapRunKind::kDelta;
  std::uint32_t base = 0;
  std::uint64_t arrayAt = 0;  // the first code's array entry, from the start of the table
  std::uint64_t size() const { return std::uint64_t(lastCode) - firstCode + 1; }
};

struct CmapSubtable {
  std::uint16_t format = 0;
  std::uint32_t length = 0;
  std::uint32_t language = 0;
  std::vector<CmapRun> runs;  // in file order; a later run may map a code again
  // The subtable's bytes (formats not decoded).
  std::span<const std::uint8_t> bytes;
  // Parts were dropped: runs backwards or past the code space, format 2 keys that are not
  // multiples of 8, format 6 entries past 0xFFFF, format 12 groups past U+10FFFF.
  bool damaged = false;
  // Format 6: the header's length is exactly what the entries take.
  bool lengthAgrees = true;
  // Codes the runs cover in all (a code mapped twice counts twice).
  std::uint64_t codeCount = 0;
};

enum class CmapDecode : std::uint8_t {
  kDecoded,
  kBytesOnly,  // a format not decoded: its bytes are in `bytes`
  kTruncated,  // the header or the arrays run past the table
  kRefused,    // ranges overlapping far beyond the code space
};

CmapDecode DecodeCmapSubtable(std::span<const std::uint8_t> table, std::uint32_t offset,
                              CmapSubtable& out);

// The glyph of a code inside a run; false when the run's array entry lies outside the table.
bool CmapRunGlyph(std::span<const std::uint8_t> table, const CmapRun& run, std::uint32_t code,
                  std::uint32_t& glyph);

// The codes every subtable of one table may map in all: two full 16-bit subtables, and more
// in proportion to the table's bytes.
inline std::uint64_t CmapMappingBudget(std::size_t tableSize) {
  return 0x20000 + 64 * std::uint64_t(tableSize);
}

}  // namespace sfnt
