// Readers of the compiled dialog and menu templates.
#include <string>

#include "winapi/detail/resource_fields.h"
#include "winapi/resources.h"

namespace winapi::resources {

namespace {

// With this bit in the style, a point size and a face name follow the title; reading them without
// it would eat the first item.
constexpr DWORD kDsSetFont = 0x40;
constexpr WORD kMenuPopup = 0x0010;
constexpr WORD kMenuEnd = 0x0080;
// Levels are counted from 0, so 17 nested levels pass and the next one fails; this bounds the
// recursion on malformed data.
constexpr int kMaxMenuDepth = 16;

// A name or a number: 0 none, 0xFFFF then a number ("#n"), otherwise a zero-terminated text.
std::u16string NameOrOrdinal(bytes::Reader& r) {
  const std::uint16_t first = r.U16LE();
  if (!r.ok() || first == 0) return std::u16string();
  if (first == 0xFFFF) {
    const std::uint16_t n = r.U16LE();
    const std::string digits = "#" + std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  }
  // The unit already taken is the first character of the text, so it goes back in front of the
  // rest.
  std::u16string rest = detail::ReadWideZ(r);
  return std::u16string(1, static_cast<char16_t>(first)) + rest;
}

// Appends one level of items to `out` until an item carries the end mark; the children of a popup
// follow its text directly, so the recursion reads on with the same reader. On false, `out` may
// hold part of the level, and ParseMenuTemplate drops the whole tree.
bool ReadMenuLevel(bytes::Reader& r, std::vector<MenuItemTemplate>& out, int depth) {
  if (depth > kMaxMenuDepth) return false;
  for (;;) {
    MenuItemTemplate item;
    item.flags = r.U16LE();
    // A popup has no id in the data; reading one would shift every later field by two bytes.
    if (!(item.flags & kMenuPopup)) item.id = r.U16LE();
    item.text = detail::ReadWideZ(r);
    if (!r.ok()) return false;
    if ((item.flags & kMenuPopup) && !ReadMenuLevel(r, item.children, depth + 1)) return false;
    // The end mark only shapes the data, so it is noted and then removed: flags 0x0090 are stored
    // as 0x0010 and end the level.
    const bool last = (item.flags & kMenuEnd) != 0;
    item.flags &= static_cast<WORD>(~kMenuEnd);
    out.push_back(std::move(item));
    if (last) return true;
    // Data that runs out before an end mark is malformed, even when the last item was whole.
    if (r.remaining() == 0) return false;
  }
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(const void* data, std::size_t size) {
  if (data == nullptr) return std::nullopt;
  bytes::Reader r(static_cast<const std::uint8_t*>(data), size);
  DialogTemplate t;
  t.style = r.U32LE();
  t.exStyle = r.U32LE();
  // The item count sits between the styles and the position, but it can be checked only after the
  // variable-length header fields are read.
  const std::uint16_t count = r.U16LE();
  t.x = static_cast<SHORT>(r.U16LE());
  t.y = static_cast<SHORT>(r.U16LE());
  t.cx = static_cast<SHORT>(r.U16LE());
  t.cy = static_cast<SHORT>(r.U16LE());
  t.menu = NameOrOrdinal(r);
  t.className = NameOrOrdinal(r);
  t.title = detail::ReadWideZ(r);
  if (t.style & kDsSetFont) {
    t.pointSize = r.U16LE();
    t.faceName = detail::ReadWideZ(r);
  }
  // Each item takes at least 24 bytes: a count beyond what remains is malformed.
  if (!r.ok() || count > r.remaining() / 24 + 1) return std::nullopt;
  // The check above ties this reservation to the input: with 50 bytes left, at most 50 / 24 + 1 =
  // 3 items pass.
  t.items.reserve(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    // The texts and creation data before an item vary in length, so the position must be rounded
    // up before the fixed fields.
    detail::AlignTo4(r);
    DialogItemTemplate item;
    item.style = r.U32LE();
    item.exStyle = r.U32LE();
    item.x = static_cast<SHORT>(r.U16LE());
    item.y = static_cast<SHORT>(r.U16LE());
    item.cx = static_cast<SHORT>(r.U16LE());
    item.cy = static_cast<SHORT>(r.U16LE());
    item.id = r.U16LE();
    item.className = NameOrOrdinal(r);
    item.text = NameOrOrdinal(r);
    const std::uint16_t extra = r.U16LE();
    // The creation data is copied straight from `data`, past the reader's own checks, so its
    // length must be proved to fit first.
    if (!r.ok() || extra > r.remaining()) return std::nullopt;
    const auto* bytes = static_cast<const BYTE*>(data) + r.pos();
    item.creationData.assign(bytes, bytes + extra);
    r.Skip(extra);
    if (!r.ok()) return std::nullopt;
    t.items.push_back(std::move(item));
  }
  return t;
}

std::optional<std::vector<MenuItemTemplate>> ParseMenuTemplate(const void* data, std::size_t size) {
  if (data == nullptr) return std::nullopt;
  bytes::Reader r(static_cast<const std::uint8_t*>(data), size);
  const std::uint16_t version = r.U16LE();
  const std::uint16_t headerSize = r.U16LE();
  if (!r.ok() || version != 0) return std::nullopt;
  r.Skip(headerSize);
  std::vector<MenuItemTemplate> items;
  if (!ReadMenuLevel(r, items, 0)) return std::nullopt;
  return items;
}

}  // namespace winapi::resources
