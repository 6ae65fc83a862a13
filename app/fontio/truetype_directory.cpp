/*
 * Builds and queries an in-memory table directory by tag. Tags are entered first with zero offset
 * and length and filled in later, since setting an entry does not create one. Adding a tag updates
 * the table count but not the search fields, so those are computed after the last addition.
 */
#include "app/fontio/truetype_directory.h"

#include <algorithm>

#include "bytes/sfnt_checksum.h"

namespace fontio {
namespace {

sfnt::DirectoryEntry* EntryOf(sfnt::TableDirectory& directory, uint32_t tag) {
  return const_cast<sfnt::DirectoryEntry*>(directory.Find(tag));
}

}  // namespace

void SfntDirectoryAddTag(sfnt::TableDirectory& directory, uint32_t tag) {
  auto& entries = directory.entries;
  // Finds either the tag itself or its insertion point: 'glyf' goes before 'head'.
  const auto at = std::find_if(entries.begin(), entries.end(), [tag](const auto& e) { return e.tag >= tag; });
  if (at != entries.end() && at->tag == tag) return;
  entries.insert(at, sfnt::DirectoryEntry{tag, 0, 0, 0});
  directory.header.numTables = static_cast<uint16_t>(entries.size());
}

uint32_t SfntDirectoryFind(const sfnt::TableDirectory& directory, uint32_t tag) {
  const sfnt::DirectoryEntry* entry = directory.Find(tag);
  // A tag entered but not yet filled in also gives 0.
  return entry != nullptr ? entry->offset : 0;
}

uint32_t SfntDirectoryLength(const sfnt::TableDirectory& directory, uint32_t tag) {
  const sfnt::DirectoryEntry* entry = directory.Find(tag);
  return entry != nullptr ? entry->length : 0;
}

void SfntDirectorySetEntry(sfnt::TableDirectory& directory, uint32_t tag, uint32_t offset, uint32_t length) {
  if (sfnt::DirectoryEntry* entry = EntryOf(directory, tag)) {
    entry->offset = offset;
    entry->length = length;
  }
}

void SfntDirectorySetSearchFields(sfnt::TableDirectory& directory) {
  // Ten 16-byte entries give searchRange 128, entrySelector 3 and rangeShift 32.
  const bytes::SearchFields fields = bytes::ComputeSearchFields(uint32_t(directory.entries.size()), sfnt::kDirectoryEntrySize);
  directory.header.numTables = static_cast<uint16_t>(directory.entries.size());
  directory.header.searchRange = fields.searchRange;
  directory.header.entrySelector = fields.entrySelector;
  directory.header.rangeShift = fields.rangeShift;
}

}  // namespace fontio
