// The notice trail: the legal notices of the fonts a document's outlines came from. A
// TrueType font may carry its own trail at the end of its 'cvt ' table: a count of strings and
// the trail's size in 16-bit units in the table's last four bytes, the strings before them
// (two characters to a unit, first in the high byte, each ended by a zero unit).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ui::framework {

// The strings of the trail at the end of a 'cvt ' table, without repeats; nothing when the
// table holds no trail or the strings found do not match the stored count.
std::optional<std::vector<std::string>> ReadNoticeTrail(std::span<const uint8_t> cvt);

// The note recording where an imported outline came from.
struct NoticeSource {
  std::string owner, name, organisation;  // the user's identity texts (259 bytes each at most)
  std::string fontName, notice;           // from the source font's name table
};
std::string BuildNoticeNote(const NoticeSource& source);

}  // namespace ui::framework
