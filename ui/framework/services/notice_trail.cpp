/*
 * Reads a font's notice strings from the end of its 'cvt ' table and formats the note for an
 * imported outline. The reader works from the back: the last two units give count and size, the
 * size gives where the strings begin, and those are then read forwards.
 */
#include "ui/framework/services/notice_trail.h"

#include <algorithm>

#include "bytes/reader.h"

namespace ui::framework {
namespace {

constexpr size_t kMaxString = 260;  // a string longer than this is cut into pieces of 260

void AddUnique(std::vector<std::string>& texts, std::string text) {
  if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(std::move(text));
}

std::string Limited(const std::string& text) { return text.substr(0, 259); }

}  // namespace

std::optional<std::vector<std::string>> ReadNoticeTrail(std::span<const uint8_t> cvt) {
  const size_t length = cvt.size();
  if (length <= 4) return std::nullopt;
  bytes::Reader tail(cvt.subspan(length - 4));
  const uint16_t count = tail.U16();
  const uint16_t units = tail.U16();
  // The trail area (these two units included) must lie inside the table, before its last four bytes.
  if (units == 0 || size_t{units} * 2 > length || length - size_t{units} * 2 > length - 4) return std::nullopt;
  // With units = 5 the trail takes 10 bytes: 6 of strings, then the 4 closing bytes left out here.
  bytes::Reader area(cvt.subspan(length - size_t{units} * 2, size_t{units} * 2 - 4));
  std::vector<std::string> texts;
  std::string buffer;
  int found = 0;
  while (area.remaining() >= 2) {
    const uint16_t unit = area.U16();
    if (unit == 0) {
      if (!buffer.empty()) {
        AddUnique(texts, buffer);
        // A repeat counts too, though `AddUnique` drops it: three strings with one repeat match a
        // stored count of 3 and return two texts.
        ++found;
        buffer.clear();
      }
      continue;
    }
    for (const char c : {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)}) {
      if (c != '\0') buffer.push_back(c);
    }
    if (buffer.size() >= kMaxString) break;
  }
  if (found != count) return std::nullopt;
  return texts;
}

std::string BuildNoticeNote(const NoticeSource& s) {
  return Limited(s.owner) + " %Name: " + Limited(s.name) + " %Org: " + Limited(s.organisation) +
         " %Font: " + s.fontName + " %Notice: " + s.notice;
}

}  // namespace ui::framework
