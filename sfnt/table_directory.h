// The sfnt container: the offset table and table directory at the start of every TrueType
// and OpenType file, read and written in one place for every folder that opens such files.
//
// One rule for a tag listed twice: the first entry wins and later ones are dropped (a font
// that kept both would write both back, which no reader accepts). Entries that reach past the
// file and entries whose bytes overlap another entry's are reported as damage; two entries
// with exactly the same offset and length share their bytes on purpose (a table and its twin
// under another tag) and are not damage.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bytes/writer.h"

namespace sfnt {

inline constexpr std::uint32_t kOffsetTableSize = 12;
inline constexpr std::uint32_t kDirectoryEntrySize = 16;

struct OffsetTable {
  std::uint32_t version = 0;
  std::uint16_t numTables = 0;
  std::uint16_t searchRange = 0;
  std::uint16_t entrySelector = 0;
  std::uint16_t rangeShift = 0;
};

struct DirectoryEntry {
  std::uint32_t tag = 0;
  std::uint32_t checksum = 0;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  // False when [offset, offset + length) does not lie inside the file.
  bool inBounds = true;
};

enum DirectoryDamage : std::uint32_t {
  kDirectoryDuplicateTag = 1,  // a tag listed again: the later entries were dropped
  kDirectoryOutOfBounds = 2,   // an entry reaches past the end of the file
  kDirectoryOverlap = 4,       // two entries' bytes overlap
  kDirectoryTruncated = 8,     // the directory itself does not fit in the file
};

struct TableDirectory {
  OffsetTable header;
  // The first entry of each tag, in directory order.
  std::vector<DirectoryEntry> entries;
  std::uint32_t damage = 0;  // DirectoryDamage bits

  const DirectoryEntry* Find(std::uint32_t tag) const;
  bool AllInBounds() const { return (damage & (kDirectoryOutOfBounds | kDirectoryTruncated)) == 0; }
};

// The 12 bytes of the offset table; null fields when fewer bytes are given.
OffsetTable ParseOffsetTable(std::span<const std::uint8_t> bytes);

// The directory from its entries' bytes (16 per table, as many as the header claims or fewer
// when the file is cut) checked against a file of `fileSize` bytes. Work is in proportion to
// the entries given, never to the count the header claims.
TableDirectory ParseTableDirectory(const OffsetTable& header, std::span<const std::uint8_t> entries,
                                   std::uint64_t fileSize);

// A whole directory from the start of a file held in memory.
TableDirectory ReadTableDirectory(std::span<const std::uint8_t> file);

// The header of a TrueType collection ('ttcf'): the member count it claims and, when the list
// of member offsets fits in the file, the offsets. Reading costs no more than the file's size.
struct CollectionHeader {
  bool isCollection = false;  // the file starts with 'ttcf'
  bool complete = false;      // the count and every offset could be read
  std::uint32_t count = 0;
  std::vector<std::uint32_t> memberOffsets;  // filled only when complete
};
CollectionHeader ReadCollectionHeader(std::span<const std::uint8_t> file);

// The offset table for `numTables` tables, with its binary-search fields.
void WriteOffsetTable(bytes::Writer& out, std::uint32_t version, std::uint16_t numTables);
void WriteDirectoryEntry(bytes::Writer& out, const DirectoryEntry& entry);

// head.checkSumAdjustment for a font whose bytes (with a zero adjustment) sum to `fileSum`,
// and where it sits in the head table.
std::uint32_t ChecksumAdjustment(std::uint32_t fileSum);
inline constexpr std::uint32_t kHeadChecksumAdjustmentOffset = 8;

// The text of one damage bit (empty for anything else).
const char* DescribeDirectoryDamage(std::uint32_t bit);

}  // namespace sfnt
