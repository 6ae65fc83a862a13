#include "fontlib/formats/sfnt_full_name.h"

#include "bytes/reader.h"
#include "bytes/tag.h"
#include "bytes/text_conversion.h"
#include "bytes/utf.h"
#include "sfnt/table_directory.h"

namespace fontlib {
namespace {

std::optional<std::string> DecodeRecord(uint16_t platform, std::span<const uint8_t> text) {
  if (platform == 3) {
    std::u16string units;
    bytes::Reader in(text);
    while (in.remaining() >= 2) units.push_back(static_cast<char16_t>(in.U16()));
    return bytes::Utf16ToUtf8(units);
  }
  return bytes::MacRomanToUtf8(bytes::AsText(text));
}

}  // namespace

std::optional<std::string> ReadSfntFullName(std::span<const uint8_t> file, uint32_t offset, size_t room) {
  return ReadSfntName(file, offset, kSfntFullNameId, room);
}

std::optional<std::string> ReadSfntName(std::span<const uint8_t> file, uint32_t offset, uint16_t nameId, size_t room) {
  if (offset >= file.size()) return std::nullopt;
  std::span<const uint8_t> font = file.subspan(offset);
  if (font.size() < sfnt::kOffsetTableSize) return std::nullopt;
  sfnt::OffsetTable header = sfnt::ParseOffsetTable(font);
  sfnt::TableDirectory directory =
      sfnt::ParseTableDirectory(header, font.subspan(sfnt::kOffsetTableSize), file.size());
  const sfnt::DirectoryEntry* entry = directory.Find(bytes::Tag("name"));
  if (!entry || !entry->inBounds) return std::nullopt;
  bytes::Reader table(file.subspan(entry->offset, entry->length));
  table.U16();  // format
  uint16_t count = table.U16();
  uint16_t stringOffset = table.U16();
  if (!table.ok() || !table.CanRead(count, 12)) return std::nullopt;
  std::optional<std::string> mac;
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t platform = table.U16(), encoding = table.U16();
    table.U16();  // language
    uint16_t recordId = table.U16(), length = table.U16(), at = table.U16();
    if (recordId != nameId || !table.Contains(uint64_t{stringOffset} + at, length)) continue;
    std::span<const uint8_t> text(table.data() + stringOffset + at, length);
    std::optional<std::string> name;
    if (platform == 3 && (encoding == 0 || encoding == 1)) {
      name = DecodeRecord(3, text);
    } else if (platform == 1 && encoding == 0 && !mac) {
      mac = DecodeRecord(1, text);
      continue;
    } else {
      continue;
    }
    if (name) {
      bytes::TruncateUtf8(*name, room);
      return name;
    }
  }
  if (mac) bytes::TruncateUtf8(*mac, room);
  return mac;
}

}  // namespace fontlib
