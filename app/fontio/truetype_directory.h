// The table directory of the program's own TrueType writer and reader, kept in the sfnt
// container's directory record: tags entered in ascending order without repeats, offsets and
// lengths set as the tables are written, the binary-search fields from the table count.
#pragma once

#include <cstdint>
#include <span>

#include "sfnt/table_directory.h"

namespace fontio {

// Enters `tag` (0, 0, 0) at its place in ascending order; a tag already present is left.
void SfntDirectoryAddTag(sfnt::TableDirectory& directory, uint32_t tag);
// The table's offset and length, 0 when the tag is absent.
uint32_t SfntDirectoryFind(const sfnt::TableDirectory& directory, uint32_t tag);
uint32_t SfntDirectoryLength(const sfnt::TableDirectory& directory, uint32_t tag);
// Sets offset and length of the tag's entry; nothing for an absent tag.
void SfntDirectorySetEntry(sfnt::TableDirectory& directory, uint32_t tag, uint32_t offset, uint32_t length);
// searchRange, entrySelector and rangeShift for the entries present.
void SfntDirectorySetSearchFields(sfnt::TableDirectory& directory);

}  // namespace fontio
