/*
 * Converts the print choices between the fixed preference record and a PrintSettings, and
 * translates the radio item numbers. One table of offsets and members drives both directions, so
 * reading and writing keep the same layout. Words are copied in the machine's own byte order.
 * Unknown item numbers are kept as read, and the helpers give them a default.
 */
#include "generate/print_settings.h"

#include <algorithm>
#include <cstring>

namespace generate {
namespace {

struct WordField {
  size_t offset;
  uint16_t PrintSettings::*member;
};
constexpr WordField kWordFields[] = {
    {0, &PrintSettings::kind},        {2, &PrintSettings::text_size},  {4, &PrintSettings::file_size},
    {6, &PrintSettings::key_format},  {8, &PrintSettings::key_glyphs}, {10, &PrintSettings::text_kind},
    {12, &PrintSettings::glyph_mode}, {14, &PrintSettings::kern_font},
};
constexpr size_t kShowUndefinedAt = 16, kTextAt = 17;

constexpr const char* kTitleKeys[] = {"Text Sample", "Text File", "PS File", "Key Map", "Kerning", "Character"};

}  // namespace

PrintSettings ReadPrintSettings(std::span<const uint8_t, kPrintSettingsSize> bytes) {
  PrintSettings s;
  for (const WordField& f : kWordFields) std::memcpy(&(s.*f.member), bytes.data() + f.offset, 2);
  s.show_undefined = bytes[kShowUndefinedAt];
  const auto* text = reinterpret_cast<const char*>(bytes.data() + kTextAt);
  // Looks at no more than 254 bytes, so a record without a terminating zero still ends inside its
  // 272 bytes.
  s.text.assign(text, strnlen(text, kPrintTextCapacity - 1));
  return s;
}

void WritePrintSettings(const PrintSettings& s, std::span<uint8_t, kPrintSettingsSize> bytes) {
  std::fill(bytes.begin(), bytes.end(), 0);
  for (const WordField& f : kWordFields) std::memcpy(bytes.data() + f.offset, &(s.*f.member), 2);
  bytes[kShowUndefinedAt] = s.show_undefined;
  // A text too long for the record is cut before the character that does not fit whole.
  size_t length = std::min(s.text.size(), kPrintTextCapacity - 1);
  while (length > 0 && length < s.text.size() && (static_cast<uint8_t>(s.text[length]) & 0xC0) == 0x80) --length;
  // A 255-byte text ending in a two-byte character is stored as 253 bytes; the zero fill above
  // supplies the terminator.
  std::memcpy(bytes.data() + kTextAt, s.text.data(), length);
}

int PrintKeyRadix(const PrintSettings& s) { return s.key_format == 32 ? 8 : s.key_format == 33 ? 16 : 10; }

int PrintGlyphPageMode(const PrintSettings& s) {
  // Items step by two: 42 gives 0, 44 gives 1 and 48 gives 3.
  return s.glyph_mode >= 42 && s.glyph_mode <= 48 ? (s.glyph_mode - 42) / 2 : 0;
}

bool PrintWantsPostScript(const PrintSettings& s) {
  return s.kind == kPrintPSFile || s.kind == kPrintKeyMap || (s.kind == kPrintGlyphs && s.glyph_mode == 42);
}

const char* PrintKindTitleKey(uint16_t kind) { return kind >= 1 && kind <= 6 ? kTitleKeys[kind - 1] : ""; }

}  // namespace generate
