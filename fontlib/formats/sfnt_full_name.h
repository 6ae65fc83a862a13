// The full name (name ID 4) of an sfnt font held in memory, for listing the fonts of a
// TrueType collection: the Windows Unicode record first, else the Macintosh Roman one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace fontlib {

// The font whose offset table starts at `offset` in the file (table offsets count from the
// file's start). UTF-8, at most `room` bytes; nothing when the font or its 'name' table is
// damaged or holds no full name.
std::optional<std::string> ReadSfntFullName(std::span<const uint8_t> file, uint32_t offset, size_t room);

}  // namespace fontlib
