// A name record of an sfnt font held in memory: the full name (name ID 4) lists the fonts of
// a TrueType collection, and the library's look-ups read a font file's full name and
// copyright notice. The Windows Unicode record comes first, else the Macintosh Roman one.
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
// The same for any name ID.
std::optional<std::string> ReadSfntName(std::span<const uint8_t> file, uint32_t offset, uint16_t nameId, size_t room);

inline constexpr uint16_t kSfntCopyrightNameId = 0;
inline constexpr uint16_t kSfntFullNameId = 4;

}  // namespace fontlib
