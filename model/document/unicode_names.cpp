/*
 * Looks up character names in one shared database and converts between codes and glyph names.
 * LoadUnicodeData has to succeed before the name lookups give anything but empty text. The glyph
 * name functions do not need the database: they ask the encodings in Encodings().roles and fall
 * back on spelling or parsing hexadecimal names.
 */
#include "model/document/unicode_names.h"

#include <cstdio>
#include <memory>

#include "bytes/hex_text.h"
#include "model/document/encodings.h"
#include "model/document/unicode_map.h"
#include "runtime/collections/mstring.h"

namespace {

constexpr int kNameField = 0;
constexpr int kUnicode1NameField = 9;

// Looked-up views point into this object's text, so a new load or a release ends them;
// GetUnicodeCharName therefore returns copies.
std::unique_ptr<UnicodeMap> g_database;

}  // namespace

int LoadUnicodeData(const std::string& path) {
  // Loaded into a separate map first, so a failed read leaves the earlier database in use.
  auto map = std::make_unique<UnicodeMap>();
  if (!map->Load(path)) return -1;
  g_database = std::move(map);
  return 0;
}

std::string_view UnicodeNameLookup(int64_t code_point, int field, bool exact) {
  return g_database ? g_database->Lookup(code_point, field, exact) : std::string_view();
}

void UnicodeDatabaseRelease() { g_database.reset(); }

bool UnicodeDatabaseLoaded() { return g_database != nullptr; }

std::string GetUnicodeCharName(int64_t code_point) {
  if (!g_database) return {};
  // The old name goes first because control characters have only "<control>" in the name field:
  // code 0 gives "NULL".
  if (auto old = UnicodeNameLookup(code_point, kUnicode1NameField, true); !old.empty()) return std::string(old);
  if (auto name = UnicodeNameLookup(code_point, kNameField, true); !name.empty()) return std::string(name);
  // No line of its own: the nearest entry below decides. For 0x4E01 that is "<CJK Ideograph,
  // First>", cut at the comma to "<CJK Ideograph>". A neighbour with an ordinary name means a gap,
  // hence "<reserved>".
  const std::string_view near = UnicodeNameLookup(code_point, kNameField, false);
  if (near.empty()) return {};
  if (near.front() != '<' || near.back() != '>') return "<reserved>";
  const size_t comma = near.rfind(',');
  if (comma == std::string_view::npos) return std::string(near);
  return std::string(near.substr(0, comma)) + ">";
}

std::string GlyphNameOfUnicode(int64_t code_point) {
  if (code_point < 0 || code_point > 0x10FFFF) return {};
  const ObjRef name = EncodingNameOfCode(Encodings().roles.unicode, static_cast<int32_t>(code_point));
  // The notdef name counts as a name for code 0 only; other codes are spelled out, 0x41 as
  // "uni0041" and 0x1F600 as "u1F600".
  if (name == kNullObject || (name == NotdefName() && code_point != 0)) {
    char text[16];
    std::snprintf(text, sizeof text, code_point <= 0xFFFF ? "uni%.4lX" : "u%.5lX",
                  static_cast<unsigned long>(code_point));
    return text;
  }
  return std::string(MStrView(name));
}

int32_t CharGetUnicodeOfText(std::string_view text) {
  size_t digits_at;
  size_t min_digits, max_digits;
  // Tested before "u", which also begins every "uni" name. At most six digits are read, so the
  // value cannot overflow; "u110000" parses but fails the final range check.
  if (text.starts_with("uni")) {
    digits_at = 3;
    min_digits = max_digits = 4;
  } else if (text.starts_with("u")) {
    digits_at = 1;
    min_digits = 4;
    max_digits = 6;
  } else {
    return -1;
  }
  const std::string_view digits = text.substr(digits_at);
  if (digits.size() < min_digits || digits.size() > max_digits) return -1;
  int32_t value = 0;
  for (char c : digits) {
    const int32_t d = bytes::HexDigitValue(static_cast<uint8_t>(c));
    if (d > 15) return -1;
    value = value * 16 + d;
  }
  return value <= 0x10FFFF ? value : -1;
}

int32_t CharGetUnicode(ObjRef name) {
  if (name == kNullObject) return -1;
  const int32_t code = EncodingCodeOfName(name, Encodings().roles.unicode);
  if (code != -1) return code;
  return CharGetUnicodeOfText(MStrView(name));
}

uint16_t WindowsCharToUnicode(uint8_t byte) {
  const ObjRef name = EncodingNameOfCode(Encodings().roles.windows, byte);
  if (name == kNullObject) return 0xFFFF;
  // A name without a Unicode code answers -1, which the cast also turns into 0xFFFF.
  return static_cast<uint16_t>(EncodingCodeOfName(name, Encodings().roles.unicode));
}

void StreamWriteWindowsText(Filter& stream, std::string_view text) {
  for (char c : text) {
    // The text ends at its first zero byte, even when the view is longer.
    if (c == 0) break;
    MStreamWriteShort(stream, static_cast<int16_t>(WindowsCharToUnicode(static_cast<uint8_t>(c))));
  }
}
