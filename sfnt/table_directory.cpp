/*
 * Parses and writes the sfnt container's front matter, and reads the header of a collection.
 * ReadTableDirectory splits a file held in memory into offset table and entries and passes both to
 * ParseTableDirectory, which a caller holding the two pieces separately can use directly. Damage
 * does not stop parsing: it gathers as bits beside the entries that were kept, and the overlap
 * check runs last, over those entries alone.
 */
#include "sfnt/table_directory.h"

#include <algorithm>
#include <unordered_set>

#include "bytes/reader.h"
#include "bytes/sfnt_checksum.h"
#include "bytes/tag.h"

namespace sfnt {
namespace {

// Sets kDirectoryOverlap when two entries share bytes, other than exact twins and empty
// tables. Sorting by offset keeps this at n log n for any directory.
std::uint32_t OverlapDamage(const std::vector<DirectoryEntry>& entries) {
  std::vector<const DirectoryEntry*> byOffset;
  byOffset.reserve(entries.size());
  for (const DirectoryEntry& e : entries)
    if (e.length > 0 && e.inBounds) byOffset.push_back(&e);
  // Twins end up adjacent; at a shared offset the shorter entry comes first, so the longer one is
  // then caught starting inside it.
  std::sort(byOffset.begin(), byOffset.end(), [](const DirectoryEntry* a, const DirectoryEntry* b) {
    return a->offset != b->offset ? a->offset < b->offset : a->length < b->length;
  });
  const DirectoryEntry* reach = nullptr;  // the entry reaching furthest so far
  // With 100+50 (offset+length) as reach, an entry at 120 starts before 150 and overlaps, while
  // one at 150 only touches and becomes the new reach.
  for (const DirectoryEntry* e : byOffset) {
    if (reach) {
      const std::uint64_t reachEnd = std::uint64_t{reach->offset} + reach->length;
      const bool twin = e->offset == reach->offset && e->length == reach->length;
      if (!twin && e->offset < reachEnd) return kDirectoryOverlap;
      // Only a twin can end here without reaching further: any other entry starts at or past
      // reachEnd and is not empty.
      if (std::uint64_t{e->offset} + e->length <= reachEnd) continue;
    }
    reach = e;
  }
  return 0;
}

}  // namespace

const DirectoryEntry* TableDirectory::Find(std::uint32_t tag) const {
  for (const DirectoryEntry& e : entries)
    if (e.tag == tag) return &e;
  return nullptr;
}

OffsetTable ParseOffsetTable(std::span<const std::uint8_t> data) {
  bytes::Reader r(data);
  OffsetTable t;
  t.version = r.U32();
  t.numTables = r.U16();
  t.searchRange = r.U16();
  t.entrySelector = r.U16();
  t.rangeShift = r.U16();
  return r.ok() ? t : OffsetTable{};
}

TableDirectory ParseTableDirectory(const OffsetTable& header, std::span<const std::uint8_t> data,
                                   std::uint64_t fileSize) {
  TableDirectory dir;
  dir.header = header;
  bytes::Reader r(data);
  // A header claiming 20 tables over 100 bytes gives min(20, 100 / 16) = 6 entries and the
  // truncated bit.
  const std::size_t given = std::min<std::size_t>(header.numTables, r.remaining() / kDirectoryEntrySize);
  if (given < header.numTables) dir.damage |= kDirectoryTruncated;
  dir.entries.reserve(given);
  std::unordered_set<std::uint32_t> seen;
  for (std::size_t i = 0; i < given; ++i) {
    DirectoryEntry e;
    e.tag = r.U32();
    e.checksum = r.U32();
    e.offset = r.U32();
    e.length = r.U32();
    // Summed in 64 bits, since offset + length can wrap in 32 and then seem to fit.
    e.inBounds = std::uint64_t{e.offset} + e.length <= fileSize;
    // Runs before the bounds bit is set, so a dropped duplicate adds neither bounds nor overlap
    // damage.
    if (!seen.insert(e.tag).second) {
      dir.damage |= kDirectoryDuplicateTag;
      continue;
    }
    if (!e.inBounds) dir.damage |= kDirectoryOutOfBounds;
    dir.entries.push_back(e);
  }
  dir.damage |= OverlapDamage(dir.entries);
  return dir;
}

TableDirectory ReadTableDirectory(std::span<const std::uint8_t> file) {
  if (file.size() < kOffsetTableSize) {
    TableDirectory dir;
    dir.damage = kDirectoryTruncated;
    return dir;
  }
  const OffsetTable header = ParseOffsetTable(file.first(kOffsetTableSize));
  // Entry offsets count from the start of the file, so the bound is the whole file's size, not the
  // subspan's.
  return ParseTableDirectory(header, file.subspan(kOffsetTableSize), file.size());
}

void WriteOffsetTable(bytes::Writer& out, std::uint32_t version, std::uint16_t numTables) {
  const bytes::SearchFields search = bytes::ComputeSearchFields(numTables, kDirectoryEntrySize);
  out.U32(version);
  out.U16(numTables);
  out.U16(search.searchRange);
  out.U16(search.entrySelector);
  out.U16(search.rangeShift);
}

void WriteDirectoryEntry(bytes::Writer& out, const DirectoryEntry& entry) {
  out.U32(entry.tag);
  out.U32(entry.checksum);
  out.U32(entry.offset);
  out.U32(entry.length);
}

// Unsigned subtraction wraps modulo 2^32, so fileSum plus the result gives the magic even when
// fileSum is larger.
std::uint32_t ChecksumAdjustment(std::uint32_t fileSum) { return bytes::kSfntChecksumMagic - fileSum; }

const char* DescribeDirectoryDamage(std::uint32_t bit) {
  switch (bit) {
    case kDirectoryDuplicateTag: return "a table listed twice in the directory: the later entries were dropped";
    case kDirectoryOutOfBounds: return "a table of the directory reaches past the end of the file";
    case kDirectoryOverlap: return "two tables of the directory share bytes";
    case kDirectoryTruncated: return "the table directory is cut short";
    default: return "";
  }
}

CollectionHeader ReadCollectionHeader(std::span<const std::uint8_t> file) {
  CollectionHeader header;
  bytes::Reader in(file);
  header.isCollection = in.U32() == bytes::Tag("ttcf") && in.ok();
  if (!header.isCollection) return header;
  in.Skip(4);  // version
  header.count = in.U32();
  // Checked before the resize so that a huge claimed count allocates nothing; count keeps the
  // claim while complete stays false.
  if (!in.ok() || !in.CanRead(header.count, 4)) return header;
  header.memberOffsets.resize(header.count);
  for (std::uint32_t& offset : header.memberOffsets) offset = in.U32();
  header.complete = in.ok();
  if (!header.complete) header.memberOffsets.clear();
  return header;
}

}  // namespace sfnt
